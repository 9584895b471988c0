#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/enums.h"
#include "core/models/player.h"
#include "core/models/session.h"

namespace korvex {

class DatabaseHelper;

// The stored sessions of one player in one mode, for the resume screen: reading them (with the
// store's repair of damaged sessions when none is found), deleting one, and clearing out those
// in which no shot of any kind was fired.
class SessionResumeModel {
public:
    SessionResumeModel(DatabaseHelper& db, std::optional<Player> player, MatchMode mode);

    const std::optional<Player>& player() const { return player_; }
    MatchMode mode() const { return mode_; }
    std::string playerId() const { return player_ ? player_->id : std::string(); }

    // Reads the list, newest first; throws what the reads throw, keeping the list as it was.
    // The listed sessions are rows without their series and shots, holding only what a card
    // shows (SessionListing::resumeCard): wholeSession reads the one that is resumed or shown.
    void load();
    const std::vector<Session>& sessions() const { return sessions_; }

    // The sessions without a single shot, sighting shots counted (rows, as the list).
    std::vector<Session> emptySessions();

    // The session with its series and shots, read strictly (a row of the wrong kind throws, so
    // that a resumed match never saves over rows it could not read); none when it is gone.
    std::optional<Session> wholeSession(const std::string& sessionId);

    // Deletes one session; throws the store's error.
    void deleteSession(const std::string& sessionId);

    // Deletes each session in turn; a failure is logged and the next one tried. Answers how
    // many were deleted.
    int deleteAll(const std::vector<Session>& sessions);

private:
    DatabaseHelper& db_;
    std::optional<Player> player_;
    MatchMode mode_;
    std::vector<Session> sessions_;
};

}  // namespace korvex
