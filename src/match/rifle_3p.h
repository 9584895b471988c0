#pragma once

#include <QObject>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace korvex {

// The three positions in firing order.
enum class RiflePosition { kneeling, prone, standing };
enum class Position3PPhase { sighting, match };

std::string displayName(RiflePosition position);         // "Kneeling", "Prone", "Standing"
std::string shortName(RiflePosition position);           // "K", "P", "S"
std::string riflePositionText(RiflePosition position);   // "RiflePosition.prone"
std::string position3PPhaseText(Position3PPhase phase);  // "Position3PPhase.match"
// The position fired after this one; none after standing.
std::optional<RiflePosition> nextPosition(RiflePosition position);
// The position fired before this one; none before kneeling.
std::optional<RiflePosition> previousPosition(RiflePosition position);

// Where a three-positions match stands. Replaced whole on every change, so a view built from an
// older state keeps a consistent picture.
struct Rifle3PState {
    RiflePosition currentPosition = RiflePosition::kneeling;
    Position3PPhase currentPhase = Position3PPhase::sighting;
    int shotsInPosition = 0;
    int sightingShotsInPosition = 0;
    int totalMatchShots = 0;
    bool showSkipSightingPrompt = false;
    bool isInitialSighting = true;
    std::map<RiflePosition, double> positionScores{{RiflePosition::kneeling, 0.0},
                                                   {RiflePosition::prone, 0.0},
                                                   {RiflePosition::standing, 0.0}};
    std::map<RiflePosition, int> positionSightingCounts{
        {RiflePosition::kneeling, 0}, {RiflePosition::prone, 0}, {RiflePosition::standing, 0}};
    int shotsPerPosition = 20;

    static Rifle3PState initial(int shotsPerPosition = 20);

    struct Changes {
        std::optional<RiflePosition> currentPosition{};
        std::optional<Position3PPhase> currentPhase{};
        std::optional<int> shotsInPosition{};
        std::optional<int> sightingShotsInPosition{};
        std::optional<int> totalMatchShots{};
        std::optional<bool> showSkipSightingPrompt{};
        std::optional<bool> isInitialSighting{};
        std::optional<std::map<RiflePosition, double>> positionScores{};
        std::optional<std::map<RiflePosition, int>> positionSightingCounts{};
    };
    // shotsPerPosition is fixed for the match.
    Rifle3PState copyWith(const Changes& changes) const;

    // The maps take no part.
    bool operator==(const Rifle3PState& other) const;
    std::size_t hash() const;
    std::string toString() const;
};

// The three-positions match: kneeling, prone and standing with the same quota of match shots
// each. After the opening sighting the shooter fires the kneeling quota; each following position
// opens with a sighting that the shooter ends by hand (or skips). It keeps no series and no timer:
// the match clock and the session's series rule run beside it. Its events are synchronous.
class Rifle3PController : public QObject {
    Q_OBJECT
public:
    explicit Rifle3PController(QObject* parent = nullptr);

    const Rifle3PState& state() const { return state_; }

    void initializeMatch(int shotsPerPosition);
    // True only when the shot completed a position that has a successor.
    bool onShotReceived(double decimalScore);
    void endInitialSighting();
    void startMatchPhase();
    void skipSighting();
    void dismissSightingPrompt();
    // Puts a stored match back where it stood (no events but changed()).
    void restore(const Rifle3PState& state);
    void dispose();

signals:
    void changed();
    void positionChanged(korvex::RiflePosition position);
    void phaseChanged(korvex::Position3PPhase phase);
    void sightingPromptRequested(korvex::RiflePosition position);
    void matchCompleted();

private:
    void setState(const Rifle3PState& state);
    bool recordMatchShot(double decimalScore);
    void recordInitialSightingShot();
    void recordPositionSightingShot();
    void transitionToPositionSighting(RiflePosition position);

    Rifle3PState state_ = Rifle3PState::initial();
    bool disposed_ = false;
};

// Series labels and groups of a three-positions match. The full match has two ten-shot series
// per position (K1, K2, P1, P2, S1, S2); the 3x10 half match one per position (K1, P1, S1).
namespace Rifle3PConfig {
std::string getSeriesLabel(int seriesIndex, int seriesPerPosition = 2);
std::vector<int> getSeriesIndicesForPosition(RiflePosition position, int seriesPerPosition = 2);
}  // namespace Rifle3PConfig

// The K/P/S segments of the progress bar: each one's shot count, whether its quota is done and
// whether it is the position being fired (after the opening sighting).
struct PositionSegment {
    RiflePosition position;
    int count = 0;
    bool done = false;
    bool active = false;
    double fill = 0.0;  // count / quota within 0..1
};
std::array<PositionSegment, 3> positionProgressSegments(RiflePosition current, int shotsInPosition,
                                                        int totalMatchShots, bool isInitialSighting,
                                                        int shotsPerPosition);

}  // namespace korvex
