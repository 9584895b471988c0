/*
 * Keeps what the profile page works on: the player's record, the sessions grouped by mode and a
 * photo picked but not yet saved. Each edit is written to the database first and then to the
 * record held here, so an exception from the store leaves that record as it was. loadSessions
 * fills the groups that the two ordered views read. A picked photo waits after setPendingPhoto
 * until saveChanges stores it or cancelPendingPhoto drops it.
 */
#include "players/profile_state.h"

#include "core/clock.h"
#include "database/database_helper.h"
#include "players/player_rules.h"
#include "players/resume_formats.h"

namespace korvex {

ProfileState::ProfileState(DatabaseHelper& db, Player player)
    : db_(db), player_(std::move(player)) {}

std::map<std::string, std::vector<Session>> ProfileState::groupByMode(
    std::vector<Session> sessions) {
    std::map<std::string, std::vector<Session>> groups;
    // Each group sized first, so that no session moves twice.
    std::map<MatchMode, std::size_t> counts;
    // A mode's count starts at 0 on first use. Without sessions there are no counts, both loops
    // over modes do nothing and the result is empty.
    for (const Session& s : sessions) ++counts[s.matchType];
    if (counts.size() == 1) {
        // One mode only: the list is its group as it stands.
        auto& group = groups[enumQualified(counts.begin()->first)];
        // Takes over the whole list at once, without a second buffer or a move per session.
        group = std::move(sessions);
        resume_formats::sortNewestFirst(group);
        return groups;
    }
    std::map<MatchMode, std::vector<Session>*> groupOf;
    for (const auto& [mode, count] : counts) {
        auto& group = groups[enumQualified(mode)];
        group.reserve(group.size() + count);
        // The pointer stays valid while further groups are added, because std::map does not move
        // its elements on insertion.
        groupOf[mode] = &group;
    }
    // Moved, not copied: a long history holds tens of thousands of shots.
    for (Session& s : sessions)
        groupOf[s.matchType]->push_back(std::move(s));
    for (auto& [mode, list] : groups)
        resume_formats::sortNewestFirst(list);
    return groups;
}

void ProfileState::loadSessions() {
    // The page shows a line per session: the rows alone, without their shots.
    sessionsByType_ = groupByMode(db_.getSessionListings(player_.id, std::nullopt, false, SessionListing::profileLine));
}

std::vector<std::pair<MatchMode, std::vector<Session>>> ProfileState::orderedGroups() const {
    // Copies each session list, so the result outlives a reload; orderedGroupLists avoids that
    // cost.
    std::vector<std::pair<MatchMode, std::vector<Session>>> out;
    for (const auto& [mode, sessions] : orderedGroupLists())
        out.emplace_back(mode, *sessions);
    return out;
}

std::vector<std::pair<MatchMode, const std::vector<Session>*>> ProfileState::orderedGroupLists()
    const {
    std::vector<std::pair<MatchMode, const std::vector<Session>*>> out;
    // Walks the enum because the map is sorted by the text of its keys, not by mode order. The
    // pointers lead into sessionsByType_ and must not be used after the next loadSessions, which
    // replaces it.
    for (MatchMode mode : enumValues<MatchMode>()) {
        auto it = sessionsByType_.find(enumQualified(mode));
        if (it != sessionsByType_.end() && !it->second.empty())
            out.emplace_back(mode, &it->second);
    }
    return out;
}

void ProfileState::setPendingPhoto(const std::string& path) {
    newPhotoPath_ = path;
    hasChanges_ = true;
}

void ProfileState::cancelPendingPhoto() {
    newPhotoPath_.reset();
    hasChanges_ = false;
}

void ProfileState::saveChanges() {
    if (!newPhotoPath_)
        return;
    // Changes go into a copy, which replaces player_ only once updatePlayer has returned.
    Player record = player_;
    record.photoPath = newPhotoPath_;
    record.lastActive = Clock::nowLocal();
    db_.updatePlayer(record);
    player_ = record;
    hasChanges_ = false;
}

PlayerProfileChanges ProfileState::contactChanges(const ContactEntries& entries) {
    // Trims an entry and passes a blank one on as nullopt instead of "": " Delhi " becomes
    // "Delhi", "  " becomes absent.
    auto given = [](const std::string& text) -> std::optional<std::string> {
        std::string t = player_rules::trimmed(text);
        if (t.empty())
            return std::nullopt;
        return t;
    };
    PlayerProfileChanges c;
    c.mobile = given(entries.mobile);
    c.email = given(entries.email);
    c.club = given(entries.club);
    c.state = given(entries.state);
    c.country = given(entries.country);
    c.isRightHanded = entries.isRightHanded;
    return c;
}

void ProfileState::saveContact(const ContactEntries& entries) {
    const PlayerProfileChanges c = contactChanges(entries);
    db_.updatePlayerProfile(player_.id, c);
    // Filled from the same trimmed values the store received, so both start from one set of
    // changes.
    Player::Changes changes;
    changes.mobile = c.mobile;
    changes.email = c.email;
    changes.club = c.club;
    changes.state = c.state;
    changes.country = c.country;
    changes.isRightHanded = c.isRightHanded;
    player_ = player_.copyWith(changes);
}

void ProfileState::addEvent(EventType event) {
    db_.insertPlayerEvent(
        PlayerEvent{.playerId = player_.id, .eventType = event, .addedAt = Clock::nowLocal()});
    // Reads the rows back instead of appending the new one, so the record holds them as the store
    // returns them.
    player_ = player_.copyWith({.events = db_.getPlayerEvents(player_.id)});
}

std::optional<std::string> ProfileState::checkNewPin(const std::string& newPin,
                                                     const std::string& confirm) {
    return player_rules::checkChangedPin(newPin, confirm);
}

// Does not check the PIN itself; checkNewPin has to accept it first.
void ProfileState::changePin(const std::string& newPin) {
    // Trimmed as in the check, so " 1234 " is stored as the "1234" that was accepted.
    const std::string pin = player_rules::trimmed(newPin);
    db_.updatePlayerPin(player_.id, pin);
    // The record keeps the PIN as entered; a later save of the record stores its hash again.
    player_ = player_.copyWith({.pin = pin});
}

}  // namespace korvex
