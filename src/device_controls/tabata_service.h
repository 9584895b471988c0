#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <optional>

#include "core/date_time.h"
#include "core/json.h"

namespace korvex::device_controls {

enum class TabataPhase { stopped, rest, alert, firing };
std::string tabataPhaseText(TabataPhase phase);  // "TabataPhase.rest"

// The local copy of the rhythm cycle the target runs: rest (its last seconds are the warning),
// then firing, over and over. Durations in whole seconds.
struct TabataState {
    bool isEnabled = false;
    std::chrono::seconds restDuration{10};
    std::chrono::seconds alertDuration{3};
    std::chrono::seconds firingDuration{5};
    TabataPhase currentPhase = TabataPhase::stopped;
    std::chrono::seconds remainingTime{10};
    int totalShots = 0;
    std::optional<DateTime> lastShotTime{};

    static TabataState stopped() { return {}; }
    Json toJson() const;
    // lastShotTime takes no part.
    bool operator==(const TabataState& o) const {
        return isEnabled == o.isEnabled && currentPhase == o.currentPhase &&
               remainingTime == o.remainingTime && restDuration == o.restDuration &&
               alertDuration == o.alertDuration && firingDuration == o.firingDuration &&
               totalShots == o.totalShots;
    }
};

// Counts the rhythm cycle down once a second and counts the shots of the firing phases.
class TabataService : public QObject {
    Q_OBJECT
public:
    static constexpr int kTickMs = 1000;

    explicit TabataService(QObject* parent = nullptr);

    const TabataState& state() const { return state_; }
    void startTimer(std::chrono::seconds alert, std::chrono::seconds firing,
                    std::chrono::seconds rest);
    void stop();
    void pause();
    void resume();  // only while enabled; the next tick one full second later
    void recordShot();

    // The 1 s tick (its timer calls it; tests call it directly).
    void onTick();
    bool isTicking() const { return timer_.isActive(); }

signals:
    void stateChanged(const korvex::device_controls::TabataState& state);

private:
    void publish(TabataState s);

    TabataState state_;
    QTimer timer_;
    long long counter_ = 0;
    bool inRest_ = false;
};

}  // namespace korvex::device_controls
