/*
 * Runs one race between the shooter and a recorded opponent, turning match events into calls on
 * the race service and the service's answers into screen updates. start() opens the session and
 * matchShot() passes in the shooter's shots, while revealNext() releases the opponent's, either
 * after a delay or on request. complete() takes the result, stores it when both ids are known and
 * shows it. started_ and completed_ say whether this screen has a race, and service().isActive()
 * whether the service still runs one, so the handlers check both before acting. matchEndRecord()
 * has to be asked before complete(), which ends the race.
 */
#include "shadow/shadow_finals_home_hooks.h"

#include <QDebug>

#include <exception>

#include "core/crash_point.h"
#include "core/format.h"
#include "core/logging/app_logger.h"
#include "database/database_helper.h"
#include "match/match_session.h"
#include "shadow/shadow_finals_recovery.h"

namespace korvex {

namespace {

constexpr const char* kTag = "HomeScreen";

// The tie is tested first, so a tied result reads TIE whatever isWin holds.
std::string outcome(const ShadowFinalsResult& r) {
    return r.isTied ? "TIE" : r.isWin ? "WIN" : "LOSS";
}

}  // namespace

ShadowFinalsHomeHooks::ShadowFinalsHomeHooks(Context context, QObject* parent)
    : QObject(parent),
      context_(std::move(context)),
      reveal_(QStringLiteral("shadowFinalsRevealTimer"), kRevealDelayMs) {
    // The timer only wakes the handler; onRevealTimer() decides whether the reveal is really due.
    connect(&reveal_.timer(), &QTimer::timeout, this, &ShadowFinalsHomeHooks::onRevealTimer);
}

ShadowFinalsHomeHooks::~ShadowFinalsHomeHooks() {
    reveal_.cancel();
}

// Replaces all four callbacks given at construction, so an empty argument here clears the earlier
// one.
void ShadowFinalsHomeHooks::attachScreen(
    std::function<MatchSession*()> session, std::function<bool()> stillShown,
    std::function<void()> redraw,
    std::function<void(const ShadowFinalsResult&, const std::optional<std::string>&)> showResult) {
    context_.session = std::move(session);
    context_.stillShown = std::move(stillShown);
    context_.redraw = std::move(redraw);
    context_.showResult = std::move(showResult);
}

ShadowFinalsService& ShadowFinalsHomeHooks::service() const {
    return context_.service ? *context_.service : ShadowFinalsService::instance();
}

bool ShadowFinalsHomeHooks::stillShown() const {
    return !context_.stillShown || context_.stillShown();
}

// May be called with no callback or after the screen has gone; both cases do nothing, so callers
// need no check of their own.
void ShadowFinalsHomeHooks::redraw() {
    if (context_.redraw && stillShown())
        context_.redraw();
}

// Starts one race per object: started_ is never set back, so a second call does nothing even after
// the race has ended. A start that failed leaves it false and may be tried again.
void ShadowFinalsHomeHooks::start(MatchMode mode) {
    if (!handles(mode) || started_)
        return;
    const MatchConfig& c = context_.config;
    try {
        ShadowFinalsService& s = service();
        // Both values are dereferenced below, so neither may be missing.
        if (!c.shadowFinalsOpponent || !c.shadowFinalsTier) {
            AppLogger::log("Cannot initialize Shadow Finals: missing opponent or tier", kTag,
                           LogLevel::error);
            // A race left from an earlier screen is not this match's: the service holds none.
            s.stop();
            return;
        }
        // One empty list per stage, because revealNext() indexes this vector by stage and drops a
        // shot whose stage has no list.
        opponentSeriesShots_.assign(kShadowFinalsStageCount, {});
        // A configuration without an event type is raced as 10m air pistol.
        const EventType event = c.eventType.value_or(EventType::airPistol10m);
        const std::string label =
            event == EventType::airRifle10m ? "10m Air Rifle Finals" : "10m Air Pistol Finals";
        // Without a player the race shows "YOU" and no country; a player without a country also
        // gives an empty one.
        const bool ok = s.startSession(label, event, *c.shadowFinalsOpponent, *c.shadowFinalsTier,
                                       c.player ? c.player->name : std::string("YOU"),
                                       c.player ? c.player->country.value_or("") : std::string());
        if (!ok) {
            opponentSeriesShots_.clear();
            return;
        }
        // Set only once the service has accepted the session, and before redraw(), since
        // opponentShotsBySeries() answers nothing while it is false.
        started_ = true;
        AppLogger::log("Shadow Finals initialized: vs " + c.shadowFinalsOpponent->name + " (" +
                           c.shadowFinalsOpponent->nation + ") @ " +
                           c.shadowFinalsOpponent->competition,
                       kTag);
        redraw();
    } catch (const std::exception& e) {
        AppLogger::log(std::string("Error initializing Shadow Finals: ") + e.what(), kTag,
                       LogLevel::error);
    }
}

// Passes the shot to the race if there is one, then calls done() in every mode, also when the race
// was skipped or an exception was caught and logged.
void ShadowFinalsHomeHooks::matchShot(MatchMode mode, const Shot& shot, bool /*isVirtualShot*/,
                                      std::function<void()> done) {
    // The service may be the program's shared instance, so an active service alone does not mean
    // that the race is this screen's.
    if (handles(mode) && isRacing() && service().isActive()) {
        try {
            // A reveal still waiting belongs before this shot: made now, the opponent never
            // falls a shot behind for the rest of the race.
            if (reveal_.isPending()) {
                // Cancelled before the reveal is made by hand; otherwise the timer would later
                // release a second shot for the same wait.
                reveal_.cancel();
                revealNext();
            }
            const auto result = service().processUserShot(shot);
            redraw();
            // Without a result for the shot there is nothing to print and no delay is started.
            if (result) {
                qDebug().noquote() << QString::fromStdString(
                    "[ShadowFinals] Shot " + std::to_string(result->userShotCount) + ": User " +
                    format::fixed(result->userValue, 1) + " | Opp " +
                    format::fixed(result->opponentValue, 1) +
                    " | Gap: " + format::fixed(result->gap, 1));
                // Shots 1 to 4 of stages 0 and 1 start the delay. At stageIndex 1, shotInStage 4
                // passes and shotInStage 5 does not; that reveal, like those of the later stages,
                // is left to revealNextShadowFinalsShot().
                if (result->stageIndex <= 1 && result->shotInStage < 5)
                    reveal_.start();
            }
        } catch (const std::exception& e) {
            AppLogger::log(std::string("Error processing Shadow Finals shot: ") + e.what(), kTag,
                           LogLevel::error);
        }
    }
    // Outside the try block, so an error in the race does not hold up the match itself.
    done();
}

void ShadowFinalsHomeHooks::onRevealTimer() {
    if (!reveal_.takeIfDue())
        return;
    // If the screen is gone or the service idle, the reveal is given up; nothing here starts the
    // delay again.
    if (!stillShown() || !service().isActive())
        return;
    revealNext();
}

// Reveals at once, without the delay. Whether a race is running is checked in revealNext().
void ShadowFinalsHomeHooks::revealNextShadowFinalsShot() {
    if (!stillShown())
        return;
    revealNext();
}

// The common path of the timer, the direct request and the catch-up in matchShot(). It checks the
// race itself because not all of these callers do.
void ShadowFinalsHomeHooks::revealNext() {
    if (!isRacing() || !service().isActive())
        return;
    // Read before the next shot is taken, so r is the number of shots shown so far. With r = 5 the
    // new shot is number 6: the stage is looked up for 6, while the conversion is given the
    // zero-based 5.
    const int r = service().shotsRevealed();
    const auto recorded = service().getNextOpponentShot();
    if (!recorded)
        return;
    const int stage = shadowFinalsStageIndexForShot(r + 1);
    // A stage outside the lists only keeps the shot out of them; the service has handed it out
    // already, so the redraw and the log line still follow.
    if (stage >= 0 && stage < static_cast<int>(opponentSeriesShots_.size()))
        opponentSeriesShots_[static_cast<std::size_t>(stage)].push_back(
            ShadowMatchService::convertCompetitionShot(*recorded, r));
    redraw();
    qDebug().noquote() << QString::fromStdString(
        "[ShadowFinals] Opponent shot " + std::to_string(r + 1) + " revealed (stage " +
        std::to_string(stage + 1) + ", score " + format::shortest(recorded->score) + ")");
}

// Does nothing once complete() has ended the race, as isRacing() is then false.
void ShadowFinalsHomeHooks::matchReset(MatchMode mode) {
    if (!handles(mode) || !isRacing())
        return;
    // The reset final starts over against the same opponent.
    reveal_.cancel();
    // The lists are emptied only after the service has really restarted; if it refuses, the shots
    // already shown stay.
    if (!service().restart())
        return;
    opponentSeriesShots_.assign(kShadowFinalsStageCount, {});
    redraw();
}

// Ends the race once. Storing and showing are separate steps, so a result that could not be stored
// is still shown.
void ShadowFinalsHomeHooks::complete(MatchMode mode) {
    if (!handles(mode) || !isRacing() || !service().isActive())
        return;
    try {
        // A waiting reveal must not fire into a race that is being closed.
        reveal_.cancel();
        const auto result = service().completeMatch();
        // Without a result completed_ stays false, so the race still counts as running and the
        // call can be repeated.
        if (!result)
            return;
        // Set before the result is stored and shown, so a failure in either cannot lead to a
        // second completion. From here on shots, resets and matchEndRecord() pass this race by.
        completed_ = true;
        AppLogger::log("Shadow Finals result: " + format::fixed(result->userTotal, 1) + " vs " +
                           result->opponent.name + " " + format::fixed(result->opponentTotal, 1) +
                           " (" + outcome(*result) + ", margin " +
                           format::fixed(result->margin, 1) + ")",
                       kTag);
        MatchSession* match = context_.session ? context_.session() : nullptr;
        std::optional<std::string> playerId;
        // An empty id counts as no player, both for storing and for the result page.
        if (match && match->currentPlayer() && !match->currentPlayer()->id.empty())
            playerId = match->currentPlayer()->id;
        const std::string sessionId = match ? match->sessionId() : std::string();
        DatabaseHelper* db = context_.database ? context_.database : &DatabaseHelper::instance();
        // The row needs the player and the session; lacking either, the result is shown but not
        // stored.
        if (playerId && !sessionId.empty()) {
            // Has its own handler so that a database error is logged here and does not skip the
            // result page below.
            try {
                const ShadowFinalsSessionInput row =
                    shadowFinalsResultRow(*result, sessionId, *playerId,
                                          context_.config.competitionEventCode.value_or(""));
                // storeOwedShadowFinalsResults() reaches the same two named points around its own
                // write, so a name stands for the same moment on both paths.
                crash_point::reach("shadow_finals.before_result");
                // With the mark that the match's end has its race: a start after a crash before
                // here races the stored match again instead.
                const bool stored = db->storeShadowFinalsResult(row);
                crash_point::reach("shadow_finals.result_written");
                if (stored)
                    AppLogger::log("Shadow Finals session persisted", kTag);
                else
                    AppLogger::log(
                        "Shadow Finals persistence failed: the session's result is "
                        "stored already",
                        kTag, LogLevel::error);
            } catch (const std::exception& e) {
                AppLogger::log(std::string("Shadow Finals persistence failed: ") + e.what(), kTag,
                               LogLevel::error);
            }
        }
        // The match's own completion notice goes first, so that the race result takes its place.
        if (match)
            match->hideMatchComplete();
        if (stillShown() && context_.showResult)
            context_.showResult(*result, playerId);
    } catch (const std::exception& e) {
        AppLogger::log(std::string("Error completing Shadow Finals: ") + e.what(), kTag,
                       LogLevel::error);
    }
}

// Answers only between start() and complete(), while the opponent and the session can still be
// read from the service.
std::optional<Json> ShadowFinalsHomeHooks::matchEndRecord(MatchMode mode) const {
    if (!handles(mode) || !isRacing())
        return std::nullopt;
    const ShadowFinalsService& s = service();
    // Both pointers are dereferenced below, so an active service without either gives no record.
    if (!s.isActive() || !s.opponent() || !s.session())
        return std::nullopt;
    return shadowFinalsRaceRecord(*s.opponent(), *s.session(),
                                  context_.config.competitionEventCode.value_or(""));
}

std::optional<std::vector<std::vector<Shot>>> ShadowFinalsHomeHooks::opponentShotsBySeries() const {
    // Tests started_ and not isRacing(), so the revealed shots can still be read after the race
    // has ended.
    if (!started_)
        return std::nullopt;
    return opponentSeriesShots_;
}

}  // namespace korvex
