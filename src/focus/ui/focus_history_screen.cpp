/*
 * Shows one player's past focus sessions as a trend chart and a list, behind an app bar with a
 * back button and a score overlay button. The constructor builds the bar, draws a spinner body and
 * queues loadHistory, which fills history_ and trend_ and then calls rebuild. rebuild replaces
 * everything below the bar, choosing spinner, short notice or full content from isLoading_ and the
 * number of sessions. Resizing goes through rebuild too, but toggling the score overlay only
 * repaints the chart, which reads the members afresh through chartPainter at each paint.
 */
#include "focus/ui/focus_history_screen.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

#include "core/format.h"
#include "focus/focus_timeline_painter.h"
#include "focus/lumivo_analysis_figures.h"
#include "focus/ui/focus_icons.h"
#include "focus/ui/focus_page_parts.h"
#include "ui/app_fonts.h"
#include "ui/navigator.h"
#include "ui/responsive.h"

namespace korvex {

using namespace focus_page;

namespace {
QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// Packs the rounded font sizes, the padding and the 600 breakpoint into one number, so a single
// comparison tells whether the layout is out of date. Body 16, caption 12, padding 8 and a
// shortest side of 700 give 1600000 + 12000 + 80 + 1 = 1612081. The parts stay apart as long as
// caption and padding are below 100.
int sizeKey(const ResponsiveUtils& r) {
    return static_cast<int>(std::lround(r.bodySize())) * 100000 +
           static_cast<int>(std::lround(r.captionSize())) * 1000 +
           static_cast<int>(std::lround(r.smallPadding())) * 10 + (r.shortestSide() >= 600 ? 1 : 0);
}
}  // namespace

FocusHistoryScreen::FocusHistoryScreen(std::string playerId, std::string playerName,
                                       std::optional<EventType> eventType,
                                       std::string currentSessionId, DatabaseHelper* database,
                                       Navigator* navigator, QWidget* parent)
    : QWidget(parent),
      playerId_(std::move(playerId)),
      playerName_(std::move(playerName)),
      eventType_(eventType),
      currentSessionId_(std::move(currentSessionId)),
      database_(database),
      navigator_(navigator) {
    AppFonts::ensureLoaded();
    setObjectName(QStringLiteral("focusHistoryScreen"));
    // A plain QWidget subclass paints its style sheet background only with this attribute. The id
    // selector below keeps that background from spreading to the child widgets.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet("#focusHistoryScreen { background: " + css(lumivo_analysis::kBackground) + "; }");
    root_ = new QVBoxLayout(this);
    root_->setContentsMargins(0, 0, 0, 0);
    root_->setSpacing(0);
    AppBar bar = appBar(QStringLiteral("Focus History"), lumivo_analysis::kAppBar, this);
    connect(bar.back, &QPushButton::clicked, this, [this] {
        if (navigator_)
            navigator_->popWithResult({}, this);
    });
    overlay_ = new QToolButton(bar.bar);
    overlay_->setObjectName(QStringLiteral("scoreOverlay"));
    AppFonts::setGlyph(overlay_, FocusIcons::kScore, 22);
    overlay_->setAutoRaise(true);
    overlay_->setCursor(Qt::PointingHandCursor);
    // Stays hidden until loadHistory has found at least one session.
    overlay_->hide();
    connect(overlay_, &QToolButton::clicked, this, [this] { toggleScoreOverlay(); });
    bar.actions->addWidget(overlay_);
    root_->addWidget(bar.bar);
    // isLoading_ is still true here, so this draws the spinner. It needs root_, and comes after
    // the bar so that the body lands below it.
    rebuild();
    // The page is on screen with its spinner before the read starts.
    QMetaObject::invokeMethod(
        this, [this] { loadHistory(); }, Qt::QueuedConnection);
}

void FocusHistoryScreen::loadHistory() {
    if (loadStarted_)
        return;
    // Set before the read, so a load that fails is not tried again either.
    loadStarted_ = true;
    try {
        // Without a database history_ stays empty, and the trend is computed from that empty list.
        if (database_) {
            FocusHistoryService service(*database_);
            history_ = service.getPlayerFocusHistory(playerId_, eventType_);
        }
        trend_ = FocusHistoryService::computeTrend(history_);
    } catch (const std::exception& e) {
        // An exception ends in the same state as a player with no sessions: trend_ keeps its
        // initial empty value, because the assignment above was never reached.
        history_.clear();
        qDebug().noquote() << QStringLiteral("FocusHistory: Error loading history: ") + e.what();
    }
    // Must be cleared before rebuild below, which would otherwise draw the spinner again.
    isLoading_ = false;
    overlay_->setVisible(!history_.empty());
    styleOverlayButton();
    rebuild();
}

void FocusHistoryScreen::toggleScoreOverlay() {
    showScoreOverlay_ = !showScoreOverlay_;
    styleOverlayButton();
    // chart_ is null while the spinner or the short notice is shown. The flag is kept all the
    // same, and a chart built later starts with it.
    if (chart_)
        chart_->update();
}

void FocusHistoryScreen::styleOverlayButton() {
    overlay_->setToolTip(showScoreOverlay_ ? QStringLiteral("Hide score overlay")
                                           : QStringLiteral("Show score overlay"));
    const unsigned colour =
        showScoreOverlay_ ? lumivo_analysis::kGreen : withAlpha(0xFFFFFFFF, 138);
    overlay_->setStyleSheet("QToolButton { color: " + css(colour) +
                            "; background: transparent; border: none; }");
}

// Gathers the current data, overlay flag and font size into a new painter on each call, so a
// repaint is enough to show a change in any of them.
FocusTrendPainter FocusHistoryScreen::chartPainter() const {
    FocusTrendPainter p;
    p.history = history_;
    p.trend = trend_;
    p.showScoreOverlay = showScoreOverlay_;
    p.currentSessionId = currentSessionId_;
    p.fontSize = lumivo_analysis::chartFontSize(responsiveUtilsFor(this).shortestSide());
    return p;
}

void FocusHistoryScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int key = sizeKey(responsiveUtilsFor(this));
    // Most resize steps leave the key unchanged and keep the widgets. A rebuild makes a new scroll
    // area, which starts at the top again.
    if (key != builtForWidth_)
        rebuild();
}

void FocusHistoryScreen::rebuild() {
    builtForWidth_ = sizeKey(responsiveUtilsFor(this));
    // The chart is a descendant of body_ and dies with it, so the pointer is cleared before the
    // delete and set again only by buildContent.
    chart_ = nullptr;
    // Never rebuilt from inside the body (the load and resizes do it), so the old one can go at
    // once.
    delete body_;
    if (isLoading_) {
        body_ = new QWidget(this);
        auto* column = new QVBoxLayout(body_);
        auto* spinner = new QProgressBar(body_);
        spinner->setObjectName(QStringLiteral("historyLoading"));
        // An equal minimum and maximum put the bar in its busy state, with no percentage.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedSize(160, 6);
        spinner->setStyleSheet(
            "QProgressBar { background: transparent; border: none; } QProgressBar::chunk { "
            "background: " +
            css(kIndigo) + "; }");
        column->addWidget(spinner, 0, Qt::AlignCenter);
    } else if (history_.size() >= 3) {
        body_ = buildContent();
    } else {
        body_ = buildInsufficient();
    }
    root_->addWidget(body_, 1);
}

// Also the page for a missing database or a failed read, where the session count passed to the
// text is 0. The stretches above and below centre the group vertically.
QWidget* FocusHistoryScreen::buildInsufficient() {
    const ResponsiveUtils r = responsiveUtilsFor(this);
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("historyInsufficient"));
    auto* column = new QVBoxLayout(page);
    const int pad = static_cast<int>(r.largePadding());
    column->setContentsMargins(pad, pad, pad, pad);
    column->addStretch(1);
    column->addWidget(glyph(FocusIcons::kTrendingUp, 64, focus_palette::kGrey600, page), 0,
                      Qt::AlignCenter);
    QLabel* heading = label(QStringLiteral("Keep training!"),
                            textFont(r.subtitleSize(), QFont::Bold), 0xFFFFFFFF, page);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    QLabel* text = paragraph(qs(focus_history_texts::insufficientData(history_.size())),
                             textFont(r.bodySize()), focus_palette::kGrey400, page);
    text->setObjectName(QStringLiteral("insufficientText"));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    column->addStretch(1);
    return page;
}

QWidget* FocusHistoryScreen::buildContent() {
    const ResponsiveUtils r = responsiveUtilsFor(this);
    const int pad = static_cast<int>(r.smallPadding());
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("historyContent"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(darkScrollAreaStyle());
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(pad / 2);

    QLabel* name =
        label(qs(playerName_), textFont(r.captionSize()), focus_palette::kGrey400, content);
    name->setObjectName(QStringLiteral("historyPlayerName"));
    column->addWidget(name);

    auto* card = new RoundedBox(lumivo_analysis::kCard, 12, content);
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(pad / 2, pad / 2, pad / 2, pad / 2);
    // The callback asks for a painter at every paint instead of keeping one, which is what lets
    // toggleScoreOverlay get by with update().
    chart_ = new ChartView(
        [this](QPainter& p, const QSizeF& size) { chartPainter().paint(p, size); }, 240, card);
    chart_->setObjectName(QStringLiteral("focusTrendChart"));
    cardColumn->addWidget(chart_);
    QLabel* based = paragraph(qs(focus_history_texts::basedOn(history_.size(), eventType_)),
                              textFont(r.captionSize()), focus_palette::kGrey500, card);
    based->setObjectName(QStringLiteral("basedOn"));
    cardColumn->addWidget(based);
    column->addWidget(card);

    // The column already puts pad / 2 between its items, so only the rest is added. With a medium
    // padding of 16 and pad 8, 12 + 4 gives the full 16.
    column->addSpacing(static_cast<int>(r.mediumPadding()) - pad / 2);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(glyph(FocusIcons::kHistory, 18, kIndigo300, content));
    heading->addWidget(label(QStringLiteral("Session History"), textFont(r.bodySize(), QFont::Bold),
                             0xFFFFFFFF, content));
    heading->addStretch(1);
    column->addLayout(heading);

    // Walked backwards to put the newest session on top, which relies on history_ running from
    // oldest to newest.
    for (auto it = history_.rbegin(); it != history_.rend(); ++it) {
        const FocusHistoryPoint& point = *it;
        // If no session has this id, no tile is highlighted.
        const bool current = point.sessionId == currentSessionId_;
        auto* tile = new RoundedBox(current ? withAlpha(kIndigo, 30) : lumivo_analysis::kCard, 8,
                                    content, current ? withAlpha(kIndigo, 80) : 0);
        tile->setObjectName(current ? QStringLiteral("currentSessionTile")
                                    : QStringLiteral("sessionTile"));
        tile->setProperty("sessionId", qs(point.sessionId));
        auto* row = new QHBoxLayout(tile);
        row->setContentsMargins(12, 8, 12, 8);
        row->setSpacing(8);
        QLabel* date = label(qs(focus_history_texts::shortDate(point.startTime)),
                             textFont(r.captionSize()), focus_palette::kGrey400, tile);
        date->setMinimumWidth(55);
        row->addWidget(date);
        auto* dot = new RoundedBox(focus_history_texts::focusColor(point.avgFocus), 4, tile);
        dot->setFixedSize(8, 8);
        row->addWidget(dot);
        row->addWidget(label(qs("Avg Focus: " + format::fixed(point.avgFocus, 0) + "%"),
                             textFont(0.9 * r.bodySize(), QFont::Medium), 0xFFFFFFFF, tile));
        row->addStretch(1);
        // A score of zero or less leaves the label out, and the duration then follows the stretch
        // directly.
        if (point.score > 0)
            row->addWidget(label(qs("Score: " + format::fixed(point.score, 0)),
                                 textFont(r.captionSize()), focus_palette::kGrey400, tile));
        // The dimmest line of the tile, yet readable: grey 600 fades into the dark tile.
        row->addWidget(label(qs(focus_history_texts::duration(point.sampleCount)),
                             textFont(r.captionSize()), focus_palette::kGrey500, tile));
        column->addWidget(tile);
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    column->addStretch(1);
    // Called once the layout is in place, as QScrollArea requires. The scroll area owns content
    // from here on, so deleting body_ frees the whole page.
    scroll->setWidget(content);
    return scroll;
}

}  // namespace korvex
