/*
 * Stores the end of a finished game in one database transaction and decides which certificates a
 * win earns. storeGameEnd turns a GameEnd into four callbacks, which commit runs in a fixed order:
 * session row, progress, read-back, certificates. The order matters, since a failed read-back
 * throws before a certificate is made. awardCertificates does no database work itself; it hands
 * each certificate to the store function it is given, which storeGameEnd points at the same
 * DatabaseHelper.
 */
#include "games/game_service_support.h"

#include <QDebug>

#include <stdexcept>

#include "core/crash_point.h"
#include "core/logging/app_logger.h"
#include "database/database_helper.h"

namespace korvex {

namespace game_end {

// The session, progress and readBack callbacks are called unchecked, and an empty std::function
// throws std::bad_function_call, so a caller must set those three; certificates may be left empty.
void commit(DatabaseHelper& database, const std::string& sessionId, const GameEndWrites& writes) {
    database.safeTransaction(
        [&](SQLite::Database&) {
            writes.session();
            crash_point::reach(kAfterSessionRow);
            writes.progress();
            writes.readBack();
            crash_point::reach(kAfterProgress);
            if (writes.certificates)
                writes.certificates();
            crash_point::reach(kAfterCertificates);
        },
        "game_end_" + sessionId);
}

void verify(const char* tag, const GameProgress& written, const std::optional<sql::Row>& stored,
            bool listDifferences) {
    if (!stored)
        throw std::runtime_error("DB verification failed: read-back returned null after write");
    const std::vector<std::string> diffs = written.readBackDifferences(*stored);
    if (diffs.empty())
        return;
    if (listDifferences) {
        std::string lines;
        for (const std::string& d : diffs)
            lines += "\n  " + d;
        game_log::error(tag, "DB VERIFICATION FAILED:" + lines);
    }
    throw std::runtime_error(readBackFailure(diffs));
}

}  // namespace game_end

std::optional<KXTrainerCertificate> storeGameEnd(DatabaseHelper& database, const GameEnd& end) {
    // Filled by the certificates callback through a capture by reference and returned only after
    // commit has returned, so an end that throws hands no certificate to the caller.
    std::optional<KXTrainerCertificate> certificate;
    const GameRowWriters& w = end.writers;
    game_end::commit(
        database, end.sessionRowId,
        {.session = [&] { (database.*w.updateSession)(end.endedSession); },
         .progress =
             [&] {
                 (database.*w.updateProgress)(end.progress.toMap());
                 // Reached only when the progress update did not throw, and run before the
                 // read-back.
                 end.holdProgress();
             },
         .readBack =
             [&] {
                 game_end::verify(
                     end.tag, end.progress,
                     (database.*w.getProgress)(end.progress.playerId,
                                               std::string(enumName(end.progress.eventType))),
                     end.listDifferences);
             },
         .certificates =
             [&] {
                 if (end.won)
                     certificate = end.certificates([&database](const KXTrainerCertificate& c) {
                         database.insertKXTrainerCertificate(c.toMap());
                     });
             }});
    return certificate;
}

std::optional<KXTrainerCertificate> awardCertificates(
    GameStage stage, long long streak, const CertificateMakers& makers,
    const std::function<void(const KXTrainerCertificate&)>& store) {
    auto note = [](const std::function<void()>& line) {
        if (line)
            line();
    };
    if (stage == GameStage::champion) {
        // The lower bound keeps out 0, which is also divisible by 10: streaks of 10 and 20 earn a
        // certificate, 0, 9 and 15 do not.
        if (streak < 10 || streak % 10 != 0) {
            note(makers.noOlympic);
            return std::nullopt;
        }
        KXTrainerCertificate c = makers.olympic();
        store(c);
        note(makers.olympicStored);
        return c;
    }
    // The stage is completed by the streak: after a win it is 0 exactly when this win advanced.
    if (streak != 0) {
        note(makers.noStage);
        return std::nullopt;
    }
    KXTrainerCertificate c = makers.stage();
    store(c);
    note(makers.stageStored);
    if (stage == GameStage::pro) {
        // The unlock is stored as well, but the pro certificate in c is the one returned.
        store(makers.championUnlock());
        note(makers.unlockStored);
    }
    return c;
}

}  // namespace korvex

namespace korvex::game_log {

void debug(const char* tag, const std::string& line) {
    qDebug().noquote() << QString::fromUtf8(tag) << QString::fromStdString(line);
}

void error(const char* tag, const std::string& line) {
    AppLogger::logError(line, tag);
}

std::string describe(const std::exception& e) {
    return std::string("Exception: ") + e.what();
}

}  // namespace korvex::game_log
