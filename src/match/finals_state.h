#pragma once

#include <QObject>
#include <optional>
#include <string>
#include <string_view>

#include "core/date_time.h"
#include "core/json.h"

namespace korvex {

// The phases of the final of 24 shots, only ever entered in this order.
enum class FinalsPhase { sighting, firstStage, secondStage, completed };

// "FinalsPhase.secondStage": the form the stored finals map keeps.
std::string finalsPhaseText(FinalsPhase phase);
// The phase whose text form this is; none for any other text.
std::optional<FinalsPhase> finalsPhaseFromText(std::string_view text);

// What the range officer has commanded: read by the shot intake, the command banner, the KX
// Finals standings and the Shadow Finals reveals. Replaced whole on every change.
struct FinalsState {
    FinalsPhase currentPhase = FinalsPhase::sighting;
    Duration timeLimit = std::chrono::seconds(300);  // nominal time of the phase
    bool isBreak = false;
    bool isLoadCommand = false;
    bool isFireCommand = false;  // "Start" given, no shot counted since

    struct Changes {
        std::optional<FinalsPhase> currentPhase{};
        std::optional<Duration> timeLimit{};
        std::optional<bool> isBreak{};
        std::optional<bool> isLoadCommand{};
        std::optional<bool> isFireCommand{};
    };
    FinalsState copyWith(const Changes& changes) const;
    bool operator==(const FinalsState&) const = default;
};

// One unfired shot of a final, filed as a match shot of zero in the series it names.
struct ZeroShotRecord {
    int seriesIndex = 0;
    int shotIndex = 0;
    int score = 0;
    double decimalScore = 0.0;
    DateTime timestamp;

    // {"seriesIndex", "shotIndex", "score", "decimalScore", "timestamp"}
    Json toMap() const;
};

// Whether sighting shots are still taken; the final turns it off as it leaves its sighting.
class SightingManager : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool isSightingEnabled() const { return enabled_; }
    void setSightingEnabled(bool on);
    void autoDisableSighting() { setSightingEnabled(false); }

signals:
    void sightingEnabledChanged(bool enabled);

private:
    bool enabled_ = false;
};

}  // namespace korvex
