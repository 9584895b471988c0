/*
 * Works out how big a shot card is, where it sits and what it says, using free functions without
 * stored state. The default positions are not limited to the window, so a small window needs the
 * matching clamp function afterwards. FullscreenCardTimer holds the state: a shot raises its shown
 * flag and restarts the countdown, the timeout lowers the flag, and changed() tells listeners to
 * read it again.
 */
#include "home/shot_card.h"

#include <algorithm>
#include <cmath>

#include "core/analysis/group_analysis.h"
#include "core/format.h"

namespace korvex::shot_card {

namespace {
QString qs(const std::string& s) {
    return QString::fromStdString(s);
}
QString wholeMm(double v) {
    return qs(format::fixed(v, 0));
}
// Unlike std::clamp, this is defined when hi is below lo: lo is applied last and wins, so
// clampSafe(5, 24, 20) gives 24.
double clampSafe(double v, double lo, double hi) {
    return std::max(lo, std::min(v, hi));
}
}  // namespace

QSizeF cardSize(double width, double height) {
    // The shorter side decides, so turning a window keeps its class. 1000 x 800 is wide and gives
    // a card of 140 x 96; 800 x 500 is not and gives 96 x 80, the height of 60 being raised to its
    // minimum.
    const bool wide = std::min(width, height) >= 600;
    const double w =
        wide ? std::clamp(width * 0.14, 90.0, 160.0) : std::clamp(width * 0.12, 75.0, 120.0);
    const double h = std::clamp(height * 0.12, 80.0, 140.0);
    return {w, h};
}

QPointF defaultPosition(double width, double height, double mediumPadding) {
    const QSizeF card = cardSize(width, height);
    const bool wide = std::min(width, height) >= 600;
    const double x = width - mediumPadding - card.width();
    const double y = wide ? height - mediumPadding - card.height() : 0.35 * height;
    return {x, y};
}

QPointF clampNormal(QPointF p, double width, double height, QSizeF card, double mediumPadding) {
    // The upper bound is kept at 0 or more, as std::clamp requires, even for a negative window
    // size. A card wider than the window gets maxX 0 and sits at the left edge.
    const double maxX = std::clamp(width - card.width(), 0.0, std::max(0.0, width));
    const double maxY = std::clamp(height - card.height(), 0.0, std::max(0.0, height));
    return {clampSafe(p.x(), 0, maxX), std::max(0.0, clampSafe(p.y(), mediumPadding, maxY))};
}

QPointF fullscreenDefault(double width, double height) {
    return {width - 130, height - 120};
}

QPointF clampFullscreen(QPointF p, double width, double height) {
    const double maxX = std::clamp(width - kFullscreenWidth, 0.0, std::max(0.0, width));
    const double maxY = std::clamp(height - kFullscreenHeight, 0.0, std::max(0.0, height));
    return {clampSafe(p.x(), 0, maxX), clampSafe(p.y(), 0, maxY)};
}

Texts texts(const std::optional<Shot>& shot, MatchPhase phase, long long fired, long long total,
            bool wide, bool is25mEvent, const std::optional<GameScore>& game) {
    Texts t;
    if (!shot) {
        t.waiting = true;
        t.headline = QStringLiteral("Ready to Shoot");
        // A resumed match has shots filed before its next one: counted on, as the header does.
        t.chip = QStringLiteral("Shot ") + QString::number(fired) + QStringLiteral("/") +
                 QString::number(total);
        if (wide)
            t.hint = QStringLiteral("Hold & drag to move");
        return t;
    }
    t.waiting = false;
    t.headline = QString::number(shot->score);
    t.subline = QStringLiteral("(") + qs(format::fixed(shot->decimalScore, 1)) +
                (shot->isInnerTen ? QStringLiteral("*") : QString()) + QStringLiteral(")");
    if (game) {
        t.gameScore = true;
        t.headline = game->value;
        t.subline = game->caption;
        t.headlineColour = game->colour;
    }
    t.coordinates =
        QStringLiteral("x=") + wholeMm(shot->x) + QStringLiteral(", y=") + wholeMm(shot->y);
    const int hour = ClockPositionAnalyzer::getClockPosition(shot->x, shot->y);
    t.direction = QString::number(hour) + (wide ? QStringLiteral("o") : QStringLiteral(" o'clock"));
    t.directionIcons = wide;
    // y goes in without a sign change: a shot at (0, 10) gives 90, a quarter turn clockwise from
    // right, so positive y points down on the screen.
    t.arrowDegrees = std::atan2(shot->y, shot->x) * 180.0 / M_PI;
    if (is25mEvent && shot->shotTime)
        t.shotTime = qs(format::fixed(*shot->shotTime, 1)) + QStringLiteral("s");
    if (phase == MatchPhase::match)
        t.chip = QStringLiteral("Shot ") + QString::number(fired) + QStringLiteral("/") +
                 QString::number(total);
    return t;
}

QString fullscreenTitle(int currentSeriesIndex, const Shot& shot) {
    return QStringLiteral("S") + QString::number(currentSeriesIndex + 1) + QStringLiteral(" #") +
           QString::number(shot.shotIndex + 1);
}

QString fullscreenScore(const Shot& shot, bool useDecimalScoring) {
    const QString value =
        useDecimalScoring ? qs(format::fixed(shot.decimalScore, 1)) : QString::number(shot.score);
    return value + (shot.isInnerTen ? QStringLiteral("*") : QString());
}

FullscreenCardTimer::FullscreenCardTimer(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    timer_.setInterval(kHideMs);
    connect(&timer_, &QTimer::timeout, this, &FullscreenCardTimer::onHide);
}

void FullscreenCardTimer::shotFired() {
    shown_ = true;
    // Starting a running QTimer restarts it, so a shot 6 s after the previous one keeps the card
    // up for another 10 s.
    timer_.start();
    emit changed();
}

void FullscreenCardTimer::onHide() {
    // A direct call must also end the countdown; the shown_ test below keeps a repeated call from
    // signalling twice.
    timer_.stop();
    if (!shown_)
        return;
    shown_ = false;
    emit changed();
}

}  // namespace korvex::shot_card
