#pragma once

#include <set>
#include <string>

namespace korvex {

class DatabaseHelper;

// One shooter's favourite opponents under one event code and one key (a Shadow picker's tier or
// level), known by name alone. The pickers read them when a tier loads and the browsers toggle
// them; a name is shown as a favourite only once its row is stored or removed.
class FavoriteOpponents {
public:
    // Without a database or a player id nothing is read or stored.
    FavoriteOpponents(DatabaseHelper* database, std::string playerId);

    // Replaces the names by those stored for `eventCode` and `key`; throws what the database
    // throws, and then keeps the names it had.
    void load(const std::string& eventCode, const std::string& key);

    const std::set<std::string>& names() const { return names_; }
    bool contains(const std::string& name) const { return names_.count(name) > 0; }

    // Stores the change under the loaded event code and key, then applies it. A failed write is
    // logged under `logTag` and changes nothing (false).
    bool toggle(const std::string& name, bool makeFavorite, const char* logTag = "ShadowFinals");

private:
    DatabaseHelper* database_;
    std::string playerId_;
    std::string eventCode_;
    std::string key_;
    std::set<std::string> names_;
};

}  // namespace korvex
