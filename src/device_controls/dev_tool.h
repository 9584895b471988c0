#pragma once

#include <QObject>
#include <QTimer>
#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "core/enums.h"
#include "device_controls/device_controls_hooks.h"

namespace korvex::device_controls {

// The random draws of the developer tool; tests give a seed.
class DevToolRandom {
public:
    explicit DevToolRandom(std::optional<std::uint32_t> seed = std::nullopt);
    double uniform();             // [0, 1)
    int between(int lo, int hi);  // lo..hi, both included
    void shuffle(std::vector<double>& values);

private:
    std::mt19937 engine_;
};

// Ring width used to place simulated shots, in mm: 2.5 on 10 m air rifle, 8 elsewhere.
double ringWidthMm(EventType event);

// n whole scores from `allowed` whose sum is `target` rounded (halves away from zero), in random
// order; none when no such list exists. Highest score first, each takes the largest count that
// still leaves an exact solution for the lower scores. Negative scores are not planned.
std::optional<std::vector<double>> buildScoreDistribution(int n, const std::vector<int>& allowed,
                                                          double target, DevToolRandom& random);

// A number typed into the sheet (blanks around allowed); none when it is not one. Non-finite
// values are returned as such for the caller to judge.
std::optional<double> parseNumber(const std::string& text);

// A run of simulated shots into the match, one every `delay`. While it fires, the match drops
// the target's own shots; a tap on the LED button stops it before the next shot.
class DevToolRun : public QObject {
    Q_OBJECT
public:
    DevToolRun(DeviceControlsHooks hooks, DevToolRandom& random, QObject* parent = nullptr);

    bool isFiring() const { return firing_; }
    // Starts a run (nothing when one is firing). With `planned`, one shot per planned whole
    // score and the range is ignored.
    void start(int count, Duration delay, double lowest, double highest,
               std::optional<std::vector<double>> planned = std::nullopt);
    // The LED button's tap: true when it stopped a run (the panel then does not open).
    bool stopOnLedTap();

    // The delay between shots (its timer calls it; tests call it directly).
    void onDelay();
    bool isDelayPending() const { return delayTimer_.isActive(); }
    int shotsFired() const { return fired_; }

private:
    void fireNext();
    // The rest of a shot's turn, once the match has filed it.
    void afterShot();
    void finish();
    Shot makeShot(int index, double lo, double hi);
    bool shown() const;
    void debug(const std::string& line) const;

    DeviceControlsHooks hooks_;
    DevToolRandom& random_;
    QTimer delayTimer_;
    bool firing_ = false;
    bool running_ = false;
    EventType event_ = EventType::airPistol10m;
    int total_ = 0;
    int index_ = 0;
    int fired_ = 0;
    double lowest_ = 0, highest_ = 0;
    std::optional<std::vector<double>> planned_;
};

// The "Virtual Shot Injector" sheet's state and its Fire checks.
struct ShotInjectorForm {
    enum class Mode { manual, targetScore };
    static constexpr std::array<int, 4> kScores = {10, 9, 8, 7};
    static constexpr std::array<double, 7> kDelays = {0.5, 1, 2, 3, 5, 7, 10};

    Mode mode = Mode::manual;
    std::string shots;
    std::string lowest = "7.0";
    std::string highest = "10.9";
    int plannedCount = 60;
    std::string target;
    std::array<bool, 4> allowed = {true, true, false, false};
    double delaySeconds = 1;
    std::optional<std::string> error;

    static ShotInjectorForm initial(int shotsRemaining);
    std::string targetLabel() const;  // "Target Score (60 shots)"

    struct FireRequest {
        int count = 0;
        Duration delay{};
        double lowest = 0, highest = 0;
        std::optional<std::vector<double>> planned;
    };
    // The request to start, or none with `error` set.
    std::optional<FireRequest> fire(DevToolRandom& random);
};

}  // namespace korvex::device_controls
