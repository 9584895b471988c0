#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/models/player.h"
#include "core/models/session.h"
#include "database/store_types.h"

namespace korvex {

class DatabaseHelper;

// The player profile page's decisions without its widgets: the sessions grouped by mode, the
// pending photo, the contact editor's save, the event added and the PIN changed. Each change is
// written first and only then becomes the page's player.
class ProfileState {
public:
    ProfileState(DatabaseHelper& db, Player player);

    const Player& player() const { return player_; }
    void setPlayer(Player player) { player_ = std::move(player); }

    // ---- Sessions ----
    // Reads the player's sessions (the columns a line shows, SessionListing::profileLine: no
    // series, no shots) and groups them by stored mode text ("MatchMode.match60"), newest first
    // in each group. Throws what the read throws; the groups stay as they were.
    void loadSessions();
    const std::map<std::string, std::vector<Session>>& sessionsByType() const {
        return sessionsByType_;
    }
    // The groups in the declared order of the modes, only those with sessions.
    std::vector<std::pair<MatchMode, std::vector<Session>>> orderedGroups() const;
    // The same groups without copying them: they point into this state until the next load.
    std::vector<std::pair<MatchMode, const std::vector<Session>*>> orderedGroupLists() const;
    static std::map<std::string, std::vector<Session>> groupByMode(std::vector<Session> sessions);

    // ---- Photo ----
    void setPendingPhoto(const std::string& path);
    void cancelPendingPhoto();
    bool hasChanges() const { return hasChanges_; }
    const std::optional<std::string>& newPhotoPath() const { return newPhotoPath_; }
    // Stores the pending photo with the rest of the player as held; throws what the store
    // throws, keeping the pending photo for another try.
    void saveChanges();

    // ---- Contact details ----
    struct ContactEntries {
        std::string mobile, email, club, state, country;
        bool isRightHanded = true;
    };
    // Entries that are empty once trimmed are not given and keep the stored value. Throws when
    // the store could not write them; the player stays as it was.
    void saveContact(const ContactEntries& entries);
    static PlayerProfileChanges contactChanges(const ContactEntries& entries);

    // ---- Events ----
    // Adds the event (ignored when held) and reads the player's events back.
    void addEvent(EventType event);

    // ---- PIN ----
    // nullopt when the entries pass the rules, else the message.
    static std::optional<std::string> checkNewPin(const std::string& newPin,
                                                  const std::string& confirm);
    // Stores the new PIN (trimmed); throws the store's error.
    void changePin(const std::string& newPin);

private:
    DatabaseHelper& db_;
    Player player_;
    std::map<std::string, std::vector<Session>> sessionsByType_;
    std::optional<std::string> newPhotoPath_;
    bool hasChanges_ = false;
};

}  // namespace korvex
