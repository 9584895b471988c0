/*
 * Keeps one player's favourite names in memory in step with the database: load fills the set for
 * an event code and key, and toggle writes under that same pair before it touches the set.
 */
#include "shadow/favorite_opponents.h"

#include <exception>

#include "core/logging/app_logger.h"
#include "database/database_helper.h"

namespace korvex {

FavoriteOpponents::FavoriteOpponents(DatabaseHelper* database, std::string playerId)
    : database_(database), playerId_(std::move(playerId)) {}

void FavoriteOpponents::load(const std::string& eventCode, const std::string& key) {
    std::set<std::string> names;
    if (database_ && !playerId_.empty())
        for (auto& name : database_->getFavoriteOpponents(playerId_, eventCode, key))
            names.insert(std::move(name));
    // Assigned only after the read has succeeded, so a throw leaves the old code, key and names
    // together.
    eventCode_ = eventCode;
    key_ = key;
    names_ = std::move(names);
}

bool FavoriteOpponents::toggle(const std::string& name, bool makeFavorite, const char* logTag) {
    if (!database_ || playerId_.empty())
        return false;
    try {
        if (makeFavorite)
            database_->addFavoriteOpponent(playerId_, name, eventCode_, key_);
        else
            database_->removeFavoriteOpponent(playerId_, name, eventCode_, key_);
    } catch (const std::exception& e) {
        AppLogger::log("Favourite opponent not saved", logTag, LogLevel::error, e.what());
        return false;
    }
    // Reached only when the write did not throw; repeating a toggle leaves the set as it is.
    if (makeFavorite)
        names_.insert(name);
    else
        names_.erase(name);
    return true;
}

}  // namespace korvex
