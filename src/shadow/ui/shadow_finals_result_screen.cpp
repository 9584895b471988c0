/*
 * Builds the whole page for a finished race inside the constructor, from a result taken by value,
 * and keeps only pointers to the three bottom buttons afterwards. The outcome colours are worked
 * out first, because the header, score card, stage table and total row all use them. The small
 * helpers turn text, icon characters and scores into styled labels, and css() carries each colour
 * into a style sheet. The callbacks are copied into the click handlers. Nothing updates the page
 * later, so another result needs another page.
 */
#include "shadow/ui/shadow_finals_result_screen.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "academy/competition_data_service.h"
#include "core/format.h"
#include "ui/app_fonts.h"
#include "ui/material_icons.h"

namespace korvex {

namespace {

// These are code points in the icon font, not readable characters. They show as symbols only when
// drawn with that font, through glyph() or AppFonts::glyphIcon().
constexpr char16_t kHandshake = 0xebcb;
constexpr char16_t kPictureAsPdf = 0xe415;
constexpr char16_t kHistory = 0xe889;

// Used for the card border, the opponent's trophy, the section headings and the stage badges. It
// is a different shade from tieColor(), so a tied verdict does not take its colour from here.
const QColor kGold(0xFF, 0xC1, 0x07);

// Writes the alpha as an integer from 0 to 255, the scale QColor::alpha() returns and Qt style
// sheets accept. For example, white(0.54) comes out as rgba(255,255,255,138).
QString css(const QColor& c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha());
}

// The opacity runs from 0.0 to 1.0, unlike the 0 to 255 that setAlpha() takes elsewhere in the
// constructor.
QColor white(double opacity) {
    QColor c(Qt::white);
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}

// A plain-text label (recorded names never become markup), elided when `elide` and too long.
class TextLabel : public QLabel {
public:
    TextLabel(const QString& text, const QColor& color, int px, bool bold, bool elide = false,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
        : full_(text), elide_(elide) {
        setTextFormat(Qt::PlainText);
        setAlignment(align);
        QFont f = font();
        f.setPixelSize(px);
        f.setBold(bold);
        setFont(f);
        setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(css(color)));
        if (elide_) {
            // An explicit minimum width overrides the one QLabel derives from its text, so a
            // layout can squeeze the label below the full name. This matters most for the
            // opponent's name, whose size policy is changed to Preferred after construction.
            setMinimumWidth(1);
            // With Ignored the layout does not use the text's width at all: the label takes
            // whatever room its cell has, and a long name cannot widen the page.
            setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            setToolTip(text);
        }
        // The text goes in whole; an eliding label is cut to fit at its first resize.
        setText(text);
    }

    // The whole text's width, whatever part of it shows now: a row that lays the label out at
    // its own width gives it the whole text again once there is room.
    QSize sizeHint() const override {
        const QSize shown = QLabel::sizeHint();
        if (!elide_)
            return shown;
        // Measures full_ rather than the text on show, because measuring an already shortened text
        // would keep the label short for good. The extra pixel makes the hinted width larger than
        // the text itself: a text 80 px wide with no margin asks for 81, and at that width nothing
        // is elided.
        return {fontMetrics().horizontalAdvance(full_) + 2 * margin() + 1, shown.height()};
    }

protected:
    // Cuts from full_ each time, never from the text on show, so widening the label brings letters
    // back. Calling setText() here does not change the width the label asks for, since sizeHint()
    // depends on full_, so the layout is not driven round in a loop.
    void resizeEvent(QResizeEvent* e) override {
        QLabel::resizeEvent(e);
        if (elide_)
            setText(fontMetrics().elidedText(full_, Qt::ElideRight, width()));
    }

private:
    QString full_;
    bool elide_;
};

// The icon is ordinary label text set in the icon font, so its size is a font size in pixels and
// its colour comes from the style sheet.
QLabel* glyph(char16_t g, const QColor& color, int px) {
    auto* l = new QLabel(QString(QChar(g)));
    l->setTextFormat(Qt::PlainText);
    l->setFont(AppFonts::icons(px));
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(css(color)));
    return l;
}

// Differs from TextLabel in using the display font and in never eliding: a total or stage score
// keeps the width it needs, and the names around it give way.
QLabel* score(const QString& text, const QColor& color, int px, bool bold = true,
              Qt::Alignment align = Qt::AlignCenter) {
    auto* l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    QFont f = AppFonts::display(px);
    f.setBold(bold);
    l->setFont(f);
    l->setAlignment(align);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(css(color)));
    return l;
}

// Reads the string as UTF-8, so accented names from the result come through intact.
QString q(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

QColor ShadowFinalsResultScreen::winColor() {
    return QColor(0x4C, 0xAF, 0x50);
}
// Also marks the opponent's score and name in each stage the opponent took, even when the shooter
// won the race.
QColor ShadowFinalsResultScreen::lossColor() {
    return QColor(0xEF, 0x53, 0x50);
}
QColor ShadowFinalsResultScreen::tieColor() {
    return QColor(0xFF, 0xB3, 0x00);
}

ShadowFinalsResultScreen::ShadowFinalsResultScreen(ShadowFinalsResult r,
                                                   std::function<void()> onExportPdf,
                                                   std::function<void()> onHistory,
                                                   std::function<void()> onBack, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("shadowFinalsResultScreen"));
    // A QWidget subclass does not paint a style sheet background by itself; without this attribute
    // the dark page colour would not appear.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#shadowFinalsResultScreen { background: #121212; }"));
    // The tie is tested before the win here and in each verdict below, so isTied decides whatever
    // isWin holds.
    const QColor outcome = r.isTied ? tieColor() : r.isWin ? winColor() : lossColor();
    // Only the side that decided the race is coloured. A win gives a green user total and a white
    // opponent total, a loss gives white and red, and a tie with isWin false leaves both white.
    const QColor oppColor = (r.isWin || r.isTied) ? QColor(Qt::white) : lossColor();
    const QColor userColor = r.isWin ? winColor() : QColor(Qt::white);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Header, tinted with the outcome.
    auto* header = new QFrame;
    header->setObjectName(QStringLiteral("resultHeader"));
    QColor tint = outcome;
    // An alpha of 40 out of 255 is about 16 percent, so the header is a faint wash over the page
    // while the icon and headline use the outcome colour at full strength.
    tint.setAlpha(40);
    // The id selector keeps the background on this frame alone; a bare rule would also reach the
    // labels inside it.
    header->setStyleSheet(QStringLiteral("#resultHeader { background: %1; }").arg(css(tint)));
    auto* hl = new QVBoxLayout(header);
    hl->setContentsMargins(16, 16, 16, 12);
    hl->addWidget(glyph(r.isTied  ? kHandshake
                        : r.isWin ? MaterialIcons::kEmojiEvents
                                  : MaterialIcons::kSportsScore,
                        outcome, 48));
    auto* headline = new TextLabel(r.isTied  ? "TIED!"
                                   : r.isWin ? "YOU WIN!"
                                             : "YOU LOSE",
                                   outcome, 26, true, false, Qt::AlignCenter);
    // Starts from the font TextLabel already set, so size and weight stay and only two pixels of
    // spacing are added between letters.
    QFont hf = headline->font();
    hf.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    headline->setFont(hf);
    headline->setObjectName(QStringLiteral("headline"));
    hl->addWidget(headline);
    hl->addWidget(
        new TextLabel(r.eventLabel.empty() ? QStringLiteral("Shadow Finals") : q(r.eventLabel),
                      white(0.54), 14, false, true, Qt::AlignCenter));
    root->addWidget(header);

    // Body: score card and stage table, scrolling.
    auto* body = new QWidget;
    // Without a selector this rule reaches the children too. The card and the table keep their own
    // backgrounds, because a style sheet set on a child wins over its parent's.
    body->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* bl = new QVBoxLayout(body);
    bl->setContentsMargins(16, 12, 16, 12);
    bl->setSpacing(12);

    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("scoreCard"));
    card->setStyleSheet(QStringLiteral("#scoreCard { background: #1E1E1E; border: 1px solid %1; "
                                       "border-radius: 12px; }")
                            .arg(css(kGold)));
    auto* cl = new QVBoxLayout(card);
    auto* row = new QHBoxLayout;
    auto* user = new QVBoxLayout;
    user->addWidget(new TextLabel(q(r.userName), Qt::white, 16, true, true));
    if (!r.userCountry.empty())
        user->addWidget(new TextLabel(q(r.userCountry), white(0.54), 13, false, true));
    auto* userTotal = score(q(r.userTotalDisplay()), userColor, 34, true, Qt::AlignLeft);
    userTotal->setObjectName(QStringLiteral("userTotal"));
    user->addWidget(userTotal);
    // The columns stretch 2:1:2, giving both shooters equal shares and holding the margin in the
    // middle.
    row->addLayout(user, 2);
    auto* mid = new QVBoxLayout;
    mid->addWidget(
        new TextLabel(QStringLiteral("VS"), white(0.54), 13, true, false, Qt::AlignCenter));
    auto* pill = new QLabel(q(r.marginDisplay()));
    pill->setObjectName(QStringLiteral("marginPill"));
    pill->setTextFormat(Qt::PlainText);
    pill->setAlignment(Qt::AlignCenter);
    pill->setFont(AppFonts::display(20));
    QColor pillBack = outcome;
    pillBack.setAlpha(30);
    pill->setStyleSheet(QStringLiteral("#marginPill { color: %1; background: %2; border-radius: "
                                       "10px; padding: 2px 10px; }")
                            .arg(css(outcome), css(pillBack)));
    mid->addWidget(pill);
    row->addLayout(mid, 1);
    auto* opp = new QVBoxLayout;
    auto* oppName = new QHBoxLayout;
    // The trophy stands beside the name, both at the right: the free room goes before them.
    oppName->addStretch(1);
    oppName->addWidget(glyph(MaterialIcons::kEmojiEvents, kGold, 14));
    auto* oppNameText = new TextLabel(q(r.opponent.name), Qt::white, 16, true, true,
                                      Qt::AlignRight | Qt::AlignVCenter);
    // Replaces the Ignored policy set by TextLabel. The label now asks for its full text width, so
    // the stretch takes the spare room and the trophy sits right beside the name. In a narrow
    // window the label can still shrink and elide.
    oppNameText->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    oppName->addWidget(oppNameText);
    opp->addLayout(oppName);
    opp->addWidget(new TextLabel(q(r.opponent.nation), white(0.54), 13, false, true,
                                 Qt::AlignRight | Qt::AlignVCenter));
    auto* oppTotal = score(q(r.opponentTotalDisplay()), oppColor, 34, true, Qt::AlignRight);
    oppTotal->setObjectName(QStringLiteral("opponentTotal"));
    opp->addWidget(oppTotal);
    row->addLayout(opp, 2);
    cl->addLayout(row);
    auto* divider = new QFrame;
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(css(white(0.12))));
    cl->addWidget(divider);
    cl->addWidget(new TextLabel(q(CompetitionDataService::translateName(r.opponent.competition)),
                                white(0.70), 14, false, true, Qt::AlignCenter));
    cl->addWidget(new TextLabel(
        q(r.opponent.city + ", " + r.opponent.country + "  \u00b7  " + r.opponent.date),
        white(0.54), 13, false, true, Qt::AlignCenter));
    // Shots count from 1 here, so a closestGapShot of 0 leaves the line out. A gap of 0.3 at shot
    // 12 reads "Closest gap: 0.3 at shot 12".
    if (r.closestGapShot > 0) {
        auto* gap = new TextLabel(q("Closest gap: " + format::fixed(r.closestGap, 1) + " at shot " +
                                    std::to_string(r.closestGapShot)),
                                  white(0.54), 13, false, true, Qt::AlignCenter);
        QFont gf = gap->font();
        gf.setItalic(true);
        gap->setFont(gf);
        gap->setObjectName(QStringLiteral("closestGap"));
        cl->addWidget(gap);
    }
    bl->addWidget(card);

    // Stage table.
    auto* table = new QFrame;
    table->setObjectName(QStringLiteral("stageTable"));
    table->setStyleSheet(
        QStringLiteral("#stageTable { background: #1E1E1E; border-radius: 12px; }"));
    auto* grid = new QGridLayout(table);
    // Spare width is shared 3:2:2:2, so where the contents allow it 360 px of columns splits into
    // about 120 for the stage and 80 for each of the others.
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 2);
    grid->setColumnStretch(3, 2);
    const QString userShort = q(r.userShortName());
    const QString oppShort = q(r.opponentShortName());
    // The next free grid row, shared by the two lambdas below. Each advances it after filling a
    // row, so the calls must follow the order on screen. With stage indexes 0 to 8, the headings
    // take row 0, the first section rows 1 to 3, the elimination rows 4 to 11 and the total row
    // 12.
    int line = 0;
    const QColor headingColor(255, 255, 255, 180);
    const QString headings[] = {QStringLiteral("Stage"), userShort, oppShort,
                                QStringLiteral("Winner")};
    for (int c = 0; c < 4; ++c)
        grid->addWidget(new TextLabel(headings[c], headingColor, 13, true, true,
                                      c == 3 ? Qt::AlignRight | Qt::AlignVCenter
                                             : Qt::AlignLeft | Qt::AlignVCenter),
                        line, c);
    ++line;
    // The heading spans all four columns. Its text is read as Latin-1, so characters outside that
    // set would come out wrong.
    const auto section = [&](const char* text) {
        grid->addWidget(new TextLabel(QString::fromLatin1(text), kGold, 12, true), line++, 0, 1, 4);
    };
    const auto stageRow = [&](const StageResult& s) {
        auto* labelBox = new QHBoxLayout;
        labelBox->addWidget(new TextLabel(q(s.label()), white(0.70), 14, false, true), 1);
        // Indexes are zero-based, so 7 and 8 are the eighth and ninth stages; these two rows carry
        // a medal badge beside the label.
        if (s.stageIndex == 7 || s.stageIndex == 8) {
            auto* badge = new TextLabel(s.stageIndex == 7 ? "Bronze" : "Gold", Qt::black, 10, true);
            badge->setStyleSheet(QStringLiteral("color: black; background: %1; border-radius: "
                                                "4px; padding: 0 4px;")
                                     .arg(css(kGold)));
            labelBox->addWidget(badge);
        }
        grid->addLayout(labelBox, line, 0);
        // winner() is compared with "user" and "opp"; any other value counts as no winner, leaving
        // both scores pale and regular and showing "-" in the last column.
        const std::string w = s.winner();
        grid->addWidget(
            score(q(format::fixed(s.userScore, 1)), w == "user" ? winColor() : white(0.70), 18,
                  w == "user", Qt::AlignLeft | Qt::AlignVCenter),
            line, 1);
        grid->addWidget(
            score(q(format::fixed(s.opponentScore, 1)), w == "opp" ? lossColor() : white(0.70), 18,
                  w == "opp", Qt::AlignLeft | Qt::AlignVCenter),
            line, 2);
        auto* winner = new TextLabel(w == "user"  ? userShort
                                     : w == "opp" ? oppShort
                                                  : QStringLiteral("-"),
                                     w == "user"  ? winColor()
                                     : w == "opp" ? lossColor()
                                                  : white(0.54),
                                     13, true, true, Qt::AlignRight | Qt::AlignVCenter);
        // The name ends in the stage index, not the grid row, so section headings do not shift it.
        winner->setObjectName(QStringLiteral("stageWinner%1").arg(s.stageIndex));
        grid->addWidget(winner, line, 3);
        ++line;
    };
    section("FIRST STAGE");
    // Sections are chosen by stageIndex, not by position in the list, so indexes 0 and 1 land here
    // wherever they stand. Within a section the list's own order is kept.
    for (const StageResult& s : r.stages)
        if (s.stageIndex < 2)
            stageRow(s);
    section("ELIMINATION");
    for (const StageResult& s : r.stages)
        if (s.stageIndex >= 2)
            stageRow(s);
    grid->addWidget(new TextLabel(QStringLiteral("Total"), Qt::white, 14, true), line, 0);
    grid->addWidget(
        score(q(r.userTotalDisplay()), userColor, 18, true, Qt::AlignLeft | Qt::AlignVCenter), line,
        1);
    grid->addWidget(
        score(q(r.opponentTotalDisplay()), oppColor, 18, true, Qt::AlignLeft | Qt::AlignVCenter),
        line, 2);
    // Uses the race verdict rather than comparing the two totals again, so this cell agrees with
    // the headline.
    auto* totalWinner = new TextLabel(r.isTied  ? QStringLiteral("TIED")
                                      : r.isWin ? userShort
                                                : oppShort,
                                      outcome, 13, true, true, Qt::AlignRight | Qt::AlignVCenter);
    totalWinner->setObjectName(QStringLiteral("totalWinner"));
    grid->addWidget(totalWinner, line, 3);
    bl->addWidget(table);
    bl->addStretch(1);

    auto* scroll = new QScrollArea;
    // Lets the body follow the viewport's width, which is what makes the eliding labels refit when
    // the window changes.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->setWidget(body);
    root->addWidget(scroll, 1);

    // Bottom bar.
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 8, 12, 12);
    bar->setSpacing(12);
    // Each an icon above its label, the three of one width.
    const auto button = [&](char16_t icon, const char* text, const QColor& back, bool enabled) {
        auto* b = new QToolButton;
        b->setText(QString::fromLatin1(text));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        // The dimmed icon uses the same 120 of 255 as the dimmed background below. The dimming is
        // only in the colours: the button still receives clicks, and the check in its handler
        // makes it do nothing.
        b->setIcon(AppFonts::glyphIcon(icon, 22, enabled ? QColor(Qt::white) : white(120 / 255.0)));
        b->setIconSize(QSize(22, 22));
        QColor bg = back;
        if (!enabled)
            bg.setAlpha(120);
        b->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2; font-weight: "
                                        "bold; border: none; border-radius: 8px; padding: 8px; }")
                             .arg(css(bg), css(enabled ? QColor(Qt::white) : white(0.54))));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setMinimumHeight(56);
        bar->addWidget(b, 1);
        return b;
    };
    export_ = button(kPictureAsPdf, "Export PDF", QColor(0x42, 0x42, 0x42), bool(onExportPdf));
    history_ = button(kHistory, "History", QColor(0x42, 0x42, 0x42), bool(onHistory));
    back_ = button(MaterialIcons::kArrowBack, "Academy", QColor(0x19, 0x76, 0xD2), true);
    export_->setObjectName(QStringLiteral("exportPdfButton"));
    history_->setObjectName(QStringLiteral("historyButton"));
    back_->setObjectName(QStringLiteral("academyButton"));
    // The handlers copy the callbacks, because the constructor's parameters are gone by the time a
    // button is clicked. Calling an empty std::function would throw, hence the check.
    connect(export_, &QToolButton::clicked, this, [onExportPdf] {
        if (onExportPdf)
            onExportPdf();
    });
    connect(history_, &QToolButton::clicked, this, [onHistory] {
        if (onHistory)
            onHistory();
    });
    connect(back_, &QToolButton::clicked, this, [onBack] {
        if (onBack)
            onBack();
    });
    // Attaching the bar to root is what gives the three buttons this page as their parent.
    root->addLayout(bar);
}

}  // namespace korvex
