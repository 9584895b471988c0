// The calendar dialogs (date of birth, date range) as the program opens them in its window's
// layer: their month arrows are the shipped icon face's chevrons, and their OK and Cancel carry
// no icon of the desktop's theme.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QImage>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <memory>

#include "platform/date_range_picker.h"
#include "platform/player_dialogs.h"
#include "support/test_support.h"
#include "support/visible_text.h"
#include "ui/app_fonts.h"
#include "ui/modal_overlay.h"

namespace korvex::test {
namespace {

// Both pickers are built with this function and hand it the dialog they made. The test needs the
// dialog to end up as a descendant of `host`, because it looks it up there with findChild.
void inLayer(QDialog* dialog, QWidget* host) {
    openDialogInLayer(dialog, host, true);
}

// How many pixels of `image` carry ink (edges included), and how many of those are white, and how many plainly
// coloured (one channel far from another).
struct Ink {
    int opaque = 0;
    int white = 0;
    int coloured = 0;
};

Ink inkOf(const QImage& image) {
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Alpha below 60 of 255 counts as empty. Colours of nearly transparent pixels are
            // rounded heavily when converted from premultiplied form, so they would blur the white
            // and coloured counts.
            if (c.alpha() < 60)
                continue;
            ++ink.opaque;
            if (c.red() > 240 && c.green() > 240 && c.blue() > 240)
                ++ink.white;
            // The spread between the strongest and the weakest channel: a grey of (90, 90, 90)
            // gives 0, while (25, 118, 210) gives 185 and counts. A mid grey is therefore neither
            // white nor coloured.
            if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) >
                60)
                ++ink.coloured;
        }
    return ink;
}

TEST(CalendarDialogs, MonthArrowsAreTheShippedChevronsAndTheButtonsCarryNoThemeIcons) {
    useSourceAssets();
    ASSERT_TRUE(AppFonts::ensureLoaded());
    // The chevrons are glyphs the shipped icon face draws.
    const QFontMetrics icons(AppFonts::icons(20));
    ASSERT_TRUE(icons.inFontUcs4(0xe5cb));
    ASSERT_TRUE(icons.inFontUcs4(0xe5cc));

    // Declared outside the loop because the case lambdas capture both pickers by reference and run
    // later.
    QtDatePicker birth(inLayer);
    QtDateRangePicker range(inLayer);
    const struct Case {
        const char* what;
        std::function<void(QWidget*)> open;
        int calendars;
    } cases[] = {
        {"date of birth",
         [&](QWidget* host) {
             // The result callback does nothing, as no date is chosen here; only the open dialog
             // is examined.
             birth.pickDate(host, QDate(1950, 1, 1), QDate(2023, 12, 13), QDate(2000, 6, 1),
                            [](std::optional<QDate>) {});
         },
         1},
        {"date range",
         [&](QWidget* host) {
             range.pickRange(host, QDate(2020, 1, 1), QDate(2024, 5, 15), std::nullopt,
                             [](std::optional<DateRange>) {});
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new window for each case takes its dialog with it at the end of the pass, so findChild
        // cannot return the dialog of the case before.
        auto window = std::make_unique<QWidget>();
        window->resize(1024, 768);
        new QVBoxLayout(window.get());
        window->show();
        c.open(window.get());
        drainEvents();
        auto* dialog = window->findChild<QDialog*>();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->isVisible());
        const QList<QCalendarWidget*> calendars = dialog->findChildren<QCalendarWidget*>();
        ASSERT_EQ(calendars.size(), c.calendars);
        // These are the object names QCalendarWidget gives its own navigation buttons. If Qt
        // renamed them, the null check would stop the test.
        for (QCalendarWidget* calendar : calendars)
            for (const auto& [name, standard] :
                 {std::pair{"qt_calendar_prevmonth", QStyle::SP_ArrowLeft},
                  std::pair{"qt_calendar_nextmonth", QStyle::SP_ArrowRight}}) {
                SCOPED_TRACE(name);
                auto* arrow = calendar->findChild<QToolButton*>(QLatin1String(name));
                ASSERT_NE(arrow, nullptr);
                // Both pictures are drawn at the button's icon size and brought to one pixel
                // format, so that a difference between them comes from the drawing.
                const QImage drawn =
                    arrow->icon().pixmap(arrow->iconSize()).toImage().convertToFormat(
                        QImage::Format_ARGB32);
                const QImage style = arrow->style()
                                         ->standardIcon(standard, nullptr, arrow)
                                         .pixmap(arrow->iconSize())
                                         .toImage()
                                         .convertToFormat(QImage::Format_ARGB32);
                EXPECT_FALSE(drawn == style) << "the style's own arrow";
                const Ink ink = inkOf(drawn);
                EXPECT_GT(ink.opaque, 10) << "an arrow is drawn";
                // Equal counts mean that no counted pixel is other than white. An empty picture
                // would pass this with 0 == 0, which is why the ink count is checked first.
                EXPECT_EQ(ink.white, ink.opaque) << "white on the dark navigation bar";
                EXPECT_EQ(ink.coloured, 0);
            }
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        EXPECT_EQ(buttons->style()->styleHint(QStyle::SH_DialogButtonBox_ButtonsHaveIcons, nullptr,
                                              buttons),
                  0);
        // The style hint covers only icons the box adds by itself, so each button is asked for its
        // own icon too.
        for (QAbstractButton* b : buttons->buttons())
            EXPECT_TRUE(b->icon().isNull()) << b->text().toStdString();
    }
}

}  // namespace
}  // namespace korvex::test
