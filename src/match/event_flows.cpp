/*
 * Chooses the flow that fits a session's event and mode, and ties that flow's controller to the
 * session. Controller signals travel outwards: remaining time, sighting page, series changes, zero
 * shots and completion become calls on the session. In the other direction the flow answers
 * questions about a shot (sighting, dropped, late) and passes filed shots to the controller, which
 * may advance in turn. A match enters through begin, reset or resume, and the two finals extend
 * the session's series before their controller starts. After dispose the prompt handlers of the
 * three-position flows do nothing.
 */
#include "match/event_flows.h"

#include <QPointer>
#include <algorithm>

#include "core/logging/app_logger.h"
#include "core/scoring/tenths.h"
#include "match/match_session.h"

namespace korvex {

namespace {

using std::chrono::seconds;

bool is25m(EventType e) {
    return e == EventType::sportsPistol25m || e == EventType::standardPistol25m ||
           e == EventType::centreFire25m || e == EventType::rapidFire25m;
}

// A stored session may hold fewer series than the flow expects; a missing one counts as zero
// shots, so resuming needs no length check of its own.
int matchShotsIn(const Session& session, std::size_t index) {
    return index < session.series.size() ? static_cast<int>(session.series[index].shots.size()) : 0;
}

// Only appends: a session that already has more series keeps them, and calling it again with the
// same count changes nothing.
void appendSeriesUpTo(MatchSession& s, int count) {
    while (static_cast<int>(s.series().size()) < count)
        s.appendSeries();
}

const char* const kBreakActive = "Shot ignored - break period active";
const char* const kLoadActive = "Shot ignored - load command active";

// Match shots the final's own series hold, each series counted up to its quota (a stored
// session may carry more).
int shotsInFinal(const MatchSession& s, const MatchFlow& flow, int seriesCount) {
    int n = 0;
    // With quotas of 5, 5 and 2, series holding 5, 5 and 3 shots count as 12, not 13. Surplus
    // shots in one series therefore can't use up the room of a later one.
    for (int i = 0; i < seriesCount && i < static_cast<int>(s.series().size()); ++i)
        n += std::min(static_cast<int>(s.series()[static_cast<std::size_t>(i)].shots.size()),
                      flow.shotsPerSeries(i));
    return n;
}

std::string maxShotsReached(int n) {
    return "Shot ignored - maximum shot count reached (" + std::to_string(n) + ")";
}

}  // namespace

// A null result means that no flow of this file applies, as for a 25 m final or three-position
// practice. The order of the tests matters: the three-position final must be taken out before the
// general final, which accepts whatever is left, including a session without an event.
std::unique_ptr<MatchFlow> makeEventFlow(MatchSession& session, AnnouncementService* announcer) {
    const MatchConfig& c = session.config();
    const std::optional<EventType> event = session.event();
    if (isFinalsMode(c.mode)) {
        if (event == EventType::rifle3P50m) {
            AppLogger::log("50m Rifle 3-Position FINALS detected", "HomeScreen");
            return std::make_unique<Finals3PFlow>(session, announcer);
        }
        // A 25 m final is the 25 m flow's: its breaks, zero shots and end at 24 do not apply.
        if (event && is25m(*event))
            return nullptr;
        return std::make_unique<FinalsFlow>(session, announcer);
    }
    if (event == EventType::rifle3P50m && c.mode != MatchMode::practice) {
        AppLogger::log("50m Rifle 3-Position event detected", "HomeScreen");
        return std::make_unique<Rifle3PFlow>(session);
    }
    return nullptr;
}

// Null when the session runs another flow, so callers must test the result before use. The same
// holds for the two lookups below.
FinalsFlow* finalsFlowOf(MatchSession& session) {
    return dynamic_cast<FinalsFlow*>(&session.flow());
}
Finals3PFlow* finals3PFlowOf(MatchSession& session) {
    return dynamic_cast<Finals3PFlow*>(&session.flow());
}
Rifle3PFlow* rifle3PFlowOf(MatchSession& session) {
    return dynamic_cast<Rifle3PFlow*>(&session.flow());
}

// --- The final of 24 shots -----------------------------------------------------------------------

FinalsFlow::FinalsFlow(MatchSession& session, AnnouncementService* announcer)
    : session_(session), controller_(announcer, sightingManager_) {
    FinalsController* c = &controller_;
    MatchSession* s = &session_;
    connect(c, &FinalsController::remainingTimeChanged, c,
            [s](Duration remaining) { s->setRemainingTime(remaining); });
    connect(c, &FinalsController::phaseEntered, c, [s, c](FinalsPhase phase) {
        // The time is copied before the phase is acted on, so the session already holds the new
        // phase's time when the page changes or the match is completed.
        s->setRemainingTime(c->remainingTime());
        switch (phase) {
            case FinalsPhase::sighting:
                s->setShowSightingPage(true);
                break;
            case FinalsPhase::firstStage:
            case FinalsPhase::secondStage:
                s->setShowSightingPage(false);
                break;
            case FinalsPhase::completed:
                AppLogger::log("Finals match completed", "HomeScreen");
                s->handleMatchComplete();
                break;
        }
    });
    connect(c, &FinalsController::seriesAdvanced, c, [s](int index) { s->moveToSeries(index); });
    // A zero shot is filed under the series and time in its own record, not under whichever series
    // the session shows at that moment.
    connect(c, &FinalsController::zeroShot, c,
            [s](const ZeroShotRecord& r) { s->fileZeroShot(r.seriesIndex, r.timestamp); });
    connect(c, &FinalsController::stateChanged, this,
            [this](const FinalsState& state) { onState(state); });
}

// Runs on each state change, which can come many times within one break or one fire command. Both
// branches therefore keep a flag so that their hook is called once per occurrence. An exception is
// logged here and does not travel back into the controller's signal.
void FinalsFlow::onState(const FinalsState& state) {
    const MatchMode mode = session_.config().mode;
    try {
        if (mode == MatchMode::kxFinalsComp) {
            if (!state.isBreak) {
                // Leaving the break rearms the flag, so the next break shows the standings again.
                standingsShownForBreak_ = false;
            } else if (!standingsShownForBreak_ && controller_.shotsInCurrentSeries() == 0) {
                // Set before the hook is called: if the hook throws, the standings are not tried
                // again at the next state change of this break.
                standingsShownForBreak_ = true;
                session_.gameHooks().showKXFinalsStandings();
            }
        } else if (mode == MatchMode::shadowFinals) {
            const bool fire = (state.currentPhase == FinalsPhase::firstStage ||
                               state.currentPhase == FinalsPhase::secondStage) &&
                              state.isFireCommand;
            const bool wasFire = lastFire_;
            // Stored before the hook runs, for the same reason. Only the change from no fire to
            // fire counts: the states off, on, on, off, on reveal two shots.
            lastFire_ = fire;
            if (fire && !wasFire)
                session_.gameHooks().revealNextShadowFinalsShot();
        }
    } catch (const std::exception& e) {
        AppLogger::log(std::string("Error in finals state listener: ") + e.what(), "HomeScreen",
                       LogLevel::error);
    }
}

FinalsFlow::~FinalsFlow() {
    // Disconnecting comes first, so that nothing the controller emits while it is being disposed
    // reaches the session or this flow.
    controller_.disconnect();
    controller_.dispose();
}

MatchFlow::Sighting FinalsFlow::sighting() const {
    return {controller_.currentPhase() == FinalsPhase::sighting};
}

// Gives the reason for ignoring a shot, or nothing when it may be filed. Sighting is tested first
// because its shots are accepted whatever the match count. Break comes before load, so a shot that
// falls under both is reported as fired in a break.
std::optional<std::string> FinalsFlow::dropReason() const {
    if (controller_.currentPhase() == FinalsPhase::sighting)
        return std::nullopt;
    if (controller_.isBreak())
        return std::string(kBreakActive);
    if (controller_.isLoadCommand())
        return std::string(kLoadActive);
    if (shotsInFinal(session_, *this, 9) >= kMatchShots)
        return maxShotsReached(kMatchShots);
    return std::nullopt;
}

// Sighting shots are never late; outside the sighting a shot is late as soon as the controller has
// stopped.
bool FinalsFlow::isLateShot() const {
    return controller_.currentPhase() != FinalsPhase::sighting && controller_.isStopped();
}

// Two series of five and seven of two make the 24 shots of the nine series: 10 + 14. The resume
// arithmetic relies on this split.
int FinalsFlow::shotsPerSeries(int seriesIndex) const {
    return seriesIndex <= 1 ? 5 : 2;
}

// Sighting shots must not reach shotCompleted, since the controller would count them towards the
// current match series.
bool FinalsFlow::matchShotFiled(const Shot&) {
    if (controller_.currentPhase() != FinalsPhase::sighting)
        controller_.shotCompleted();
    return true;
}

void FinalsFlow::begin() {
    // The nine series must exist before the controller runs, because seriesAdvanced later moves
    // the session to them by index.
    appendSeriesUpTo(session_, 9);
    session_.setShowSightingPage(true);
    controller_.updatePhase(FinalsPhase::sighting);
}

void FinalsFlow::reset() {
    controller_.restart();
}

// Rebuilds the controller's position from the shots in each series. The first series short of its
// quota is where the match goes on, and the stored phase matters only when no match shot was
// fired.
void FinalsFlow::resume(const Session& stored) {
    appendSeriesUpTo(session_, 9);
    if (stored.currentPhase == MatchPhase::complete) {
        controller_.restoreCompleted();
        return;
    }
    // The stored map tells whether the sighting was over; the series tell where the match stood.
    std::optional<FinalsPhase> storedPhase;
    Duration timeLimit{0};
    if (const std::optional<Json>& map = session_.sessionMetadata().finalsState) {
        if (const std::optional<std::string> text = json::string(*map, "currentPhase"))
            storedPhase = finalsPhaseFromText(*text);
        const std::optional<std::int64_t> limit = json::integer(*map, "timeLimit");
        // A stored limit is accepted from 0 to 86400 seconds, one day. A missing or out-of-range
        // value leaves the limit at zero.
        if (limit && *limit >= 0 && *limit <= 24 * 3600)
            timeLimit = seconds(*limit);
    }
    int counts[9];
    int total = 0;
    for (int i = 0; i < 9; ++i) {
        // Counts are capped at the quota, so surplus stored shots can't push the position past its
        // series.
        counts[i] = std::min(matchShotsIn(stored, static_cast<std::size_t>(i)), shotsPerSeries(i));
        total += counts[i];
    }
    // Without match shots the series can't tell a running sighting from a first stage in which
    // nothing has been fired yet. The stored phase decides, and without one the sighting starts
    // again.
    if (total == 0) {
        if (!storedPhase || *storedPhase == FinalsPhase::sighting) {
            controller_.updatePhase(FinalsPhase::sighting);
            return;
        }
        controller_.resumeAt(FinalsPhase::firstStage, 0, 0);
    } else if (counts[0] < 5) {
        controller_.resumeAt(FinalsPhase::firstStage, 0, counts[0]);
    } else if (counts[1] < 5) {
        controller_.resumeAt(FinalsPhase::firstStage, 1, counts[1]);
    } else {
        int inStage = 0;
        int series = -1;
        // Looks for the first two-shot series that isn't full and adds up the full ones before it.
        // For counts 5, 5, 2, 1 it stops at index 3 with inStage 2, so the controller resumes in
        // series 3 with one shot there and 2 + 1 = 3 in the stage.
        for (int i = 2; i < 9; ++i) {
            if (counts[i] < 2) {
                series = i;
                break;
            }
            inStage += counts[i];
        }
        // All series are full although the stored session wasn't marked complete, so the
        // controller is moved into the completed phase instead of being restored as already
        // finished.
        if (series < 0) {
            controller_.updatePhase(FinalsPhase::completed);
            return;
        }
        controller_.resumeAt(FinalsPhase::secondStage, series, counts[series],
                             inStage + counts[series]);
    }
    // The stored time stands until the controller's countdown sets its own.
    session_.setRemainingTime(timeLimit);
}

// Writes the map that resume reads back, so the currentPhase and timeLimit keys must stay the same
// in both. The time is cut to whole seconds: 74.9 seconds is stored as 74. Without a player the id
// is "practice".
std::optional<Json> FinalsFlow::finalsState() const {
    const auto& player = session_.config().player;
    return Json{
        {"currentPhase", finalsPhaseText(controller_.currentPhase())},
        {"timeLimit", static_cast<std::int64_t>(
                          std::chrono::duration_cast<seconds>(session_.remainingTime()).count())},
        {"isComplete", controller_.isComplete()},
        {"playerId", player ? player->id : std::string("practice")}};
}

void FinalsFlow::dispose() {
    controller_.dispose();
}

// --- The three-positions final -------------------------------------------------------------------

Finals3PFlow::Finals3PFlow(MatchSession& session, AnnouncementService* announcer)
    : session_(session), controller_(announcer) {
    Finals3PController* c = &controller_;
    MatchSession* s = &session_;
    connect(c, &Finals3PController::remainingTimeChanged, c,
            [s](Duration remaining) { s->setRemainingTime(remaining); });
    connect(c, &Finals3PController::phaseEntered, c, [s](Finals3PPhase phase) {
        if (phase == Finals3PPhase::kneelingSighting)
            s->setShowSightingPage(true);
        else if (phase == Finals3PPhase::kneelingProneMatch)
            s->setShowSightingPage(false);
        else if (phase == Finals3PPhase::completed)
            s->handleMatchComplete();
    });
    connect(c, &Finals3PController::seriesAdvanced, c, [s](int index) { s->moveToSeries(index); });
    connect(c, &Finals3PController::zeroShot, c,
            [s](const ZeroShotRecord& r) { s->fileZeroShot(r.seriesIndex, r.timestamp); });
    connect(c, &Finals3PController::positionPrompt, this,
            [this](RiflePosition position) { setPrompt(true, position); });
    // The block's clock may end it while the prompt waits for an answer: the prompt goes with it.
    connect(c, &Finals3PController::changed, this, [this] {
        if (showPositionPrompt_ && !blockRunning())
            setPrompt(false, std::nullopt);
    });
}

Finals3PFlow::~Finals3PFlow() {
    controller_.disconnect();
    controller_.dispose();
}

// True only in the kneeling and prone block, outside its breaks and before the session is
// complete. The prompt, the start button and the three handlers depend on it.
bool Finals3PFlow::blockRunning() const {
    return session_.currentPhase() != MatchPhase::complete &&
           controller_.phase() == Finals3PPhase::kneelingProneMatch && !controller_.isBreak();
}

// The single place where the prompt changes. A request to show it outside the running block is
// turned into hiding it, and promptChanged is emitted on each call, even when the values stay the
// same.
void Finals3PFlow::setPrompt(bool shown, std::optional<RiflePosition> position) {
    if (shown && !blockRunning()) {
        shown = false;
        position = std::nullopt;
    }
    showPositionPrompt_ = shown;
    promptPosition_ = position;
    emit promptChanged();
}

void Finals3PFlow::ensureSeries() {
    // The KX Finals and Shadow Finals set-ups count fewer series than the final's five.
    appendSeriesUpTo(session_, kSeries);
}

bool Finals3PFlow::showStartMatchButton() const {
    return !showPositionPrompt_ && blockRunning() &&
           controller_.kpPosition() == KPBlockPosition::proneSighting;
}

void Finals3PFlow::handleStartMatch() {
    if (disposed_ || !blockRunning())
        return;
    controller_.startProneMatch();
    setPrompt(false, std::nullopt);
}

void Finals3PFlow::handleStartSighting() {
    if (disposed_ || !blockRunning())
        return;
    controller_.dismissPositionPrompt();
    // The prompt is hidden but its position is kept, because handleSkipSighting needs it if the
    // shooter decides to skip after the sighting has begun.
    setPrompt(false, promptPosition_);
}

void Finals3PFlow::handleSkipSighting(
    const std::function<void(RiflePosition, std::function<void(bool)>)>& ask) {
    if (disposed_ || !blockRunning() || !promptPosition_ || !ask)
        return;
    // The answer arrives through a callback that can outlive this flow. The guarded pointer turns
    // null when the flow is destroyed, and disposed_ covers a flow that still exists but has been
    // shut down.
    QPointer<Finals3PFlow> self(this);
    // The answer may come after the block or the match has ended: it then changes nothing.
    ask(*promptPosition_, [self](bool skip) {
        if (!self || self->disposed_ || !skip || !self->blockRunning())
            return;
        self->controller_.skipPositionSighting();
        self->setPrompt(false, std::nullopt);
    });
}

MatchFlow::Sighting Finals3PFlow::sighting() const {
    return {controller_.isSightingState()};
}

// Follows the same order as the other final: sighting shots pass first, then break, load and the
// shot limit are tested.
std::optional<std::string> Finals3PFlow::dropReason() const {
    if (controller_.isSightingState())
        return std::nullopt;
    if (controller_.isBreak())
        return std::string(kBreakActive);
    if (controller_.isLoadCommand())
        return std::string(kLoadActive);
    if (shotsInFinal(session_, *this, kSeries) >= kMatchShots)
        return maxShotsReached(kMatchShots);
    return std::nullopt;
}

bool Finals3PFlow::isLateShot() const {
    return !controller_.isSightingState() && controller_.isStopped();
}

// Two series of ten and three of five give 35 shots over the final's five series.
int Finals3PFlow::shotsPerSeries(int seriesIndex) const {
    return seriesIndex <= 1 ? 10 : 5;
}

bool Finals3PFlow::matchShotFiled(const Shot&) {
    if (!controller_.isSightingState())
        controller_.shotCompleted();
    return true;
}

void Finals3PFlow::begin() {
    ensureSeries();
    session_.setShowSightingPage(true);
    controller_.startFinals();
}

void Finals3PFlow::reset() {
    ensureSeries();
    setPrompt(false, std::nullopt);
    controller_.restart();
}

// Hands the controller the raw shot count of each of the five series together with the session's
// remaining time; the controller works out the position from them. A completed session is only
// restored and does not run again.
void Finals3PFlow::resume(const Session& stored) {
    ensureSeries();
    if (stored.currentPhase == MatchPhase::complete) {
        controller_.restoreCompleted();
        return;
    }
    const Finals3PController::Progress progress{matchShotsIn(stored, 0), matchShotsIn(stored, 1),
                                                matchShotsIn(stored, 2), matchShotsIn(stored, 3),
                                                matchShotsIn(stored, 4)};
    controller_.resumeAt(progress, session_.remainingTime());
}

void Finals3PFlow::matchCompleted() {
    setPrompt(false, std::nullopt);
}

void Finals3PFlow::dispose() {
    // The flag stops the prompt handlers, including a skip answer that comes in after disposal.
    disposed_ = true;
    controller_.dispose();
}

// --- The three-positions match -------------------------------------------------------------------

Rifle3PFlow::Rifle3PFlow(MatchSession& session) : session_(session), plain_(session) {
    connect(&controller_, &Rifle3PController::sightingPromptRequested, this,
            [this](RiflePosition position) { setPrompt(true, position); });
    connect(&controller_, &Rifle3PController::matchCompleted, this,
            [this] { session_.handleMatchComplete(); });
}

Rifle3PFlow::~Rifle3PFlow() {
    controller_.dispose();
}

// A third of the match, held between 10 and 20: 60 shots give 20 per position, 30 give 10, and 120
// would give 40 but is cut to 20. The result is never zero, so resume can divide by it.
int Rifle3PFlow::shotsPerPositionFor(long long matchShots) {
    return static_cast<int>(std::clamp<long long>(matchShots / 3, 10, 20));
}

// Rounds up to whole series of ten. 60 shots need (60 + 9) / 10 = 6 series; 40 shots give 13 per
// position, so 39 in all and (39 + 9) / 10 = 4 series.
int Rifle3PFlow::seriesFor(long long matchShots) {
    return (3 * shotsPerPositionFor(matchShots) + 9) / 10;
}

// Read from the controller's state, so it holds for this match only after start or resume has set
// the shots per position.
int Rifle3PFlow::quota() const {
    return 3 * controller_.state().shotsPerPosition;
}

int Rifle3PFlow::seriesPerPosition() const {
    return std::clamp(controller_.state().shotsPerPosition / 10, 1, 2);
}

std::string Rifle3PFlow::seriesLabel(int seriesIndex) const {
    return Rifle3PConfig::getSeriesLabel(seriesIndex, seriesPerPosition());
}

bool Rifle3PFlow::matchOver() const {
    return session_.currentPhase() == MatchPhase::complete;
}

void Rifle3PFlow::setPrompt(bool shown, std::optional<RiflePosition> position) {
    // A complete match asks for no change of position: its clock may have ended it during one.
    if (shown && matchOver()) {
        shown = false;
        position = std::nullopt;
    }
    showPositionPrompt_ = shown;
    promptPosition_ = position;
    emit promptChanged();
}

// The button belongs to the sighting between two positions. The initial sighting is left out
// because sightingEnded closes that one.
bool Rifle3PFlow::showStartMatchButton() const {
    const Rifle3PState& s = controller_.state();
    return !showPositionPrompt_ && !matchOver() && !s.isInitialSighting &&
           s.currentPhase == Position3PPhase::sighting;
}

void Rifle3PFlow::handleStartMatch() {
    if (disposed_ || matchOver())
        return;
    controller_.startMatchPhase();
    setPrompt(false, std::nullopt);
}

void Rifle3PFlow::handleStartSighting() {
    if (disposed_ || matchOver())
        return;
    controller_.dismissSightingPrompt();
    // Keeps the position while hiding the prompt, so that the sighting can still be skipped later.
    setPrompt(false, promptPosition_);
}

void Rifle3PFlow::handleSkipSighting(
    const std::function<void(RiflePosition, std::function<void(bool)>)>& ask) {
    if (disposed_ || matchOver() || !promptPosition_ || !ask)
        return;
    QPointer<Rifle3PFlow> self(this);
    // The answer may come after the match has ended: it then changes nothing.
    ask(*promptPosition_, [self](bool skip) {
        if (!self || self->disposed_ || !skip || self->matchOver())
            return;
        self->controller_.skipSighting();
        self->setPrompt(false, std::nullopt);
    });
}

MatchFlow::Sighting Rifle3PFlow::sighting() const {
    const Rifle3PState& s = controller_.state();
    return {s.isInitialSighting || s.currentPhase == Position3PPhase::sighting};
}

bool Rifle3PFlow::matchShotFiled(const Shot& shot) {
    controller_.onShotReceived(shot.decimalScore);
    return false;
}

// Compares the filed match shots with the quota before the plain flow sees the series. With 20
// shots per position the quota is 60, so the end of the second series, at 20 shots, goes to the
// plain flow and the sixth ends the match.
void Rifle3PFlow::seriesComplete() {
    // The half match has three series and ends with its 30th shot, not after a fourth series.
    if (session_.matchShotCount() >= quota()) {
        session_.handleMatchComplete();
        return;
    }
    plain_.seriesComplete();
}

void Rifle3PFlow::start() {
    // The controller is set up first, because endInitialSighting has to act on the fresh state.
    // The session's phase must already be set when this runs.
    controller_.initializeMatch(shotsPerPositionFor(session_.matchTotalShots()));
    // Without a sighting period the match begins with the kneeling match shots.
    if (session_.currentPhase() == MatchPhase::match ||
        session_.currentPhase() == MatchPhase::complete)
        controller_.endInitialSighting();
}

void Rifle3PFlow::begin() {
    start();
}

void Rifle3PFlow::reset() {
    setPrompt(false, std::nullopt);
    start();
}

// Replays the stored match shots into a new controller state. The running count t alone fixes
// position, phase and shots in position; series borders play no part.
void Rifle3PFlow::resume(const Session& stored) {
    const int n = shotsPerPositionFor(session_.matchTotalShots());
    Rifle3PState state = Rifle3PState::initial(n);
    // Still before the match shots, so the initial state with its sighting is restored unchanged.
    if (stored.currentPhase != MatchPhase::match && stored.currentPhase != MatchPhase::complete) {
        controller_.restore(state);
        return;
    }
    // The shots of the match in firing order: the first quota kneeling, then prone, standing.
    int t = 0;
    for (const Series& series : stored.series)
        for (const Shot& shot : series.shots) {
            // Leaves only the inner loop, but later series stop at their first shot too, so t ends
            // at 3 * n at most and t / n below stays within the three positions.
            if (t >= 3 * n)
                break;
            // The cast relies on the enumerators standing in firing order from zero. With n = 20,
            // shots 0 to 19 score for kneeling, 20 to 39 for prone and 40 to 59 for standing.
            double& score = state.positionScores[static_cast<RiflePosition>(t / n)];
            score = tenths::add(score, shot.decimalScore);
            ++t;
        }
    state.isInitialSighting = false;
    state.totalMatchShots = t;
    std::optional<RiflePosition> prompt;
    if (t >= 3 * n) {
        state.currentPosition = RiflePosition::standing;
        state.currentPhase = Position3PPhase::match;
        state.shotsInPosition = n;
    } else if (t > 0 && t % n == 0) {
        // A position's quota was the last thing fired: its successor's sighting with the prompt.
        state.currentPosition = static_cast<RiflePosition>(t / n);
        state.currentPhase = Position3PPhase::sighting;
        state.showSkipSightingPrompt = true;
        prompt = state.currentPosition;
    } else {
        state.currentPosition = static_cast<RiflePosition>(t / n);
        state.currentPhase = Position3PPhase::match;
        // With n = 20, t = 25 gives the second position with 5 shots fired in it.
        state.shotsInPosition = t % n;
    }
    controller_.restore(state);
    // Shown after the restore, so listeners to promptChanged find the controller already in the
    // new sighting. setPrompt turns the request down if the session is complete.
    if (prompt)
        setPrompt(true, prompt);
}

void Rifle3PFlow::sightingEnded() {
    controller_.endInitialSighting();
}

void Rifle3PFlow::matchCompleted() {
    // Clears the position as well as the prompt, so nothing remains for a later skip request to
    // act on.
    setPrompt(false, std::nullopt);
}

bool Rifle3PFlow::holdsWholeMatch() const {
    // Its last series' tenth shot is the match's last: the series rule would never end it.
    return session_.matchShotCount() >= quota();
}

void Rifle3PFlow::dispose() {
    disposed_ = true;
    controller_.dispose();
}

}  // namespace korvex
