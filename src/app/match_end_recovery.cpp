/*
 * Runs three recovery steps one after another over the same database and returns how many match
 * ends each one settled. Every step goes through one local guard that turns a standard exception
 * into an error line in the log, so the next step still gets its turn.
 */
#include "app/match_end_recovery.h"

#include <exception>
#include <string>

#include "coach/rag_recovery.h"
#include "coach/rag_service.h"
#include "core/logging/app_logger.h"
#include "database/database_helper.h"
#include "shadow/shadow_finals_recovery.h"

namespace korvex {

MatchEndRecovery finishOwedMatchEnds(DatabaseHelper& database, coach::RagService& memory) {
    MatchEndRecovery done;
    // Each step reads what is still owed itself and catches its own failures; this only keeps a
    // failure of one from costing the others.
    auto step = [](const char* what, auto&& body) {
        try {
            body();
        } catch (const std::exception& e) {
            AppLogger::log(std::string(what) + e.what(), "MAIN", LogLevel::error);
        }
    };
    // The assignment happens only after the call returns, so a step that throws leaves its count
    // at 0.
    step("Counting interrupted matches failed: ",
         [&] { done.counted = database.countOwedMatchEnds(); });
    step("Storing interrupted races failed: ",
         [&] { done.races = storeOwedShadowFinalsResults(database); });
    step("Folding interrupted matches failed: ",
         [&] { done.folded = coach::foldOwedMatchEnds(database, memory); });
    // A start with nothing owed adds no line here.
    if (done.counted + done.races + done.folded > 0)
        AppLogger::log("Finished interrupted match ends: " + std::to_string(done.counted) +
                           " counted, " + std::to_string(done.races) + " race results, " +
                           std::to_string(done.folded) + " folded",
                       "MAIN");
    return done;
}

}  // namespace korvex
