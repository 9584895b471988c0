/*
 * Runs one catch-up match at a time, from loading the player's progress to storing the result and
 * its certificates. initializeForPlayer has to succeed first; startSession then draws the virtual
 * shots and opens the session, processShot counts virtual and real shots one by one, and
 * finishSession judges the total and closes the session through endSession. Opening a session and
 * counting a shot write to the database before they change the members, so a failed write leaves
 * the previous state in force. The public calls catch and log their errors, and callers learn of
 * them from the return value.
 */
#include "games/catch_me_service.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>

#include "core/format.h"
#include "core/scoring/target_scorer.h"
#include "database/database_helper.h"

namespace korvex {

namespace {
constexpr const char* kTag = "CatchMeService";
// Not owned: whoever registers a service with setInstance keeps control of its lifetime.
CatchMeService* g_instance = nullptr;

// The ceiling used by the elimination test. It must match the score processShot counts: tenths for
// the air rifle, so 10.9, and whole rings for the other events, so 10.
double maxShotValue(EventType event) {
    return event == EventType::airRifle10m ? 10.9 : 10.0;
}
}  // namespace

// The generator lives inside the lambda, so the returned source holds no state and copies of it do
// not affect each other.
UniformSource freshRandomSource() {
    return [] {
        std::random_device seed;
        std::mt19937_64 generator(seed());
        return std::uniform_real_distribution<double>(0.0, 1.0)(generator);
    };
}

// The database is kept as a reference and must outlive the service. An empty random source is
// replaced here, so uniform() can call random_ without a check; passing a fixed source makes the
// drawn shots repeatable.
CatchMeService::CatchMeService(DatabaseHelper& database, const Clock* clock, UniformSource random,
                               QObject* parent)
    : QObject(parent),
      database_(database),
      clock_(clock),
      random_(random ? std::move(random) : freshRandomSource()) {}

CatchMeService::~CatchMeService() {
    // Clears the global pointer just for the registered service, so destroying another instance
    // leaves the registration alone.
    if (g_instance == this)
        g_instance = nullptr;
}

CatchMeService* CatchMeService::instance() {
    return g_instance;
}
void CatchMeService::setInstance(CatchMeService* service) {
    g_instance = service;
}

std::optional<GameStage> CatchMeService::currentStage() const {
    if (!progress_)
        return std::nullopt;
    return progress_->currentStage;
}

// Guards the draws against a source that breaks its [0, 1) contract. A NaN or infinity becomes 0,
// since converting it to int would be undefined, and 1.0 is pulled down to the largest double
// below 1.
double CatchMeService::uniform() {
    const double u = random_();
    return std::isfinite(u) ? std::clamp(u, 0.0, std::nextafter(1.0, 0.0)) : 0.0;
}

int CatchMeService::drawWholeNumber(int from, int span) {
    return from + std::min(span, static_cast<int>(uniform() * (span + 1)));
}

int CatchMeService::drawVirtualShotCount(GameStage stage) {
    const int smallest = catch_me_rules::minVirtualShots(stage);
    return drawWholeNumber(smallest, catch_me_rules::maxVirtualShots(stage) - smallest);
}

// Like the other setters, this stores first and emits second, so a directly connected slot already
// reads the new value. The signal is sent even when the value did not change.
void CatchMeService::setProgress(std::optional<CatchMeProgress> p) {
    progress_ = std::move(p);
    emit progressChanged();
}

void CatchMeService::setSession(std::optional<CatchMeSession> s) {
    session_ = std::move(s);
    emit sessionChanged();
}

void CatchMeService::setActive(bool on) {
    isActive_ = on;
    emit isActiveChanged(on);
}

void CatchMeService::updateStatus(bool initialized, const std::string& message) {
    status_ = CatchMeServiceStatus{initialized, message};
    emit statusChanged();
}

// Loads the stored progress for this player and event, or creates it on first use. Returns false
// on an error, with the message left in status().
bool CatchMeService::initializeForPlayer(const std::string& playerId, EventType event) {
    game_log::debug(
        kTag, "Initializing Darir Ed for player " + playerId + ", event: " + enumQualified(event));
    updateStatus(false, "Initializing...");
    try {
        const std::optional<sql::Row> row =
            database_.getCatchMeProgress(playerId, std::string(enumName(event)));
        // A new row is inserted before it is published, so a failed insert does not leave the
        // service holding progress the database lacks.
        if (!row) {
            CatchMeProgress fresh = CatchMeProgress::newPlayer(event, playerId, now());
            database_.insertCatchMeProgress(fresh.toMap());
            game_log::debug(kTag, "Created new Darir Ed progress for player " + playerId);
            setProgress(std::move(fresh));
        } else {
            setProgress(CatchMeProgress::fromMap(*row, now()));
        }
        updateStatus(true,
                     "Ready - Stage: " + std::string(stages::displayName(progress_->currentStage)));
        game_log::debug(kTag, "Darir Ed initialized successfully");
        return true;
    } catch (const std::exception& e) {
        game_log::error(kTag, "Failed to initialize Darir Ed: " + game_log::describe(e));
        updateStatus(false, "Initialization failed: " + game_log::describe(e));
        return false;
    }
}

// Draws positions around the average the target calls for, then lets the real scorer value each
// position, so score and place on the target agree. Each shot uses three draws in a fixed order:
// aimed value, radial jitter, angle. Changing that order changes the result for a given random
// source.
CatchMeService::Virtual CatchMeService::generateVirtualShots(EventType event, GameStage stage,
                                                             int count, double target) {
    const double avg = catch_me_rules::virtualShotAvg(event, stage, target);
    const double w = catch_me_rules::tenRadius(event);
    const std::shared_ptr<const TargetScorer> scorer = TargetScorerFactory::createScorer(event);
    Virtual v;
    for (int i = 0; i < count; ++i) {
        double aimed;
        // The air rifle spreads evenly within one point either side of the average, while the
        // other events shift it by a whole number from -2 to 2. The clamp keeps the aim on a
        // scoring value: an average of 10.5 plus 0.8 is cut to 10.9.
        if (event == EventType::airRifle10m)
            aimed = std::clamp(avg + (2 * uniform() - 1), 1.0, 10.9);
        else
            aimed = std::clamp(avg + (drawWholeNumber(0, 4) - 2), 1.0, 10.0);
        // Turns the aimed value into a distance, one ten-radius per ring: 10 lands at w, 9 at 2w
        // and 10.9 at 0.1w. The jitter adds at most 0.05w either way, and the clamp keeps the shot
        // between the centre and the scorer's outer radius.
        const double r = std::clamp((11 - aimed) * w + (uniform() - 0.5) * w * 0.1, 0.0,
                                    scorer->getOuterRadius());
        const double angle = uniform() * 2 * std::numbers::pi;
        // Scores are cut down, not rounded: 10.47 becomes 10.4, and outside the air rifle the
        // second floor makes that 10.
        double score = std::floor(scorer->getScore(r) * 10) / 10;
        if (event != EventType::airRifle10m)
            score = std::floor(score);
        v.scores.push_back(score);
        v.positions.push_back({std::cos(angle) * r, std::sin(angle) * r});
    }
    std::string list;
    double sum = 0;
    for (double s : v.scores) {
        list += (list.empty() ? "" : ", ") + format::shortest(s);
        sum += s;
    }
    // With a count of 0 the average is written as N/A, which avoids dividing by zero.
    game_log::debug(
        kTag,
        "Generated " + std::to_string(count) + " virtual shots (scorer-verified):\n  Avg target: " +
            format::fixed(avg, 1) + "\n  Actual scores: [" + list + "]\n  Actual avg: " +
            (v.scores.empty() ? std::string("N/A") : format::fixed(sum / v.scores.size(), 2)));
    return v;
}

// Turns the drawn positions into ordinary shots, valuing them again with the same scorer and the
// same cut to tenths as generateVirtualShots.
std::vector<Shot> CatchMeService::createVirtualShotObjects(const Virtual& v,
                                                           EventType event) const {
    const std::shared_ptr<const TargetScorer> scorer = TargetScorerFactory::createScorer(event);
    const DateTime t = now();
    const int n = static_cast<int>(v.positions.size());
    std::vector<Shot> out;
    for (int i = 0; i < n; ++i) {
        const double x = v.positions[i].x;
        const double y = v.positions[i].y;
        const double radius = std::sqrt(x * x + y * y);
        const double decimal = std::floor(scorer->getScore(radius) * 10) / 10;
        // Timestamps run one second apart and end one second before now: of seven shots, the first
        // is 7 s old and the last 1 s. That keeps firing order and puts them all before the
        // shooter's first shot. The whole score is the decimal one cut down, so 10.4 gives 10, and
        // shotIndex counts from 1.
        out.push_back(Shot{.x = x,
                           .y = y,
                           .score = static_cast<int>(decimal),
                           .decimalScore = decimal,
                           .isInnerTen = radius <= scorer->getInnerTenRadius(),
                           .timestamp = t.subtract(std::chrono::seconds(n - i)),
                           .type = ShotType::match,
                           .shotIndex = i + 1,
                           .radius = radius});
    }
    return out;
}

// Needs loaded progress and an unlocked stage. Any failure, including a failed insert, returns no
// shots and leaves an earlier session as it was.
std::optional<std::vector<Shot>> CatchMeService::startSession(const std::string& sessionId,
                                                              GameStage stage, int matchShots) {
    try {
        if (!progress_)
            throw std::runtime_error("Darir Ed not initialized");
        if (!progress_->isStageUnlocked(stage))
            throw std::runtime_error("Stage " + std::string(stages::displayName(stage)) +
                                     " is not unlocked");
        const EventType event = progress_->eventType;
        // The count comes first because the target depends on it, and the shots in turn are drawn
        // to suit the target.
        const int n = drawVirtualShotCount(stage);
        const double target = catch_me_rules::proRataTargetScore(event, stage, n);
        Virtual v = generateVirtualShots(event, stage, n, target);
        std::vector<Shot> shots = createVirtualShotObjects(v, event);
        double virtualSum = 0;
        for (double s : v.scores)
            virtualSum += s;
        CatchMeSession s = CatchMeSession::create(event, progress_->playerId, sessionId, stage,
                                                  v.positions, target, v.scores, now());
        // At least one shot, so a zero or negative count cannot give a match without an end.
        s.matchShots = std::max(matchShots, 1);
        // The insert stands before the member changes, because it can throw. The shots and the
        // cleared end flag are then set before the first signal, so slots on sessionChanged see
        // the new match whole.
        database_.insertCatchMeSession(s.toMap());
        virtualShots_ = shots;
        sessionEnded_ = false;
        // The id and the shooter's share are copied out now because s is moved into session_ below
        // and the log still needs them.
        const std::string id = s.id;
        const int shooterShots = s.catchUpShots();
        setSession(std::move(s));
        setActive(true);
        updateStatus(true, "Session active - " + std::string(stages::displayName(stage)));
        game_log::debug(kTag, "Started Darir Ed session: " + id +
                                  "\n  Stage: " + std::string(stages::displayName(stage)) +
                                  "\n  Target: " + format::shortest(target) +
                                  "\n  Virtual shots: " + std::to_string(n) +
                                  "\n  Virtual total: " + format::fixed(virtualSum, 1) +
                                  "\n  Required avg for remaining: " +
                                  (shooterShots > 0
                                       ? format::fixed((target - virtualSum) / shooterShots, 2)
                                       : std::string("-")));
        return shots;
    } catch (const std::exception& e) {
        game_log::error(kTag, "Failed to start Darir Ed session: " + game_log::describe(e));
        return std::nullopt;
    }
}

// Counts one shot on a copy of the session, stores the copy and then makes it current. If anything
// throws, the shot is not counted and the caller gets a failure result.
CatchMeShotResult CatchMeService::processShot(const Shot& shot, bool isVirtual) {
    try {
        if (!session_)
            throw std::runtime_error("No active Darir Ed session");
        if (sessionEnded_)
            throw std::runtime_error("The Darir Ed session has ended");
        const CatchMeSession& current = *session_;
        // The air rifle counts tenths and the other events whole rings, the same split
        // maxShotValue uses.
        const double s = current.eventType == EventType::airRifle10m
                             ? shot.decimalScore
                             : static_cast<double>(shot.score);
        const int n = current.totalShots;
        CatchMeSession next = current;
        next.totalShots = n + 1;
        // A virtual shot just advances the count, because its score was handed to the session in
        // startSession. A real score that is not finite is entered as 0, since one NaN would spoil
        // the total for the rest of the match.
        if (!isVirtual) {
            next.shotScores.push_back(std::isfinite(s) ? s : 0.0);
            next.shooterShots += 1;
        }
        const double combined = next.combinedTotal();
        const double target = next.targetScore;
        // Shots still to come after this one.
        const int remaining = current.matchShots - 1 - n;
        bool eliminated = false;
        bool reached = false;
        bool complete = false;
        // Virtual shots cannot decide the match; these tests wait for the shooter's own shots.
        if (!isVirtual) {
            // The match is lost once the average still needed exceeds the best possible shot. An
            // air rifle shooter 20 points behind with one shot left needs 20 > 10.9 and is out;
            // with two left the need is 10 and play goes on. An exact 10.9 still counts as
            // possible. After the last shot nothing remains, so a miss there is left to
            // finishSession.
            eliminated = remaining > 0 && target - combined > 0 &&
                         (target - combined) / remaining > maxShotValue(current.eventType);
            reached = combined >= target;
            // Reaching the target does not complete the match; the shooter fires on to the last
            // shot.
            complete = n + 1 >= current.matchShots || eliminated;
        }
        // Elimination is recorded here, but the session stays open until finishSession is called.
        if (eliminated) {
            next.isGameOver = true;
            next.failureReason =
                "Mathematically eliminated after " + std::to_string(n + 1) + " shots";
        }
        // isTargetReached stays set once it is true, so the message is logged at the first
        // crossing and not again.
        if (reached && !next.isTargetReached) {
            next.isTargetReached = true;
            game_log::debug(kTag, "TARGET REACHED! Combined: " + format::fixed(combined, 1) +
                                      " >= " + format::fixed(target, 1));
        }
        // Stored before setSession, so memory does not run ahead of the database. The result below
        // uses values read out earlier, because next is moved away and current then refers to the
        // replaced session.
        database_.updateCatchMeSession(next.toMap());
        setSession(std::move(next));
        return CatchMeShotResult{.score = s,
                                 .combinedTotal = combined,
                                 .targetScore = target,
                                 .neededAverage = remaining > 0 && combined < target
                                                      ? (target - combined) / remaining
                                                      : 0.0,
                                 .shotsRemaining = remaining,
                                 .gameOver = eliminated,
                                 .targetReached = reached,
                                 .matchComplete = complete};
    } catch (const std::exception& e) {
        game_log::error(kTag, "Failed to process shot: " + game_log::describe(e));
        return CatchMeShotResult::failure();
    }
}

// Judges the running session and ends it. Failures do not escape: the caller tells them from a
// normal end by the saved flag.
GameCompletion CatchMeService::finishSession(std::optional<std::string> photoPath) {
    GameCompletion out;
    try {
        if (!session_)
            throw std::runtime_error("No active Darir Ed session");
        // Reached when an earlier end was begun but the session is still held, for example after
        // its write failed.
        if (sessionEnded_) {
            out.alreadyEnded = true;
            return out;
        }
        const CatchMeSession& s = *session_;
        // Meeting the target exactly is a win, but a session marked as eliminated cannot win.
        const bool success = s.combinedTotal() >= s.targetScore && !s.isGameOver;
        game_log::debug(kTag, "Darir Ed completion: shots " + std::to_string(s.totalShots) +
                                  " (virtual " + std::to_string(s.virtualShotsPlayed()) +
                                  ", shooter " + std::to_string(s.shooterShots) + "), virtual " +
                                  s.formatScore(s.virtualTotal()) + ", shooter " +
                                  s.formatScore(s.shooterTotal()) + ", combined " +
                                  s.formatScore(s.combinedTotal()) + " / target " +
                                  s.formatScore(s.targetScore) + ", success " +
                                  (success ? "true" : "false"));
        const std::string reason =
            s.isGameOver ? "Mathematically eliminated"
                         : "Short by " + s.formatScore(s.targetScore - s.combinedTotal());
        // Set before endSession, which can throw, so a win that could not be stored still comes
        // back as won but without saved.
        out.won = success;
        out.certificate = endSession(success, reason, photoPath);
        out.saved = true;
    } catch (const std::exception& e) {
        game_log::error(kTag, "Failed to complete session: " + game_log::describe(e));
    }
    return out;
}

// Stores the final session, the new progress and the certificates earned, then clears the running
// session. Errors are rethrown so that finishSession does not report the game as saved.
std::optional<KXTrainerCertificate> CatchMeService::endSession(
    bool success, const std::string& reason, const std::optional<std::string>& photoPath) {
    if (!session_ || !progress_)
        return std::nullopt;
    // Raised before the write, so a second finishSession, even from a slot while the end is being
    // stored, does not count the match twice. It stays raised if the write fails, and processShot
    // then refuses further shots.
    sessionEnded_ = true;
    try {
        // Works on stamped copies; session_ and progress_ keep their old values until the end is
        // stored or holdProgress runs.
        auto end = stampGameEnd(*session_, *progress_, success, reason, now());
        CatchMeSession& ended = end.first;
        const CatchMeProgress& next = end.second;
        // The callbacks refer to locals of this function, so they must run before it returns. The
        // certificates are decided from the stamped copies, which carry the result of this match.
        const std::optional<KXTrainerCertificate> certificate = storeGameEnd(
            database_, {.tag = kTag,
                        .listDifferences = true,
                        .writers = {&DatabaseHelper::updateCatchMeSession,
                                    &DatabaseHelper::updateCatchMeProgress,
                                    &DatabaseHelper::getCatchMeProgress},
                        .sessionRowId = ended.id,
                        .endedSession = ended.toMap(),
                        .progress = next,
                        .holdProgress = [&] { setProgress(next); },
                        .won = success,
                        .certificates =
                            [&](const CertificateStore& store) {
                                return decideCertificates(ended, next, photoPath, store);
                            }});
        // Cleared after storing, so a failed write keeps the session readable. Slots on
        // sessionChanged run before isActive_ drops and the virtual shots are cleared.
        setSession(std::nullopt);
        setActive(false);
        virtualShots_.clear();
        updateStatus(true, success ? "Session completed successfully!" : "Session failed");
        game_log::debug(kTag, std::string("Darir Ed session ended: ") +
                                  (success ? "SUCCESS" : "FAILURE") + ", streak " +
                                  std::to_string(next.currentStreak) + ", wins " +
                                  std::to_string(next.totalWins) + ", stage " +
                                  std::string(stages::displayName(next.currentStage)));
        return certificate;
    } catch (const std::exception& e) {
        game_log::error(kTag, "Failed to end session: " + game_log::describe(e));
        throw;
    }
}

// Decides by the same rules as the end of a game but inserts directly and needs no running
// session. An error gives no certificate instead of an exception.
std::optional<KXTrainerCertificate> CatchMeService::generateCertificate(
    const CatchMeSession& session, const CatchMeProgress& progress,
    std::optional<std::string> photoPath) {
    try {
        return decideCertificates(session, progress, photoPath,
                                  [this](const KXTrainerCertificate& c) {
                                      database_.insertKXTrainerCertificate(c.toMap());
                                  });
    } catch (const std::exception& e) {
        game_log::error(kTag, "Failed to generate Darir Ed certificate: " + game_log::describe(e));
        return std::nullopt;
    }
}

// Picks the certificates for a won session. The store callback lets endSession save them together
// with the game's end, while generateCertificate writes them on its own.
std::optional<KXTrainerCertificate> CatchMeService::decideCertificates(
    const CatchMeSession& session, const CatchMeProgress& progress,
    const std::optional<std::string>& photoPath,
    const std::function<void(const KXTrainerCertificate&)>& store) {
    if (!session.isSuccess) {
        game_log::debug(kTag, "No certificate - session not successful");
        return std::nullopt;
    }
    // One time for all certificates of this win, so they carry the same moment.
    const DateTime t = now();
    // The choice rests on the stage and the current streak, so progress must already include this
    // win. The olympic certificate shows the champion base target, not the pro rata target of the
    // session played.
    return awardCertificates(
        session.stage, progress.currentStreak,
        {.olympic =
             [&] {
                 return KXTrainerCertificate::catchMeOlympicCompletion(
                     progress.playerId, session.eventType, journeyFrom(progress.stageUnlockedAt),
                     catch_me_rules::baseTargetScore(session.eventType, GameStage::champion),
                     photoPath, t);
             },
         .stage =
             [&] { return KXTrainerCertificate::catchMeStageCompletion(session, photoPath, t); },
         .championUnlock =
             [&] {
                 return KXTrainerCertificate::catchMeChampionUnlock(
                     session, journeyFrom(progress.stageUnlockedAt), photoPath, t);
             },
         .noOlympic =
             [&] {
                 game_log::debug(kTag, "Darir Ed Champion progress: " +
                                           std::to_string(progress.getWinsForStage(session.stage)) +
                                           "/10 (no certificate)");
             },
         .noStage =
             [&] {
                 game_log::debug(
                     kTag, "Darir Ed stage progress: " + std::to_string(progress.currentStreak) +
                               "/" + std::to_string(stages::requiredWins(session.stage)) +
                               " (no certificate)");
             },
         .olympicStored = [] { game_log::debug(kTag, "RORID IV OLYMPIC CERTIFICATE GENERATED!"); },
         .stageStored =
             [&] {
                 game_log::debug(kTag, "Darir Ed stage completion certificate saved: " +
                                           std::string(stages::displayName(session.stage)));
             },
         .unlockStored =
             [] { game_log::debug(kTag, "Darir Ed Champion Unlock certificate also saved!"); }},
        store);
}

}  // namespace korvex
