/*
 * Reads one player's sessions of one mode from the store and deletes them there. Loading lists
 * light rows and turns to the store's recovery when it finds none, replacing the held list only as
 * its last act. Deleting does not touch the held list, so the caller has to load again to see the
 * change.
 */
#include "players/session_resume_model.h"

#include <algorithm>
#include <exception>

#include "core/logging/app_logger.h"
#include "database/database_helper.h"
#include "players/resume_formats.h"

namespace korvex {

SessionResumeModel::SessionResumeModel(DatabaseHelper& db, std::optional<Player> player,
                                       MatchMode mode)
    : db_(db), player_(std::move(player)), mode_(mode) {}

void SessionResumeModel::load() {
    const std::string id = playerId();
    const Json data = {{"playerId", id}, {"matchType", enumQualified(mode_)}};
    AppLogger::trackSession("", "Loading all sessions for resume", data);
    // One line per session: the rows alone, never their shots (a long history holds tens of
    // thousands). A session without series is listed too; the store's recovery gives such
    // sessions their series back when the player has none of the mode at all.
    std::vector<Session> list = db_.getSessionListings(id, mode_, false, SessionListing::resumeCard);
    // The list is read again after the recovery, so that repaired sessions arrive as the same
    // light rows as the others.
    if (list.empty()) {
        db_.findAndRecoverOrphanedSessions();
        list = db_.getSessionListings(id, mode_, false, SessionListing::resumeCard);
    }
    AppLogger::trackSession("", "Loaded " + std::to_string(list.size()) + " sessions for resume",
                            {{"count", list.size()}, {"matchType", enumQualified(mode_)}});
    if (list.empty()) {
        AppLogger::trackSession("", "No sessions found for resume, triggering recovery");
        // The recovery is asked without a player or mode, so its answer is sifted for both here.
        for (Session& s : db_.findAndRecoverOrphanedSessions()) {
            if (s.playerId == id && s.matchType == mode_)
                list.push_back(std::move(s));
        }
        AppLogger::trackSession(
            "", "Recovery found " + std::to_string(list.size()) + " relevant sessions");
    }
    // Recovered sessions were appended as they came, so the order is made here for either source.
    resume_formats::sortNewestFirst(list);
    sessions_ = std::move(list);
}

std::vector<Session> SessionResumeModel::emptySessions() {
    // Asked of the store, because the held rows carry no series and cannot tell an empty session
    // from a full one.
    return db_.getSessionListings(playerId(), mode_, true);
}

std::optional<Session> SessionResumeModel::wholeSession(const std::string& sessionId) {
    return db_.getSessionToResume(sessionId);
}

void SessionResumeModel::deleteSession(const std::string& sessionId) {
    db_.deleteSession(sessionId);
}

int SessionResumeModel::deleteAll(const std::vector<Session>& sessions) {
    int deleted = 0;
    for (const Session& s : sessions) {
        try {
            db_.deleteSession(s.id);
            // Counted only after the delete returned, so a caller can compare the answer with the
            // number given to see failures.
            ++deleted;
        } catch (const std::exception& e) {
            AppLogger::log("Error deleting session " + s.id + ": " + e.what(), "APP",
                           LogLevel::error);
        }
    }
    return deleted;
}

}  // namespace korvex
