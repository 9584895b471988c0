/*
 * Shows the standings at a break in a final and tells the caller once when they are dismissed. The
 * constructor builds the whole panel from a KXFinalsBreakStandings value and starts the timer if
 * the break has an auto-continue time. The button and the timer both end in finish, while a modal
 * layer that closes by another route reaches reportClosed through the connection made in open. The
 * callback in closed_ is the shared state: the first route to arrive takes it, and later ones find
 * it empty.
 */
#include "academy/ui/kx_finals_standings_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "academy/ui/nation_cell.h"
#include "players/ui/player_screens.h"
#include "ui/app_fonts.h"
#include "ui/modal_overlay.h"

namespace korvex {

using namespace player_ui;

namespace {

const QColor kBackground(0xFF1E293B);
const QColor kAmber(0xFFFBBF24);
const QColor kBannerRed(0xFFEF4444);
const QColor kOrange(0xFFF97316);
// The banner's words in a lighter shade of its colour: the full shade frames it, but on its own
// tint over the dark card it does not stand out enough to read at 13 px.
const QColor kBannerRedText(0xFFF87171);
const QColor kOrangeText(0xFFFB923C);
// The eliminated rows and the round marks: dimmed, still readable on the dark card.
const QColor kGrey(0xFF94A3B8);
const QColor kRowText(0xFFE2E8F0);
// The button's words: a lighter blue, to read on the dark card.
const QColor kBlue(0xFF60A5FA);

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

// Builds a label of the panel with its font and colour set. With figures the font is the display
// face, otherwise the label's own; size and weight are then applied to either.
QLabel* label(const QString& t, QWidget* parent, int pixelSize, const QString& colour,
              bool bold = false, bool figures = false) {
    auto* l = plainLabel(t, parent);
    QFont f = figures ? AppFonts::display(pixelSize) : l->font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour));
    return l;
}

// Writes a colour for a style sheet with its opacity as a fraction: white at 0.54 becomes
// "rgba(255, 255, 255, 0.54)".
QString withAlpha(const QColor& c, double alpha) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(alpha);
}

}  // namespace

// Lays out the content once; nothing redraws it later, so new standings need a new panel.
KXFinalsStandingsPanel::KXFinalsStandingsPanel(KXFinalsBreakStandings standings,
                                               std::function<void()> closed, QWidget* parent)
    : QWidget(parent), standings_(std::move(standings)), closed_(std::move(closed)) {
    setObjectName("kxFinalsStandings");
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#kxFinalsStandings { background: %1; border-radius: 12px; }")
                      .arg(kBackground.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(10);

    auto* title = label(text(standings_.title), this, 26, QStringLiteral("white"), true, true);
    title->setObjectName("standingsTitle");
    column->addWidget(title);
    auto* stage = label(text(standings_.stageLine), this, 12, withAlpha(Qt::white, 0.54));
    stage->setObjectName("stageLine");
    column->addWidget(stage);

    if (standings_.banner) {
        // Red when the banner is about the shooter, orange when it is about another athlete; the
        // frame and the words take matching shades.
        const QColor c = standings_.bannerIsUser ? kBannerRed : kOrange;
        const QColor words = standings_.bannerIsUser ? kBannerRedText : kOrangeText;
        auto* banner = label(text(*standings_.banner), this, 13, words.name(), true);
        banner->setObjectName("eliminationBanner");
        banner->setAlignment(Qt::AlignCenter);
        banner->setWordWrap(true);
        // This replaces the style sheet set by label(), so the text colour has to be given again.
        // The background is the frame's colour at 12% opacity.
        banner->setStyleSheet(QStringLiteral("QLabel { color: %3; background: %2; border: 1px solid "
                                             "%1; border-radius: 6px; padding: 6px; }")
                                  .arg(c.name(), withAlpha(c, 0.12), words.name()));
        column->addWidget(banner);
    }

    auto* rows = new QWidget(this);
    auto* grid = new QGridLayout(rows);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    int r = 0;
    for (const auto& row : standings_.rows) {
        const QString colour = row.isEliminated ? kGrey.name() : kRowText.name();
        // Names each cell by row and column, both from 0, so row0_2 is the first athlete's name,
        // and puts it in the grid at that place.
        auto add = [&](QLabel* l, int c, Qt::Alignment align) {
            l->setObjectName(QStringLiteral("row%1_%2").arg(r).arg(c));
            l->setAlignment(align | Qt::AlignVCenter);
            if (row.isUser)
                l->setStyleSheet(l->styleSheet() +
                                 QStringLiteral("QLabel { background: %1; }")
                                     .arg(withAlpha(kAmber, 0.12)));
            grid->addWidget(l, r, c);
        };
        add(label(QString::number(row.position), rows, 16, colour, false, true), 0, Qt::AlignLeft);
        QLabel* nation = label(text(row.nation), rows, 13, colour);
        // Must follow label(), because the cut is measured in the font the cell already has.
        nation_cell::fitToCode(nation);
        add(nation, 1, Qt::AlignLeft);
        auto* name = label(text(row.name), rows, 13, row.isUser ? kAmber.name() : colour,
                           row.isUser);
        // Starts from the label's present font, so the strike-through for an eliminated athlete
        // keeps the size and the weight.
        QFont f = name->font();
        f.setStrikeOut(row.isEliminated);
        name->setFont(f);
        add(name, 2, Qt::AlignLeft);
        add(label(text(row.totalText), rows, 16, colour, false, true), 3, Qt::AlignRight);
        add(label(text(row.roundText), rows, 12, kGrey.name()), 4, Qt::AlignRight);
        ++r;
    }
    // The name column takes the spare width, leaving the figures at the right edge.
    grid->setColumnStretch(2, 1);
    column->addWidget(rows);

    if (!standings_.autoContinueText.empty()) {
        auto* auto_ =
            label(text(standings_.autoContinueText), this, 11, withAlpha(Qt::white, 0.6));
        auto_->setObjectName("autoContinueLine");
        column->addWidget(auto_);
    }
    auto* button = new QPushButton(text(standings_.buttonText), this);
    button->setObjectName("standingsButton");
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: bold; border: "
                                         "none; padding: 8px 12px; }")
                              .arg(kBlue.name()));
    connect(button, &QPushButton::clicked, this, [this] { finish(); });
    column->addWidget(button, 0, Qt::AlignRight);

    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { autoContinue(); });
    // Zero or less means no auto-continue: the timer stays idle and the panel waits for the
    // button. Otherwise seconds become milliseconds, so 10 gives an interval of 10000.
    if (standings_.autoContinueSeconds > 0) {
        timer_.setInterval(standings_.autoContinueSeconds * 1000);
        timer_.start();
    }
}

void KXFinalsStandingsPanel::autoContinue() {
    finish();
}

// The one way out for button and timer. The timer is stopped first so it cannot fire during the
// close, and the caller is told before the panel is closed.
void KXFinalsStandingsPanel::finish() {
    timer_.stop();
    reportClosed();
    closePanelOf(this);
}

void KXFinalsStandingsPanel::reportClosed() {
    if (!closed_)
        return;
    // The callback is taken out and the member cleared before the call, so a second report, even
    // one made from inside the callback, returns at once. The explicit nullptr matters because a
    // moved-from std::function has no guaranteed empty state.
    auto closed = std::move(closed_);
    closed_ = nullptr;
    closed();
}

KXFinalsStandingsPanel* KXFinalsStandingsPanel::open(QWidget* host,
                                                     const KXFinalsBreakStandings& standings,
                                                     std::function<void()> closed) {
    auto* panel = new KXFinalsStandingsPanel(standings, std::move(closed));
    // Has to come before the search below, which climbs from the panel's parent; the panel is
    // created without one.
    openPanel(host, panel, false);
    // However the layer goes (its window closing), the caller hears once.
    for (QWidget* w = panel->parentWidget(); w; w = w->parentWidget())
        if (auto* overlay = qobject_cast<ModalOverlay*>(w)) {
            // The panel is the connection's context object, so the connection ends with it and the
            // lambda cannot run on a deleted panel.
            QObject::connect(overlay, &ModalOverlay::closed, panel, [panel] {
                panel->timer_.stop();
                panel->reportClosed();
            });
            break;
        }
    return panel;
}

}  // namespace korvex
