// The look checks every screen test uses (tests/support/look_checks.h): they must find the faults
// a person sees (an empty box, a fallback font, a text lost in its background) and pass what
// reads well, on small fixtures whose colours are known.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>

#include "platform/date_range_picker.h"
#include "platform/dialog_opener.h"
#include "platform/player_dialogs.h"
#include "support/look_checks.h"
#include "support/test_support.h"
#include "support/visible_text.h"
#include "ui/app_fonts.h"
#include "ui/horizontal_strip.h"
#include "ui/material_icons.h"
#include "ui/modal_overlay.h"
#include "ui/text_fit.h"
#include "ui/transient_message.h"

namespace korvex::test {
namespace {

// A table case's name as a test's name: letters, digits and '_' only.
struct CaseName {
    template <class Info>
    std::string operator()(const Info& info) const {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    }
};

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
                         CaseName());

// A badge: a word on a rounded pill of its own fill, as the app bar's network mode badge is drawn
// (the display face at 15 px, semi-bold, a little letter-spaced). Small text asks 4.5:1 of its
// fill whatever its weight; only large text (24 px, or 18.66 px bold) gets by with 3:1.
struct BadgeCase {
    const char* name;
    const char* ink;
    const char* fill;
    int px;
    QFont::Weight weight;
    bool readable;
};

void PrintTo(const BadgeCase& c, std::ostream* os) {
    *os << c.name;
}

class BadgeContrast : public LookChecks, public ::testing::WithParamInterface<BadgeCase> {};

TEST_P(BadgeContrast, SmallTextOnAPillAsksForFourAndAHalf) {
    const BadgeCase& c = GetParam();
    auto* pill = new QFrame;
    pill->setObjectName(QStringLiteral("pill"));
    pill->setAttribute(Qt::WA_StyledBackground);
    pill->setStyleSheet(QStringLiteral("#pill { background: %1; border: 1px solid %1; "
                                       "border-radius: 13px; }")
                            .arg(QString::fromLatin1(c.fill)));
    auto* row = new QHBoxLayout(pill);
    row->setContentsMargins(10, 3, 8, 3);
    auto* label = new QLabel(QStringLiteral("LAN"), pill);
    label->setTextFormat(Qt::PlainText);
    QFont f = AppFonts::display(c.px);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    f.setWeight(c.weight);
    label->setFont(f);
    label->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(QString::fromLatin1(c.ink)));
    row->addWidget(label);
    row->addStretch(1);
    window->layout()->addWidget(pill);
    show();
    const auto found = checkContrast(window.get());
    EXPECT_EQ(found.empty(), c.readable) << joined(found);
    if (!found.empty()) {
        EXPECT_EQ(found.front().widget, label);
        EXPECT_NE(found.front().reason.find("< 4.5:1"), std::string::npos) << joined(found);
    }
}

const BadgeCase kBadgeCases[] = {
    // The LAN purple under near-black ink: 4.19:1; under white: 4.23:1. Neither is enough.
    {"darkOnLanPurple", "#111827", "#8B5CF6", 15, QFont::DemiBold, false},
    {"whiteOnLanPurple", "#FFFFFF", "#8B5CF6", 15, QFont::DemiBold, false},
    {"whiteOnLanPurpleBold", "#FFFFFF", "#8B5CF6", 15, QFont::Bold, false},
    // The direct blue under white: 3.68:1.
    {"whiteOnDirectBlue", "#FFFFFF", "#3B82F6", 15, QFont::DemiBold, false},
    // The shades white reads on (the purple and the blue darkened until it does).
    {"whiteOnDarkenedPurple", "#FFFFFF", "#7C4DEB", 15, QFont::DemiBold, true},
    {"whiteOnDarkenedBlue", "#FFFFFF", "#2563EB", 15, QFont::DemiBold, true},
    {"darkOnRangeGreen", "#111827", "#10B981", 15, QFont::DemiBold, true},
    // Large text asks 3:1 only: 24 px, or 19 px bold.
    {"largeWhiteOnLanPurple", "#FFFFFF", "#8B5CF6", 24, QFont::Normal, true},
    {"largeBoldWhiteOnLanPurple", "#FFFFFF", "#8B5CF6", 19, QFont::Bold, true},
    {"largeSemiBoldWhiteOnLanPurple", "#FFFFFF", "#8B5CF6", 19, QFont::DemiBold, false},
};

INSTANTIATE_TEST_SUITE_P(Badges, BadgeContrast, ::testing::ValuesIn(kBadgeCases), CaseName());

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

// ---- overlaps ----

// A column that paints its own header, as the scoring screen's shot column does: no QLabel
// holds its text.
class PaintedHeader : public QWidget {
public:
    explicit PaintedHeader(QWidget* parent = nullptr) : QWidget(parent) { setFixedHeight(40); }
    static constexpr int kLeft = 8;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor("#263238"));
        p.setFont(bodyFont(18));
        p.setPen(Qt::white);
        p.drawText(rect().adjusted(kLeft, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("No.  Dec"));
    }
};

QWidget* styled(QWidget* parent, const char* style) {
    auto* w = new QWidget(parent);
    w->setAttribute(Qt::WA_StyledBackground);
    w->setStyleSheet(QString::fromLatin1(style));
    return w;
}

// What lies above a text: each case places its widgets given where the text's ink is and where
// its widget's box ends (both in the window), and tells whether the text is covered.
struct CoverCase {
    const char* name;
    std::function<void(QWidget* window, QRect ink, QRect box)> place;
    bool covered;
};

const CoverCase kCoverCases[] = {
    {"pill over its first letters",
     [](QWidget* window, QRect ink, QRect) {
         auto* pill = new QLabel(QStringLiteral("12:34"), window);
         pill->setStyleSheet(
             "background:#6B7280; color:white; border-radius:6px; padding:2px 8px;");
         pill->adjustSize();
         pill->move(ink.left() - 4, ink.top() - 2);
     },
     true},
    {"container painting nothing over all of it",
     [](QWidget* window, QRect ink, QRect) {
         auto* box = new QWidget(window);
         box->setGeometry(ink.adjusted(-6, -6, 6, 6));
     },
     false},
    {"container whose child paints over it",
     [](QWidget* window, QRect ink, QRect) {
         auto* box = new QWidget(window);
         box->setGeometry(ink.adjusted(-6, -6, 6, 6));
         styled(box, "background:#d32f2f;")->setGeometry(QRect(6, 0, 20, box->height()));
     },
     true},
    {"badge over its box, right of its ink",
     [](QWidget* window, QRect ink, QRect box) {
         styled(window, "background:#d32f2f; border-radius:8px;")
             ->setGeometry(QRect(ink.right() + 6, box.top(), 16, box.height()));
     },
     false},
    {"plate stacked under it",
     [](QWidget* window, QRect ink, QRect) {
         QWidget* plate = styled(window, "background:#37474f;");
         plate->setGeometry(ink.adjusted(-4, -4, 4, 4));
         plate->lower();
     },
     false},
    {"modal layer over the whole window",
     [](QWidget* window, QRect, QRect) {
         QWidget* scrim = styled(window, "background:rgba(0,0,0,140);");
         scrim->setGeometry(window->rect());
         styled(scrim, "background:white;")->setGeometry(QRect(20, 20, 360, 160));
     },
     false},
    // A drop-down's layer: clear, but it takes every press over the window while its menu shows.
    {"menu on a clear layer taking the mouse",
     [](QWidget* window, QRect, QRect) {
         auto* layer = new QWidget(window);
         layer->setGeometry(window->rect());
         styled(layer, "background:white;")->setGeometry(QRect(0, 0, 200, 200));
     },
     false},
    {"badge on a full-size layer letting the mouse through",
     [](QWidget* window, QRect ink, QRect) {
         auto* layer = new QWidget(window);
         layer->setAttribute(Qt::WA_TransparentForMouseEvents);
         layer->setGeometry(window->rect());
         styled(layer, "background:#d32f2f;")->setGeometry(ink.adjusted(0, 0, -ink.width() / 2, 0));
     },
     true},
};

void PrintTo(const CoverCase& c, std::ostream* os) {
    *os << c.name;
}

class CoveredText : public LookChecks, public ::testing::WithParamInterface<CoverCase> {};

// The same covers over a label and over a text a widget paints itself.
TEST_P(CoveredText, OnlyWhatPaintsOverItsInkCounts) {
    const CoverCase& c = GetParam();
    QLabel* label = addLabel(QStringLiteral("Series 2 total"), "color:white; background:#263238;");
    auto* header = new PaintedHeader;
    window->layout()->addWidget(header);
    show();
    const QFontMetrics labelFm(label->font());
    const QFontMetrics headerFm(bodyFont(18));
    struct Text {
        QWidget* widget;
        QRect ink;
    };
    const Text texts[] = {
        {label,
         QRect(label->geometry().topLeft() + QPoint(0, (label->height() - labelFm.height()) / 2),
               QSize(labelFm.horizontalAdvance(label->text()), labelFm.height()))},
        {header,
         QRect(header->geometry().topLeft() +
                   QPoint(PaintedHeader::kLeft, (header->height() - headerFm.height()) / 2),
               QSize(headerFm.horizontalAdvance(QStringLiteral("No.  Dec")), headerFm.height()))},
    };
    for (const Text& t : texts)
        c.place(window.get(), t.ink, t.widget->geometry());
    for (QWidget* w : window->findChildren<QWidget*>())
        w->show();
    drainEvents();
    const auto found = checkCovered(window.get());
    std::vector<QWidget*> coveredWidgets;
    for (const LookFinding& f : found)
        coveredWidgets.push_back(f.widget.data());
    const std::vector<QWidget*> expected =
        c.covered ? std::vector<QWidget*>{label, header} : std::vector<QWidget*>{};
    EXPECT_EQ(coveredWidgets, expected) << c.name << "\n" << joined(found);
}

INSTANTIATE_TEST_SUITE_P(Covers, CoveredText, ::testing::ValuesIn(kCoverCases),
                         CaseName());

TEST_F(LookChecks, CoveredTextNamesWhatCoversIt) {
    QLabel* label = addLabel(QStringLiteral("Dec"), "color:white; background:#263238;");
    show();
    auto* clock = new QLabel(QStringLiteral("00:12"), window.get());
    clock->setObjectName("matchClock");
    clock->setStyleSheet("background:#6B7280; color:white;");
    clock->setGeometry(label->geometry());
    clock->show();
    drainEvents();
    const auto found = checkCovered(window.get());
    ASSERT_EQ(found.size(), 1u) << joined(found);
    EXPECT_EQ(found.front().text, "Dec");
    EXPECT_NE(found.front().reason.find("matchClock"), std::string::npos) << found.front().reason;
}

TEST_F(LookChecks, PanelsTheUserPlacesAreLeftOut) {
    QLabel* label = addLabel(QStringLiteral("Series 2 total"), "color:white; background:#263238;");
    show();
    auto* panel = new QFrame(window.get());
    panel->setStyleSheet("background:#37474f;");
    panel->setGeometry(label->geometry());
    panel->show();
    drainEvents();
    EXPECT_EQ(checkCovered(window.get()).size(), 1u);
    EXPECT_TRUE(checkCovered(window.get(), {"QFrame"}).empty());
}

// ---- painted fit ----

// A widget that paints one text its own way.
class PaintsText : public QWidget {
public:
    explicit PaintsText(std::function<void(QPainter&, const QRect&)> paint)
        : paint_(std::move(paint)) {
        setFixedSize(120, 40);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(Qt::black);
        paint_(p, rect());
    }

private:
    std::function<void(QPainter&, const QRect&)> paint_;
};

QFont pixels(int px, bool bold = false) {
    QFont f = bodyFont(px);
    f.setBold(bold);
    return f;
}

struct FitCase {
    const char* name;
    std::function<void(QPainter&, const QRect&)> paint;
    const char* cut;  // what the finding says, nullptr when the text is whole
};

const FitCase kFitCases[] = {
    // drawText clips to its rect when the text is wider: the "1" of "108.5" is cut in half.
    {"widerThanItsBox",
     [](QPainter& p, const QRect&) {
         p.setFont(pixels(20, true));
         p.drawText(QRectF(40, 5, 40, 30), Qt::AlignCenter, QStringLiteral("108.5 (100)"));
     },
     "is cut by its painter's clip"},
    // A box lower than the line clips the digits' tops and bottoms.
    {"tallerThanItsBox",
     [](QPainter& p, const QRect&) {
         p.setFont(pixels(30));
         p.drawText(QRectF(10, 10, 100, 14), Qt::AlignCenter, QStringLiteral("9.6"));
     },
     "is cut by its painter's clip"},
    // A clip of the widget's own (a rounded card's inside) cuts the text's right end.
    {"clipOfItsOwn",
     [](QPainter& p, const QRect&) {
         p.setClipRect(QRect(0, 0, 45, 40));
         p.setFont(pixels(16));
         p.drawText(QPointF(5, 25), QStringLiteral("Mean Radius"));
     },
     "is cut by its painter's clip 10,80 45x40"},
    // Unclipped, the text runs past the widget's right edge, where nothing shows it.
    {"pastItsWidget",
     [](QPainter& p, const QRect& r) {
         p.setFont(pixels(16));
         p.drawText(QPointF(r.width() - 30, 25), QStringLiteral("Eye Blinks Detected"));
     },
     "runs out of its widget"},
    {"fittedToItsBox",
     [](QPainter& p, const QRect&) {
         const QRectF box(10, 5, 40, 30);
         p.setFont(text_fit::fitted(pixels(20, true), QStringLiteral("108.5 (100)"), box.size()));
         p.drawText(box, Qt::AlignCenter, QStringLiteral("108.5 (100)"));
     },
     nullptr},
    // Inside a clip with room to spare (the painter clips, the text is whole).
    {"wholeInsideAClip",
     [](QPainter& p, const QRect& r) {
         p.setClipRect(r.adjusted(2, 2, -2, -2));
         p.setFont(pixels(16));
         p.drawText(r, Qt::AlignCenter, QStringLiteral("10.0"));
     },
     nullptr},
    // The last column of a glyph's antialiased edge on the clip's edge is not a cut.
    {"edgeOnTheClip",
     [](QPainter& p, const QRect&) {
         p.setFont(pixels(16));
         const QString text = QStringLiteral("9.6");
         const double w = QFontMetricsF(p.font()).horizontalAdvance(text);
         const double h = QFontMetricsF(p.font()).height();
         p.drawText(QRectF(10, 5, w, h), Qt::AlignCenter, text);
     },
     nullptr},
};

void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.name;
}

class PaintedFit : public LookChecks, public ::testing::WithParamInterface<FitCase> {};

TEST_P(PaintedFit, CutGlyphsFailAndWholeOnesPass) {
    auto* w = new PaintsText(GetParam().paint);
    window->layout()->addWidget(w);
    show();
    const auto found = checkPaintedFit(window.get());
    if (!GetParam().cut) {
        EXPECT_TRUE(found.empty()) << joined(found);
        return;
    }
    ASSERT_EQ(found.size(), 1u) << joined(found);
    EXPECT_EQ(found.front().widget, w);
    EXPECT_NE(found.front().reason.find(GetParam().cut), std::string::npos)
        << found.front().describe();
    EXPECT_NE(found.front().reason.find("ink pixels outside"), std::string::npos)
        << found.front().describe();
}

INSTANTIATE_TEST_SUITE_P(Texts, PaintedFit, ::testing::ValuesIn(kFitCases),
                         CaseName());

// A label too narrow for its text is cut by the clip drawText sets; a scroll area's rows
// scrolled half out of view and a line edit's long text scrolled sideways are not cuts.
TEST_F(LookChecks, PaintedFitOfLabelsAndScrolledTexts) {
    QLabel* narrow = addLabel(QStringLiteral("Eye Blinks Detected"), "color: black;");
    narrow->setFixedWidth(60);
    auto* edit = new QLineEdit(QStringLiteral("A name far longer than the field shows at all"));
    edit->setFixedWidth(80);
    window->layout()->addWidget(edit);
    auto* area = new QScrollArea;
    area->setFixedHeight(50);
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    for (int i = 0; i < 6; ++i)
        rows->addWidget(new QLabel(QStringLiteral("Series %1").arg(i + 1)));
    area->setWidget(list);
    window->layout()->addWidget(area);
    window->resize(400, 300);
    show();
    area->verticalScrollBar()->setValue(7);
    drainEvents();
    const auto found = checkPaintedFit(window.get());
    ASSERT_EQ(found.size(), 1u) << joined(found);
    EXPECT_EQ(found.front().widget, narrow);
    EXPECT_EQ(found.front().text, QStringLiteral("Eye Blinks Detected"));
}

// ---- modal backdrops ----

// A dialog's backdrop as the program's modal layers paint it: the whole of its parent dimmed.
QWidget* backdrop(QWidget* parent) {
    QWidget* scrim = styled(parent, "background:rgba(0,0,0,138);");
    scrim->setGeometry(parent->rect());
    styled(scrim, "background:white;")->setGeometry(QRect(120, 50, 160, 100));
    return scrim;
}

// A round floating button, as the scoring screen's focus button is: its own paint only.
QWidget* floatingButton(QWidget* parent, QPoint at) {
    QWidget* button = styled(parent, "background:#263238; border-radius:16px;");
    button->setGeometry(QRect(at, QSize(90, 32)));
    return button;
}

// Each case builds a screen with a modal open and returns the widget that wrongly stands above
// its backdrop (null: nothing does).
struct BackdropCase {
    const char* name;
    std::function<QWidget*(QWidget* window)> build;
};

const BackdropCase kBackdropCases[] = {
    {"floating button raised over a dialog's backdrop",
     [](QWidget* window) {
         backdrop(window);
         QWidget* button = floatingButton(window, {300, 160});
         button->raise();
         return button;
     }},
    {"floating button under the backdrop",
     [](QWidget* window) {
         floatingButton(window, {300, 160});
         backdrop(window);
         return static_cast<QWidget*>(nullptr);
     }},
    // The backdrop inside the screen, the button a child of the window: above it all the same.
    {"window's floating button over a screen's backdrop",
     [](QWidget* window) {
         QWidget* screen = styled(window, "background:#212121;");
         screen->setGeometry(window->rect());
         backdrop(screen);
         return floatingButton(window, {10, 10});
     }},
    {"a second dialog over the first",
     [](QWidget* window) {
         backdrop(window);
         backdrop(window);
         return static_cast<QWidget*>(nullptr);
     }},
    {"a menu's clear layer over the dialog",
     [](QWidget* window) {
         backdrop(window);
         auto* layer = new QWidget(window);
         layer->setGeometry(window->rect());
         styled(layer, "background:white;")->setGeometry(QRect(130, 60, 80, 60));
         return static_cast<QWidget*>(nullptr);
     }},
    // Not backdrops: an opaque page hides what is under it, a tint lets presses through.
    {"button over an opaque page",
     [](QWidget* window) {
         styled(window, "background:#212121;")->setGeometry(window->rect());
         floatingButton(window, {300, 160});
         return static_cast<QWidget*>(nullptr);
     }},
    // The window's message bar speaks over a dialog by design: the caller leaves it out.
    {"message bar left out by its class",
     [](QWidget* window) {
         backdrop(window);
         auto* bar = new QFrame(window);
         bar->setStyleSheet("background:#374151;");
         bar->setGeometry(QRect(8, 150, 384, 40));
         return static_cast<QWidget*>(nullptr);
     }},
    {"button over a tint letting presses through",
     [](QWidget* window) {
         QWidget* tint = styled(window, "background:rgba(0,0,0,60);");
         tint->setAttribute(Qt::WA_TransparentForMouseEvents);
         tint->setGeometry(window->rect());
         floatingButton(window, {300, 160});
         return static_cast<QWidget*>(nullptr);
     }},
};

void PrintTo(const BackdropCase& c, std::ostream* os) {
    *os << c.name;
}

class AboveBackdrop : public LookChecks, public ::testing::WithParamInterface<BackdropCase> {};

TEST_P(AboveBackdrop, OnlyTheModalStandsAboveItsBackdrop) {
    show();
    QWidget* wrong = GetParam().build(window.get());
    for (QWidget* w : window->findChildren<QWidget*>())
        w->show();
    drainEvents();
    const auto found = checkAboveBackdrop(window.get(), {"QFrame"});
    std::vector<QWidget*> flagged;
    for (const LookFinding& f : found)
        flagged.push_back(f.widget.data());
    EXPECT_EQ(flagged, wrong ? std::vector<QWidget*>{wrong} : std::vector<QWidget*>{})
        << joined(found);
}

INSTANTIATE_TEST_SUITE_P(Modals, AboveBackdrop, ::testing::ValuesIn(kBackdropCases),
                         CaseName());

// ---- wholly shown ----

// A round face filling its square, as a target face does.
class RoundFace : public QWidget {
public:
    explicit RoundFace(QWidget* parent) : QWidget(parent) { setObjectName("face"); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor("#F5F5DC"));
        p.drawEllipse(rect());
    }
};

// Each case places the 100 px face (or its holder) on the 400x200 window and says what is
// wrong with it: "" when it shows whole, else a word the finding carries.
struct FaceCase {
    const char* name;
    std::function<void(QWidget* window, QWidget* holder, RoundFace* face)> place;
    const char* fault;
};

const FaceCase kFaceCases[] = {
    {"whole", [](QWidget*, QWidget*, RoundFace*) {}, ""},
    {"pushed below its holder's foot",
     [](QWidget*, QWidget*, RoundFace* face) { face->move(0, 60); }, "cut"},
    {"past the window's edge", [](QWidget*, QWidget* holder, RoundFace*) { holder->move(20, 140); },
     "cut"},
    {"squeezed to nothing", [](QWidget*, QWidget*, RoundFace* face) { face->resize(100, 0); },
     "no room"},
    {"pill over a corner, off the round",
     [](QWidget* window, QWidget*, RoundFace*) {
         styled(window, "background:#6B7280;")->setGeometry(QRect(20, 20, 12, 12));
     },
     ""},
    {"panel over its middle",
     [](QWidget* window, QWidget*, RoundFace*) {
         styled(window, "background:white;")->setGeometry(QRect(60, 40, 80, 60));
     },
     "covered"},
    {"dialog beside it on a backdrop",
     [](QWidget* window, QWidget*, RoundFace*) { backdrop(window); }, ""},
    {"dialog over it on a backdrop",
     [](QWidget* window, QWidget*, RoundFace*) {
         QWidget* scrim = backdrop(window);
         styled(scrim, "background:white;")->setGeometry(QRect(40, 40, 60, 60));
     },
     "covered"},
    // The window's message bar along its foot (the scoring screen's one-time hint about the
    // hidden bars), over the face's lower part: it leaves by itself, but a picture that keeps it
    // shows the face cut.
    {"message bar over its foot",
     [](QWidget* window, QWidget* holder, RoundFace*) {
         holder->move(20, 90);
         showTransientMessage(
             window, QStringLiteral("Bars hidden  -  swipe down or tap Focus button to cycle"));
     },
     "covered"},
    {"under a page, none other showing",
     [](QWidget* window, QWidget*, RoundFace*) {
         styled(window, "background:#212121;")->setGeometry(window->rect());
     },
     "no face shows"},
};

void PrintTo(const FaceCase& c, std::ostream* os) {
    *os << c.name;
}

class WhollyShown : public LookChecks, public ::testing::WithParamInterface<FaceCase> {};

TEST_P(WhollyShown, FaceNeitherCutNorCovered) {
    const FaceCase& c = GetParam();
    show();
    // The holder clips the face, as a target panel between the bars and the window's foot does.
    auto* holder = new QWidget(window.get());
    holder->setGeometry(QRect(20, 20, 100, 100));
    auto* face = new RoundFace(holder);
    face->setGeometry(QRect(0, 0, 100, 100));
    c.place(window.get(), holder, face);
    for (QWidget* w : window->findChildren<QWidget*>())
        w->show();
    drainEvents();
    const std::vector<std::string> found = notWhollyShown(window.get(), "face");
    std::string all;
    for (const std::string& line : found)
        all += line + "\n";
    if (std::string(c.fault).empty()) {
        EXPECT_TRUE(found.empty()) << all;
    } else {
        ASSERT_EQ(found.size(), 1u) << all;
        EXPECT_NE(found.front().find(c.fault), std::string::npos) << all;
    }
}

INSTANTIATE_TEST_SUITE_P(Faces, WhollyShown, ::testing::ValuesIn(kFaceCases), CaseName());

// ---- icons ----

// Paints an icon glyph itself, on a plate of its own, as a game's panel does.
class PaintedIcon : public QWidget {
public:
    PaintedIcon(QColor icon, QColor plate) : icon_(icon), plate_(plate) { setFixedSize(48, 48); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(plate_);
        p.drawEllipse(rect());
        p.setFont(AppFonts::icons(28));
        p.setPen(icon_);
        p.drawText(rect(), Qt::AlignCenter, QString(QChar(MaterialIcons::kEmojiEvents)));
    }

private:
    QColor icon_, plate_;
};

struct IconCase {
    const char* name;
    std::function<QWidget*()> make;
    bool readable;
};

void PrintTo(const IconCase& c, std::ostream* os) {
    *os << c.name;
}

QPushButton* iconButton(QColor icon, const char* style) {
    auto* b = new QPushButton(AppFonts::glyphIcon(MaterialIcons::kSave, 20, icon),
                              QStringLiteral("Save"));
    b->setStyleSheet(QString::fromLatin1(style));
    return b;
}

QLabel* iconPicture(QColor icon, const char* style) {
    auto* l = new QLabel;
    l->setPixmap(AppFonts::glyphIcon(MaterialIcons::kShare, 24, icon).pixmap(24, 24));
    l->setStyleSheet(QString::fromLatin1(style));
    return l;
}

const IconCase kIconCases[] = {
    {"blueIconOnGreyButton",
     [] { return iconButton(QColor("#1976D2"), "color:white; background:#535353; border:none;"); },
     false},
    {"whiteIconOnGreyButton",
     [] { return iconButton(Qt::white, "color:white; background:#535353; border:none;"); }, true},
    {"blueIconOnWhiteButton",
     [] { return iconButton(QColor("#1976D2"), "color:black; background:white; border:none;"); },
     true},
    {"greyPictureOnGrey", [] { return iconPicture(QColor("#777777"), "background:#5a5a5a;"); },
     false},
    {"whitePictureOnGrey", [] { return iconPicture(Qt::white, "background:#5a5a5a;"); }, true},
    // The glyph stands on its own plate: the plate is what it is seen against, not the window.
    {"paintedGlyphOnItsPlate", [] { return new PaintedIcon(QColor("#FFD54F"), QColor("#37474F")); },
     true},
    {"paintedGlyphLostOnItsPlate",
     [] { return new PaintedIcon(QColor("#546E7A"), QColor("#37474F")); }, false},
};

class IconContrast : public LookChecks, public ::testing::WithParamInterface<IconCase> {};

TEST_P(IconContrast, IconAgainstWhatIsAroundIt) {
    QWidget* w = GetParam().make();
    window->layout()->addWidget(w);
    show();
    const auto found = checkIconContrast(window.get());
    EXPECT_EQ(found.empty(), GetParam().readable) << joined(found);
    for (const LookFinding& f : found)
        EXPECT_EQ(f.widget, w) << f.describe();
}

INSTANTIATE_TEST_SUITE_P(Icons, IconContrast, ::testing::ValuesIn(kIconCases),
                         CaseName());

// ---- item views ----

TEST_F(LookChecks, ItemViewTextsAreCheckedInTheirFonts) {
    // A list like the share dialog's: an item whose leading symbol no shipped face draws, an
    // item in the icon face showing its icon, and an item of the icon face given a code point
    // the face lacks (an empty box where the icon should be).
    auto* list = new QListWidget;
    list->setObjectName("shareList");
    new QListWidgetItem(QStringLiteral("General Share"), list);
    new QListWidgetItem(QStringLiteral("\U0001F5BC  Share as Image"), list);
    auto* icon = new QListWidgetItem(QString(QChar(MaterialIcons::kShare)), list);
    icon->setFont(AppFonts::icons(20));
    auto* missing = new QListWidgetItem(QString(QChar(0x0416)), list);  // Cyrillic: no icon
    missing->setFont(AppFonts::icons(20));
    // A hidden row shows nothing.
    new QListWidgetItem(QStringLiteral("\u23ED hidden"), list);
    list->setRowHidden(4, true);
    // A tree's collapsed children show nothing either; an expanded item's do.
    auto* tree = new QTreeWidget;
    tree->setHeaderHidden(true);
    auto* shut = new QTreeWidgetItem(tree, {QStringLiteral("Closed")});
    new QTreeWidgetItem(shut, {QStringLiteral("\u23ED in a closed branch")});
    auto* open = new QTreeWidgetItem(tree, {QStringLiteral("Open")});
    new QTreeWidgetItem(open, {QStringLiteral("\u23ED in an open branch")});
    open->setExpanded(true);
    window->layout()->addWidget(list);
    window->layout()->addWidget(tree);
    window->resize(400, 400);
    show();
    const auto found = checkGlyphs(window.get());
    std::vector<QString> texts;
    for (const LookFinding& f : found)
        texts.push_back(f.text);
    EXPECT_EQ(texts, (std::vector<QString>{QStringLiteral("\U0001F5BC  Share as Image"),
                                           QString(QChar(0x0416)),
                                           QStringLiteral("\u23ED in an open branch")}))
        << joined(found);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.front().widget, list);
    EXPECT_NE(found.front().describe().find("shareList"), std::string::npos);
    EXPECT_EQ(found.front().reason.rfind("item ", 0), 0u) << found.front().reason;
}

// ---- shortcut marks ----

TEST(ShortcutMarks, LoneAmpersandsAreFoundAndDoubledOnesRead) {
    struct Case {
        QString text;
        bool lone;
        QString shown;
    };
    const Case cases[] = {
        {QStringLiteral("Save & Apply"), true, QStringLiteral("Save  Apply")},
        {QStringLiteral("Save && Apply"), false, QStringLiteral("Save & Apply")},
        {QStringLiteral("&Open"), true, QStringLiteral("Open")},
        {QStringLiteral("Rock &&& Roll"), true, QStringLiteral("Rock & Roll")},
        {QStringLiteral("Trailing &"), true, QStringLiteral("Trailing ")},
        {QStringLiteral("No marks"), false, QStringLiteral("No marks")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hasLoneAmpersand(c.text), c.lone) << c.text.toStdString();
        EXPECT_EQ(withoutShortcutMarks(c.text), c.shown) << c.text.toStdString();
    }
}

TEST_F(LookChecks, LoneAmpersandsInControlTextsAreFound) {
    auto add = [this](QWidget* w, const char* name) {
        w->setObjectName(name);
        window->layout()->addWidget(w);
        return w;
    };
    QWidget* button = add(new QPushButton(QStringLiteral("Send & Reboot")), "send");
    add(new QPushButton(QStringLiteral("Skip && Start Match")), "skip");
    QWidget* check = add(new QCheckBox(QStringLiteral("Terms & conditions")), "terms");
    auto* group = new QGroupBox(QStringLiteral("Timing & Rhythm"));
    add(group, "timing");
    auto* tabs = new QTabBar;
    tabs->addTab(QStringLiteral("Scores"));
    tabs->addTab(QStringLiteral("Data & Privacy"));
    add(tabs, "tabs");
    auto* field = new QLineEdit;
    add(field, "field");
    auto* buddy = new QLabel(QStringLiteral("SSID & password"));
    buddy->setBuddy(field);
    add(buddy, "buddy");
    // Without a buddy a label shows its "&" as written.
    add(new QLabel(QStringLiteral("Olympic & World Cup fields")), "plainLabel");
    auto* hidden = new QPushButton(QStringLiteral("Hidden & gone"));
    add(hidden, "hidden");
    hidden->hide();
    auto* menuButton = new QPushButton(QStringLiteral("Menu"));
    add(menuButton, "menuButton");
    auto* menu = new QMenu(menuButton);
    menu->setObjectName("menu");
    menu->addAction(QStringLiteral("Set router SSID & password"));
    menu->addAction(QStringLiteral("Connect"));
    window->resize(400, 500);
    show();
    menu->popup(menuButton->mapToGlobal(QPoint()));
    drainEvents();
    const auto found = checkShortcutMarks(window.get());
    std::vector<QWidget*> widgets;
    for (const LookFinding& f : found)
        widgets.push_back(f.widget.data());
    EXPECT_EQ(widgets,
              (std::vector<QWidget*>{button, check, group, tabs, buddy, menu}))
        << joined(found);
    ASSERT_FALSE(found.empty());
    EXPECT_NE(found.front().reason.find("'Send  Reboot'"), std::string::npos)
        << found.front().reason;
    menu->hide();
}

// ---- check boxes and radio buttons ----

struct BoxCase {
    const char* name;
    bool radio;
    const char* indicator;  // the style sheet of the unticked box; empty: the style's own
    bool ticked;
    bool enabled;
    bool shows;  // passes the check
};

void PrintTo(const BoxCase& c, std::ostream* os) {
    *os << c.name;
}

// On a dark card: #2C2C2C behind. Outlines of #9E9E9E stand at 5.1:1, #5A5A5A at 1.9:1.
const BoxCase kBoxCases[] = {
    {"outlinedCheckBox", false, "border: 2px solid #9E9E9E; background: transparent;", false, true,
     true},
    {"outlinedRadio", true, "border: 2px solid #9E9E9E; border-radius: 9px; background: none;",
     false, true, true},
    {"filledBox", false, "border: none; background: #E0E0E0;", false, true, true},
    {"faintOutline", false, "border: 2px solid #5A5A5A; background: transparent;", false, true,
     false},
    // What the safety page drew: a transparent box on the card, only the label showing.
    {"boxInTheCardsColour", false, "border: none; background: transparent;", false, true, false},
    {"faintRadio", true, "border: 1px solid #3A3A3A; border-radius: 9px; background: none;",
     false, true, false},
    // A ticked box shows its tick; a disabled one is left out, as WCAG leaves it.
    {"tickedIsNotJudged", false, "border: none; background: transparent;", true, true, true},
    {"disabledIsLeftOut", false, "border: none; background: transparent;", false, false, true},
};

class BoxIndicator : public LookChecks, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(BoxIndicator, UntickedBoxStandsOutFromItsBackground) {
    const BoxCase& c = GetParam();
    auto* card = new QFrame;
    card->setObjectName("card");
    card->setStyleSheet("#card { background: #2C2C2C; }");
    auto* row = new QHBoxLayout(card);
    QAbstractButton* box = nullptr;
    const QString kind = c.radio ? QStringLiteral("QRadioButton") : QStringLiteral("QCheckBox");
    if (c.radio)
        box = new QRadioButton(QStringLiteral("Left hand"));
    else
        box = new QCheckBox(QStringLiteral("I have read the guidelines"));
    QString sheet = kind + QStringLiteral(" { color: white; background: transparent; } ") + kind +
                    QStringLiteral("::indicator { width: 18px; height: 18px; }");
    if (*c.indicator)
        sheet += kind + QStringLiteral("::indicator:unchecked { %1 }")
                            .arg(QString::fromLatin1(c.indicator));
    box->setStyleSheet(sheet);
    box->setChecked(c.ticked);
    box->setEnabled(c.enabled);
    row->addWidget(box);
    window->layout()->addWidget(card);
    show();
    const auto found = checkIndicators(window.get());
    EXPECT_EQ(found.empty(), c.shows) << joined(found);
    for (const LookFinding& f : found)
        EXPECT_EQ(f.widget, box) << f.describe();
}

INSTANTIATE_TEST_SUITE_P(Boxes, BoxIndicator, ::testing::ValuesIn(kBoxCases),
                         CaseName());

TEST_F(LookChecks, CoveredBoxIsLeftOutAndTheFindingSaysWhatWasMeasured) {
    QPalette dark = window->palette();
    dark.setColor(QPalette::Window, QColor("#2C2C2C"));
    window->setPalette(dark);
    window->setAutoFillBackground(true);
    const QString sheet = QStringLiteral(
        "QCheckBox { color: white; background: transparent; }"
        "QCheckBox::indicator { width: 18px; height: 18px; }"
        "QCheckBox::indicator:unchecked { border: none; background: transparent; }");
    auto* shown = new QCheckBox(QStringLiteral("Shown"));
    shown->setStyleSheet(sheet);
    auto* covered = new QCheckBox(QStringLiteral("Under a sheet"));
    covered->setStyleSheet(sheet);
    window->layout()->addWidget(shown);
    window->layout()->addWidget(covered);
    show();
    auto* sheetOver = new QWidget(window.get());
    sheetOver->setAutoFillBackground(true);
    sheetOver->setGeometry(covered->geometry().adjusted(-6, -6, 6, 6));
    sheetOver->show();
    drainEvents();
    const auto found = checkIndicators(window.get());
    ASSERT_EQ(found.size(), 1u) << joined(found);
    EXPECT_EQ(found.front().widget, shown);
    EXPECT_NE(found.front().reason.find("#2c2c2c around it"), std::string::npos)
        << found.front().reason;
}

// ---- texts a widget paints itself ----

// A widget that paints its fill and its texts itself, as a face, a chart or a card does.
class PaintedTexts : public QWidget {
public:
    using Paint = std::function<void(QPainter&, const QRect&)>;
    explicit PaintedTexts(Paint paint) : paint_(std::move(paint)) { setFixedHeight(80); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paint_(p, rect());
    }

private:
    Paint paint_;
};

// "Series 2  98.4" in `colour` at `px`, left on the widget's middle line.
void seriesText(QPainter& p, const QRect& r, QColor colour, int px, bool bold = false) {
    QFont f = bodyFont(px);
    f.setBold(bold);
    p.setFont(f);
    p.setPen(colour);
    p.drawText(r.adjusted(12, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Series 2  98.4"));
}

// The same over a plain `fill`.
PaintedTexts::Paint textOn(const char* fill, QColor colour, int px, bool bold = false) {
    return [=](QPainter& p, const QRect& r) {
        p.fillRect(r, QColor(fill));
        seriesText(p, r, colour, px, bold);
    };
}

// Thin light rings round a point left of the widget, as a target's scoring rings run under a
// card's texts, drawn within `area` only.
void rings(QPainter& p, const QRect& area) {
    p.save();
    p.setClipRect(area);
    p.setPen(QPen(QColor("#cfd8dc"), 1.5));
    p.setBrush(Qt::NoBrush);
    for (int radius = 8; radius < 2 * area.right() + 80; radius += 5)
        p.drawEllipse(QPoint(-40, area.center().y()), radius, radius);
    p.restore();
}

struct PaintedCase {
    const char* name;
    PaintedTexts::Paint paint;
    bool readable;
    // What a finding must name as behind the text; any colour when empty.
    std::function<bool(const QColor&)> behind = {};
};

void PrintTo(const PaintedCase& c, std::ostream* os) {
    *os << c.name;
}

std::function<bool(const QColor&)> exactly(const char* colour) {
    return [colour](const QColor& c) { return c == QColor(colour); };
}

const PaintedCase kPaintedCases[] = {
    {"whiteOnSlate", textOn("#37474f", Qt::white, 14), true},
    {"greyOnDarkGrey", textOn("#424242", QColor("#757575"), 16), false, exactly("#424242")},
    {"translucentWhiteOnMidGrey", textOn("#9e9e9e", QColor(255, 255, 255, 60), 16), false,
     exactly("#9e9e9e")},
    // Its opacity fades a text as its pen's alpha does: white reads on #616161, not at 30 %.
    {"fadedByThePainter",
     [](QPainter& p, const QRect& r) {
         p.fillRect(r, QColor("#616161"));
         p.setOpacity(0.3);
         seriesText(p, r, Qt::white, 16);
     },
     false, exactly("#616161")},
    {"lightGreyLarge", textOn("#ffffff", QColor("#949494"), 24), true},
    {"lightGreySmall", textOn("#ffffff", QColor("#949494"), 16), false, exactly("#ffffff")},
    {"lightGreyLargeBold", textOn("#ffffff", QColor("#949494"), 19, true), true},
    // A small font the painter scales up to a large text, as a face drawn to its widget's size.
    {"lightGreyScaledToLarge",
     [](QPainter& p, const QRect& r) {
         p.fillRect(r, Qt::white);
         p.scale(2, 2);
         seriesText(p, QRect(r.topLeft(), r.size() / 2), QColor("#949494"), 12);
     },
     true},
    // A figure drawn glyph by glyph (its own tracking, as a chart's centred figures are): the
    // neighbouring glyphs of the other runs are no background.
    {"textDrawnRunByRun",
     [](QPainter& p, const QRect& r) {
         p.fillRect(r, QColor("#263238"));
         const QFont f = bodyFont(18);
         p.setFont(f);
         p.setPen(Qt::white);
         const QFontMetricsF fm(f);
         double x = 12;
         for (const QChar ch : QStringLiteral("98.4 10.9*")) {
             p.drawText(QPointF(x, r.center().y()), QString(ch));
             x += fm.horizontalAdvance(ch) - 1;
         }
     },
     true},
    // Rings crossing under the glyphs: most of the box is the slate the text reads well on, but
    // where it crosses a ring it is read against the ring (or its anti-aliased edge).
    {"ringLinesUnderTheGlyphs",
     [](QPainter& p, const QRect& r) {
         p.fillRect(r, QColor("#37474f"));
         rings(p, r);
         seriesText(p, r, Qt::white, 14);
     },
     false,
     [](const QColor& c) { return c.lightness() > QColor("#37474f").lightness() + 60; }},
    // The same rings stopping short of the text: what lies off its glyphs does not count.
    {"ringLinesBesideTheText",
     [](QPainter& p, const QRect& r) {
         p.fillRect(r, QColor("#37474f"));
         rings(p, QRect(0, 0, r.width() / 2, r.height()));
         seriesText(p, r.adjusted(r.width() / 2, 0, 0, 0), Qt::white, 14);
     },
     true},
};

class PaintedContrast : public LookChecks, public ::testing::WithParamInterface<PaintedCase> {};

TEST_P(PaintedContrast, TextAgainstThePixelsAroundItsGlyphs) {
    const PaintedCase& c = GetParam();
    auto* painter = new PaintedTexts(c.paint);
    window->layout()->addWidget(painter);
    show();
    const auto found = checkPaintedContrast(window.get());
    EXPECT_EQ(found.empty(), c.readable) << joined(found);
    for (const LookFinding& f : found) {
        EXPECT_EQ(f.widget, painter) << f.describe();
        const auto at = f.reason.find(" on #");
        ASSERT_NE(at, std::string::npos) << f.reason;
        if (c.behind)
            EXPECT_TRUE(c.behind(QColor(QString::fromStdString(f.reason.substr(at + 4, 7)))))
                << f.reason;
    }
}

INSTANTIATE_TEST_SUITE_P(Painters, PaintedContrast, ::testing::ValuesIn(kPaintedCases),
                         CaseName());

// A finding gives the text as drawn and the figure measured against what its size asks.
TEST_F(LookChecks, PaintedTextFindingGivesTheFigure) {
    window->layout()->addWidget(new PaintedTexts(textOn("#424242", QColor("#757575"), 16)));
    show();
    const auto found = checkPaintedContrast(window.get());
    ASSERT_EQ(found.size(), 1u) << joined(found);
    EXPECT_EQ(found.front().text, "Series 2 98.4");
    const QString figure =
        QString::number(contrastRatio(QColor("#757575"), QColor("#424242")), 'f', 2);
    EXPECT_NE(found.front().reason.find(figure.toStdString() + ":1 < 4.5:1"), std::string::npos)
        << found.front().reason;
}

// A painter fills what its font leaves unset (here the family) from its widget's font: the glyphs
// are read where that font draws them, not where the program's default face would. A faint
// figure is then found, against the fill around its glyphs (drawn again in another face, its
// glyphs would miss the screen's: read against their own ink, or taken for painted over).
TEST_F(LookChecks, PaintedTextIsReadInItsWidgetsFont) {
    auto* painter = new PaintedTexts([](QPainter& p, const QRect& r) {
        p.fillRect(r, QColor("#37474f"));
        QFont sizeOnly;
        sizeOnly.setPixelSize(30);
        sizeOnly.setBold(true);
        sizeOnly.setResolveMask(QFont::SizeResolved | QFont::WeightResolved);
        p.setFont(sizeOnly);
        p.setPen(QColor("#62727b"));
        p.drawText(r, Qt::AlignCenter, QStringLiteral("10.4"));
    });
    painter->setFont(AppFonts::display(18));
    window->layout()->addWidget(painter);
    show();
    const auto found = checkPaintedContrast(window.get());
    ASSERT_EQ(found.size(), 1u) << joined(found);
    EXPECT_NE(found.front().reason.find("#62727b on #37474f"), std::string::npos)
        << found.front().reason;
}

// A number its widget then paints over (the next shot's disc on an older shot's number) is
// covered, as one under another widget is; a faint number left in view beside it is still read.
TEST_F(LookChecks, PaintedTextItsWidgetPaintsOverIsLeftOut) {
    window->layout()->addWidget(new PaintedTexts([](QPainter& p, const QRect& r) {
        p.fillRect(r, QColor("#37474f"));
        p.setFont(bodyFont(20));
        p.setPen(Qt::white);
        p.drawText(QRect(10, 0, 60, r.height()), Qt::AlignCenter, QStringLiteral("3"));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor("#8bc34a"));
        p.drawEllipse(QPoint(40, r.center().y()), 26, 26);
        p.setFont(bodyFont(20));
        p.setPen(QColor("#6a7a82"));
        p.drawText(QRect(200, 0, 100, r.height()), Qt::AlignCenter, QStringLiteral("7"));
    }));
    show();
    const auto found = checkPaintedContrast(window.get());
    ASSERT_EQ(found.size(), 1u) << joined(found);
    EXPECT_EQ(found.front().text, "7");
}

// What other checks measure, or what is out of play, is left to them: a label's own text
// (checkContrast), an icon glyph (checkIconContrast), a disabled widget, a text under a sheet.
TEST_F(LookChecks, PaintedContrastLeavesOutWhatOthersMeasure) {
    auto* measured = new PaintedTexts(textOn("#424242", QColor("#5a5a5a"), 16));
    window->layout()->addWidget(measured);
    addLabel("Label text", "color: #5a5a5a; background: #4a4a4a;");
    window->layout()->addWidget(new PaintedIcon(QColor("#546E7A"), QColor("#37474F")));
    auto* disabled = new PaintedTexts(textOn("#424242", QColor("#5a5a5a"), 16));
    disabled->setEnabled(false);
    window->layout()->addWidget(disabled);
    // A see-through pen: what covers it is found from the widgets, not from its pixels.
    auto* covered = new PaintedTexts(textOn("#424242", QColor(0x5a, 0x5a, 0x5a, 200), 16));
    window->layout()->addWidget(covered);
    window->resize(400, 420);
    show();
    auto* sheet = new QWidget(window.get());
    sheet->setAutoFillBackground(true);
    sheet->setGeometry(covered->geometry());
    sheet->show();
    drainEvents();
    const auto found = checkPaintedContrast(window.get());
    ASSERT_EQ(found.size(), 1u) << joined(found);
    EXPECT_EQ(found.front().widget, measured);
}

// A figure with a double's binary noise is flagged, shown or painted; figures with their own
// decimals, a time and a long whole number are not.
TEST_F(LookChecks, FiguresWithBinaryNoiseAreFlagged) {
    const std::vector<std::pair<QString, bool>> cases{
        {QStringLiteral("Best Score 533.0999999999999"), true},
        {QStringLiteral("654.0000000000001"), true},
        {QStringLiteral("0.30000000000000004"), true},
        {QStringLiteral("533.1"), false},
        {QStringLiteral("654.0 (600)"), false},
        {QStringLiteral("r = 0.90"), false},
        {QStringLiteral("1000000 shots, 10:00:00"), false},
        {QStringLiteral("x=0, y=-3"), false},
    };
    std::vector<QLabel*> labels;
    for (const auto& [text, noisy] : cases)
        labels.push_back(addLabel(text, "color: black;"));
    auto* painted = new PaintedTexts([](QPainter& p, const QRect& r) {
        p.setFont(bodyFont(16));
        p.setPen(Qt::black);
        p.drawText(r, Qt::AlignCenter, QStringLiteral("Total 108.49999999999999"));
    });
    window->layout()->addWidget(painted);
    show();
    std::vector<QWidget*> expected;
    for (std::size_t i = 0; i < cases.size(); ++i)
        if (cases[i].second)
            expected.push_back(labels[i]);
    expected.push_back(painted);
    std::vector<QWidget*> flagged;
    const auto found = checkNumberNoise(window.get());
    for (const LookFinding& f : found)
        flagged.push_back(f.widget.data());
    EXPECT_EQ(flagged, expected) << joined(found);
}


// ---- light defaults on dark pages ----

// A dark page holding one block filled in `fill` (size `block`), drawn as the widget paints it.
struct LightCase {
    const char* name;
    QColor page;
    QColor fill;
    QSize block;
    bool asPicture;  // the block is a picture the widget draws (a photo may hold that grey)
    bool found;
};

const QColor kLightDefault(0xEF, 0xEF, 0xEF);

const LightCase kLightCases[] = {
    {"defaultGreyOnADarkPage", QColor("#2d2d2d"), kLightDefault, {60, 30}, false, true},
    {"defaultGreyOnAWhitePage", Qt::white, kLightDefault, {60, 30}, false, false},
    {"thinLineOfTheGrey", QColor("#2d2d2d"), kLightDefault, {60, 5}, false, false},
    {"anotherLightGreyOnADarkPage", QColor("#2d2d2d"), QColor(0xEE, 0xEE, 0xEE), {60, 30}, false,
     false},
    {"pictureHoldingTheGrey", QColor("#2d2d2d"), kLightDefault, {60, 30}, true, false},
};

class LightDefaults : public LookChecks, public ::testing::WithParamInterface<LightCase> {};

TEST_P(LightDefaults, DefaultGreyAreasOnDarkPages) {
    const LightCase& c = GetParam();
    window->setStyleSheet(QStringLiteral("background: %1;").arg(c.page.name()));
    auto* holder = new QWidget;
    holder->setFixedHeight(80);
    auto* block = new QLabel(holder);
    block->setGeometry(QRect(QPoint(20, 20), c.block));
    if (c.asPicture) {
        QPixmap picture(c.block);
        picture.fill(c.fill);
        block->setPixmap(picture);
    } else {
        block->setStyleSheet(QStringLiteral("background: %1;").arg(c.fill.name()));
    }
    window->layout()->addWidget(holder);
    show();
    const auto found = checkLightDefaults(window.get());
    EXPECT_EQ(!found.empty(), c.found) << joined(found);
    for (const LookFinding& f : found) {
        EXPECT_EQ(f.widget, block) << f.describe();
        EXPECT_NE(f.reason.find("#efefef"), std::string::npos) << f.reason;
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, LightDefaults, ::testing::ValuesIn(kLightCases), CaseName());

TEST(LightDefaultColours, AreTheLightPalettesOwn) {
    const auto colours = lightDefaultColours();
    EXPECT_NE(std::find(colours.begin(), colours.end(), QColor(0xEF, 0xEF, 0xEF)), colours.end());
    for (const QColor& c : colours)
        EXPECT_GT(c.lightness(), 200) << c.name().toStdString();
}

// ---- scroll bars ----

struct BarCase {
    const char* name;
    QColor page;
    // The bar's own palette: Qt's light standard one (what a bar under a style sheet gets),
    // else the page's it inherits.
    bool lightPalette;
    QString barStyle;  // the bar's own style sheet; empty: the style draws it from the palette
    bool follows;
    bool drawn;
    // White cards fill most of the view, the page showing only around them.
    bool cards = false;
};

const QString kClearBar = QStringLiteral(
    "QScrollBar { background: transparent; } QScrollBar::handle { background: "
    "rgba(128,128,128,160); min-height: 20px; } QScrollBar::add-line, QScrollBar::sub-line { "
    "height: 0; }");

const BarCase kBarCases[] = {
    // Qt's light default bar on a dark page.
    {"lightDefaultBarOnADarkPage", QColor("#2d2d2d"), true, {}, false, true},
    // Fusion's own bar: a light handle with an outline, on a lighter groove.
    {"lightDefaultBarOnAWhitePage", Qt::white, true, {}, true, true},
    {"clearBarWithAGreyHandleOnADarkPage", QColor("#2d2d2d"), false, kClearBar, true, true},
    {"clearBarWithAGreyHandleOnAWhitePage", Qt::white, false, kClearBar, true, true},
    // A bare background rule: the style sheet draws the bar's parts as empty boxes.
    {"bareBackgroundRule", QColor("#2d2d2d"), false, QStringLiteral("background: transparent;"),
     true, false},
    // The page beside the bar decides, not the cards that fill most of the view.
    {"clearBarOnADarkPageOfWhiteCards", QColor("#212121"), false, kClearBar, true, true, true},
    {"lightDefaultBarOnADarkPageOfWhiteCards", QColor("#212121"), true, {}, false, true, true},
};

class ScrollBars : public LookChecks, public ::testing::WithParamInterface<BarCase> {};

TEST_P(ScrollBars, BarFollowsItsPageAndShowsItsHandle) {
    const BarCase& c = GetParam();
    window->resize(300, 200);
    QPalette page = window->palette();
    page.setColor(QPalette::Window, c.page);
    window->setPalette(page);
    window->setAutoFillBackground(true);
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    content->setFixedSize(200, 600);
    if (c.cards) {
        content->setFixedSize(240, 600);
        auto* card = new QWidget(content);
        card->setGeometry(8, 8, 224, 584);
        card->setStyleSheet(QStringLiteral("background: white;"));
        card->setAttribute(Qt::WA_StyledBackground);
    }
    area->setWidget(content);
    QScrollBar* bar = area->verticalScrollBar();
    if (c.lightPalette)
        bar->setPalette(QApplication::style()->standardPalette());
    bar->setStyleSheet(c.barStyle);
    window->layout()->addWidget(area);
    show();
    ASSERT_TRUE(bar->isVisible());
    const auto found = checkScrollBars(window.get());
    const auto says = [&](const char* what) {
        return std::any_of(found.begin(), found.end(), [what](const LookFinding& f) {
            return f.reason.find(what) != std::string::npos;
        });
    };
    EXPECT_EQ(!says("does not follow its page"), c.follows) << joined(found);
    EXPECT_EQ(!says("handle not drawn"), c.drawn) << joined(found);
    for (const LookFinding& f : found)
        EXPECT_EQ(f.widget, bar) << f.describe();
}

INSTANTIATE_TEST_SUITE_P(Bars, ScrollBars, ::testing::ValuesIn(kBarCases), CaseName());

// ---- text size ----

struct SizeCase {
    const char* name;
    std::function<QWidget*()> make;
    bool legible;
};

const SizeCase kSizeCases[] = {
    {"bodyLabel",
     [] {
         auto* l = new QLabel(QStringLiteral("Series 2"));
         l->setFont(bodyFont(16));
         return static_cast<QWidget*>(l);
     },
     true},
    {"tinyLabel",
     [] {
         auto* l = new QLabel(QStringLiteral("Lumivo"));
         l->setFont(bodyFont(8));
         return static_cast<QWidget*>(l);
     },
     false},
    // An icon is a graphic, not text to read.
    {"smallIconGlyph",
     [] {
         auto* l = new QLabel(QString(QChar(MaterialIcons::kSkipNext)));
         l->setFont(AppFonts::icons(10));
         return static_cast<QWidget*>(l);
     },
     true},
    // A painter that scales its text down shows it smaller than its font says.
    {"paintedTextScaledDown",
     [] {
         return static_cast<QWidget*>(new PaintedTexts([](QPainter& p, const QRect& r) {
             p.scale(0.4, 0.4);
             seriesText(p, QRect(r.topLeft(), r.size() / 0.4), Qt::white, 16);
         }));
     },
     false},
    {"paintedTextAtItsSize",
     [] {
         return static_cast<QWidget*>(new PaintedTexts(
             [](QPainter& p, const QRect& r) { seriesText(p, r, Qt::white, 16); }));
     },
     true},
};

class TextSize : public LookChecks, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(TextSize, CapitalsHighEnoughToRead) {
    const SizeCase& c = GetParam();
    window->setStyleSheet(QStringLiteral("background: #202020; color: white;"));
    QWidget* w = c.make();
    window->layout()->addWidget(w);
    show();
    const auto found = checkTextSize(window.get());
    EXPECT_EQ(found.empty(), c.legible) << joined(found);
    for (const LookFinding& f : found) {
        EXPECT_EQ(f.widget, w) << f.describe();
        EXPECT_NE(f.reason.find("capitals"), std::string::npos) << f.reason;
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, TextSize, ::testing::ValuesIn(kSizeCases), CaseName());

// ---- default bevels on themed pages ----

// Which bevel a case's control is found painting.
enum class Bevel { none, light, themed };

// A page in `page` holding one control `make` builds; on a themed page the page's palette gives
// its controls the dark button colours the program's pages hand down.
struct BevelCase {
    const char* name;
    QColor page;
    bool themedPage;
    std::function<QWidget*()> make;
    Bevel found;
};

const QColor kDarkPage("#2d2d2d");

QPushButton* plainButton(const QString& style = {}) {
    auto* b = new QPushButton(QStringLiteral("Cancel"));
    b->setMinimumSize(140, 44);
    b->setStyleSheet(style);
    return b;
}

QComboBox* plainCombo(const QString& style = {}) {
    auto* c = new QComboBox;
    c->addItems({QStringLiteral("International (10)"), QStringLiteral("Regional (4)")});
    c->setMinimumSize(260, 40);
    c->setStyleSheet(style);
    return c;
}

void darkButtonColours(QPalette& pal) {
    pal.setColor(QPalette::Button, QColor("#424242"));
    pal.setColor(QPalette::ButtonText, Qt::white);
}

const BevelCase kBevelCases[] = {
    {"plainButtonOnADarkPage", kDarkPage, false, [] { return plainButton(); }, Bevel::light},
    {"plainButtonOnAColouredPage", QColor("#1565c0"), false, [] { return plainButton(); },
     Bevel::light},
    {"plainButtonOnAWhitePage", Qt::white, false, [] { return plainButton(); }, Bevel::none},
    // A rule that sets only the text's colour leaves the bevel to the style.
    {"onlyItsTextColoured", kDarkPage, false,
     [] { return plainButton(QStringLiteral("color: white;")); }, Bevel::light},
    {"styledButton", kDarkPage, false,
     [] {
         return plainButton(QStringLiteral(
             "QPushButton { background: #3a3a3a; color: white; border: 1px solid #555555; "
             "border-radius: 6px; }"));
     },
     Bevel::none},
    // The style's own bevel, drawn in a dark palette of the button's own: out of place on a
    // white page as much as on a dark one.
    {"darkPaletteButton", kDarkPage, false,
     [] {
         QPushButton* b = plainButton();
         QPalette pal = b->palette();
         darkButtonColours(pal);
         b->setPalette(pal);
         return b;
     },
     Bevel::themed},
    {"darkPaletteButtonOnAWhitePage", Qt::white, false,
     [] {
         QPushButton* b = plainButton();
         QPalette pal = b->palette();
         darkButtonColours(pal);
         b->setPalette(pal);
         return b;
     },
     Bevel::themed},
    // A button nobody styled on a page whose palette is the theme's: the style's dark bevel.
    {"plainButtonOnAThemedPage", kDarkPage, true, [] { return plainButton(); }, Bevel::themed},
    {"styledButtonOnAThemedPage", kDarkPage, true,
     [] {
         return plainButton(QStringLiteral(
             "QPushButton { background: #1F2937; color: white; border: 1px solid #4B5563; "
             "border-radius: 6px; }"));
     },
     Bevel::none},
    // A style sheet's fill takes the palette's button colour: flat, it is no bevel, even in the
    // very colour the style shades its gradient from.
    {"flatFillOfTheButtonColour", kDarkPage, true,
     [] {
         return plainButton(
             QStringLiteral("QPushButton { background: #424242; color: white; border: none; }"));
     },
     Bevel::none},
    {"whiteCardOnAThemedPage", kDarkPage, true,
     [] {
         return plainButton(QStringLiteral(
             "QPushButton { background: white; color: #111827; border: 1px solid #E5E7EB; "
             "border-radius: 12px; }"));
     },
     Bevel::none},
    {"flatButton", kDarkPage, false,
     [] {
         QPushButton* b = plainButton(QStringLiteral("color: white;"));
         b->setFlat(true);
         return b;
     },
     Bevel::none},
    {"flatButtonOnAThemedPage", kDarkPage, true,
     [] {
         QPushButton* b = plainButton(QStringLiteral("color: white;"));
         b->setFlat(true);
         return b;
     },
     Bevel::none},
    {"plainToolButton", kDarkPage, false,
     [] {
         auto* b = new QToolButton;
         b->setText(QStringLiteral("Help"));
         b->setMinimumSize(100, 40);
         return static_cast<QWidget*>(b);
     },
     Bevel::light},
    {"autoRaisedToolButton", kDarkPage, false,
     [] {
         auto* b = new QToolButton;
         b->setText(QStringLiteral("Help"));
         b->setMinimumSize(100, 40);
         b->setAutoRaise(true);
         b->setStyleSheet(QStringLiteral("color: white;"));
         return static_cast<QWidget*>(b);
     },
     Bevel::none},
    // A drop-down list is a control of the same kind: the style draws its box as a button.
    {"plainComboOnADarkPage", kDarkPage, false, [] { return plainCombo(); }, Bevel::light},
    {"plainComboOnAThemedPage", kDarkPage, true, [] { return plainCombo(); }, Bevel::themed},
    {"styledComboOnAThemedPage", kDarkPage, true,
     [] {
         return plainCombo(QStringLiteral(
             "QComboBox { background: #1F2937; color: white; border: 1px solid #4B5563; "
             "border-radius: 6px; padding: 4px 10px; }"));
     },
     Bevel::none},
};

class DefaultBevels : public LookChecks, public ::testing::WithParamInterface<BevelCase> {};

TEST_P(DefaultBevels, StyleBevelsOnThemedPagesAreFound) {
    const BevelCase& c = GetParam();
    QPalette page = window->palette();
    page.setColor(QPalette::Window, c.page);
    if (c.themedPage)
        darkButtonColours(page);
    window->setPalette(page);
    window->setAutoFillBackground(true);
    QWidget* control = c.make();
    window->layout()->addWidget(control);
    show();
    const auto found = checkDefaultBevels(window.get());
    EXPECT_EQ(!found.empty(), c.found != Bevel::none) << joined(found);
    const char* reason =
        c.found == Bevel::light ? "default light bevel" : "style's own dark bevel in its themed";
    for (const LookFinding& f : found) {
        EXPECT_EQ(f.widget, control) << f.describe();
        EXPECT_NE(f.reason.find(reason), std::string::npos) << f.reason;
    }
}

INSTANTIATE_TEST_SUITE_P(Controls, DefaultBevels, ::testing::ValuesIn(kBevelCases), CaseName());

// ---- disabled looks ----

struct DisabledCase {
    const char* name;
    std::function<QWidget*()> make;
    bool disableHolder;  // the control is put out of use through the panel that holds it
    bool found;
};

const QString kBlueButton = QStringLiteral(
    "QPushButton { background: #1976d2; color: white; border: none; border-radius: 6px; }");
const QString kDarkField =
    QStringLiteral("QLineEdit { background: #222222; color: white; border: 1px solid #555555; }");

// A button whose word fades when disabled, with an arrow beside it: `icon` says how the arrow
// draws.
QPushButton* arrowButton(const QIcon& icon) {
    QPushButton* b = plainButton(
        QStringLiteral("QPushButton { color: white; background: transparent; border: 1px solid "
                       "#4B5563; border-radius: 8px; padding: 6px 14px; } QPushButton:disabled { "
                       "color: #4B5563; border-color: #374151; }"));
    b->setText(QStringLiteral("Previous"));
    b->setIcon(icon);
    b->setIconSize(QSize(18, 18));
    return b;
}

const DisabledCase kDisabledCases[] = {
    // A white glyph with no faded look of its own: the style's fading greys it, and white stays
    // white, however much the word fades.
    {"fadingWordBesideABrightArrow",
     [] {
         const QPixmap arrow =
             AppFonts::glyphIcon(MaterialIcons::kArrowBack, 18, Qt::white).pixmap(36, 36);
         return static_cast<QWidget*>(arrowButton(QIcon(arrow)));
     },
     false, true},
    {"fadingWordBesideAFadingArrow",
     [] {
         return static_cast<QWidget*>(
             arrowButton(AppFonts::glyphIcon(MaterialIcons::kArrowBack, 18, Qt::white)));
     },
     false, false},
    {"brightArrowInADisabledPanel",
     [] {
         const QPixmap arrow =
             AppFonts::glyphIcon(MaterialIcons::kArrowBack, 18, Qt::white).pixmap(36, 36);
         return static_cast<QWidget*>(arrowButton(QIcon(arrow)));
     },
     true, true},
    // Qt's own style greys a disabled button's text.
    {"styleDrawnButton", [] { return static_cast<QWidget*>(plainButton()); }, false, false},
    {"styledButtonWithoutADisabledRule",
     [] { return static_cast<QWidget*>(plainButton(kBlueButton)); }, false, true},
    {"styledButtonWithADisabledRule",
     [] {
         return static_cast<QWidget*>(plainButton(
             kBlueButton + QStringLiteral(" QPushButton:disabled { background: #555555; color: "
                                          "#9e9e9e; }")));
     },
     false, false},
    {"styledButtonInADisabledPanel",
     [] { return static_cast<QWidget*>(plainButton(kBlueButton)); }, true, true},
    // A card made a button: its labels carry its look, coloured for its state when built.
    {"cardHoldingLabels",
     [] {
         QPushButton* card = plainButton(kBlueButton);
         card->setText({});
         card->setMinimumSize(200, 60);
         auto* inside = new QVBoxLayout(card);
         inside->addWidget(new QLabel(QStringLiteral("Stage 2 (locked)")));
         return static_cast<QWidget*>(card);
     },
     false, false},
    {"styleDrawnCheckBox",
     [] { return static_cast<QWidget*>(new QCheckBox(QStringLiteral("Sighting shots"))); },
     false, false},
    {"styledFieldWithoutADisabledRule",
     [] {
         auto* e = new QLineEdit(QStringLiteral("Pune"));
         e->setStyleSheet(kDarkField);
         return static_cast<QWidget*>(e);
     },
     false, true},
    {"styledFieldWithADisabledRule",
     [] {
         auto* e = new QLineEdit(QStringLiteral("Pune"));
         e->setStyleSheet(kDarkField +
                          QStringLiteral(" QLineEdit:disabled { color: #777777; border-color: "
                                         "#333333; }"));
         return static_cast<QWidget*>(e);
     },
     false, false},
};

class DisabledLooks : public LookChecks, public ::testing::WithParamInterface<DisabledCase> {};

TEST_P(DisabledLooks, DisabledControlDrawnAsEnabledIsFoundAndLeftDisabled) {
    const DisabledCase& c = GetParam();
    QPalette page = window->palette();
    page.setColor(QPalette::Window, QColor("#202020"));
    window->setPalette(page);
    window->setAutoFillBackground(true);
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    QWidget* control = c.make();
    layout->addWidget(control);
    window->layout()->addWidget(panel);
    (c.disableHolder ? panel : control)->setEnabled(false);
    show();
    const QImage before = control->grab().toImage();
    const auto found = checkDisabledLooks(window.get());
    EXPECT_EQ(!found.empty(), c.found) << joined(found);
    for (const LookFinding& f : found)
        EXPECT_EQ(f.widget, control) << f.describe();
    // Put back as it was.
    EXPECT_FALSE(control->isEnabled());
    EXPECT_EQ(control->testAttribute(Qt::WA_ForceDisabled), !c.disableHolder);
    EXPECT_EQ(panel->testAttribute(Qt::WA_ForceDisabled), c.disableHolder);
    EXPECT_EQ(control->grab().toImage(), before);
}

INSTANTIATE_TEST_SUITE_P(Controls, DisabledLooks, ::testing::ValuesIn(kDisabledCases), CaseName());

// ---- icons beside texts ----

// A push button whose icon has a 3 px margin round its ink, as a glyph's side bearings give
// it: the text stands the style's spacing and that margin from it, clear of the least room,
// short of 20 px.
TEST_F(LookChecks, TheRoomBetweenAnIconAndItsTextIsMeasured) {
    QPixmap square(18, 18);
    square.fill(Qt::transparent);
    {
        QPainter p(&square);
        p.fillRect(3, 3, 12, 12, Qt::white);
    }
    auto* button = plainButton(QStringLiteral(
        "QPushButton { color: white; background: #1F2937; border: none; padding: 6px 14px; }"));
    button->setText(QStringLiteral("View Licenses"));
    button->setIcon(QIcon(square));
    button->setIconSize(QSize(18, 18));
    auto* iconOnly = new QToolButton;
    iconOnly->setIcon(QIcon(square));
    iconOnly->setText(QStringLiteral("Hidden"));
    iconOnly->setToolButtonStyle(Qt::ToolButtonIconOnly);
    window->layout()->addWidget(button);
    window->layout()->addWidget(iconOnly);
    show();
    const QImage before = button->grab().toImage();
    EXPECT_TRUE(checkIconTextGaps(window.get()).empty()) << joined(checkIconTextGaps(window.get()));
    const auto tight = checkIconTextGaps(window.get(), 20);
    ASSERT_EQ(tight.size(), 1u) << joined(tight);
    EXPECT_EQ(tight[0].widget, button);
    EXPECT_NE(tight[0].reason.find("px from its icon"), std::string::npos) << tight[0].reason;
    // Its icon and text are put back.
    EXPECT_EQ(button->text(), "View Licenses");
    EXPECT_EQ(button->grab().toImage(), before);
}

// A push button's own spacing puts its text 2 px after its icon's box: a glyph that fills its
// box (the book) then touches the text.
TEST_F(LookChecks, AGlyphIconTouchingItsTextIsFound) {
    auto* button = plainButton(QStringLiteral(
        "QPushButton { color: white; background: #1F2937; border: 1px solid #4B5563; "
        "border-radius: 8px; padding: 6px 14px; }"));
    button->setText(QStringLiteral("View Licenses"));
    button->setIcon(AppFonts::glyphIcon(MaterialIcons::kMenuBook, 18, Qt::white));
    button->setIconSize(QSize(18, 18));
    window->layout()->addWidget(button);
    show();
    const auto found = checkIconTextGaps(window.get());
    ASSERT_EQ(found.size(), 1u) << joined(checkIconTextGaps(window.get(), 40));
    EXPECT_EQ(found[0].widget, button);
}

// ---- wrapped values ----

// A value wrapped by its layout, not by its length: the word-wrapped label's size hint asks for
// about forty characters, and a row whose stretch takes the rest leaves it that.
const QString kValue = QStringLiteral("Wilhelmina Mwangi-Westmoreland, Nairobi Rifle Club");
const QString kParagraph = QStringLiteral(
    "Shoot ten series of ten shots each within the match time. Each shot is scored to a tenth of "
    "a ring, and the series totals are added to the match total. Sighting shots are not counted, "
    "and the final is shot by the top eight shooters of the qualification.");

QLabel* valueLabel(const QString& text) {
    auto* l = new QLabel(text);
    l->setFont(bodyFont(16));
    l->setWordWrap(true);
    return l;
}

struct WrapCase {
    const char* name;
    // Lays the value out in `page` (a 700 px wide column) and returns it.
    std::function<QLabel*(QVBoxLayout* page)> make;
    bool found;
};

const WrapCase kWrapCases[] = {
    {"valueBesideAStretch",
     [](QVBoxLayout* page) {
         auto* row = new QHBoxLayout;
         row->addWidget(new QLabel(QStringLiteral("Club")));
         QLabel* value = valueLabel(kValue);
         row->addWidget(value);
         row->addStretch();
         page->addLayout(row);
         return value;
     },
     true},
    {"valueTakingTheRow",
     [](QVBoxLayout* page) {
         auto* row = new QHBoxLayout;
         row->addWidget(new QLabel(QStringLiteral("Club")));
         QLabel* value = valueLabel(kValue);
         row->addWidget(value, 1);
         page->addLayout(row);
         return value;
     },
     false},
    // Aligned in a column, the label is given its size hint, not the column's width.
    {"valueAlignedInAColumn",
     [](QVBoxLayout* page) {
         QLabel* value = valueLabel(kValue);
         page->addWidget(value, 0, Qt::AlignLeft);
         return value;
     },
     true},
    // A title over its value, the pair squeezed by the row's stretch beside it.
    {"valueInAColumnBesideAStretch",
     [](QVBoxLayout* page) {
         auto* row = new QHBoxLayout;
         auto* pair = new QVBoxLayout;
         pair->addWidget(new QLabel(QStringLiteral("Club")));
         QLabel* value = valueLabel(kValue);
         pair->addWidget(value);
         row->addLayout(pair);
         row->addStretch();
         page->addLayout(row);
         return value;
     },
     true},
    // A key and its value, the key given the row's stretch: it needs a word, the value wraps.
    {"valueBesideAStretchedKey",
     [](QVBoxLayout* page) {
         auto* row = new QHBoxLayout;
         row->addWidget(valueLabel(QStringLiteral("Club")), 1);
         QLabel* value = valueLabel(kValue);
         value->setAlignment(Qt::AlignRight);
         row->addWidget(value);
         page->addLayout(row);
         return value;
     },
     true},
    // Two values side by side, each needing more than half the row: one of them must wrap.
    {"twoValuesTooLongForTheRow",
     [](QVBoxLayout* page) {
         auto* row = new QHBoxLayout;
         row->addWidget(valueLabel(kValue + QStringLiteral(", Kenya")), 1);
         QLabel* value = valueLabel(kValue);
         row->addWidget(value);
         page->addLayout(row);
         return value;
     },
     false},
    {"paragraphLongerThanTheColumn",
     [](QVBoxLayout* page) {
         QLabel* text = valueLabel(kParagraph);
         page->addWidget(text);
         return text;
     },
     false},
    // A width kept narrow on purpose: the text does not fit it on one line.
    {"valueNarrowerThanItsMaximum",
     [](QVBoxLayout* page) {
         auto* row = new QHBoxLayout;
         QLabel* value = valueLabel(kValue);
         value->setMaximumWidth(200);
         row->addWidget(value);
         row->addStretch();
         page->addLayout(row);
         return value;
     },
     false},
};

class WrappedValues : public LookChecks, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(WrappedValues, ValueWrappedThoughItsRowHasRoomIsFound) {
    const WrapCase& c = GetParam();
    window->resize(700, 300);
    QLabel* label = c.make(static_cast<QVBoxLayout*>(window->layout()));
    static_cast<QVBoxLayout*>(window->layout())->addStretch();
    show();
    const QFontMetrics fm(label->font());
    ASSERT_LT(fm.horizontalAdvance(kValue), 640) << "the value must fit the page on one line";
    // Narrower than its text: the label shows it on more than one line.
    const bool wrapped = label->contentsRect().width() < fm.horizontalAdvance(label->text());
    const auto found = checkWrappedValues(window.get());
    EXPECT_EQ(!found.empty(), c.found) << joined(found) << " label " << label->width() << "x"
                                       << label->height();
    if (c.found) {
        EXPECT_TRUE(wrapped) << "the fixture's label should show wrapped";
    }
    for (const LookFinding& f : found) {
        EXPECT_EQ(f.widget, label) << f.describe();
        EXPECT_NE(f.reason.find("fits one line"), std::string::npos) << f.reason;
    }
}

INSTANTIATE_TEST_SUITE_P(Labels, WrappedValues, ::testing::ValuesIn(kWrapCases), CaseName());

// ---- dialogs in the window's layer ----

struct WindowCase {
    const char* name;
    // Opens something over `window`; what the check should name, or null when nothing.
    std::function<QWidget*(QWidget* window)> open;
};

QWidget* dialogOver(QWidget* window, Qt::WindowFlags flags = {}) {
    auto* dialog = new QDialog(window, flags);
    dialog->setWindowTitle(QStringLiteral("Share to"));
    auto* column = new QVBoxLayout(dialog);
    column->addWidget(new QLabel(QStringLiteral("General Share")));
    dialog->open();
    return dialog;
}

const WindowCase kWindowCases[] = {
    {"dialogAsAWindowOfItsOwn", [](QWidget* w) { return dialogOver(w); }},
    {"messageBox",
     [](QWidget* w) -> QWidget* {
         auto* box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("CSV Export Successful"),
                                     QStringLiteral("File: /tmp/a.csv"), QMessageBox::Ok, w);
         box->open();
         return box;
     }},
    // A dialog made a popup is still a window of its own beside the main window.
    {"dialogAsAPopup", [](QWidget* w) { return dialogOver(w, Qt::Popup); }},
    {"parentlessWindow",
     [](QWidget*) -> QWidget* {
         auto* other = new QWidget;
         other->setAttribute(Qt::WA_DeleteOnClose);
         other->resize(200, 100);
         other->show();
         return other;
     }},
    // The mended form: the same dialog in the window's dimming layer.
    {"dialogInTheLayer",
     [](QWidget* w) -> QWidget* {
         auto* dialog = new QDialog;
         dialog->setWindowTitle(QStringLiteral("Share to"));
         (new QVBoxLayout(dialog))->addWidget(new QLabel(QStringLiteral("General Share")));
         openDialogInLayer(dialog, w, true);
         return nullptr;
     }},
    // Qt's passing popups: a menu and a tooltip.
    {"menu",
     [](QWidget* w) -> QWidget* {
         auto* menu = new QMenu(w);
         menu->addAction(QStringLiteral("Disconnect"));
         menu->popup(w->mapToGlobal(QPoint(20, 20)));
         return nullptr;
     }},
    {"toolTipWindow",
     [](QWidget* w) -> QWidget* {
         auto* tip = new QLabel(QStringLiteral("Export CSV"), w, Qt::ToolTip);
         tip->show();
         return nullptr;
     }},
};

class DialogsInLayer : public LookChecks, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(DialogsInLayer, OnlyTheMainWindowAndPassingPopupsStandAsWindows) {
    show();
    // Windows an earlier test of this run left open are not this case's.
    std::vector<QPointer<QWidget>> before;
    for (const LookFinding& f : checkDialogsInLayer(window.get()))
        before.emplace_back(f.widget);
    QPointer<QWidget> expected = GetParam().open(window.get());
    drainEvents();
    std::vector<LookFinding> found = checkDialogsInLayer(window.get());
    std::erase_if(found, [&before](const LookFinding& f) {
        return std::find(before.begin(), before.end(), f.widget) != before.end();
    });
    ASSERT_EQ(found.size(), expected ? 1u : 0u) << joined(found);
    if (expected) {
        EXPECT_EQ(found.front().widget, expected.data());
        EXPECT_NE(found.front().reason.find("window of its own"), std::string::npos)
            << found.front().reason;
        // Windows of their own that outlive the window (a parentless one) go here.
        if (expected && !expected->parentWidget())
            delete expected.data();
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, DialogsInLayer, ::testing::ValuesIn(kWindowCases), CaseName());

// ---- strips that cut their content ----

struct StripCase {
    const char* name;
    // A strip holding `row`.
    std::function<QWidget*(QWidget* row)> make;
    bool found;
};

// A row of chips 40 px tall.
QWidget* chipRow() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    for (const char* name : {"All", "Getting Started", "Events & Modes", "Connection"}) {
        auto* chip = new QPushButton(QString::fromLatin1(name).replace('&', QStringLiteral("&&")));
        chip->setMinimumHeight(40);
        layout->addWidget(chip);
    }
    layout->addStretch(1);
    return row;
}

QScrollArea* sidewaysArea(QWidget* row, Qt::ScrollBarPolicy vertical) {
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setVerticalScrollBarPolicy(vertical);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setWidget(row);
    return area;
}

const StripCase kStripCases[] = {
    // A height fixed before the chips took their size: their bottoms are cut.
    {"fixedHeightBelowItsChips",
     [](QWidget* row) -> QWidget* {
         QScrollArea* area = sidewaysArea(row, Qt::ScrollBarAlwaysOff);
         area->setFixedHeight(30);
         return area;
     },
     true},
    // The mended form: the strip follows its chips' height.
    {"stripFollowingItsChips",
     [](QWidget* row) -> QWidget* {
         auto* strip = new HorizontalStrip;
         strip->setStripWidget(row);
         return strip;
     },
     false},
    // An area that scrolls up and down too is no strip: a person scrolls to what it hides.
    {"areaScrollingBothWays",
     [](QWidget* row) -> QWidget* {
         QScrollArea* area = sidewaysArea(row, Qt::ScrollBarAsNeeded);
         area->setFixedHeight(30);
         return area;
     },
     false},
};

class StripCuts : public LookChecks, public ::testing::WithParamInterface<StripCase> {};

TEST_P(StripCuts, AStripShorterThanItsChipsCutsThem) {
    const StripCase& c = GetParam();
    QWidget* row = chipRow();
    window->layout()->addWidget(c.make(row));
    static_cast<QVBoxLayout*>(window->layout())->addStretch();
    show();
    const auto found = checkStripCuts(window.get());
    EXPECT_EQ(!found.empty(), c.found) << joined(found);
    for (const LookFinding& f : found) {
        // The chips are named, not the row that holds them or the texts inside them.
        EXPECT_EQ(f.widget->parentWidget(), row) << f.describe();
        EXPECT_NE(f.reason.find("sideways strip"), std::string::npos) << f.reason;
    }
}

INSTANTIATE_TEST_SUITE_P(Strips, StripCuts, ::testing::ValuesIn(kStripCases), CaseName());

// ---- calendars ----

struct CalendarCase {
    const char* name;
    // Puts a calendar (or a dialog holding calendars) on `window`.
    std::function<void(QWidget* window)> make;
    bool namesCut;
    bool otherMonthAlike;
    bool outOfRangeAlike = false;
    bool weekNumbers = false;
};

// A calendar card as the date dialogs draw it, with `style` for its style sheet, showing
// December 2023 (its neighbours' days fill the first and the last rows).
QCalendarWidget* calendarCard(QWidget* window, const QString& style) {
    auto* card = new QDialog;
    card->setObjectName(QStringLiteral("calendarCard"));
    card->setStyleSheet(style);
    auto* calendar = new QCalendarWidget(card);
    calendar->setSelectedDate(QDate(2023, 12, 12));
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    readableWeekends(calendar);
    (new QVBoxLayout(card))->addWidget(calendar);
    card->setWindowFlags(Qt::Widget);
    window->layout()->addWidget(card);
    return calendar;
}

// The card's rules before the mend: one colour for every group of the days' palette, so that
// the view's out-of-month days (the palette's disabled text) were drawn as the month's.
QString everyGroupOneColour() {
    return QStringLiteral("#calendarCard { background: white; }"
                          "#calendarCard QCalendarWidget QAbstractItemView { background: white;"
                          " color: #374151; selection-background-color: #374151;"
                          " selection-color: white; }");
}

const CalendarCase kCalendarCases[] = {
    {"everyGroupOneColour",
     [](QWidget* w) { calendarCard(w, everyGroupOneColour()); }, false, true},
    // The other months' days set apart from the month's weekdays, but in the weekend red.
    {"otherMonthsInTheWeekendRed",
     [](QWidget* w) {
         calendarCard(w, calendarCardStyle(QStringLiteral("calendarCard")) +
                             QStringLiteral("#calendarCard QCalendarWidget"
                                            " QAbstractItemView:disabled { color: #B71C1C; }"));
     },
     false, true},
    {"cardAsShipped",
     [](QWidget* w) { calendarCard(w, calendarCardStyle(QStringLiteral("calendarCard"))); },
     false, false},
    // Squeezed below its day names' width: "Wed" shows as "W…".
    {"cardTooNarrowForItsDayNames",
     [](QWidget* w) {
         calendarCard(w, calendarCardStyle(QStringLiteral("calendarCard")))->setFixedWidth(180);
     },
     true, false},
    // Qt's own calendar, nobody's colours: its other months' days in the palette's grey.
    {"plainCalendar",
     [](QWidget* w) { w->layout()->addWidget(new QCalendarWidget); }, false, false, false, true},
    // The card with Qt's column of week numbers beside its days.
    {"cardShowingWeekNumbers",
     [](QWidget* w) {
         calendarCard(w, calendarCardStyle(QStringLiteral("calendarCard")))
             ->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
     },
     false, false, false, true},
    // December limited to the 20th by Qt alone: the days after it keep the month's dark grey
    // and the weekend red, though a tap on them does nothing.
    {"lastDayLeftToQt",
     [](QWidget* w) {
         calendarCard(w, calendarCardStyle(QStringLiteral("calendarCard")))
             ->setDateRange(QDate(2023, 1, 1), QDate(2023, 12, 20));
     },
     false, false, true},
    // The same from the 6th on: the days before the first allowed one.
    {"firstDayLeftToQt",
     [](QWidget* w) {
         calendarCard(w, calendarCardStyle(QStringLiteral("calendarCard")))
             ->setDateRange(QDate(2023, 12, 6), QDate(2024, 12, 31));
     },
     false, false, true},
    {"plainCalendarLimitedByQt",
     [](QWidget* w) {
         auto* calendar = new QCalendarWidget;
         calendar->setSelectedDate(QDate(2023, 12, 12));
         calendar->setDateRange(QDate(2023, 1, 1), QDate(2023, 12, 20));
         w->layout()->addWidget(calendar);
     },
     false, false, true, true},
    {"limitedAsTheDialogsLimit",
     [](QWidget* w) {
         limitCalendar(calendarCard(w, calendarCardStyle(QStringLiteral("calendarCard"))),
                       QDate(2023, 12, 6), QDate(2023, 12, 20));
     },
     false, false, false},
    // The date of birth's dialog, its last day in the middle of the shown month.
    {"dateOfBirthDialogInTheLayer",
     [](QWidget* w) {
         static QtDatePicker picker(
             [](QDialog* dialog, QWidget* host) { openDialogInLayer(dialog, host, true); });
         picker.pickDate(w, QDate(1950, 1, 1), QDate(2023, 12, 13), QDate(2023, 12, 13),
                         [](std::optional<QDate>) {});
     },
     false, false, false},
    // The date-range dialog with its two calendars, in the window's layer, the last day (today)
    // in the middle of the shown month.
    {"dateRangeDialogEndingMidMonth",
     [](QWidget* w) {
         static QtDateRangePicker picker(
             [](QDialog* dialog, QWidget* host) { openDialogInLayer(dialog, host, true); });
         picker.pickRange(w, QDate(2020, 1, 1), QDate(2024, 5, 15), std::nullopt,
                          [](std::optional<DateRange>) {});
     },
     false, false, false},
    // The date-range dialog with its two calendars, in the window's layer.
    {"dateRangeDialogInTheLayer",
     [](QWidget* w) {
         static QtDateRangePicker picker(
             [](QDialog* dialog, QWidget* host) { openDialogInLayer(dialog, host, true); });
         picker.pickRange(w, QDate(2020, 1, 1), QDate(2024, 5, 1),
                          DateRange{QDate(2024, 3, 4), QDate(2024, 3, 12)},
                          [](std::optional<DateRange>) {});
     },
     false, false},
};

class Calendars : public LookChecks, public ::testing::WithParamInterface<CalendarCase> {};

TEST_P(Calendars, CutDayNamesAndDaysDrawnAsPickableDaysAreFound) {
    const CalendarCase& c = GetParam();
    window->resize(1024, 600);
    c.make(window.get());
    show();
    const auto found = checkCalendars(window.get());
    const auto about = [&found](const char* words) {
        return std::any_of(found.begin(), found.end(), [words](const LookFinding& f) {
            return f.reason.find(words) != std::string::npos;
        });
    };
    EXPECT_EQ(about("day name"), c.namesCut) << joined(found);
    EXPECT_EQ(about("previous or next month"), c.otherMonthAlike) << joined(found);
    EXPECT_EQ(about("outside the allowed range"), c.outOfRangeAlike) << joined(found);
    EXPECT_EQ(about("week numbers"), c.weekNumbers) << joined(found);
    EXPECT_EQ(found.empty(),
              !c.namesCut && !c.otherMonthAlike && !c.outOfRangeAlike && !c.weekNumbers)
        << joined(found);
    if (c.otherMonthAlike) {
        // Named by the days: December's view ends with January's first days.
        EXPECT_TRUE(std::any_of(found.begin(), found.end(), [](const LookFinding& f) {
            return f.text.endsWith(QStringLiteral("5 6 7"));
        })) << joined(found);
    }
    if (c.outOfRangeAlike) {
        // Named by the days: after the 20th, or before the 6th.
        EXPECT_TRUE(std::any_of(found.begin(), found.end(), [](const LookFinding& f) {
            return f.text.startsWith(QStringLiteral("21 22")) ||
                   f.text.endsWith(QStringLiteral("4 5"));
        })) << joined(found);
    }
}

INSTANTIATE_TEST_SUITE_P(Calendars, Calendars, ::testing::ValuesIn(kCalendarCases), CaseName());

// ---- text characters as icon marks ----

struct MarkCase {
    const char* name;
    // Puts the text on `window` as its screen would.
    std::function<void(QWidget* window)> make;
    bool found;
    // Texts written with their marks, by screen and widget.
    std::vector<MarkExemption> exempt = {};
};

QLabel* plainText(const QString& text, QWidget* window) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    window->layout()->addWidget(label);
    return label;
}

// A widget that paints its texts itself, each run where `paint` puts it.
void paintedBy(QWidget* window, std::function<void(QPainter&, const QRect&)> paint) {
    auto* w = new PaintsText(std::move(paint));
    w->setFixedSize(300, 40);
    window->layout()->addWidget(w);
}

// `status`, named as a race panel names its status line, inside a `Box` of its own.
template <class Box>
void statusIn(QWidget* window, const QString& status) {
    auto* box = new Box;
    new QVBoxLayout(box);
    plainText(status, box)->setObjectName(QStringLiteral("gapStatus"));
    window->layout()->addWidget(box);
}

const MarkCase kMarkCases[] = {
    // A 25 m option row's radio marks as they were: a circle character for a label's text.
    {"emptyCircleAlone", [](QWidget* w) { plainText(QStringLiteral("○"), w); }, true},
    {"filledCircleAlone", [](QWidget* w) { plainText(QStringLiteral("◉"), w); }, true},
    // Signs of the text that are icons when they stand alone: a close cross, a status dot.
    {"timesSignAsACloseCross",
     [](QWidget* w) { w->layout()->addWidget(new QPushButton(QStringLiteral("×"))); }, true},
    {"bulletAsAStatusDot", [](QWidget* w) { plainText(QStringLiteral("•"), w); }, true},
    {"minusSignAsARemoveButton",
     [](QWidget* w) { w->layout()->addWidget(new QPushButton(QStringLiteral("−"))); }, true},
    {"plusSignAsAnAddButton",
     [](QWidget* w) { w->layout()->addWidget(new QPushButton(QStringLiteral("+"))); }, true},
    // An expand arrow glued to a button's subtitle.
    {"arrowAtTheEndOfAButtonsLine",
     [](QWidget* w) {
         w->layout()->addWidget(new QPushButton(
             QStringLiteral("Configure WiFi (STA)\nSet router SSID && password  ▼")));
     },
     true},
    {"forwardQuoteAsAnArrow",
     [](QWidget* w) { w->layout()->addWidget(new QPushButton(QStringLiteral("Scan Network  ›"))); },
     true},
    {"starBeforeAnEntry",
     [](QWidget* w) { plainText(QStringLiteral("★ Remove as Default\nRemove from list"), w); },
     true},
    // Glued to its word, the mark is still the line's icon.
    {"refreshMarkGluedToItsWord",
     [](QWidget* w) { w->layout()->addWidget(new QPushButton(QStringLiteral("⟳Rescan"))); },
     true},
    {"warningSignWithItsSelector",
     [](QWidget* w) {
         plainText(QStringLiteral("When disabled, no PIN\n⚠️ Edit always requires PIN"), w);
     },
     true},
    {"pictographAfterTheWords",
     [](QWidget* w) { plainText(QStringLiteral("Keep building consistency! 🔥"), w); }, true},
    {"informationSignBeforeTheWords",
     [](QWidget* w) { plainText(QStringLiteral("ℹ Moderate Focus Variance"), w); }, true},
    {"markInAnItemViewsRow",
     [](QWidget* w) {
         auto* list = new QListWidget;
         list->addItem(QStringLiteral("Stable →"));
         w->layout()->addWidget(list);
     },
     true},
    // Drawn where no widget property tells: a rich text's line, a tab, a painted badge, and a
    // mark painted apart from the words it leads.
    {"richTextLineStartingWithAMark",
     [](QWidget* w) {
         auto* label = new QLabel(QStringLiteral("<b>Requirements</b><br>✔ Target connected"));
         label->setTextFormat(Qt::RichText);
         w->layout()->addWidget(label);
     },
     true},
    {"tabWithAnArrow",
     [](QWidget* w) {
         auto* tabs = new QTabBar;
         tabs->addTab(QStringLiteral("Series"));
         tabs->addTab(QStringLiteral("Trend ▾"));
         w->layout()->addWidget(tabs);
     },
     true},
    {"paintedBadge",
     [](QWidget* w) {
         paintedBy(w, [](QPainter& p, const QRect& r) {
             p.drawText(r, Qt::AlignCenter, QStringLiteral("✓ Complete"));
         });
     },
     true},
    {"paintedMarkApartFromItsWord",
     [](QWidget* w) {
         paintedBy(w, [](QPainter& p, const QRect& r) {
             p.drawText(r.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                        QStringLiteral("⟳"));
             p.drawText(r.adjusted(30, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                        QStringLiteral("Rescan"));
         });
     },
     true},
    // What passes: the icon face's own glyph, arrows inside a sentence (painted too, where the
    // display face lacks the arrow and another face draws it as a run of its own), bullets,
    // dashes and signs within words.
    {"iconFaceGlyph",
     [](QWidget* w) {
         plainText(QString(QChar(MaterialIcons::kStar)), w)
             ->setFont(AppFonts::icons(20));
     },
     false},
    {"arrowsWithinASentence",
     [](QWidget* w) { plainText(QStringLiteral("Rest → Warning → Fire → Repeat"), w); }, false},
    {"paintedArrowWithinASentenceInTheDisplayFace",
     [](QWidget* w) {
         paintedBy(w, [](QPainter& p, const QRect& r) {
             p.setFont(AppFonts::display(18));
             p.drawText(r, Qt::AlignCenter, QStringLiteral("Rest → Fire"));
         });
     },
     false},
    {"bulletAndDash",
     [](QWidget* w) { plainText(QStringLiteral("S1 • 150s – 98.4\n• one line"), w); }, false},
    {"timesSignWithinWords", [](QWidget* w) { plainText(QStringLiteral("3P Match (3×20)"), w); },
     false},
    {"signsOfFigures", [](QWidget* w) { plainText(QStringLiteral("+1 mm −0.4"), w); }, false},
    {"hyphenForAnEmptyValue", [](QWidget* w) { plainText(QStringLiteral("-"), w); }, false},
    // A field's entry is the user's: the dots that hide a PIN are no icon. Its hint is the
    // program's.
    {"dotsHidingAPin",
     [](QWidget* w) {
         auto* pin = new QLineEdit(QStringLiteral("1234"));
         pin->setEchoMode(QLineEdit::Password);
         w->layout()->addWidget(pin);
     },
     false},
    {"hintStartingWithAMark",
     [](QWidget* w) {
         auto* field = new QLineEdit;
         field->setPlaceholderText(QStringLiteral("⚲ Search topics"));
         w->layout()->addWidget(field);
     },
     true},
    // A text written with its mark passes by its screen and widget, and only there: the same
    // widget name on another screen is checked.
    {"markAsWrittenOnItsScreen",
     [](QWidget* w) { statusIn<QGroupBox>(w, QStringLiteral("▲ 1.3 ahead")); }, false,
     {{"QGroupBox", "gapStatus"}}},
    {"sameNameOnAnotherScreen",
     [](QWidget* w) { statusIn<QFrame>(w, QStringLiteral("▲ 1.3 ahead")); }, true,
     {{"QGroupBox", "gapStatus"}}},
    {"anotherWidgetOnTheScreen",
     [](QWidget* w) {
         auto* box = new QGroupBox;
         new QVBoxLayout(box);
         plainText(QStringLiteral("Stable →"), box);
         w->layout()->addWidget(box);
     },
     true, {{"QGroupBox", "gapStatus"}}},
};

class TextMarks : public LookChecks, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(TextMarks, TextCharactersStandingForIconsAreFound) {
    const MarkCase& c = GetParam();
    window->resize(400, 240);
    c.make(window.get());
    show();
    const auto found = checkTextMarks(window.get(), c.exempt);
    EXPECT_EQ(!found.empty(), c.found) << joined(found);
    EXPECT_LE(found.size(), 1u) << joined(found);
}

INSTANTIATE_TEST_SUITE_P(Marks, TextMarks, ::testing::ValuesIn(kMarkCases), CaseName());

// ---- platform pictures ----

TEST_F(LookChecks, TheStylesStandardPicturesAreFoundAndGlyphIconsPass) {
    struct Case {
        const char* name;
        std::function<QWidget*()> make;
        bool found;
    };
    const Case cases[] = {
        {"label showing the style's reload",
         [] {
             auto* l = new QLabel;
             l->setPixmap(l->style()->standardIcon(QStyle::SP_BrowserReload).pixmap(24, 24));
             return l;
         },
         true},
        {"button with the style's play icon",
         [] {
             auto* b = new QPushButton(QStringLiteral("Test Voice"));
             b->setIcon(b->style()->standardIcon(QStyle::SP_MediaPlay));
             return b;
         },
         true},
        {"label showing an icon-face glyph",
         [] {
             auto* l = new QLabel;
             l->setPixmap(
                 AppFonts::glyphIcon(MaterialIcons::kSwapHoriz, 24, Qt::black).pixmap(24, 24));
             return l;
         },
         false},
        {"button with an icon-face glyph",
         [] {
             auto* b = new QPushButton(QStringLiteral("Play"));
             b->setIcon(AppFonts::glyphIcon(MaterialIcons::kPlayArrow, 20, Qt::black));
             return b;
         },
         false},
    };
    for (const Case& c : cases) {
        QWidget* w = c.make();
        window->layout()->addWidget(w);
        show();
        const auto found = checkPlatformIcons(window.get());
        EXPECT_EQ(found.size(), c.found ? 1u : 0u) << c.name << "\n" << joined(found);
        delete w;
    }
}

// ---- painted texts over each other ----

// A chart's corner as the focus timeline drew it: the axis label "100%" right-aligned 4 px left
// of the plot's edge at x 40 and centred on the plot's top at y 30, and a shot's score in bold
// above the plot (its line's bottom 1 px over the top), placed by `valueLeft` (given its width).
class ChartCorner : public QWidget {
public:
    explicit ChartCorner(std::function<double(double width)> valueLeft, bool shadow = false)
        : valueLeft_(std::move(valueLeft)), shadow_(shadow) {
        setFixedSize(200, 80);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QFont f = bodyFont(13);
        QFont bold = bodyFont(11);
        bold.setBold(true);
        const QFontMetricsF m(f), mb(bold);
        p.setFont(f);
        p.setPen(Qt::darkGray);
        p.drawText(QPointF(36 - m.horizontalAdvance(QStringLiteral("100%")),
                           30 - m.height() / 2 + m.ascent()),
                   QStringLiteral("100%"));
        p.setFont(bold);
        const QString value = QStringLiteral("10.0");
        const QPointF at(valueLeft_(mb.horizontalAdvance(value)), 30 - 1 - mb.height() + mb.ascent());
        if (shadow_) {
            p.setPen(Qt::black);
            p.drawText(at + QPointF(1, 1), value);
        }
        p.setPen(Qt::blue);
        p.drawText(at, value);
    }

private:
    std::function<double(double)> valueLeft_;
    bool shadow_;
};

TEST_F(LookChecks, AValueLabelPaintedOnAnAxisLabelIsFound) {
    struct Case {
        const char* name;
        std::function<double(double)> valueLeft;
        bool shadow;
        bool found;
    };
    const Case cases[] = {
        {"value centred on the plot's edge", [](double w) { return 40 - w / 2; }, false, true},
        {"value kept inside the plot", [](double) { return 42.0; }, false, false},
        // A text and its own shadow a pixel away are one text.
        {"value with its shadow, inside the plot", [](double) { return 42.0; }, true, false},
    };
    for (const Case& c : cases) {
        auto* corner = new ChartCorner(c.valueLeft, c.shadow);
        window->layout()->addWidget(corner);
        show();
        const auto found = checkPaintedOverlaps(window.get());
        EXPECT_EQ(!found.empty(), c.found) << c.name << "\n" << joined(found);
        for (const LookFinding& f : found)
            EXPECT_EQ(f.widget, corner) << f.describe();
        delete corner;
    }
}

// ---- rows of labelled fields ----

// A label over a field, as a form's half.
QWidget* labelled(const QString& label, QWidget* field) {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(label));
    layout->addWidget(field);
    return column;
}

QLineEdit* paddedField() {
    auto* f = new QLineEdit;
    f->setStyleSheet(QStringLiteral("QLineEdit { padding: 6px; border: 1px solid #D1D5DB; }"));
    return f;
}

QWidget* choiceButtons(int height) {
    auto* choice = new QWidget;
    auto* row = new QHBoxLayout(choice);
    row->setContentsMargins(0, 0, 0, 0);
    for (const char* name : {"Male", "Female"}) {
        auto* b = new QPushButton(QString::fromLatin1(name));
        b->setCheckable(true);
        b->setFixedHeight(height);
        row->addWidget(b);
    }
    return choice;
}

TEST_F(LookChecks, AFormRowsFieldsOfDifferentHeightsAreFound) {
    struct Case {
        const char* name;
        std::function<QWidget*()> left;
        std::function<QWidget*()> right;
        Qt::Alignment align;
        bool found;
    };
    const auto plainBox = [] {
        auto* box = new QComboBox;
        box->addItem(QStringLiteral("10m Air Pistol"));
        return box;
    };
    const auto sized = [](QWidget* w, int height) {
        w->setFixedHeight(height);
        return w;
    };
    const Case cases[] = {
        // The add-player row before the mend: a 27 px choice beside Qt's plain drop-down.
        {"choiceBesidePlainDropDown", [] { return choiceButtons(27); }, plainBox, Qt::AlignTop,
         true},
        {"paddedFieldBesidePlainDropDown", paddedField, plainBox, Qt::AlignTop, true},
        {"fieldsOfOneHeight", [sized] { return sized(choiceButtons(30), 30); },
         [=] { return sized(plainBox(), 30); }, Qt::AlignTop, false},
        {"twoPaddedFields", paddedField, paddedField, Qt::AlignTop, false},
    };
    for (const Case& c : cases) {
        auto* holder = new QWidget;
        auto* row = new QHBoxLayout(holder);
        row->addWidget(labelled(QStringLiteral("Category"), c.left()), 1, c.align);
        row->addWidget(labelled(QStringLiteral("Event"), c.right()), 1, c.align);
        window->layout()->addWidget(holder);
        show();
        const auto found = checkFieldRows(window.get());
        EXPECT_EQ(!found.empty(), c.found) << c.name << "\n" << joined(found);
        for (const LookFinding& f : found)
            EXPECT_EQ(f.text, QStringLiteral("Event")) << f.describe();
        delete holder;
    }
}

// ---- style sheet radii ----

// A radius past half a box's side is drawn square by Qt; one of half the side or less is round.
TEST_F(LookChecks, StyleSheetRadiiPastHalfASideAreFound) {
    struct Case {
        const char* name;
        QString ownSheet;     // the button's
        QString parentSheet;  // the window's
        int height;
        bool found;
    };
    const Case cases[] = {
        {"radius past half the height", "QPushButton { background: #15803D; border-radius: 24px; }",
         "", 42, true},
        {"radius of half the height", "QPushButton { background: #15803D; border-radius: 21px; }",
         "", 42, false},
        {"bare declarations", "background: #15803D; border-radius: 30px;", "", 42, true},
        {"from the window's sheet", "", "#fab { background: #15803D; border-radius: 24px; }", 42,
         true},
        {"descendant rule", "", "QWidget QPushButton { border: 1px solid red; border-radius: 30px; }",
         42, true},
        {"another widget's name", "", "#other { background: red; border-radius: 30px; }", 42, false},
        // Nothing drawn, nothing squared.
        {"no box", "QPushButton { background: transparent; border: none; border-radius: 30px; }",
         "", 42, false},
        {"a sub-control's", "QPushButton::menu-indicator { background: red; border-radius: 30px; }",
         "", 42, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget host;
        host.resize(300, 100);
        host.setStyleSheet(c.parentSheet);
        auto* button = new QPushButton(QStringLiteral("Start Match"), &host);
        button->setObjectName("fab");
        button->setStyleSheet(c.ownSheet);
        button->setGeometry(10, 10, 200, c.height);
        host.show();
        drainEvents();
        const auto found = checkStyleSheetRadii(&host);
        EXPECT_EQ(!found.empty(), c.found) << joined(found);
        for (const LookFinding& f : found)
            EXPECT_EQ(f.widget, button) << f.describe();
    }
}

// ---- labels of switches ----

TEST_F(LookChecks, SwitchLabelsOfARowShareOneSize) {
    for (const bool oneOff : {false, true}) {
        SCOPED_TRACE(oneOff ? "one label smaller" : "one size");
        QWidget host;
        host.resize(500, 60);
        auto* row = new QHBoxLayout(&host);
        row->addStretch(1);
        QLabel* last = nullptr;
        for (const char* text : {"Decimal", "Totals", "Analysis", "FT"}) {
            auto* label = new QLabel(QString::fromLatin1(text), &host);
            label->setFont(bodyFont(13));
            row->addWidget(label);
            row->addWidget(new QCheckBox(&host));
            last = label;
        }
        if (oneOff)
            last->setStyleSheet(QStringLiteral("font-size: 10px; font-weight: 500;"));
        // A check box with a text of its own is no switch of the row.
        row->addWidget(new QCheckBox(QStringLiteral("Other"), &host));
        host.show();
        drainEvents();
        const auto found = checkSwitchLabelSizes(&host);
        ASSERT_EQ(found.size(), oneOff ? 1u : 0u) << joined(found);
        if (oneOff) {
            EXPECT_EQ(found[0].widget, last);
            EXPECT_NE(found[0].reason.find("10 px"), std::string::npos) << found[0].reason;
        }
    }
}

// ---- tool buttons' lines ----

// A row of tool buttons with their texts under their icons: a smaller icon than the others
// lifts the text off the row's line, and a widget drawn over a clear icon off the icon's place
// lifts or lowers the icon.
TEST_F(LookChecks, ToolButtonsOfARowKeepTheirIconsAndTextsOnOneLine) {
    struct Case {
        const char* name;
        int blankSide;   // the odd button's clear icon (0: a glyph icon as the others)
        int overlayTop;  // where a widget draws the odd button's icon (-1: none)
        bool found;
    };
    const Case cases[] = {
        {"alike", 0, -1, false},
        {"small clear icon lifts the text", 12, -1, true},
        // Qt draws the icon 2 px into a band 4 px taller than it, under the 1 px border and the
        // 2 px padding.
        {"icon drawn over its place", 64, 5, false},
        {"icon drawn too high", 64, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget host;
        host.setStyleSheet(QStringLiteral("background: #374151;"));
        host.resize(400, 80);
        auto* row = new QHBoxLayout(&host);
        std::vector<QToolButton*> buttons;
        for (const char* text : {"System", "LED", "Paper"}) {
            auto* b = new QToolButton(&host);
            b->setText(QString::fromLatin1(text));
            b->setStyleSheet(QStringLiteral("QToolButton { color: white; border: 1px solid white; "
                                            "border-radius: 6px; padding: 2px 8px; }"));
            b->setIcon(AppFonts::glyphIcon(MaterialIcons::kSkipNext, 48, Qt::white));
            b->setIconSize(QSize(24, 24));
            b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            row->addWidget(b, 0, Qt::AlignTop);
            buttons.push_back(b);
        }
        QToolButton* odd = buttons[1];
        if (c.blankSide > 0) {
            QPixmap blank(c.blankSide, c.blankSide);
            blank.fill(Qt::transparent);
            odd->setIcon(QIcon(blank));
        }
        host.show();
        drainEvents();
        if (c.overlayTop >= 0) {
            auto* over = new QLabel(QString(QChar(MaterialIcons::kSkipNext)), odd);
            over->setFont(AppFonts::icons(24));
            over->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
            over->setAlignment(Qt::AlignCenter);
            over->setGeometry((odd->width() - 24) / 2, c.overlayTop, 24, 24);
            over->show();
            drainEvents();
        }
        const auto found = checkToolButtonLines(&host);
        EXPECT_EQ(!found.empty(), c.found) << joined(found);
        for (const LookFinding& f : found)
            EXPECT_EQ(f.widget, odd) << f.describe();
        // Each button is left as it was.
        EXPECT_EQ(odd->text(), "LED");
    }
}

// ---- chips in a column ----

TEST_F(LookChecks, ChipsOfAColumnShareOneWidth) {
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "one width" : "each as wide as its word");
        QWidget host;
        host.resize(400, 200);
        auto* column = new QVBoxLayout(&host);
        std::vector<QLabel*> chips;
        for (const char* word : {"Kneeling", "Prone", "Standing"}) {
            auto* box = new QWidget(&host);
            auto* row = new QHBoxLayout(box);
            auto* chip = new QLabel(QString::fromLatin1(word), box);
            chip->setStyleSheet(QStringLiteral("color: white; background: #15803D; "
                                               "border-radius: 4px; padding: 2px 6px;"));
            row->addWidget(chip);
            row->addWidget(new QLabel(QStringLiteral("177.7"), box));
            row->addStretch(1);
            column->addWidget(box);
            chips.push_back(chip);
        }
        if (shared)
            for (QLabel* chip : chips)
                chip->setMinimumWidth(100);
        host.show();
        drainEvents();
        const auto found = checkChipWidths(&host);
        EXPECT_EQ(found.empty(), shared) << joined(found);
        // The narrower ones are named, not the widest.
        if (!shared) {
            ASSERT_FALSE(found.empty());
            EXPECT_TRUE(std::any_of(found.begin(), found.end(),
                                    [](const LookFinding& f) { return f.text == "Prone"; }));
            int widest = 0;
            for (QLabel* chip : chips)
                widest = std::max(widest, chip->width());
            for (const LookFinding& f : found)
                EXPECT_LT(f.widget->width(), widest) << f.describe();
        }
    }
}

}  // namespace
}  // namespace korvex::test
