// The look checks every screen test uses (tests/support/look_checks.h): they must find the faults
// a person sees (an empty box, a fallback font, a text lost in its background) and pass what
// reads well, on small fixtures whose colours are known.
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "support/look_checks.h"
#include "support/test_support.h"
#include "support/visible_text.h"
#include "ui/app_fonts.h"
#include "ui/material_icons.h"

namespace korvex::test {
namespace {

std::string joined(const std::vector<LookFinding>& findings) {
    std::string out;
    for (const std::string& line : describe(findings))
        out += line + "\n";
    return out;
}

QFont bodyFont(int px = 16) {
    QFont f("Arial");
    f.setPixelSize(px);
    return f;
}

class LookChecks : public ::testing::Test {
protected:
    void SetUp() override {
        useSourceAssets();
        ASSERT_TRUE(AppFonts::ensureLoaded());
        window = std::make_unique<QWidget>();
        window->resize(400, 200);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(10, 10, 10, 10);
    }

    QLabel* addLabel(const QString& text, const QString& style, const QFont& font = bodyFont()) {
        auto* label = new QLabel(text);
        label->setFont(font);
        label->setStyleSheet(style);
        window->layout()->addWidget(label);
        return label;
    }

    void show() {
        window->show();
        drainEvents();
    }

    std::unique_ptr<QWidget> window;
};

// ---- glyphs ----

TEST_F(LookChecks, CharactersNoShippedFontDrawsFail) {
    struct Case {
        const char* name;
        QString text;
        QFont font;
        bool drawn;
    };
    const Case cases[] = {
        {"latin text", QStringLiteral("Series 2 – 98.4"), bodyFont(), true},
        {"line breaks are layout", QStringLiteral("a\nb\tc"), bodyFont(), true},
        {"icon in the icon face", QString(QChar(MaterialIcons::kSkipNext)), AppFonts::icons(22), true},
        // A media symbol no shipped face has: an empty box (or another machine's emoji font).
        {"skip symbol in the body face", QStringLiteral("\u23ED"), bodyFont(), false},
        // Qt falls back to the icon face, which the program ships: the icon is what shows.
        {"icon code point in the body face", QString(QChar(MaterialIcons::kEmojiEvents)), bodyFont(),
         true},
    };
    for (const Case& c : cases) {
        const auto found = checkGlyphs(c.text, c.font);
        EXPECT_EQ(found.empty(), c.drawn) << c.name << "\n" << joined(found);
    }
}

TEST_F(LookChecks, OnlyShippedAndInstalledFamiliesCount) {
    EXPECT_TRUE(isAllowedFontFamily(AppFonts::iconFamily()));
    EXPECT_TRUE(isAllowedFontFamily(AppFonts::displayFamily()));
    EXPECT_TRUE(isAllowedFontFamily("DejaVu Sans"));
    EXPECT_TRUE(isAllowedFontFamily("Liberation Sans"));
    EXPECT_FALSE(isAllowedFontFamily("Noto Color Emoji"));
    EXPECT_FALSE(isAllowedFontFamily("Symbola"));
}

TEST_F(LookChecks, WidgetTreeCheckNamesTheWidget) {
    auto* skip = new QPushButton(QStringLiteral("\u23ED"));
    skip->setObjectName("skipPhase");
    window->layout()->addWidget(skip);
    addLabel("Fine", "color: white; background: black;");
    show();
    const auto found = checkGlyphs(window.get());
    ASSERT_EQ(found.size(), 1u) << joined(found);
    EXPECT_EQ(found.front().widget, skip);
    EXPECT_NE(found.front().describe().find("skipPhase"), std::string::npos);
    EXPECT_NE(found.front().reason.find("U+23ED"), std::string::npos) << found.front().reason;
}

// The icon face maps each icon's name to its glyph by a ligature: a code point is proved by the
// glyph its name shapes to.
TEST_F(LookChecks, IconNamesShapeToTheirCodePoints) {
    const QFont icons = AppFonts::icons(24);
    const quint32 trophy = shapedGlyph(QString(QChar(MaterialIcons::kEmojiEvents)), icons);
    ASSERT_NE(trophy, 0u);
    EXPECT_EQ(shapedGlyph(QStringLiteral("emoji_events"), icons), trophy);
    EXPECT_EQ(shapedGlyph(QStringLiteral("celebration"), icons), shapedGlyph(QChar(0xea65), icons));
    EXPECT_NE(shapedGlyph(QStringLiteral("celebration"), icons), trophy);
    EXPECT_EQ(shapedGlyph(QStringLiteral("no_such_icon_name"), icons), 0u);
}

// ---- contrast ----

TEST(ContrastRatio, FollowsWcagFigures) {
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(Qt::white, Qt::white), 1.0, 1e-9);
    EXPECT_NEAR(contrastRatio(QColor("#767676"), Qt::white), 4.54, 0.01);
    EXPECT_NEAR(contrastRatio(QColor("#777777"), Qt::white), 4.48, 0.01);
    QFont f("Arial");
    f.setPixelSize(16);
    EXPECT_EQ(requiredContrast(f), 4.5);
    f.setPixelSize(24);
    EXPECT_EQ(requiredContrast(f), 3.0);
    f.setPixelSize(19);
    EXPECT_EQ(requiredContrast(f), 4.5);
    f.setBold(true);
    EXPECT_EQ(requiredContrast(f), 3.0);
}

TEST_F(LookChecks, IconsAskTheContrastOfAGraphic) {
    EXPECT_EQ(requiredContrast(AppFonts::icons(14)), 3.0);
}

struct ContrastCase {
    const char* name;
    const char* style;
    int px;
    bool bold;
    bool readable;
};

void PrintTo(const ContrastCase& c, std::ostream* os) {
    *os << c.name;
}

class LabelContrast : public LookChecks, public ::testing::WithParamInterface<ContrastCase> {};

TEST_P(LabelContrast, TextAgainstWhatIsBehindIt) {
    const ContrastCase& c = GetParam();
    QFont f = bodyFont(c.px);
    f.setBold(c.bold);
    auto* label = addLabel(QStringLiteral("Eye Blinks Detected 12"), c.style, f);
    show();
    const auto found = checkContrast(window.get());
    EXPECT_EQ(found.empty(), c.readable) << joined(found);
    if (!found.empty())
        EXPECT_EQ(found.front().widget, label);
}

const ContrastCase kContrastCases[] = {
    {"whiteOnWhite", "color: white; background: white;", 16, false, false},
    {"whiteOnNearWhite", "color: white; background: #f5f5f5;", 16, false, false},
    {"greyOnDarkGrey", "color: #757575; background: #424242;", 16, false, false},
    {"slateOnNearBlack", "color: #334155; background: #0f172a;", 16, false, false},
    {"whiteOnDark", "color: white; background: #212121;", 16, false, true},
    {"justEnoughGrey", "color: #767676; background: white;", 16, false, true},
    {"justTooLightGrey", "color: #808080; background: white;", 16, false, false},
    {"lightGreyLarge", "color: #949494; background: white;", 24, false, true},
    {"lightGreySmall", "color: #949494; background: white;", 18, false, false},
    {"lightGreyLargeBold", "color: #949494; background: white;", 19, true, true},
    {"halfTransparentWhite", "color: rgba(255,255,255,60); background: #9e9e9e;", 16, false,
     false},
};

INSTANTIATE_TEST_SUITE_P(Styles, LabelContrast, ::testing::ValuesIn(kContrastCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A widget painting a stripe behind the text: the text reads as badly as on its worse stripe.
class Stripes : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        for (int x = 0; x < width(); x += 8) {
            p.fillRect(QRect(x, 0, 4, height()), QColor("#fafafa"));
            p.fillRect(QRect(x + 4, 0, 4, height()), QColor("#202020"));
        }
    }
};

TEST_F(LookChecks, HatchedBackgroundFailsDarkText) {
    auto* stripes = new Stripes;
    auto* inside = new QHBoxLayout(stripes);
    auto* label = new QLabel(QStringLiteral("Eye Blinks Detected"));
    label->setFont(bodyFont());
    label->setStyleSheet("color: #111111;");
    inside->addWidget(label);
    window->layout()->addWidget(stripes);
    show();
    const auto found = checkContrast(window.get());
    ASSERT_EQ(found.size(), 1u) << joined(found);
    EXPECT_EQ(found.front().widget, label);
}

// The colour a text is drawn in is the palette's, unless the widget paints it in its own.
class OwnColourLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(QColor("#2a2a2a"));
        p.setFont(font());
        p.drawText(contentsRect(), int(alignment()), text());
    }
};

TEST_F(LookChecks, TextPaintedInItsOwnColourIsMeasuredAsDrawn) {
    auto* label = new OwnColourLabel(QStringLiteral("Sighting"));
    label->setFont(bodyFont(20));
    label->setStyleSheet("color: white; background: #333333;");
    window->layout()->addWidget(label);
    show();
    const auto found = checkContrast(window.get());
    ASSERT_EQ(found.size(), 1u) << joined(found);
    EXPECT_NE(found.front().reason.find("as drawn"), std::string::npos) << found.front().reason;
}

TEST_F(LookChecks, RichTextSpansAreMeasuredInTheirColours) {
    addLabel("<b>Score</b> <span style='color:#3a3a3a'>10.4</span>",
             "color: white; background: #2d2d2d;");
    show();
    const auto found = checkContrast(window.get());
    ASSERT_EQ(found.size(), 1u) << joined(found);
    EXPECT_NE(found.front().reason.find("#3a3a3a"), std::string::npos) << found.front().reason;
}

TEST_F(LookChecks, ButtonsAndPlaceholdersAreChecked) {
    auto* button = new QPushButton(QStringLiteral("Tour all 8 modes"));
    button->setStyleSheet("color: #334155; background: #111827; border: none;");
    window->layout()->addWidget(button);
    auto* withIcon = new QPushButton(AppFonts::glyphIcon(MaterialIcons::kSchool, 20, Qt::white),
                                     QStringLiteral("Academy"));
    withIcon->setStyleSheet("color: #444444; background: #3a3a3a; border: none;");
    window->layout()->addWidget(withIcon);
    auto* edit = new QLineEdit;
    edit->setPlaceholderText(QStringLiteral("Search players"));
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Base, QColor("#2d2d2d"));
    pal.setColor(QPalette::PlaceholderText, QColor("#333333"));
    edit->setPalette(pal);
    window->layout()->addWidget(edit);
    show();
    const auto found = checkContrast(window.get());
    std::vector<QWidget*> widgets;
    for (const LookFinding& f : found)
        widgets.push_back(f.widget.data());
    EXPECT_EQ(widgets, (std::vector<QWidget*>{button, withIcon, edit})) << joined(found);
}

TEST_F(LookChecks, ContrastCheckLeavesTheScreenAsItWas) {
    auto* label = addLabel("Series 2", "color: #555555; background: #4a4a4a;");
    auto* button = new QPushButton(QStringLiteral("Start"));
    window->layout()->addWidget(button);
    show();
    const QRect labelAt = label->geometry(), buttonAt = button->geometry();
    const QImage before = window->grab().toImage();
    EXPECT_FALSE(checkContrast(window.get()).empty());
    drainEvents();
    EXPECT_EQ(label->text(), "Series 2");
    EXPECT_EQ(button->text(), "Start");
    EXPECT_EQ(label->geometry(), labelAt);
    EXPECT_EQ(button->geometry(), buttonAt);
    EXPECT_EQ(window->grab().toImage(), before);
}

TEST_F(LookChecks, DisabledAndCoveredTextsAreLeftOut) {
    auto* disabled = addLabel("Unavailable", "color: #5a5a5a; background: #4a4a4a;");
    disabled->setEnabled(false);
    auto* covered = addLabel("Behind the sheet", "color: white; background: white;");
    show();
    auto* sheet = new QWidget(window.get());
    sheet->setAutoFillBackground(true);
    sheet->setGeometry(covered->geometry().adjusted(-4, -4, 4, 4));
    sheet->show();
    drainEvents();
    const auto found = checkContrast(window.get());
    EXPECT_TRUE(found.empty()) << joined(found);
}

TEST_F(LookChecks, TextsScrolledPartlyOutOfViewAreLeftOut) {
    // A page of readable lines in a scroll area, one of them half past the view's bottom edge:
    // the part in view is all the user sees until they scroll, so its cut ink is no fault.
    auto* area = new QScrollArea;
    area->setStyleSheet("QScrollArea, QWidget#page { background: #2c2c2c; border: none; }");
    auto* page = new QWidget;
    page->setObjectName("page");
    auto* column = new QVBoxLayout(page);
    QLabel* straddling = nullptr;
    for (int i = 0; i < 12; ++i) {
        auto* line = new QLabel(QStringLiteral("Line %1 of the rules").arg(i + 1));
        line->setFont(bodyFont());
        line->setStyleSheet("color: white; background: transparent;");
        column->addWidget(line);
    }
    area->setWidget(page);
    area->setWidgetResizable(true);
    window->layout()->addWidget(area);
    show();
    for (QLabel* line : page->findChildren<QLabel*>()) {
        const QPoint top = line->mapTo(area->viewport(), QPoint());
        if (top.y() < area->viewport()->height() &&
            top.y() + line->height() > area->viewport()->height()) {
            straddling = line;
            break;
        }
    }
    if (!straddling) {
        // Move the page so that the fourth line is cut in two by the bottom edge.
        QLabel* line = page->findChildren<QLabel*>().at(3);
        area->verticalScrollBar()->setValue(line->y() + line->height() / 2 -
                                            area->viewport()->height());
        drainEvents();
        straddling = line;
    }
    ASSERT_NE(straddling, nullptr);
    const auto found = checkContrast(window.get());
    EXPECT_TRUE(found.empty()) << joined(found);
    // A line in full view is still measured.
    page->findChildren<QLabel*>().at(0)->setStyleSheet("color: #3a3a3a; background: transparent;");
    drainEvents();
    EXPECT_FALSE(checkContrast(window.get()).empty());
}

TEST_F(LookChecks, TextCutByTheWindowsEdgeIsLeftOut) {
    // A page whose view reaches the window's foot: of the label below, one pixel row shows.
    window->layout()->setContentsMargins(0, 0, 0, 0);
    auto* box = new QWidget;
    box->setFixedHeight(40);
    window->layout()->addWidget(box);
    window->resize(400, 40);
    auto* label = new QLabel(QStringLiteral("Scrolled away"), box);
    label->setStyleSheet(QStringLiteral("color: white; background: white;"));
    label->setFont(bodyFont(14));
    label->adjustSize();
    show();
    label->move(0, box->height() - 1);
    drainEvents();
    EXPECT_TRUE(checkContrast(window.get()).empty());
    label->move(0, 0);
    drainEvents();
    EXPECT_EQ(checkContrast(window.get()).size(), 1u);
}

TEST_F(LookChecks, FixedMinimumOverridesTheSizeRule) {
    addLabel("Big and grey", "color: #949494; background: white;", bodyFont(30));
    show();
    EXPECT_TRUE(checkContrast(window.get()).empty());
    EXPECT_EQ(checkContrast(window.get(), 4.5).size(), 1u);
}

}  // namespace
}  // namespace korvex::test
