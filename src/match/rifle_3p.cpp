/*
 * Runs a three-positions rifle match as a state machine and derives its labels and progress bar.
 * Each shot enters through onShotReceived, which sorts it by the current state into opening
 * sighting, position sighting or match. A match shot that fills a quota moves the state on to the
 * next position's sighting, or ends the match after standing. Each step builds a changed copy of
 * the state, stores it and then emits, so slots read the new state. The text, label and segment
 * functions below use no controller and work from their arguments alone.
 */
#include "match/rifle_3p.h"

#include <QDebug>
#include <algorithm>
#include <functional>

#include "core/scoring/tenths.h"

namespace korvex {

namespace {

// QString::fromStdString reads UTF-8, which the symbols in these messages need; noquote keeps
// qDebug from wrapping the line in quotes and escaping it.
void diagnostic(const std::string& line) {
    qDebug().noquote() << QString::fromStdString(line);
}

// Tests for presence, not for truth: a change carrying 0 or false is still written, which is how
// the counters are reset and the prompt is hidden.
template <class T>
void assignIfSet(T& field, const std::optional<T>& value) {
    if (value)
        field = *value;
}

std::string boolText(bool b) {
    return b ? "true" : "false";
}

}  // namespace

std::string displayName(RiflePosition position) {
    switch (position) {
        case RiflePosition::kneeling:
            return "Kneeling";
        case RiflePosition::prone:
            return "Prone";
        case RiflePosition::standing:
            break;
    }
    return "Standing";
}

std::string shortName(RiflePosition position) {
    return displayName(position).substr(0, 1);
}

// kNames is indexed by the enum's value, so its order must match the order in which RiflePosition
// declares its positions.
std::string riflePositionText(RiflePosition position) {
    static const char* const kNames[] = {"kneeling", "prone", "standing"};
    return std::string("RiflePosition.") + kNames[static_cast<int>(position)];
}

std::string position3PPhaseText(Position3PPhase phase) {
    return phase == Position3PPhase::sighting ? "Position3PPhase.sighting"
                                              : "Position3PPhase.match";
}

// The empty result for standing is what recordMatchShot takes as the end of the match.
std::optional<RiflePosition> nextPosition(RiflePosition position) {
    switch (position) {
        case RiflePosition::kneeling:
            return RiflePosition::prone;
        case RiflePosition::prone:
            return RiflePosition::standing;
        case RiflePosition::standing:
            break;
    }
    return std::nullopt;
}

std::optional<RiflePosition> previousPosition(RiflePosition position) {
    switch (position) {
        case RiflePosition::prone:
            return RiflePosition::kneeling;
        case RiflePosition::standing:
            return RiflePosition::prone;
        case RiflePosition::kneeling:
            break;
    }
    return std::nullopt;
}

// --- State ---------------------------------------------------------------------------------------

Rifle3PState Rifle3PState::initial(int shotsPerPosition) {
    Rifle3PState s;
    s.shotsPerPosition = shotsPerPosition;
    return s;
}

// Starts from the full current state, so a field left out of the changes keeps its value. The maps
// are replaced whole, not merged: a caller copies the present map, alters its entry and passes all
// of it.
Rifle3PState Rifle3PState::copyWith(const Changes& c) const {
    Rifle3PState s = *this;
    assignIfSet(s.currentPosition, c.currentPosition);
    assignIfSet(s.currentPhase, c.currentPhase);
    assignIfSet(s.shotsInPosition, c.shotsInPosition);
    assignIfSet(s.sightingShotsInPosition, c.sightingShotsInPosition);
    assignIfSet(s.totalMatchShots, c.totalMatchShots);
    assignIfSet(s.showSkipSightingPrompt, c.showSkipSightingPrompt);
    assignIfSet(s.isInitialSighting, c.isInitialSighting);
    assignIfSet(s.positionScores, c.positionScores);
    assignIfSet(s.positionSightingCounts, c.positionSightingCounts);
    return s;
}

// Two states that differ only in scores or in sighting counts per position therefore compare
// equal, so equality can't be used to detect a change in those.
bool Rifle3PState::operator==(const Rifle3PState& o) const {
    return currentPosition == o.currentPosition && currentPhase == o.currentPhase &&
           shotsInPosition == o.shotsInPosition &&
           sightingShotsInPosition == o.sightingShotsInPosition &&
           totalMatchShots == o.totalMatchShots &&
           showSkipSightingPrompt == o.showSkipSightingPrompt &&
           isInitialSighting == o.isInitialSighting && shotsPerPosition == o.shotsPerPosition;
}

// Mixes the same eight fields that operator== compares, so equal states hash alike. A field added
// here must also be added there, or equal states could get different hashes.
std::size_t Rifle3PState::hash() const {
    std::size_t h = 17;
    for (const std::size_t v :
         {static_cast<std::size_t>(currentPosition), static_cast<std::size_t>(currentPhase),
          static_cast<std::size_t>(shotsInPosition),
          static_cast<std::size_t>(sightingShotsInPosition),
          static_cast<std::size_t>(totalMatchShots),
          static_cast<std::size_t>(showSkipSightingPrompt),
          static_cast<std::size_t>(isInitialSighting), static_cast<std::size_t>(shotsPerPosition)})
        h = h * 31 + std::hash<std::size_t>{}(v);
    return h;
}

// The pair after "shots" is position count over match total, not over the quota: five prone shots
// after a 20-shot kneeling read "5/25", with the quota following as "20pp".
std::string Rifle3PState::toString() const {
    return "Rifle3PState(position: " + displayName(currentPosition) +
           ", phase: " + (currentPhase == Position3PPhase::sighting ? "Sighting" : "Match") +
           ", shots: " + std::to_string(shotsInPosition) + "/" + std::to_string(totalMatchShots) +
           ", target: " + std::to_string(shotsPerPosition) +
           "pp, sighting: " + std::to_string(sightingShotsInPosition) +
           ", initialSighting: " + boolText(isInitialSighting) + ")";
}

// --- Controller ----------------------------------------------------------------------------------

Rifle3PController::Rifle3PController(QObject* parent) : QObject(parent) {}

// The one place where state_ is replaced after construction. It emits nothing; the caller signals
// once the new state is in place.
void Rifle3PController::setState(const Rifle3PState& state) {
    state_ = state;
}

void Rifle3PController::initializeMatch(int shotsPerPosition) {
    setState(Rifle3PState::initial(shotsPerPosition));
    diagnostic("🎯 Rifle3PController: Initializing new 3P match (" +
               std::to_string(shotsPerPosition) + " shots/position)");
    emit changed();
}

void Rifle3PController::restore(const Rifle3PState& state) {
    setState(state);
    emit changed();
}

// The opening sighting is tested first because its phase is also sighting; in the other order its
// shots would take the position sighting path. After dispose() a shot is dropped without being
// counted.
bool Rifle3PController::onShotReceived(double decimalScore) {
    if (disposed_)
        return false;
    if (state_.isInitialSighting) {
        recordInitialSightingShot();
        return false;
    }
    if (state_.currentPhase == Position3PPhase::sighting) {
        recordPositionSightingShot();
        return false;
    }
    return recordMatchShot(decimalScore);
}

bool Rifle3PController::recordMatchShot(double decimalScore) {
    // A standing quota already fired has nothing more to count.
    if (state_.currentPosition == RiflePosition::standing &&
        state_.shotsInPosition >= state_.shotsPerPosition)
        return false;
    auto scores = state_.positionScores;
    // Adds to this position's own total, which survives the move to the next position while
    // shotsInPosition starts again at 0.
    scores[state_.currentPosition] = tenths::add(scores[state_.currentPosition], decimalScore);
    setState(state_.copyWith({.shotsInPosition = state_.shotsInPosition + 1,
                              .totalMatchShots = state_.totalMatchShots + 1,
                              .positionScores = scores}));
    diagnostic("🎯 Match shot recorded: " + displayName(state_.currentPosition) + " - " +
               std::to_string(state_.shotsInPosition) + "/" +
               std::to_string(state_.shotsPerPosition) +
               ", Total: " + std::to_string(state_.totalMatchShots) + "/" +
               std::to_string(3 * state_.shotsPerPosition));
    // With a quota of 20, the 20th kneeling shot brings shotsInPosition to 20: the state moves to
    // prone sighting with 0 shots there, the total stays 20, and the result is true.
    if (state_.shotsInPosition >= state_.shotsPerPosition) {
        if (const std::optional<RiflePosition> next = nextPosition(state_.currentPosition)) {
            diagnostic("🔄 Position complete, transitioning to " + displayName(*next) + " sighting");
            transitionToPositionSighting(*next);
            emit changed();
            return true;
        }
        diagnostic("🏁 Match complete! Total shots: " + std::to_string(state_.totalMatchShots));
        // The last standing shot reports completion by this signal and returns false, as no
        // position follows. The state keeps its full standing quota, so a later shot stops at the
        // check at the top and the signal isn't repeated.
        emit matchCompleted();
        emit changed();
        return false;
    }
    emit changed();
    return false;
}

void Rifle3PController::transitionToPositionSighting(RiflePosition position) {
    // One replacement sets position, phase, counters and prompt together, so no slot sees the new
    // position with the old position's shots. totalMatchShots is left alone, since it runs across
    // the whole match.
    setState(state_.copyWith({.currentPosition = position,
                              .currentPhase = Position3PPhase::sighting,
                              .shotsInPosition = 0,
                              .sightingShotsInPosition = 0,
                              .showSkipSightingPrompt = true}));
    emit positionChanged(position);
    emit phaseChanged(Position3PPhase::sighting);
    emit sightingPromptRequested(position);
}

// Counts for kneeling by name, as the opening sighting comes before the first position. The
// running counter is cleared when this sighting ends; the count in the map remains.
void Rifle3PController::recordInitialSightingShot() {
    auto counts = state_.positionSightingCounts;
    ++counts[RiflePosition::kneeling];
    setState(state_.copyWith({.sightingShotsInPosition = state_.sightingShotsInPosition + 1,
                              .positionSightingCounts = counts}));
    diagnostic("🎯 Initial sighting shot recorded: " +
               std::to_string(state_.sightingShotsInPosition));
    emit changed();
}

void Rifle3PController::recordPositionSightingShot() {
    auto counts = state_.positionSightingCounts;
    ++counts[state_.currentPosition];
    setState(state_.copyWith({.sightingShotsInPosition = state_.sightingShotsInPosition + 1,
                              .positionSightingCounts = counts}));
    diagnostic("🎯 Position sighting shot recorded: " + displayName(state_.currentPosition) + " - " +
               std::to_string(state_.sightingShotsInPosition));
    emit changed();
}

// Leaves currentPosition untouched. The check makes a repeated call harmless: without it, a call
// in mid-match would set shotsInPosition back to 0.
void Rifle3PController::endInitialSighting() {
    if (!state_.isInitialSighting) {
        diagnostic("⚠️ Not in initial sighting phase, ignoring endInitialSighting");
        return;
    }
    diagnostic("🎯 Ending initial sighting, starting Kneeling match phase");
    setState(state_.copyWith({.currentPhase = Position3PPhase::match,
                              .shotsInPosition = 0,
                              .sightingShotsInPosition = 0,
                              .isInitialSighting = false}));
    emit phaseChanged(Position3PPhase::match);
    emit changed();
}

// Keeps sightingShotsInPosition as it stands, whereas skipSighting clears it. Neither touches
// shotsInPosition, already zeroed on entering the position.
void Rifle3PController::startMatchPhase() {
    diagnostic("▶️ Starting match phase for " + displayName(state_.currentPosition));
    setState(
        state_.copyWith({.currentPhase = Position3PPhase::match, .showSkipSightingPrompt = false}));
    emit phaseChanged(Position3PPhase::match);
    emit changed();
}

void Rifle3PController::skipSighting() {
    diagnostic("⏭️ Skipping sighting for " + displayName(state_.currentPosition));
    setState(state_.copyWith({.currentPhase = Position3PPhase::match,
                              .sightingShotsInPosition = 0,
                              .showSkipSightingPrompt = false}));
    emit phaseChanged(Position3PPhase::match);
    emit changed();
}

// Hides the prompt only. The phase stays sighting, so shots go on counting as sighting shots until
// startMatchPhase or skipSighting is called.
void Rifle3PController::dismissSightingPrompt() {
    setState(state_.copyWith({.showSkipSightingPrompt = false}));
    emit changed();
}

void Rifle3PController::dispose() {
    disposed_ = true;
    // Without arguments this drops the connections made to this object's signals, so listeners
    // hear no more from it.
    disconnect();
}

// --- Labels and progress -------------------------------------------------------------------------

namespace Rifle3PConfig {

std::string getSeriesLabel(int seriesIndex, int seriesPerPosition) {
    // At least 1, so the division and remainder below can't divide by zero.
    const int per = std::max(1, seriesPerPosition);
    const int index = std::max(0, seriesIndex);
    const int position = std::min(index / per, 2);
    // Standing wraps round instead of running on. With two series per position, index 3 gives 3 -
    // 2 = 1, so "P2"; index 5 gives "S2"; index 6 gives (6 - 4) % 2 = 0, so "S1" again.
    const int within = position < 2 ? index - position * per : (index - 2 * per) % per;
    return shortName(static_cast<RiflePosition>(position)) + std::to_string(within + 1);
}

// The indices are consecutive and start at the position's place in firing order times the series
// count: prone with two per position gives 2 and 3.
std::vector<int> getSeriesIndicesForPosition(RiflePosition position, int seriesPerPosition) {
    const int per = std::max(1, seriesPerPosition);
    std::vector<int> out;
    for (int i = 0; i < per; ++i)
        out.push_back(static_cast<int>(position) * per + i);
    return out;
}

}  // namespace Rifle3PConfig

// Here s is the shots in the current position, t the match total and n the quota per position.
std::array<PositionSegment, 3> positionProgressSegments(RiflePosition p, int s, int t,
                                                        bool isInitialSighting, int n) {
    std::array<PositionSegment, 3> out{PositionSegment{RiflePosition::kneeling},
                                       PositionSegment{RiflePosition::prone},
                                       PositionSegment{RiflePosition::standing}};
    PositionSegment& k = out[0];
    // Once t reaches n the count is fixed at n, because s has by then restarted for the next
    // position. At n = 20 and t = 25 with 5 prone shots, kneeling shows 20, prone 5 and standing
    // 0.
    k.count = t < n ? (p == RiflePosition::kneeling ? s : t) : n;
    k.done = t >= n;
    PositionSegment& pr = out[1];
    pr.count = t >= 2 * n ? n : t > n ? (p == RiflePosition::prone ? s : t - n) : 0;
    pr.done = t >= 2 * n;
    PositionSegment& st = out[2];
    st.count = t > 2 * n ? (p == RiflePosition::standing ? s : t - 2 * n) : 0;
    st.done = t >= 3 * n;
    for (PositionSegment& seg : out) {
        seg.active = seg.position == p && !isInitialSighting;
        // A quota of zero or less gives an empty bar instead of a division by zero; the clamp
        // keeps a count above the quota at 1.0.
        seg.fill = n > 0 ? std::clamp(static_cast<double>(seg.count) / n, 0.0, 1.0) : 0.0;
    }
    return out;
}

}  // namespace korvex
