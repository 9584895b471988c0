/*
 * Checks the widgets that are laid over a window: short messages, bottom sheets and dialogs in a
 * layer, and at the end the shipped fonts. The fixture shows a window with one label in it, and
 * most calls are given that label, so the tests also show that the overlay finds its way up to the
 * window. Positions are checked against the window's edges, colours by reading pixels from a
 * grabbed picture. Closing is checked in two stages, as a sheet is hidden at once and deleted
 * later by the event loop.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

#include "core/assets_dir.h"
#include "ui/app_fonts.h"
#include "ui/app_theme.h"
#include "ui/bottom_sheet.h"
#include "ui/draggable_sheet.h"
#include "ui/material_icons.h"
#include "ui/modal_overlay.h"
#include "ui/transient_message.h"

namespace korvex {
namespace {

// The number of pixels of `image` that differ from its top-left pixel.
int pixelsUnlike(const QImage& image, QRgb background) {
    // Compares with the colour passed in; the picture's own corner counts as background only
    // because the caller passes that pixel. Each comparison adds 0 or 1.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) != background;
    return count;
}

class SharedWidgetsTest : public ::testing::Test {
protected:
    SharedWidgetsTest() {
        window_.resize(600, 400);
        auto* layout = new QVBoxLayout(&window_);
        inner_ = new QLabel(QStringLiteral("content"), &window_);
        layout->addWidget(inner_);
        window_.show();
    }

    QWidget window_;
    // Owned by window_ as its child, so it is not deleted here.
    QLabel* inner_;
};

TEST_F(SharedWidgetsTest, MessageShowsAtTheBottomInPlainTextAndExpires) {
    showTransientMessage(inner_, QStringLiteral("<b>Lane 7</b> saved"));
    TransientMessage* bar = TransientMessage::shownIn(&window_);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->parentWidget(), &window_);
    EXPECT_EQ(bar->text(), "<b>Lane 7</b> saved");
    auto* label = bar->findChild<QLabel*>(QStringLiteral("transientMessageText"));
    ASSERT_NE(label, nullptr);
    // A QLabel left to detect the format itself would take the tags for rich text and show a bold
    // "Lane 7" without them.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    // QRect::bottom() is the last row inside the rectangle, one less than the edge, hence the + 1.
    // The 12 is the gap below the bar.
    EXPECT_EQ(bar->geometry().bottom() + 1 + 12, window_.height());
    EXPECT_FALSE(bar->isError());

    // The bar is drawn on dark grey.
    const QImage picture = bar->grab().toImage();
    // The sample is taken at the middle of the top edge, away from the corners and above the text.
    EXPECT_EQ(picture.pixel(picture.width() / 2, 2), TransientMessage::kBackground);

    // Ends the message directly, so the test does not have to wait out the display time.
    bar->expire();
    EXPECT_EQ(TransientMessage::shownIn(&window_), nullptr);
}

TEST_F(SharedWidgetsTest, ANewMessageReplacesTheShownOneAndErrorsAreRed) {
    showTransientMessage(inner_, QStringLiteral("first"));
    showTransientMessage(&window_, QStringLiteral("second"), true);
    // The first message must already be gone as a child of the window; one that was merely hidden
    // or waiting to be deleted would still be counted.
    EXPECT_EQ(window_.findChildren<TransientMessage*>().size(), 1);
    TransientMessage* bar = TransientMessage::shownIn(inner_);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), "second");
    EXPECT_TRUE(bar->isError());
    const QImage picture = bar->grab().toImage();
    EXPECT_EQ(picture.pixel(picture.width() / 2, 2), TransientMessage::kErrorBackground);

    // The window grows: the bar stays along its bottom.
    window_.resize(800, 500);
    EXPECT_EQ(bar->geometry().bottom() + 1 + 12, 500);
    // The gap of 12 applies on the left and the right as well, which leaves 776 of 800.
    EXPECT_EQ(bar->width(), 800 - 24);
}

TEST_F(SharedWidgetsTest, MessageOnAnotherBackground) {
    showTransientMessage(inner_, QStringLiteral("Please enter SSID"),
                         QColor::fromRgba(TransientMessage::kWarningBackground));
    TransientMessage* bar = TransientMessage::shownIn(&window_);
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isError());
    const QImage picture = bar->grab().toImage();
    EXPECT_EQ(picture.pixel(picture.width() / 2, 2), TransientMessage::kWarningBackground);
}

TEST_F(SharedWidgetsTest, DisplayTimeIconAndActionBelongToEachMessage) {
    struct Case {
        const char* name;
        TransientStyle style;
        int durationMs;
        bool icon;
        bool action;
    };
    // The order matters, as the rows follow each other in one window. The last repeats the
    // defaults after a message with a button and no time limit, and fails if anything of that
    // message is carried over. A duration of 0 means the message stays until it is dismissed.
    const Case cases[] = {
        {"default", {}, kTransientMessageMs, false, false},
        {"short hint", {.durationMs = 2000, .icon = MaterialIcons::kLightbulb}, 2000, true, false},
        {"until dismissed", {.durationMs = 0, .action = "SETTINGS", .bold = true}, 0, false, true},
        {"default again", {}, kTransientMessageMs, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        showTransientMessage(inner_, QStringLiteral("text"), c.style);
        TransientMessage* bar = TransientMessage::shownIn(&window_);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->durationMs(), c.durationMs);
        EXPECT_EQ(bar->icon() != 0, c.icon);
        // The icon's label has to exist even when there is no icon, and is then hidden; the lookup
        // is used without a null check.
        EXPECT_EQ(bar->findChild<QLabel*>(QStringLiteral("transientMessageIcon"))->isVisible(),
                  c.icon);
        EXPECT_EQ(bar->actionButton() != nullptr, c.action);
    }

    // The action dismisses its message.
    showTransientMessage(inner_, QStringLiteral("✅ Done"),
                         TransientStyle{.durationMs = 0, .action = QStringLiteral("OK")});
    TransientMessage* bar = TransientMessage::shownIn(&window_);
    ASSERT_TRUE(bar && bar->actionButton());
    EXPECT_EQ(bar->actionButton()->text(), "OK");
    bar->actionButton()->click();
    EXPECT_EQ(TransientMessage::shownIn(&window_), nullptr);
}

// Code whose widget is already gone may still report something, so a null widget must be accepted
// both when showing and when looking a message up.
TEST_F(SharedWidgetsTest, MessageWithoutAWidgetIsIgnored) {
    showTransientMessage(nullptr, QStringLiteral("nowhere"));
    EXPECT_EQ(TransientMessage::shownIn(nullptr), nullptr);
}

TEST_F(SharedWidgetsTest, SheetStandsAtTheBottomAndClosesOnATapOutside) {
    auto* content = new QLabel(QStringLiteral("sheet"));
    content->setMinimumHeight(120);
    // A QPointer, because the sheet deletes itself after closing; it turns null then, which the
    // last check relies on.
    QPointer<BottomSheet> sheet = BottomSheet::open(inner_, content);
    QSignalSpy closed(sheet.data(), &ModalOverlay::closed);
    EXPECT_EQ(sheet->parentWidget(), &window_);
    // The sheet widget covers the whole window, and the visible part is its panel. That is how it
    // receives the presses beside the panel.
    EXPECT_EQ(sheet->geometry(), window_.rect());
    EXPECT_EQ(sheet->panel()->geometry().bottom() + 1, window_.height());
    EXPECT_EQ(sheet->panel()->width(), window_.width());
    EXPECT_EQ(BottomSheet::containing(content), sheet.data());

    // A press inside the sheet does nothing; one on the dimmed area closes it.
    QTest::mouseClick(sheet.data(), Qt::LeftButton, {}, sheet->panel()->geometry().center());
    EXPECT_EQ(closed.count(), 0);
    QTest::mouseClick(sheet.data(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(sheet->isHidden());
    // Closing twice must not emit closed() again. The object is still alive here, hidden and
    // waiting for its deletion.
    sheet->closeSheet();
    EXPECT_EQ(closed.count(), 1);
    // Deferred deletions are handled by an event loop, and none is running in the test, so they
    // are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sheet.isNull());
}

TEST_F(SharedWidgetsTest, SheetThatIsNotDismissibleStaysUntilClosed) {
    auto* content = new QLabel(QStringLiteral("sheet"));
    BottomSheet* sheet = BottomSheet::open(inner_, content, false);
    QSignalSpy closed(sheet, &ModalOverlay::closed);
    QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(10, 10));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The key is sent straight to the sheet, so the result does not depend on which widget has the
    // focus.
    QCoreApplication::sendEvent(sheet, &escape);
    EXPECT_EQ(closed.count(), 0);
    EXPECT_TRUE(sheet->isVisible());
    sheet->closeSheet();
    EXPECT_EQ(closed.count(), 1);
}

// Both limits are exceeded at once: the window is wider than the panel may be, and the content is
// 1000 high in a window of 300. The panel must be centred and still leave a strip above it, or
// there would be nowhere to tap to close the sheet.
TEST_F(SharedWidgetsTest, SheetIsCappedInWidthAndLeavesRoomToTapOutside) {
    window_.resize(1400, 300);
    auto* content = new QLabel(QStringLiteral("tall"));
    content->setMinimumHeight(1000);
    BottomSheet* sheet = BottomSheet::open(inner_, content);
    QWidget* panel = sheet->panel();
    EXPECT_EQ(panel->width(), BottomSheet::kMaximumWidth);
    EXPECT_EQ(panel->x(), (1400 - BottomSheet::kMaximumWidth) / 2);
    EXPECT_EQ(panel->geometry().bottom() + 1, 300);
    EXPECT_GT(panel->y(), 0);
    EXPECT_EQ(sheet->content(), content);
    sheet->closeSheet();
}

// A dialog in the window's layer takes the layer's width, or its own minimum width where that is
// more (two calendars side by side), but never more than the window less the margins, nor more
// than its own maximum.
TEST_F(SharedWidgetsTest, LayerPanelIsAtLeastItsMinimumWidthWithinTheWindow) {
    constexpr int kLayerWidth = 480;
    struct Case {
        const char* name;
        int window;
        int contentMinimum;
        int dialogMaximum;  // 0: none
        int width;
    };
    const int m = ModalOverlay::kMargin;
    // The expected width is the larger of 480 and the content's minimum, cut to the window less
    // both margins and then to the dialog's maximum. In the last row 700 wins over 480, fits into
    // 1200, and is cut to 560.
    const Case cases[] = {
        {"narrow content takes the layer's width", 1200, 200, 0, kLayerWidth},
        {"wide content takes its minimum", 1200, 700, 0, 700},
        {"wide content in a narrow window takes the window", 600, 700, 0, 600 - 2 * m},
        {"narrow content in a narrow window", 400, 200, 0, 400 - 2 * m},
        {"the dialog's own maximum still bounds it", 1200, 700, 560, 560},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window_.resize(c.window, 500);
        auto* dialog = new QDialog;
        auto* content = new QLabel(QStringLiteral("calendars"));
        content->setMinimumWidth(c.contentMinimum);
        auto* column = new QVBoxLayout(dialog);
        // Without this the layout's own margins would be added to the content's minimum, and 700
        // would no longer be the dialog's minimum.
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(content);
        // 0 must be skipped, not passed on: as a maximum width it would shrink the dialog to
        // nothing.
        if (c.dialogMaximum)
            dialog->setMaximumWidth(c.dialogMaximum);
        ModalOverlay* layer = openDialogInLayer(dialog, inner_, true);
        EXPECT_EQ(dialog->width(), c.width);
        EXPECT_EQ(dialog->x(), (c.window - c.width) / 2);
        layer->closeOverlay();
    }
}

// A sheet lies on the window, not on the themed page that opened it: its content is filled with
// the surface colour unless it has a window colour of its own, never with Qt's default grey.
struct SurfaceCase {
    // Becomes part of the test's name, which may hold letters, digits and underscores but no
    // spaces, and must differ from row to row.
    const char* name;
    bool draggable;
    std::optional<QColor> own;  // the content's own window colour
};

const SurfaceCase kSurfaceCases[] = {
    {"sheetWithUncolouredContent", false, std::nullopt},
    {"sheetWithContentOfItsOwnColour", false, QColor(0x30, 0x30, 0x30)},
    {"draggableSheetWithUncolouredContent", true, std::nullopt},
    {"draggableSheetWithContentOfItsOwnColour", true, QColor(0x30, 0x30, 0x30)},
};

class SheetSurface : public SharedWidgetsTest, public ::testing::WithParamInterface<SurfaceCase> {};

TEST_P(SheetSurface, FillsContentWithoutAColourWithTheSurface) {
    const SurfaceCase& c = GetParam();
    // The sheet opens from the program's dark themed page (here the window itself).
    applyAppTheme(&window_, 14);
    auto* content = new QWidget;
    content->setMinimumHeight(120);
    auto* label = new QLabel(QStringLiteral("LED Brightness"), content);
    if (c.own) {
        QPalette palette = content->palette();
        palette.setColor(QPalette::Window, *c.own);
        content->setPalette(palette);
    }
    BottomSheet* sheet = c.draggable ? DraggableSheet::open(inner_, content, {0.5, 0.3, 0.9})
                                     : BottomSheet::open(inner_, content);
    // Lets the layout run first; before that the content has no final place in the panel and the
    // pixel read below could belong to something else.
    QCoreApplication::processEvents();
    const QImage shown = sheet->panel()->grab().toImage();
    // The picture is of the panel, so the point is converted to the panel's coordinates. The label
    // has no layout and stays in the content's top left corner, which leaves the centre as plain
    // background.
    const QPoint inContent = content->mapTo(sheet->panel(), content->rect().center());
    const QColor expected = c.own ? *c.own : QColor::fromRgba(kSurfaceColour);
    // Its texts read on it: the themed page's white text does not come along onto the surface.
    if (!c.own)
        EXPECT_EQ(label->palette().color(QPalette::WindowText).name().toStdString(),
                  QColor::fromRgba(kSurfaceTextColour).name().toStdString());
    // Compared as names such as "#303030", so that a failure prints readable colours; the alpha
    // value is left out of that form.
    EXPECT_EQ(QColor(shown.pixel(inContent)).name().toStdString(), expected.name().toStdString());
    // The panel around the content (the draggable sheet's handle strip) is the surface too.
    if (c.draggable && !c.own) {
        EXPECT_EQ(QColor(shown.pixel(2, 2)).name().toStdString(),
                  QColor::fromRgba(kSurfaceColour).name().toStdString());
    }
    sheet->closeSheet();
}

INSTANTIATE_TEST_SUITE_P(Sheets, SheetSurface, ::testing::ValuesIn(kSurfaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AppFontsTest, ShippedFontsLoadAndAGlyphRenders) {
    // Set before ensureLoaded(), so that the fonts are taken from the source tree's assets.
    qputenv(kAssetsDirVariable, KORVEX_SOURCE_ASSETS_DIR);
    ASSERT_TRUE(AppFonts::ensureLoaded());
    EXPECT_EQ(AppFonts::displayFamily(), "Iceland");
    EXPECT_EQ(AppFonts::iconFamily(), "Material Icons");
    EXPECT_EQ(AppFonts::display(22).families().value(0), "Iceland");
    EXPECT_EQ(AppFonts::display(22).pixelSize(), 22);
    // Asks the font itself whether it has the character. The pixel count below could not tell,
    // since the box drawn for a missing glyph leaves marks as well.
    EXPECT_TRUE(QFontMetrics(AppFonts::icons(24)).inFontUcs4(MaterialIcons::kWifi));
    EXPECT_TRUE(QFontMetrics(AppFonts::display(24)).inFont(QLatin1Char('K')));

    for (const QFont& font : {AppFonts::icons(32), AppFonts::display(32)}) {
        QLabel label;
        label.setStyleSheet(QStringLiteral("background: white; color: black;"));
        label.setFont(font);
        label.setText(font.families().value(0) == "Iceland" ? QStringLiteral("K")
                                                            : QString(QChar(MaterialIcons::kWifi)));
        label.resize(48, 48);
        const QImage picture = label.grab().toImage();
        // An empty picture gives 0, as each pixel then equals the corner. The limit of 20 leaves
        // room for thin strokes while still demanding a drawn shape.
        EXPECT_GT(pixelsUnlike(picture, picture.pixel(0, 0)), 20)
            << font.families().value(0).toStdString();
    }
    // The variable belongs to the whole process, so it is removed again for the tests that run
    // after this one.
    qunsetenv(kAssetsDirVariable);
}

}  // namespace
}  // namespace korvex
