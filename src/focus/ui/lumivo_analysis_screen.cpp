/*
 * Shows one session's focus analysis under an app bar, or a promotional page when the session has
 * no focus data. The constructor builds the bar and a first body, then queues the load, which
 * fills load_ and swaps the spinner for the analysis. The bar lasts as long as the screen, while
 * the body is thrown away and built again by rebuild() after the load, a change of timeline mode
 * or a resize that alters the layout sizes. The build methods therefore read their state from the
 * members and keep no pointers into the body.
 */
#include "focus/ui/lumivo_analysis_screen.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QRadialGradient>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "focus/focus_score_scatter_painter.h"
#include "focus/mockup_graph_painter.h"
#include "focus/ui/focus_history_screen.h"
#include "focus/ui/focus_icons.h"
#include "focus/ui/focus_page_parts.h"
#include "focus/ui/trimmed_shot_card.h"
#include "ui/app_fonts.h"
#include "ui/navigator.h"
#include "ui/responsive.h"

namespace korvex {

using namespace focus_page;
using namespace lumivo_analysis;

namespace {

// Packed as 0xAARRGGBB and fully opaque; the tinted fills and outlines below derive from such
// colours through withAlpha().
constexpr unsigned kLightGrey = 0xFFBDBDBD;
constexpr unsigned kPromoIndigo = 0xFF5C6BC0;
constexpr unsigned kPromoPurple = 0xFF8E24AA;
constexpr unsigned kIndigo300 = 0xFF7986CB;

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// Layout inputs that change what the page builds: the responsive sizes and the tiers of the
// window's shorter side.
int sizeKey(const ResponsiveUtils& r) {
    // Packs four values into decimal fields of one number: body 16, caption 12, padding 8 and 2
    // columns give 16120082. The fields stay apart while the caption is below 100, the padding
    // below 1000 and the column count below 10. Rounding means that a change too small to reach
    // another whole pixel does not force a rebuild.
    return static_cast<int>(std::lround(r.bodySize())) * 1000000 +
           static_cast<int>(std::lround(r.captionSize())) * 10000 +
           static_cast<int>(std::lround(r.smallPadding())) * 10 + trimmedColumns(r.shortestSide());
}

QScrollArea* scrollingPage(QWidget* parent, const QString& name) {
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(name);
    // The content follows the viewport's width. With the horizontal bar off, this is what makes
    // paragraphs wrap to the window instead of running out of reach.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(darkScrollAreaStyle());
    return scroll;
}

// A card heading: an icon and a bold white title.
QHBoxLayout* heading(char16_t icon, unsigned iconColour, const QString& title, double size,
                     QWidget* parent) {
    // Created without a parent; the caller must add it to a card's layout, which then owns it. The
    // icon and title belong to the widget passed as parent.
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(glyph(icon, static_cast<int>(size + 2), iconColour, parent));
    row->addWidget(label(title, textFont(size, QFont::Bold), 0xFFFFFFFF, parent));
    row->addStretch(1);
    return row;
}

// The trimmed view's grid: as many columns as the window's shorter side allows, each cell 1.6
// times as wide as high, 8 apart.
class ShotCardGrid : public QWidget {
public:
    explicit ShotCardGrid(QWidget* parent) : QWidget(parent) {
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // The layout asks heightForWidth() only when the size policy says so, and without it the
        // grid would get the fixed height of its size hint.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setObjectName(QStringLiteral("trimmedGrid"));
    }
    // Only records the card, which must already be a child of the grid, as nothing here reparents
    // it. A card added after the grid was sized gets its place at the next resize, so add them all
    // while building.
    void add(QWidget* card) { cards_.push_back(card); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // Without this an empty grid would count zero rows and one negative gap, giving a height
        // of -8.
        if (cards_.empty())
            return 0;
        const int columns = this->columns();
        // Division rounded up, so that a part-filled last row counts: 10 cards in 4 columns are
        // (10 + 3) / 4 = 3 rows.
        const int rows = static_cast<int>((cards_.size() + columns - 1) / columns);
        // At a width of 400 with 4 columns a cell is (400 - 24) / 4 = 94 wide and 58 high, so 3
        // rows take 174 plus two gaps of 8, which is 190.
        return rows * cellHeight(width, columns) + (rows - 1) * kSpacing;
    }
    QSize sizeHint() const override { return {400, heightForWidth(400)}; }
    QSize minimumSizeHint() const override { return {100, 0}; }

protected:
    // Places the cards with the same cell helpers that heightForWidth() uses, so the rows fill
    // just the height that was asked for. Change the arithmetic in the helpers, not here, or the
    // last row may be cut off.
    void resizeEvent(QResizeEvent*) override {
        const int columns = this->columns();
        const int w = cellWidth(width(), columns);
        const int h = cellHeight(width(), columns);
        for (std::size_t i = 0; i < cards_.size(); ++i) {
            const int c = static_cast<int>(i) % columns;
            const int r = static_cast<int>(i) / columns;
            // In the 400 wide example, card 5 falls in column 1 of row 1 and lands at x = 102, y =
            // 66.
            cards_[i]->setGeometry(c * (w + kSpacing), r * (h + kSpacing), w, h);
        }
    }

private:
    static constexpr int kSpacing = 8;
    // Asked anew each time and taken from the window's shorter side, not the grid's own width. The
    // result divides widths and card counts, so it must be at least 1.
    int columns() const { return trimmedColumns(responsiveUtilsFor(this).shortestSide()); }
    static int cellWidth(int width, int columns) {
        // The gaps are taken off before dividing; the floor of 1 keeps the size positive when the
        // grid is narrower than its gaps.
        return std::max(1, (width - (columns - 1) * kSpacing) / columns);
    }
    static int cellHeight(int width, int columns) {
        return std::max(1, static_cast<int>(cellWidth(width, columns) / 1.6));
    }
    std::vector<QWidget*> cards_;
};

// The round badge of the promotional page: the brain on an indigo-to-purple disc with a glow.
class PromoBadge : public QWidget {
public:
    explicit PromoBadge(QWidget* parent) : QWidget(parent) {
        // Just holds the glow, whose radius is 80; a smaller badge would clip its faded edge.
        setFixedSize(160, 160);
        setObjectName(QStringLiteral("promoBadge"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF centre(width() / 2.0, height() / 2.0);
        QRadialGradient glow(centre, 80);
        // The fade runs from 56 to 80 pixels from the centre. The disc drawn afterwards has a
        // radius of 60 and covers the even middle, leaving a ring that starts at an alpha of about
        // 75 and falls to 0.
        glow.setColorAt(0.7, QColor::fromRgba(withAlpha(kPromoIndigo, 90)));
        glow.setColorAt(1.0, QColor::fromRgba(withAlpha(kPromoIndigo, 0)));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(centre, 80, 80);
        const QRectF disc(centre.x() - 60, centre.y() - 60, 120, 120);
        QLinearGradient fill(disc.topLeft(), disc.bottomRight());
        fill.setColorAt(0, QColor::fromRgba(kPromoIndigo));
        fill.setColorAt(1, QColor::fromRgba(kPromoPurple));
        p.setBrush(fill);
        p.drawEllipse(disc);
        // The icon is a character of the icon font, so it is drawn as text and can be centred by
        // alignment.
        p.setFont(AppFonts::icons(60));
        p.setPen(Qt::white);
        p.drawText(disc, Qt::AlignCenter, QString(QChar(FocusIcons::kPsychology)));
    }
};

}  // namespace

// Takes over its own copies of the session's data, while the services stay with the caller, which
// must keep the database and navigator alive as long as this screen uses them. With focus data it
// ends on a first body and a queued load; without, on the promotional page and no load at all.
LumivoAnalysisScreen::LumivoAnalysisScreen(std::string sessionId, std::vector<Series> series,
                                           std::optional<Player> player, bool hasFocusData,
                                           LumivoAnalysisServices services, QWidget* parent)
    : QWidget(parent),
      sessionId_(std::move(sessionId)),
      series_(std::move(series)),
      player_(std::move(player)),
      hasFocusData_(hasFocusData),
      services_(services) {
    // Comes first because the back arrow and the icons of the body are drawn with the
    // application's fonts.
    AppFonts::ensureLoaded();
    setObjectName(QStringLiteral("lumivoAnalysisScreen"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet("#lumivoAnalysisScreen { background: " + css(kBackground) + "; }");
    root_ = new QVBoxLayout(this);
    root_->setContentsMargins(0, 0, 0, 0);
    root_->setSpacing(0);
    AppBar bar =
        appBar(hasFocusData_ ? QStringLiteral("Lumivo Analysis") : QStringLiteral("Lumivo"),
               kAppBar, this);
    connect(bar.back, &QPushButton::clicked, this, [this] {
        if (services_.navigator)
            services_.navigator->popWithResult({}, this);
    });
    // The toggle exists only when there is data to show. Otherwise fullSegment_ stays null, which
    // setShowFullTimeline() relies on to tell the two cases apart.
    if (hasFocusData_) {
        auto* segments = new QWidget(bar.bar);
        segments->setObjectName(QStringLiteral("timelineToggle"));
        auto* row = new QHBoxLayout(segments);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        fullSegment_ = new QPushButton(QStringLiteral("Full"), segments);
        fullSegment_->setObjectName(QStringLiteral("fullSegment"));
        trimmedSegment_ = new QPushButton(QStringLiteral("Trimmed"), segments);
        trimmedSegment_->setObjectName(QStringLiteral("trimmedSegment"));
        // The buttons are checkable but in no exclusive group, so a click flips just the one
        // pressed. styleSegments() then sets both from showFullTimeline_.
        for (QPushButton* b : {fullSegment_, trimmedSegment_}) {
            b->setCheckable(true);
            b->setCursor(Qt::PointingHandCursor);
            row->addWidget(b);
        }
        connect(fullSegment_, &QPushButton::clicked, this, [this] { setShowFullTimeline(true); });
        connect(trimmedSegment_, &QPushButton::clicked, this,
                [this] { setShowFullTimeline(false); });
        styleSegments();
        bar.actions->addWidget(segments);
        // The page is on screen with its spinner before the read starts.
        QMetaObject::invokeMethod(
            this, [this] { loadFocusData(); }, Qt::QueuedConnection);
    } else {
        isLoading_ = false;
    }
    root_->addWidget(bar.bar);
    // Comes after the bar was added, so that the body lands beneath it in the column.
    rebuild();
}

// Runs from the event loop on the screen's own thread, and reads the samples in one go before the
// page is built again.
void LumivoAnalysisScreen::loadFocusData() {
    // The flag lets the load happen once at most, even if this is called again; nothing resets it.
    if (loadStarted_ || !hasFocusData_)
        return;
    loadStarted_ = true;
    // Must precede the read: samples still held back would otherwise be absent from the analysis.
    if (services_.writeHeldSamples)
        services_.writeHeldSamples();
    // With no database load_ keeps its initial contents, and the page is still built from series_,
    // with each series for which no samples are found saying so.
    if (services_.database)
        load_ =
            loadLumivoAnalysis(*services_.database, sessionId_, series_,
                               player_ ? std::optional<std::string>(player_->id) : std::nullopt);
    // Cleared before the rebuild, which would otherwise choose the spinner once more.
    isLoading_ = false;
    rebuild();
}

void LumivoAnalysisScreen::setShowFullTimeline(bool full) {
    if (fullSegment_ == nullptr)
        return;
    // Compared before the member is overwritten. A click on the segment already chosen still
    // restyles the buttons, because the click itself has unchecked it, but the page is left alone.
    const bool changed = full != showFullTimeline_;
    showFullTimeline_ = full;
    styleSegments();
    // During loading only the choice is recorded; the rebuild at the end of loadFocusData() picks
    // it up.
    if (changed && !isLoading_)
        rebuild();
}

// Brings both buttons in line with showFullTimeline_. Each rounds only its outer corners, so that
// the pair reads as one control.
void LumivoAnalysisScreen::styleSegments() {
    const auto style = [](bool selected, bool left) {
        const QString radius =
            left ? QStringLiteral("border-top-left-radius: 6px; border-bottom-left-radius: 6px;")
                 : QStringLiteral("border-top-right-radius: 6px; border-bottom-right-radius: 6px;");
        return "QPushButton { color: " + css(selected ? 0xFFFFFFFF : 0xB3FFFFFF) +
               "; background: " + css(selected ? 0xFF3F51B5 : 0x00000000) +
               "; border: 1px solid rgba(255,255,255,90); padding: 4px 12px; font-size: 14px; " +
               radius + " }";
    };
    fullSegment_->setChecked(showFullTimeline_);
    trimmedSegment_->setChecked(!showFullTimeline_);
    fullSegment_->setStyleSheet(style(showFullTimeline_, true));
    trimmedSegment_->setStyleSheet(style(!showFullTimeline_, false));
}

// Looks the button up in the current body, since each rebuild destroys the old one. The result is
// null when the page does not offer the button, and must not be kept past the next rebuild.
QPushButton* LumivoAnalysisScreen::focusTrendsButton() const {
    return body_ ? body_->findChild<QPushButton*>(QStringLiteral("focusTrendsButton")) : nullptr;
}

void LumivoAnalysisScreen::openFocusHistory() {
    // The history is opened for a player, so there is nothing to show without one.
    if (!player_ || !services_.navigator || !isStillShown(this))
        return;
    // The builder below captures these locals by value and touches no member, so it does not
    // depend on this screen when the navigator calls it.
    const Player player = *player_;
    const std::string sessionId = sessionId_;
    DatabaseHelper* database = services_.database;
    Navigator* navigator = services_.navigator;
    // Writes out held samples before the history screen is created, so that they are in the
    // database when it reads.
    if (services_.writeHeldSamples)
        services_.writeHeldSamples();
    navigator->push([=] {
        return new FocusHistoryScreen(player.id, player.name, player.eventType, sessionId, database,
                                      navigator);
    });
}

void LumivoAnalysisScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Most resizes only need the layouts to stretch. The page is built again only when the fonts,
    // the padding or the column count would come out differently.
    if (sizeKey(responsiveUtilsFor(this)) != builtForKey_)
        rebuild();
}

// Replaces the body with the one the current state calls for. Pointers to widgets of the old body
// are invalid afterwards, so this must not be called from a slot of a button inside it.
void LumivoAnalysisScreen::rebuild() {
    builtForKey_ = sizeKey(responsiveUtilsFor(this));
    // Never rebuilt from inside the body (the load, the app bar's toggle and resizes do it), so
    // the old one can go at once.
    // A page laid out anew for another window size stays where it was read.
    auto* oldScroll = qobject_cast<QScrollArea*>(body_);
    // Kept as a fraction because the new page may have another height: 300 of 1200 is 0.25, which
    // becomes 200 on a page that scrolls to 800. A maximum of 0 would divide by zero and counts as
    // the top, as does a body that does not scroll, such as the spinner.
    const double readTo = oldScroll && oldScroll->verticalScrollBar()->maximum() > 0
                              ? static_cast<double>(oldScroll->verticalScrollBar()->value()) /
                                    oldScroll->verticalScrollBar()->maximum()
                              : 0;
    // The position has been read by now. On the first call body_ is null and deleting it does
    // nothing; later the deleted widget leaves the layout by itself.
    delete body_;
    // The order matters: a screen without focus data gets the promotional page whatever isLoading_
    // says.
    body_ = !hasFocusData_ ? buildPromo() : isLoading_ ? buildLoading() : buildAnalysis();
    root_->addWidget(body_, 1);
    // Once the new page has its height (the call is dropped should the page go first).
    if (auto* scroll = qobject_cast<QScrollArea*>(body_); scroll && readTo > 0)
        QMetaObject::invokeMethod(
            scroll,
            [scroll, readTo] {
                // The maximum is read inside the queued call, as it is not known until the new
                // content has been laid out.
                QScrollBar* bar = scroll->verticalScrollBar();
                bar->setValue(static_cast<int>(std::lround(readTo * bar->maximum())));
            },
            Qt::QueuedConnection);
}

QWidget* LumivoAnalysisScreen::buildLoading() {
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    auto* spinner = new QProgressBar(page);
    spinner->setObjectName(QStringLiteral("analysisLoading"));
    // Equal bounds of 0 turn the bar into a busy indicator with no percentage, since the progress
    // of the read is not reported.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(160, 6);
    spinner->setStyleSheet(
        QStringLiteral("QProgressBar { background: transparent; border: none; } "
                       "QProgressBar::chunk { background: #3F51B5; }"));
    column->addWidget(spinner, 0, Qt::AlignCenter);
    return page;
}

// ---- Analysis ---------------------------------------------------------------------------------

QWidget* LumivoAnalysisScreen::buildAnalysis() {
    const ResponsiveUtils r = responsiveUtilsFor(this);
    const int pad = static_cast<int>(r.smallPadding());
    QScrollArea* scroll = scrollingPage(this, QStringLiteral("analysisContent"));
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(pad);
    for (const Series& s : series_)
        column->addWidget(seriesCard(s, content));
    const LumivoAnalysisFigures& figures = load_.figures;
    if (figures.showsCorrelation())
        column->addWidget(scatterSection(content));
    if (!figures.insights.empty())
        column->addWidget(insightsSection(content));
    column->addWidget(summarySection(content));
    // The button depends on both a known player and the number of history entries found by the
    // load.
    if (offersFocusTrends(player_.has_value(), load_.focusHistoryCount)) {
        auto* trends = new QPushButton(QStringLiteral("View Focus Trends"), content);
        trends->setObjectName(QStringLiteral("focusTrendsButton"));
        trends->setIcon(
            AppFonts::glyphIcon(FocusIcons::kTrendingUp, 20, QColor::fromRgba(kIndigo300)));
        trends->setIconSize(QSize(20, 20));
        trends->setCursor(Qt::PointingHandCursor);
        trends->setFont(textFont(r.bodySize(), QFont::Medium));
        trends->setStyleSheet("QPushButton { color: " + css(kIndigo300) +
                              "; background: transparent; border: 1px solid " + css(kIndigo300) +
                              "; border-radius: 8px; padding: 10px; }");
        connect(trends, &QPushButton::clicked, this, [this] { openFocusHistory(); });
        column->addWidget(trends);
    }
    // Takes up spare height on a tall window, so that the cards keep their natural size at the
    // top.
    column->addStretch(1);
    // Handed over last, with its layout complete, as QScrollArea expects; the scroll area owns the
    // content from here.
    scroll->setWidget(content);
    return scroll;
}

QWidget* LumivoAnalysisScreen::seriesCard(const Series& series, QWidget* parent) {
    const ResponsiveUtils r = responsiveUtilsFor(this);
    // Gives the reference below something lasting to bind to when a series has no entry. The
    // lookup uses find() so that load_ does not gain empty entries.
    static const std::vector<FocusSample> kNone;
    const auto found = load_.samplesBySeries.find(series.id);
    const std::vector<FocusSample>& samples =
        found == load_.samplesBySeries.end() ? kNone : found->second;
    // Computed from the same samples as the chart beneath, so the heading and the picture cannot
    // disagree.
    const SeriesHeader header = seriesHeader(series, samples);
    auto* card = new RoundedBox(kCard, 12, parent);
    card->setObjectName(QStringLiteral("seriesCard"));
    card->setProperty("seriesId", qs(series.id));
    auto* column = new QVBoxLayout(card);
    const int pad = static_cast<int>(r.smallPadding() / 2);
    column->setContentsMargins(pad, pad, pad, pad);
    auto* top = new QHBoxLayout;
    QLabel* title = label(qs(header.title), textFont(r.bodySize(), QFont::Bold), 0xFFFFFFFF, card);
    title->setObjectName(QStringLiteral("seriesTitle"));
    top->addWidget(title);
    top->addStretch(1);
    QLabel* focus = label(qs(header.focus), textFont(r.captionSize() + 2, QFont::DemiBold),
                          header.focusColor, card);
    focus->setObjectName(QStringLiteral("seriesFocus"));
    top->addWidget(focus);
    column->addLayout(top);
    // A series without samples gets a short notice in either mode, so the chart and the grid are
    // built only from real samples.
    if (samples.empty()) {
        QLabel* none =
            label(QStringLiteral("No Lumivo data for this series"), textFont(13), kGrey, card);
        none->setObjectName(QStringLiteral("seriesNoData"));
        none->setAlignment(Qt::AlignCenter);
        none->setFixedHeight(60);
        column->addWidget(none);
    } else if (showFullTimeline_) {
        // The chart's callback captures a copy of this painter, because painting happens long
        // after this method has returned.
        const FocusTimelinePainter painter =
            timeline(series, samples, chartFontSize(r.shortestSide()));
        auto* chart = new ChartView(
            [painter](QPainter& p, const QSizeF& size) { painter.paint(p, size); }, 200, card);
        chart->setObjectName(QStringLiteral("seriesTimeline"));
        column->addWidget(chart);
    } else {
        auto* grid = new ShotCardGrid(card);
        // The reference is not const so that the samples can be moved out of each shot. The other
        // arguments read different members, so the order in which they are evaluated makes no
        // difference.
        for (TrimmedShot& shot : trimmedShots(series, samples))
            grid->add(new TrimmedShotCard(shot.shotNumber, shot.score, shot.isInnerTen,
                                          shot.focusLevel, std::move(shot.samples),
                                          shot.shotTimestamp, grid));
        column->addWidget(grid);
    }
    return card;
}

QWidget* LumivoAnalysisScreen::scatterSection(QWidget* parent) {
    const ResponsiveUtils r = responsiveUtilsFor(this);
    const LumivoAnalysisFigures& figures = load_.figures;
    auto* card = new RoundedBox(kCard, 12, parent);
    card->setObjectName(QStringLiteral("correlationCard"));
    auto* column = new QVBoxLayout(card);
    const int pad = static_cast<int>(r.smallPadding() / 2);
    column->setContentsMargins(pad, pad, pad, pad);
    column->addLayout(heading(FocusIcons::kScatterPlot, kIndigo300,
                              QStringLiteral("Focus-Score Correlation"), r.bodySize(), card));
    // Copied into the chart's callback, like the timeline painter, so that repainting does not
    // reach back into this method's locals.
    const FocusScoreScatterPainter painter(figures.scatterPoints, figures.correlation,
                                           chartFontSize(r.shortestSide()));
    // The axis title runs past the canvas' bottom edge.
    auto* chart =
        new ChartView([painter](QPainter& p, const QSizeF& size) { painter.paint(p, size); }, 220,
                      card, QMargins(0, 0, 0, 12));
    chart->setObjectName(QStringLiteral("scatterChart"));
    column->addWidget(chart);
    const std::string caption = figures.correlationCaption();
    // The caption may be empty; skipping the label then avoids a blank line with its spacing under
    // the chart.
    if (!caption.empty()) {
        QLabel* line = paragraph(qs(caption), textFont(r.captionSize()), kLightGrey, card);
        line->setObjectName(QStringLiteral("correlationCaption"));
        column->addWidget(line);
    }
    return card;
}

QWidget* LumivoAnalysisScreen::insightsSection(QWidget* parent) {
    const ResponsiveUtils r = responsiveUtilsFor(this);
    auto* card = new RoundedBox(kCard, 12, parent);
    card->setObjectName(QStringLiteral("insightsCard"));
    auto* column = new QVBoxLayout(card);
    const int pad = static_cast<int>(r.smallPadding() / 2);
    column->setContentsMargins(pad, pad, pad, pad);
    column->addLayout(heading(FocusIcons::kLightbulb, kAmber, QStringLiteral("Coaching Insights"),
                              r.bodySize(), card));
    for (const FocusInsight& insight : load_.figures.insights) {
        // One colour per type drives the whole tile: the icon at full strength, the fill at alpha
        // 15 and the outline at alpha 80 of 255.
        const unsigned colour = insightColor(insight.type);
        auto* tile = new RoundedBox(withAlpha(colour, 15), 8, card, withAlpha(colour, 80));
        tile->setObjectName(QStringLiteral("insightTile"));
        auto* row = new QHBoxLayout(tile);
        row->setContentsMargins(10, 8, 10, 8);
        row->setSpacing(10);
        QLabel* icon = glyph(FocusIcons::insightGlyph(insight.emoji), 18, colour, tile);
        // Aligned to the top so that the icon stays beside the title when the message wraps over
        // several lines.
        row->addWidget(icon, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel* title = paragraph(qs(insight.title), textFont(r.captionSize() + 2, QFont::Bold),
                                  0xFFFFFFFF, tile);
        title->setObjectName(QStringLiteral("insightTitle"));
        texts->addWidget(title);
        QLabel* message =
            paragraph(qs(insight.message), textFont(r.captionSize() + 1), kLightGrey, tile);
        message->setObjectName(QStringLiteral("insightMessage"));
        texts->addWidget(message);
        // The stretch gives the texts all the width the icon leaves, which the wrapping labels
        // need to fill their lines.
        row->addLayout(texts, 1);
        column->addWidget(tile);
    }
    return card;
}

QWidget* LumivoAnalysisScreen::summarySection(QWidget* parent) {
    const ResponsiveUtils r = responsiveUtilsFor(this);
    auto* card = new RoundedBox(kCard, 12, parent);
    card->setObjectName(QStringLiteral("summaryCard"));
    auto* column = new QVBoxLayout(card);
    const int pad = static_cast<int>(r.smallPadding() / 2);
    column->setContentsMargins(pad, pad, pad, pad);
    column->addWidget(label(QStringLiteral("Session Summary"), textFont(r.bodySize(), QFont::Bold),
                            0xFFFFFFFF, card));
    auto* grid = new QGridLayout;
    grid->setSpacing(pad);
    // Four chips to a row from a shorter side of 600, else two.
    const int columns = r.shortestSide() >= 600 ? 4 : 2;
    const std::vector<FocusStatItem> items = load_.figures.statItems();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const FocusStatItem& item = items[i];
        // The chip's fill and outline are faint versions of the colour its value is written in.
        auto* chip = new RoundedBox(withAlpha(item.color, 25), 8, card, withAlpha(item.color, 60));
        chip->setObjectName(QStringLiteral("statChip"));
        chip->setProperty("label", qs(item.label));
        auto* texts = new QVBoxLayout(chip);
        texts->setContentsMargins(10, 8, 10, 8);
        texts->setSpacing(2);
        QLabel* name = paragraph(qs(item.label), textFont(r.captionSize()), kLightGrey, chip);
        name->setObjectName(QStringLiteral("chipLabel"));
        texts->addWidget(name);
        QLabel* value =
            paragraph(qs(item.value), textFont(r.captionSize() + 4, QFont::Bold), item.color, chip);
        value->setObjectName(QStringLiteral("chipValue"));
        texts->addWidget(value);
        // Fills row by row: the sixth chip, i = 5, goes to row 1, column 1 with four columns, and
        // to row 2, column 1 with two.
        grid->addWidget(chip, static_cast<int>(i) / columns, static_cast<int>(i) % columns);
    }
    // Equal stretch keeps the columns the same width whatever the length of the texts in them.
    for (int c = 0; c < columns; ++c)
        grid->setColumnStretch(c, 1);
    column->addLayout(grid);
    return card;
}

// ---- Promotional page -------------------------------------------------------------------------

QWidget* LumivoAnalysisScreen::buildPromo() {
    const ResponsiveUtils r = responsiveUtilsFor(this);
    const int pad = static_cast<int>(r.smallPadding());
    QScrollArea* scroll = scrollingPage(this, QStringLiteral("promoContent"));
    auto* content = new QWidget(scroll);
    auto* outer = new QHBoxLayout(content);
    outer->setContentsMargins(pad, pad, pad, pad);
    auto* holder = new QWidget(content);
    holder->setMaximumWidth(720);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(pad);
    outer->addStretch(1);
    // With weights of 1, 100 and 1 the holder takes nearly the whole width until it reaches its
    // maximum of 720. Beyond that the two stretches share the rest and keep it centred.
    outer->addWidget(holder, 100);
    outer->addStretch(1);

    column->addWidget(new PromoBadge(holder), 0, Qt::AlignHCenter);
    QLabel* title = label(QStringLiteral("EEG Focus Tracking\nfor Competitive Shooters"),
                          textFont(r.subtitleSize(), QFont::Bold), 0xFFFFFFFF, holder);
    title->setObjectName(QStringLiteral("promoTitle"));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);

    struct Feature {
        char16_t icon;
        const char* text;
    };
    // Static storage, because the table is constant and need not be set up again when a resize
    // rebuilds the page.
    static constexpr Feature kFeatures[] = {
        {FocusIcons::kSpeed, "Real-time focus % at every shot"},
        {FocusIcons::kTimeline, "Full series timeline graphs with shot markers"},
        {FocusIcons::kSearch, "Pre-shot focus buildup analysis (10s window)"},
        {FocusIcons::kVisibilityOff, "Blink detection at critical moments"},
        {FocusIcons::kInsights, "Focus-score correlation insights"},
    };
    for (const Feature& f : kFeatures) {
        auto* row = new RoundedBox(kCard, 12, holder);
        row->setObjectName(QStringLiteral("promoFeature"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(14, 10, 14, 10);
        line->setSpacing(12);
        // The icon has no stretch and the paragraph beside it has 1, so the texts get the
        // remaining width and wrap there. At a body size of 20 they are set at 17 pixels.
        line->addWidget(glyph(f.icon, 24, kIndigo300, row));
        line->addWidget(
            paragraph(QString::fromUtf8(f.text), textFont(r.bodySize() * 0.85), 0xFFFFFFFF, row),
            1);
        column->addWidget(row);
    }

    // The percentages stand left of the plot, past the canvas' edge.
    auto* mockup =
        new ChartView([](QPainter& p, const QSizeF& size) { MockupGraphPainter().paint(p, size); },
                      160, holder, QMargins(24, 0, 0, 0));
    // The mockup's callback captures nothing and makes its painter on each paint, as it needs no
    // session data.
    mockup->setObjectName(QStringLiteral("promoMockup"));
    column->addWidget(mockup);

    // The same indigo serves as fill at alpha 30 and as outline at alpha 90, which sets the note
    // apart from the opaque feature rows above.
    auto* note =
        new RoundedBox(withAlpha(kPromoIndigo, 30), 12, holder, withAlpha(kPromoIndigo, 90));
    note->setObjectName(QStringLiteral("promoNote"));
    auto* noteRow = new QHBoxLayout(note);
    noteRow->setContentsMargins(14, 10, 14, 10);
    noteRow->setSpacing(12);
    noteRow->addWidget(glyph(FocusIcons::kBluetooth, 22, kIndigo300, note));
    noteRow->addWidget(
        paragraph(QStringLiteral("Connect a Lumivo headband to unlock this analysis"),
                  textFont(r.bodySize() * 0.85), 0xFFFFFFFF, note),
        1);
    column->addWidget(note);
    column->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

}  // namespace korvex
