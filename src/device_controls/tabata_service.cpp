/*
 * Keeps a one-second countdown that alternates between rest and firing and publishes a fresh state
 * on each tick. The counter and the rest flag drive the cycle; the published state carries the
 * durations the counter is reloaded from and the phase shown to listeners. Alert is not a stage of
 * its own but the tail of rest. A cycle begins with startTimer, may be paused and resumed, and is
 * wiped by stop.
 */
#include "device_controls/tabata_service.h"

#include <QLoggingCategory>

#include "core/clock.h"

#include "core/enums.h"

namespace korvex::device_controls {

namespace {
Q_LOGGING_CATEGORY(lcTabata, "korvex.training.tabata")

void debugLine(const std::string& line) {
    qCDebug(lcTabata).noquote() << QString::fromStdString(line);
}

const char* phaseName(TabataPhase p) {
    switch (p) {
        case TabataPhase::stopped:
            return "stopped";
        case TabataPhase::rest:
            return "rest";
        case TabataPhase::alert:
            return "alert";
        case TabataPhase::firing:
            return "firing";
    }
    return "stopped";
}
}  // namespace

std::string tabataPhaseText(TabataPhase phase) {
    return std::string("TabataPhase.") + phaseName(phase);
}

Json TabataState::toJson() const {
    Json m = Json::object();
    m["isEnabled"] = isEnabled;
    m["currentPhase"] = tabataPhaseText(currentPhase);
    m["remainingTime"] = remainingTime.count();
    m["restDuration"] = restDuration.count();
    m["alertDuration"] = alertDuration.count();
    m["firingDuration"] = firingDuration.count();
    m["totalShots"] = totalShots;
    m["lastShotTime"] = lastShotTime ? Json(lastShotTime->toIso8601String()) : Json(nullptr);
    return m;
}

TabataService::TabataService(QObject* parent) : QObject(parent) {
    timer_.setInterval(kTickMs);
    connect(&timer_, &QTimer::timeout, this, &TabataService::onTick);
}

// The state is stored before the signal goes out, so a directly connected listener that calls
// state() sees the same values it was sent.
void TabataService::publish(TabataState s) {
    state_ = std::move(s);
    emit stateChanged(state_);
}

void TabataService::startTimer(std::chrono::seconds alert, std::chrono::seconds firing,
                               std::chrono::seconds rest) {
    timer_.stop();
    TabataState s;
    s.isEnabled = true;
    s.restDuration = rest;
    s.alertDuration = alert;
    s.firingDuration = firing;
    s.currentPhase = TabataPhase::rest;
    s.remainingTime = rest;
    publish(s);
    counter_ = rest.count();
    inRest_ = true;
    debugLine("Starting tabata timer with Rest: " + std::to_string(rest.count()) + "s, Alert: " +
              std::to_string(alert.count()) + "s, Fire: " + std::to_string(firing.count()) + "s");
    timer_.start();
}

void TabataService::stop() {
    debugLine("Stopping tabata timer");
    timer_.stop();
    // The default state also clears the shot count and puts the durations back to their defaults.
    publish(TabataState::stopped());
}

// The counter and phase stay as they are, so resume goes on from the same second.
void TabataService::pause() {
    timer_.stop();
}

void TabataService::resume() {
    if (state_.isEnabled)
        timer_.start();
}

void TabataService::recordShot() {
    if (state_.currentPhase != TabataPhase::firing)
        return;
    TabataState s = state_;
    ++s.totalShots;
    s.lastShotTime = Clock::nowLocal();
    publish(s);
}

void TabataService::onTick() {
    // With rest 10, alert 3 and firing 5, ticks 1 to 6 show rest (9 to 4), ticks 7 to 9 show alert
    // (3 to 1), and tick 10 enters firing with 5. Ticks 11 to 14 count 4 to 1, and tick 15 returns
    // to rest with 10.
    --counter_;
    debugLine("Tabata timer: " + std::to_string(counter_) + " seconds remaining. Current phase: " +
              tabataPhaseText(state_.currentPhase) + ". Is rest: " + (inRest_ ? "true" : "false"));
    TabataPhase phase;
    if (inRest_) {
        // With an alert as long as the rest, the first tick already shows alert.
        if (counter_ > 0 && counter_ > state_.alertDuration.count()) {
            phase = TabataPhase::rest;
            debugLine("In REST phase");
        } else if (counter_ > 0) {
            phase = TabataPhase::alert;
            debugLine("In ALERT phase");
        } else {
            inRest_ = false;
            counter_ = state_.firingDuration.count();
            phase = TabataPhase::firing;
            debugLine("Transitioning to FIRING phase");
        }
    } else if (counter_ < 1) {
        inRest_ = true;
        counter_ = state_.restDuration.count();
        phase = TabataPhase::rest;
        debugLine("Transitioning to REST phase");
    } else {
        phase = TabataPhase::firing;
        debugLine("In FIRING phase");
    }
    TabataState s = state_;
    s.currentPhase = phase;
    s.remainingTime = std::chrono::seconds(counter_);
    publish(s);
}

}  // namespace korvex::device_controls
