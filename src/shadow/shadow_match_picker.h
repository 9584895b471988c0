#pragma once

#include <QObject>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/match_config.h"
#include "core/models/competition_records.h"
#include "core/models/player.h"

namespace korvex {

class CompetitionDataService;
class DatabaseHelper;

// What the Vovivi Rurad picker shows and hands on, worked out without widgets.
namespace shadow_match_picker {

enum class LevelIcon { walking, running, chequeredFlag, medal, trophy };

struct LevelInfo {
    const char* name;  // also the key of the data file and of the stored favourites
    std::uint32_t colour;
    LevelIcon icon;
    const char* description;
};

// The five levels, in the order of the drop-down list.
const std::array<LevelInfo, 5>& levels();
// The level of this name, or none.
const LevelInfo* findLevel(const std::string& name);
// The level's colour; grey for a name outside the table.
std::uint32_t levelColour(const std::string& name);

inline constexpr const char* kFirstLevel = "Beginner";

// The header's text; worded for sample data while the bundled results are synthetic.
std::string headerText(bool sampleData);
// The closed drop-down: "Pro (120)".
std::string closedLevelText(const std::string& level, std::size_t opponents);
// An open drop-down row's second line: the description, and for the selected level only
// " (120 athletes)".
std::string levelRowDescription(const LevelInfo& level, bool selected, std::size_t opponents);
// "No opponents with shot data found for Pro level"
std::string noOpponentsText(const std::string& level);
// "Failed to load competition data: " and the error.
std::string loadFailedText(const std::string& error);
// "NED  •  Rank #12"
std::string rankLine(const CompetitorResult& opponent);
// "60 shots with per-shot coordinates"
std::string shotsLine(const CompetitorResult& opponent);
// "START MATCH vs " and the name (the browser's confirm button).
std::string confirmText(const CompetitorResult& opponent);

// A new Vovivi Rurad match of the player's current event against `opponent`: the mode's own
// configuration with only the event, the opponent and the event code filled in.
MatchConfig startConfig(const Player& player, const std::string& code,
                        const CompetitorResult& opponent);

}  // namespace shadow_match_picker

// The state of the Vovivi Rurad picker: the player's event code, the chosen level with its
// opponents and the player's favourites among them, the drawn or chosen opponent and the error,
// if any. Loads go through `Services`, so tests drive it without files or a database.
class ShadowMatchPicker : public QObject {
    Q_OBJECT
public:
    // Draws an index below n.
    using RandomIndex = std::function<std::size_t(std::size_t n)>;
    using Opponents = std::vector<CompetitorResult>;

    struct Services {
        // Loads the competition data, then calls back (none: nothing to wait for).
        std::function<void(std::function<void()> done)> initialize;
        // The opponents of a code and level, in file order (empty for anything it cannot read).
        std::function<void(const std::string& code, const std::string& level,
                           std::function<void(Opponents)> done)>
            loadOpponents;
        // The player's favourite names of a code and level; may throw.
        std::function<std::vector<std::string>(const std::string& playerId,
                                               const std::string& code, const std::string& level)>
            favourites;
        // Stores or removes one favourite; throws when it fails.
        std::function<void(const std::string& playerId, const std::string& name,
                           const std::string& code, const std::string& level, bool makeFavorite)>
            writeFavourite;
        // None: a generator seeded afresh for each draw.
        RandomIndex random;
    };

    enum class View { loading, content, error };

    ShadowMatchPicker(Services services, Player player, QObject* parent = nullptr);
    ~ShadowMatchPicker() override;

    // The program's loads: the data service's files (read off the user-interface thread) and the
    // database's favourites.
    static Services programServices(CompetitionDataService* data, DatabaseHelper* db);

    // Loads the data, then the first level.
    void initializeData();
    // Changes the level and loads it (a new draw); ignored while a load runs.
    void selectDifficulty(const std::string& level);
    // Draws another opponent of the level (it may be the same one).
    void shuffleOpponent();
    // What the browser hands back.
    void chooseOpponent(const CompetitorResult& opponent);
    // Stores or removes a favourite of the player, code and level; the set changes only once
    // the database has taken it. False (set unchanged) when the write fails.
    bool toggleFavorite(const std::string& name, bool makeFavorite);

    // The configuration START MATCH hands on; none without a selected opponent.
    std::optional<MatchConfig> startConfig() const;

    View view() const;
    bool isLoading() const { return loading_; }
    const Player& player() const { return player_; }
    const std::string& eventCode() const { return eventCode_; }
    const std::string& selectedLevel() const { return selectedLevel_; }
    const std::optional<CompetitorResult>& selectedOpponent() const { return selected_; }
    const Opponents& opponents() const { return *opponents_; }
    // The same list object the browser is opened with.
    std::shared_ptr<const Opponents> sharedOpponents() const { return opponents_; }
    // The set itself (every load puts a new one in its place); the browser reads it.
    std::shared_ptr<const std::set<std::string>> favoriteNames() const { return favourites_; }
    const std::optional<std::string>& errorText() const { return error_; }
    // The error view's text.
    std::string errorViewText() const { return error_ ? *error_ : "Unknown error"; }

signals:
    // Any shown value changed.
    void changed();

private:
    void loadOpponentsForDifficulty();
    void finishLoad(std::uint64_t generation, Opponents opponents);
    void fail(const std::string& error);
    std::size_t draw(std::size_t n) const;

    Services services_;
    Player player_;
    bool loading_ = true;
    std::string selectedLevel_ = shadow_match_picker::kFirstLevel;
    std::optional<CompetitorResult> selected_;
    std::shared_ptr<const Opponents> opponents_;
    std::optional<std::string> error_;
    std::string eventCode_ = "APM";
    std::shared_ptr<std::set<std::string>> favourites_;
    // Results of an earlier load than the latest are dropped.
    std::uint64_t generation_ = 0;
};

}  // namespace korvex
