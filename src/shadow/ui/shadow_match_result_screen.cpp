/*
 * Builds the whole result page once, in the constructor, from a finished match result that the
 * screen keeps in `result_`. Small helpers at the top turn colours, strings and fonts into styled
 * labels, and the constructor stacks a tinted header, a scrolling body with the score card and
 * series table, and a fixed bottom bar. The outcome colour is worked out first and then reused by
 * the icon, headline, margin pill and verdict, so they agree. After construction the screen reacts
 * to its two buttons and to resizing, which shortens long names again. The result object supplies
 * verdicts, totals and series figures; nothing is scored here.
 */
#include "shadow/ui/shadow_match_result_screen.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>

#include "core/logging/app_logger.h"
#include "ui/app_fonts.h"
#include "ui/material_icons.h"

namespace korvex {

namespace {

// Both values lie in Unicode's private use area, so they show as icons only in the icon font that
// `AppFonts` supplies. Each fits one `char16_t`, which `glyph()` and `glyphIcon()` rely on when
// they build a single `QChar`.
constexpr char16_t kHandshake = 0xebcb;
constexpr char16_t kPictureAsPdf = 0xe415;

// The header gradient ends in this colour. The score card and series table spell the same value as
// #1E1E1E in their style sheets, so a change here must be made there too.
const QColor kCard(0x1E, 0x1E, 0x1E);

// Alpha is written as 0 to 255, the same scale as the other channels: `white(0.54)` becomes
// "rgba(255,255,255,138)".
QString css(const QColor& c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha());
}

// `opacity` runs from 0.0 to 1.0, unlike `withAlpha`, which takes 0 to 255.
QColor white(double opacity) {
    QColor c(Qt::white);
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}

// The colour is taken by value, so the caller's stays as it was. The new alpha replaces the old
// one and is not multiplied with it.
QColor withAlpha(QColor c, int alpha) {
    c.setAlpha(alpha);
    return c;
}

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// A plain-text label (recorded names never become markup), elided when `elide` and too long.
class TextLabel : public QLabel {
public:
    // `full_` keeps the complete text because `setText` later overwrites the label's own copy with
    // a shortened one.
    TextLabel(const QString& text, const QColor& color, const QFont& font, bool elide,
              Qt::Alignment align)
        : full_(text), elide_(elide) {
        setTextFormat(Qt::PlainText);
        setAlignment(align);
        setFont(font);
        setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(css(color)));
        if (elide_) {
            // A label normally asks for the width of its text, so a long name would push its
            // column wider. Ignoring that hint and allowing a width of 1 lets the layout decide
            // the width, and the text is then cut to fit.
            setMinimumWidth(1);
            setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            setToolTip(text);
        }
        setText(text);
    }

protected:
    // Shortens from `full_` and not from the text on show, so widening the window brings the lost
    // letters back. Replacing the text here does not alter the width the label asks for, because
    // its horizontal policy ignores the hint.
    void resizeEvent(QResizeEvent* e) override {
        QLabel::resizeEvent(e);
        if (elide_)
            setText(fontMetrics().elidedText(full_, Qt::ElideRight, width()));
    }

private:
    QString full_;
    bool elide_;
};

QFont textFont(int px, bool bold) {
    QFont f;
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

QFont scoreFont(int px, bool bold) {
    QFont f = AppFonts::display(px);
    f.setBold(bold);
    return f;
}

// The label is created without a parent. Placing it in a layout that belongs to a widget gives it
// an owner, so a caller has to add what it gets.
QLabel* text(const QString& s, const QColor& color, int px, bool bold, bool elide = false,
             Qt::Alignment align = Qt::AlignCenter) {
    return new TextLabel(s, color, textFont(px, bold), elide, align);
}

// Scores are never elided: a figure cut short could be read as a different score.
QLabel* score(const QString& s, const QColor& color, int px, bool bold,
              Qt::Alignment align = Qt::AlignCenter) {
    return new TextLabel(s, color, scoreFont(px, bold), false, align);
}

QLabel* glyph(char16_t g, const QColor& color, int px) {
    auto* l = new QLabel(QString(QChar(g)));
    l->setTextFormat(Qt::PlainText);
    l->setFont(AppFonts::icons(px));
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(css(color)));
    return l;
}

}  // namespace

QColor ShadowMatchResultScreen::winColor() {
    return QColor(0x4C, 0xAF, 0x50);
}
QColor ShadowMatchResultScreen::lossColor() {
    return QColor(0xEF, 0x53, 0x50);
}
QColor ShadowMatchResultScreen::opponentWinColor() {
    return QColor(0xE5, 0x73, 0x73);
}
QColor ShadowMatchResultScreen::tieColor() {
    return QColor(0xFF, 0xB3, 0x00);
}

// Static, so an export that fails after its callback has returned can still log without needing a
// living page.
void ShadowMatchResultScreen::logExportFailure(const std::string& error) {
    AppLogger::log("Vovivi Rurad PDF export failed: " + error, "ShadowMatch", LogLevel::error);
}

// `result` is moved into `result_` before the body runs, so everything below reads the member
// through `r`; the parameter is no longer usable.
ShadowMatchResultScreen::ShadowMatchResultScreen(ShadowMatchResult result,
                                                 ShadowMatchPdfExport exportPdf,
                                                 std::function<void()> onBack, QWidget* parent)
    : QWidget(parent), result_(std::move(result)) {
    const ShadowMatchResult& r = result_;
    setObjectName(QStringLiteral("shadowMatchResultScreen"));
    // A plain `QWidget` subclass does not paint a style sheet background unless this attribute is
    // set.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#shadowMatchResultScreen { background: #121212; }"));
    // A tie is tested before a win here and in the icon, headline and verdict choices below. Keep
    // that order the same in all of them, or the colour and the words could disagree.
    const QColor outcome = r.isTied ? tieColor() : r.isWin ? winColor() : lossColor();
    // The shooter's total is green only after a win and the opponent's is red only after a loss; a
    // tie leaves both white.
    const QColor userColor = r.isWin ? winColor() : QColor(Qt::white);
    const QColor oppTotalColor = (r.isWin || r.isTied) ? QColor(Qt::white) : lossColor();
    const QString userShort = q(r.userShortName());
    const QString oppShort = q(r.opponentShortName());

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Header, tinted from the outcome colour into the card colour.
    auto* header = new QFrame;
    header->setObjectName(QStringLiteral("resultHeader"));
    // The `#resultHeader` selector keeps the gradient on the frame itself. Without it the labels
    // inside would match the rule as well.
    header->setStyleSheet(
        QStringLiteral("#resultHeader { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                       "stop:0 %1, stop:1 %2); }")
            .arg(css(withAlpha(outcome, 40)), css(kCard)));
    auto* hl = new QVBoxLayout(header);
    hl->setContentsMargins(16, 16, 16, 12);
    auto* icon = glyph(r.isTied  ? kHandshake
                       : r.isWin ? MaterialIcons::kEmojiEvents
                                 : MaterialIcons::kSportsScore,
                       outcome, 48);
    icon->setObjectName(QStringLiteral("outcomeIcon"));
    hl->addWidget(icon);
    auto* headline = text(r.isTied  ? QStringLiteral("TIED!")
                          : r.isWin ? QStringLiteral("YOU WIN!")
                                    : QStringLiteral("YOU LOSE"),
                          outcome, 26, true);
    // The label's current font is copied first, so its pixel size and weight survive when the
    // spaced version is set.
    QFont hf = headline->font();
    hf.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    headline->setFont(hf);
    headline->setObjectName(QStringLiteral("headline"));
    hl->addWidget(headline);
    auto* event = text(q(r.eventName), white(0.54), 13, false, true);
    event->setObjectName(QStringLiteral("eventName"));
    hl->addWidget(event);
    root->addWidget(header);

    // Body: the score card and the series table, scrolling.
    auto* body = new QWidget;
    // A rule without a selector also reaches the child widgets. The cards inside still show their
    // colours because a child's own style sheet takes precedence.
    body->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* bl = new QVBoxLayout(body);
    bl->setContentsMargins(16, 16, 16, 16);
    bl->setSpacing(20);

    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("scoreCard"));
    // `QLabel` derives from `QFrame`, so a rule for frames in general would draw this border
    // around each label too; the object name limits it to the card.
    card->setStyleSheet(QStringLiteral("#scoreCard { background: #1E1E1E; border: 1px solid %1; "
                                       "border-radius: 12px; }")
                            .arg(css(white(0.12))));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 14, 14, 14);
    // The columns are filled before they have a parent widget. Their labels become children of
    // `card` when `addLayout` attaches each column to `row`.
    auto* user = new QVBoxLayout;
    auto* userName =
        text(q(r.userName), Qt::white, 16, true, true, Qt::AlignLeft | Qt::AlignVCenter);
    userName->setObjectName(QStringLiteral("userName"));
    user->addWidget(userName);
    // An empty country adds no label at all, so the total moves up and leaves no blank line.
    if (!r.userCountry.empty())
        user->addWidget(
            text(q(r.userCountry), white(0.54), 13, false, true, Qt::AlignLeft | Qt::AlignVCenter));
    auto* userTotal =
        score(q(r.userTotalDisplay()), userColor, 30, true, Qt::AlignLeft | Qt::AlignVCenter);
    userTotal->setObjectName(QStringLiteral("userTotal"));
    user->addWidget(userTotal);
    // The columns are stretched 2:1:2, so of 500 pixels to share, the names get about 200 each and
    // the margin about 100.
    row->addLayout(user, 2);
    auto* mid = new QVBoxLayout;
    mid->addWidget(text(QStringLiteral("VS"), white(0.54), 13, true));
    auto* pill = new QLabel(q(r.marginDisplay()));
    pill->setObjectName(QStringLiteral("marginPill"));
    pill->setTextFormat(Qt::PlainText);
    pill->setAlignment(Qt::AlignCenter);
    pill->setFont(scoreFont(20, true));
    pill->setStyleSheet(QStringLiteral("#marginPill { color: %1; background: %2; border-radius: "
                                       "10px; padding: 2px 10px; }")
                            .arg(css(outcome), css(withAlpha(outcome, 30))));
    mid->addWidget(pill);
    row->addLayout(mid, 1);
    auto* opp = new QVBoxLayout;
    auto* oppName = text(q(r.opponent.name), Qt::white, 16, true, true);
    oppName->setObjectName(QStringLiteral("opponentName"));
    opp->addWidget(oppName);
    // Nation "GER" with rank 3 reads "GER  #3".
    auto* oppNation = text(q(r.opponent.nation + "  #" + std::to_string(r.opponent.rank)),
                           white(0.54), 13, false, true);
    oppNation->setObjectName(QStringLiteral("opponentNation"));
    opp->addWidget(oppNation);
    auto* oppTotal = score(q(r.opponent.total), oppTotalColor, 30, true);
    oppTotal->setObjectName(QStringLiteral("opponentTotal"));
    opp->addWidget(oppTotal);
    row->addLayout(opp, 2);
    bl->addWidget(card);

    // The series table: a heading band, one row per series, a total band.
    auto* table = new QFrame;
    table->setObjectName(QStringLiteral("seriesTable"));
    table->setStyleSheet(
        QStringLiteral("#seriesTable { background: #1E1E1E; border-radius: 12px; }"));
    auto* tl = new QVBoxLayout(table);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->setSpacing(0);
    // Adds the band to the table as soon as it is called, so the order of calls is the order on
    // screen: heading, then the series rows, then the total. Bands and rows are separate grids,
    // and they line up because they share side margins, column minimums and stretches. Change
    // those values in both places.
    const auto band = [&](const QString& name, const QString& corners) {
        auto* f = new QFrame;
        f->setObjectName(name);
        f->setStyleSheet(
            QStringLiteral("#%1 { background: %2; %3 }").arg(name, css(white(0.08)), corners));
        auto* g = new QGridLayout(f);
        g->setContentsMargins(12, 8, 12, 8);
        g->setColumnMinimumWidth(0, 56);
        g->setColumnMinimumWidth(3, 72);
        g->setColumnStretch(1, 1);
        g->setColumnStretch(2, 1);
        tl->addWidget(f);
        return g;
    };
    auto* heading = band(QStringLiteral("seriesHeading"),
                         QStringLiteral("border-top-left-radius: 12px; border-top-right-radius: "
                                        "12px;"));
    // The entries follow the grid columns 0 to 3, and the loop below counts on there being four.
    const QString headings[] = {QStringLiteral("Series"), userShort, oppShort,
                                QStringLiteral("Winner")};
    for (int c = 0; c < 4; ++c) {
        auto* h = text(headings[c], white(0.70), 12, true, true);
        h->setObjectName(QStringLiteral("seriesHeading%1").arg(c));
        heading->addWidget(h, 0, c);
    }
    auto* rows = new QWidget;
    auto* rg = new QGridLayout(rows);
    rg->setContentsMargins(12, 0, 12, 0);
    rg->setVerticalSpacing(0);
    rg->setColumnMinimumWidth(0, 56);
    rg->setColumnMinimumWidth(3, 72);
    rg->setColumnStretch(1, 1);
    rg->setColumnStretch(2, 1);
    for (std::size_t i = 0; i < r.seriesRowCount(); ++i) {
        const int line = static_cast<int>(i) * 2;
        if (i > 0) {
            auto* rule = new QFrame;
            rule->setFixedHeight(1);
            rule->setStyleSheet(QStringLiteral("background: %1;").arg(css(white(0.06))));
            rg->addWidget(rule, line - 1, 0, 1, 4);
        }
        // Compared with "user" and "opp". Another value counts as no winner: both figures stay
        // grey and regular, and the last column shows "-".
        const std::string w = r.seriesWinner(i);
        const int n = static_cast<int>(i);
        // The number shown starts at 1 while the object names start at 0, so the row labelled 1
        // holds "seriesUser0".
        auto* number = text(QString::number(n + 1), white(0.54), 12, false);
        number->setMinimumHeight(34);
        rg->addWidget(number, line, 0);
        // The inner tens are passed before the series value; the result object does the
        // formatting.
        auto* u = score(q(r.formatSeriesWithX(r.userSeriesInnerTens(i), r.userSeriesValue(i))),
                        w == "user" ? winColor() : white(0.70), 17, w == "user");
        u->setObjectName(QStringLiteral("seriesUser%1").arg(n));
        rg->addWidget(u, line, 1);
        auto* o =
            score(q(r.formatSeriesWithX(r.opponentSeriesInnerTens(i), r.opponentSeriesValue(i))),
                  w == "opp" ? opponentWinColor() : white(0.70), 17, w == "opp");
        o->setObjectName(QStringLiteral("seriesOpp%1").arg(n));
        rg->addWidget(o, line, 2);
        auto* winner = text(w == "user"  ? userShort
                            : w == "opp" ? oppShort
                                         : QStringLiteral("-"),
                            w == "user"  ? winColor()
                            : w == "opp" ? lossColor()
                                         : white(0.54),
                            11, true, true);
        winner->setObjectName(QStringLiteral("seriesWinner%1").arg(n));
        rg->addWidget(winner, line, 3);
    }
    tl->addWidget(rows);
    // Called after `rows` has been added, which is what puts the total at the bottom.
    auto* total =
        band(QStringLiteral("seriesTotal"), QStringLiteral("border-bottom-left-radius: 12px; "
                                                           "border-bottom-right-radius: 12px;"));
    total->addWidget(text(QStringLiteral("Total"), white(0.70), 12, true), 0, 0);
    auto* tu = score(q(r.userTotalDisplay()), userColor, 17, true);
    tu->setObjectName(QStringLiteral("totalUser"));
    total->addWidget(tu, 0, 1);
    auto* to = score(q(r.opponent.total),
                     (r.isWin || r.isTied) ? QColor(Qt::white) : opponentWinColor(), 17, true);
    to->setObjectName(QStringLiteral("totalOpponent"));
    total->addWidget(to, 0, 2);
    auto* verdict = text(r.isTied  ? QStringLiteral("TIE")
                         : r.isWin ? userShort
                                   : oppShort,
                         outcome, 11, true, true);
    verdict->setObjectName(QStringLiteral("totalVerdict"));
    total->addWidget(verdict, 0, 3);
    bl->addWidget(table);
    // Takes up spare height, so on a tall window the cards keep their size and stay at the top.
    bl->addStretch(1);

    auto* scroll = new QScrollArea;
    // Makes the body follow the width of the viewport. That is what resizes the labels and
    // triggers their shortening; the height can still exceed the view and scroll.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->setWidget(body);
    // The scroll area alone has a stretch, so extra height goes to it while the header and bottom
    // bar keep theirs.
    root->addWidget(scroll, 1);

    // Bottom bar, in place under the scrolling body.
    auto* barFrame = new QFrame;
    barFrame->setObjectName(QStringLiteral("bottomBar"));
    barFrame->setStyleSheet(QStringLiteral("#bottomBar { background: #1A1A1A; border-top: 1px "
                                           "solid %1; }")
                                .arg(css(white(0.12))));
    auto* bar = new QHBoxLayout(barFrame);
    bar->setContentsMargins(12, 10, 12, 12);
    // `enabled` changes the colours only. The button still accepts clicks, so whoever connects it
    // has to handle the inert case. Dimming sets alpha to 120 of 255 on icon, text and background
    // alike.
    const auto button = [&](char16_t iconGlyph, const QString& label, const QColor& back,
                            const QColor& fore, bool enabled) {
        auto* b = new QPushButton(label);
        const QColor shown = enabled ? fore : withAlpha(fore, 120);
        b->setIcon(AppFonts::glyphIcon(iconGlyph, 22, shown));
        b->setIconSize(QSize(22, 22));
        b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; font-weight: "
                                        "bold; border-radius: 8px; padding: 10px; }")
                             .arg(css(enabled ? back : withAlpha(back, 120)), css(shown)));
        b->setMinimumHeight(48);
        bar->addWidget(b, 1);
        return b;
    };
    // Converting the callback to `bool` tells whether it holds a function, which decides if the
    // button is drawn dimmed.
    export_ = button(kPictureAsPdf, QStringLiteral("Export PDF"), QColor(0x42, 0x42, 0x42),
                     white(0.70), bool(exportPdf));
    back_ = button(MaterialIcons::kArrowBack, QStringLiteral("Back to Academy"),
                   QColor(0x19, 0x76, 0xD2), Qt::white, true);
    export_->setObjectName(QStringLiteral("exportPdfButton"));
    back_->setObjectName(QStringLiteral("backToAcademyButton"));
    // The export runs on its own; the page neither waits nor reports.
    connect(export_, &QPushButton::clicked, this, [this, exportPdf] {
        if (!exportPdf)
            return;
        // Qt does not support exceptions passing out of a slot into its event loop, so both kinds
        // are caught here. This covers only what is thrown before the callback returns.
        try {
            exportPdf(result_);
        } catch (const std::exception& e) {
            logExportFailure(e.what());
        } catch (...) {
            logExportFailure("unknown error");
        }
    });
    // An empty `onBack` makes the click do nothing; calling an empty `std::function` would throw.
    connect(back_, &QPushButton::clicked, this, [onBack] {
        if (onBack)
            onBack();
    });
    root->addWidget(barFrame);
}

}  // namespace korvex
