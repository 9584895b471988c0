// The look checks every screen test uses (tests/support/look_checks.h): they must find the faults
// a person sees (an empty box, a fallback font, a text lost in its background) and pass what
// reads well, on small fixtures whose colours are known.
#include <gtest/gtest.h>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cctype>
#include <functional>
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
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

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
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvex::test
