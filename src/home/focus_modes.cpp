/*
 * Keeps three flags, for hidden bars, a collapsed shot column and fullscreen, and derives the mode
 * and the button's label from them. The button steps through the modes by hand; shots, series
 * changes and a single-shot timer move the bars by rule, after asking the hooks whether a timed
 * match is running. Each flag is set before its signal goes out, so a listener reads the new
 * state.
 */
#include "home/focus_modes.h"

#include <algorithm>

namespace korvex {

bool isTimedMatchMode(MatchMode mode) {
    switch (mode) {
        case MatchMode::match40:
        case MatchMode::match60:
        case MatchMode::finals:
        case MatchMode::kxFinalsComp:
        case MatchMode::shadowFinals:
            return true;
        default:
            return false;
    }
}

FocusModes::FocusModes(Hooks hooks, QObject* parent) : QObject(parent), hooks_(std::move(hooks)) {
    rehide_.setSingleShot(true);
    rehide_.setInterval(kRehideMs);
    connect(&rehide_, &QTimer::timeout, this, &FocusModes::onRehide);
}

FocusModes::Mode FocusModes::mode() const {
    // Fullscreen is tested first because cycle() enters it with the bars still hidden; clearing
    // fullscreen_ alone then leads back to immersive.
    if (fullscreen_)
        return Mode::fullscreen;
    return barsHidden_ ? Mode::immersive : Mode::normal;
}

QString FocusModes::buttonLabel() const {
    switch (mode()) {
        case Mode::normal:
            return QStringLiteral("Focus");
        case Mode::immersive:
            return QStringLiteral("Full");
        case Mode::fullscreen:
            return QStringLiteral("Exit");
    }
    return {};
}

void FocusModes::cycle() {
    if (fullscreen_) {
        // A pending re-hide would otherwise collapse the bars again shortly after the return to
        // normal.
        rehide_.stop();
        fullscreen_ = false;
        barsHidden_ = false;
        columnCollapsed_ = false;
        emit fullscreenLeft();
    } else if (!barsHidden_) {
        barsHidden_ = true;
        columnCollapsed_ = true;
    } else {
        fullscreen_ = true;
        emit fullscreenEntered();
    }
    emit changed();
}

void FocusModes::showBars() {
    if (!barsHidden_)
        return;
    rehide_.stop();
    barsHidden_ = false;
    emit changed();
}

void FocusModes::hideBars() {
    if (barsHidden_)
        return;
    barsHidden_ = true;
    emit changed();
    emit hintWanted();
}

void FocusModes::seriesChanged() {
    // With the bars already showing nothing happens, so a second series change within the 3 s does
    // not extend the wait.
    if (!hooks_.timedMode() || !barsHidden_)
        return;
    // showBars() stops the timer, so the start has to come after it.
    showBars();
    rehide_.start();
}

void FocusModes::onRehide() {
    rehide_.stop();
    // The conditions are asked again because the screen or the match phase may have changed during
    // the wait.
    if (!hooks_.stillShown() || !hooks_.timedMatchFiring())
        return;
    hideBars();
    // hideBars() has announced the bars already; the column needs its own signal, and only if it
    // was still open.
    if (!columnCollapsed_) {
        columnCollapsed_ = true;
        emit changed();
    }
}

void FocusModes::afterShot() {
    if (!hooks_.timedMatchFiring() || barsHidden_)
        return;
    hideBars();
    if (!columnCollapsed_) {
        columnCollapsed_ = true;
        emit changed();
    }
}

void FocusModes::leaveImmersiveView() {
    rehide_.stop();
    const bool was = barsHidden_ || columnCollapsed_;
    barsHidden_ = false;
    columnCollapsed_ = false;
    if (was)
        emit changed();
}

void FocusModes::leaveFullscreenToImmersive() {
    if (!fullscreen_)
        return;
    fullscreen_ = false;
    emit fullscreenLeft();
    emit changed();
}

void FocusModes::toggleShotColumn() {
    columnCollapsed_ = !columnCollapsed_;
    emit changed();
}

void FocusModes::dragButton(double dx, double dy, double width, double height, double padding) {
    // Offsets count from the right and bottom edges, so a drag to the right lowers the value. With
    // padding 16 and width 400, a first drag of dx = -50 gives 66, and 320 is the most it can
    // reach.
    const double right = buttonRight_ < 0 ? padding : buttonRight_;
    const double bottom = buttonBottom_ < 0 ? padding : buttonBottom_;
    // In a window too small for the range the lower bound wins.
    buttonRight_ = std::max(0.0, std::min(right - dx, width - kButtonDragWidth));
    buttonBottom_ = std::max(0.0, std::min(bottom - dy, height - kButtonDragHeight));
    emit changed();
}

int firstPageFor(int seriesIndex, bool sightingPageShown) {
    return seriesIndex + (sightingPageShown ? 1 : 0);
}

PageTurn pageAfterShot(ShotType type, bool hasSightingPage, int currentSeriesIndex) {
    // A sighting shot in a view without a sighting page falls through to the current series' page.
    if (type == ShotType::sighting && hasSightingPage)
        return {true, currentSeriesIndex};
    return {false, currentSeriesIndex};
}

}  // namespace korvex
