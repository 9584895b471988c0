#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "core/clock.h"
#include "database/sql.h"
#include "games/game_progress.h"
#include "games/kx_trainer_certificate.h"

namespace korvex {

// What ending a game session came to. A judged win whose end did not reach the database (a
// failed write or read-back) is told apart from a loss, so that the screen shows the judged
// outcome with "Result could not be saved" rather than a loss or an unsaved streak.
struct GameCompletion {
    bool won = false;           // the judged outcome
    bool saved = false;         // the session's end and the new progress were stored and read back
    bool alreadyEnded = false;  // the session had ended before: nothing was changed
    // The certificate the win earned, stored with the session's end (the one to show when a
    // win earns two).
    std::optional<KXTrainerCertificate> certificate;
    bool ok() const { return won && saved; }
};

class DatabaseHelper;

// The end of one game session, as each game writes its rows.
struct GameEndWrites {
    std::function<void()> session;       // the ended session's row
    std::function<void()> progress;      // the progress after it
    std::function<void()> readBack;      // proves the progress write (game_end::verify)
    std::function<void()> certificates;  // what a won session earned (may do nothing)
};

// A game's row writers on the database.
struct GameRowWriters {
    void (DatabaseHelper::*updateSession)(const sql::Row&);
    void (DatabaseHelper::*updateProgress)(const sql::Row&);
    std::optional<sql::Row> (DatabaseHelper::*getProgress)(const std::string& playerId,
                                                           const std::string& eventType);
};

using CertificateStore = std::function<void(const KXTrainerCertificate&)>;

// Everything one game's session end stores.
struct GameEnd {
    const char* tag;       // the game's log tag
    bool listDifferences;  // a failed read-back lists each differing field first
    GameRowWriters writers;
    std::string sessionRowId;
    Json endedSession;  // the ended session's row
    const GameProgress& progress;
    // The in-memory progress takes the new record (also when its read-back then fails).
    std::function<void()> holdProgress;
    bool won;
    // A won session's certificate decision, each certificate made going to the store.
    std::function<std::optional<KXTrainerCertificate>(const CertificateStore&)> certificates;
};

// The ended session and the progress after it, stamped with `t`.
template <typename Session, typename Progress>
std::pair<Session, Progress> stampGameEnd(const Session& running, const Progress& progress,
                                          bool success, const std::string& reason,
                                          const DateTime& t) {
    Session ended = running;
    ended.isSuccess = success;
    ended.endTime = t;
    ended.duration = t.difference(ended.startTime);
    if (!success)
        ended.failureReason = reason;
    return {std::move(ended), Progress{success ? progress.afterWin(running.stage, t, true)
                                               : progress.afterLoss(t, true)}};
}

// Stores a game session's end in one transaction (game_end::commit), its progress proven by its
// read-back; answers the certificate to show. Throws on failure.
std::optional<KXTrainerCertificate> storeGameEnd(DatabaseHelper& database, const GameEnd& end);

namespace game_end {
// The places inside the end's transaction a crash test stops at.
inline constexpr const char* kAfterSessionRow = "game_end.session_row";
inline constexpr const char* kAfterProgress = "game_end.progress";
inline constexpr const char* kAfterCertificates = "game_end.certificates";

// Stores the end of a game session in one transaction: a crash, a failed write or a read-back
// that differs leaves the whole end (ended session, progress, certificates) or none of it.
// Throws on failure.
void commit(DatabaseHelper& database, const std::string& sessionId, const GameEndWrites& writes);

// Proves the progress write by its read-back: throws when `stored` is missing or differs from
// `written`. `listDifferences`: the game logs each differing field under its tag first.
void verify(const char* tag, const GameProgress& written, const std::optional<sql::Row>& stored,
            bool listDifferences);
}  // namespace game_end

// What a won session's certificates are made of, and the game's own lines about them.
struct CertificateMakers {
    std::function<KXTrainerCertificate()> olympic;
    std::function<KXTrainerCertificate()> stage;
    std::function<KXTrainerCertificate()> championUnlock;
    std::function<void()> noOlympic;  // a champion win short of a tenth in a row
    std::function<void()> noStage;    // a win that did not complete its stage
    std::function<void()> olympicStored;
    std::function<void()> stageStored;
    std::function<void()> unlockStored;
};

// The certificates a won session earns, by the rule the three games share: on the champion
// stage an Olympic certificate at every tenth win of an unbroken run; on the others the stage
// certificate on the win that completed the stage (the streak is then 0), with the champion
// unlock beside the pro one. Each is handed to `store`; answers the one to show.
std::optional<KXTrainerCertificate> awardCertificates(
    GameStage stage, long long streak, const CertificateMakers& makers,
    const std::function<void(const KXTrainerCertificate&)>& store);

namespace game_log {
// The service's own lines: the debug console only.
void debug(const char* tag, const std::string& line);
// Errors: AppLogger::logError under the service's name.
void error(const char* tag, const std::string& line);
// "Exception: <message>" as the services' lines quote a failure.
std::string describe(const std::exception& e);
}  // namespace game_log

// The clock a service reads: the one it was given, else the current one.
inline DateTime serviceNow(const Clock* clock) {
    return clock ? clock->now() : Clock::nowLocal();
}

}  // namespace korvex
