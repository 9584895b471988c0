/*
 * Loads the opponents of one event code and level, draws one at random and turns the selection
 * into a match configuration; the free functions supply the texts and colours for it.
 * initializeData waits for the data and hands over to loadOpponentsForDifficulty, whose callback
 * ends in finishLoad, while exceptions caught on the way end in fail. generation_ ties these steps
 * together: each new load and each failure raises it, and a callback carrying an older number is
 * ignored. Changes are announced through changed(), after which view() says which of the three
 * views applies.
 */
#include "shadow/shadow_match_picker.h"

#include <QPointer>
#include <exception>
#include <random>
#include <utility>

#include "academy/academy_modes.h"
#include "academy/competition_data.h"
#include "academy/competition_data_service.h"
#include "core/logging/app_logger.h"
#include "database/database_helper.h"

namespace korvex {

namespace shadow_match_picker {

namespace {
constexpr std::uint32_t kUnknownLevelColour = 0xFF9E9E9E;
}

const std::array<LevelInfo, 5>& levels() {
    static const std::array<LevelInfo, 5> kLevels = {{
        {"Beginner", 0xFF4CAF50, LevelIcon::walking, "Club-level shooters"},
        {"Amateur", 0xFFFF9800, LevelIcon::running, "National-level shooters"},
        {"Pro", 0xFF2196F3, LevelIcon::chequeredFlag, "International competitors"},
        {"Elite", 0xFF9C27B0, LevelIcon::medal, "World-class athletes"},
        {"Champion", 0xFFFFC107, LevelIcon::trophy, "Olympic medalists & World Champions"},
    }};
    return kLevels;
}

// The comparison is exact, so "pro" does not find "Pro". The pointer leads into the static table
// and stays valid for the rest of the program.
const LevelInfo* findLevel(const std::string& name) {
    for (const LevelInfo& level : levels())
        if (name == level.name)
            return &level;
    return nullptr;
}

std::uint32_t levelColour(const std::string& name) {
    const LevelInfo* level = findLevel(name);
    return level ? level->colour : kUnknownLevelColour;
}

std::string headerText(bool sampleData) {
    const std::string text =
        "Race shot-by-shot against a real athlete from a real ISSF competition. Their shot fires "
        "first  -  see their score, feel the pressure, then fire yours.";
    return sampleData ? sampleWording(text) : text;
}

std::string closedLevelText(const std::string& level, std::size_t opponents) {
    return level + " (" + std::to_string(opponents) + ")";
}

std::string levelRowDescription(const LevelInfo& level, bool selected, std::size_t opponents) {
    std::string text = level.description;
    // The picker holds the opponents of one level at a time, so a count is known for the selected
    // row alone: "International competitors (120 athletes)" against plain "International
    // competitors".
    if (selected)
        text += " (" + std::to_string(opponents) + " athletes)";
    return text;
}

std::string noOpponentsText(const std::string& level) {
    return "No opponents with shot data found for " + level + " level";
}

std::string loadFailedText(const std::string& error) {
    return "Failed to load competition data: " + error;
}

std::string rankLine(const CompetitorResult& opponent) {
    return opponent.nation + "  \u2022  Rank #" + std::to_string(opponent.rank);
}

std::string shotsLine(const CompetitorResult& opponent) {
    // The number is the record's numShots field, not the length of its shot list.
    return std::to_string(opponent.numShots) + " shots with per-shot coordinates";
}

std::string confirmText(const CompetitorResult& opponent) {
    return "START MATCH vs " + opponent.name;
}

// The code is passed in and not worked out again from the player, so the match carries the very
// code its opponent was loaded under.
MatchConfig startConfig(const Player& player, const std::string& code,
                        const CompetitorResult& opponent) {
    const MatchConfig base = MatchConfig::fromMode(MatchMode::shadowMatch, player);
    MatchConfig::Changes changes;
    changes.shadowMatchOpponent = opponent;
    changes.competitionEventCode = code;
    return base.copyWith(player.currentEventType(), changes);
}

}  // namespace shadow_match_picker

namespace {
constexpr const char* kTag = "ShadowMatch";

// An exception_ptr can be read only by throwing it again. It must not be null, so call this with
// std::current_exception() inside a handler; anything not derived from std::exception gets the
// fixed text.
std::string describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}
}  // namespace

ShadowMatchPicker::ShadowMatchPicker(Services services, Player player, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      player_(std::move(player)),
      opponents_(std::make_shared<const Opponents>()),
      favourites_(std::make_shared<std::set<std::string>>()) {
    // Replaces the member's default and is not changed afterwards, so loads and favourites use one
    // code for the picker's whole life. The shared list and set start as empty objects, not null,
    // because the accessors dereference them untested.
    eventCode_ = competitionEventCode(player_);
}

ShadowMatchPicker::~ShadowMatchPicker() = default;

ShadowMatchPicker::Services ShadowMatchPicker::programServices(CompetitionDataService* data,
                                                               DatabaseHelper* db) {
    // A null argument leaves its functions empty, which the picker takes as nothing to load or
    // store. random is left empty too, so draw seeds its own generator.
    Services s;
    if (data) {
        // The guarded pointer turns null when the service is deleted. done is still called then,
        // with an empty list for a level, so the picker ends on its error view instead of loading
        // forever.
        QPointer<CompetitionDataService> service(data);
        s.initialize = [service](std::function<void()> done) {
            if (service)
                service->initialize(std::move(done));
            else if (done)
                done();
        };
        s.loadOpponents = [service](const std::string& code, const std::string& level,
                                    std::function<void(Opponents)> done) {
            if (service)
                service->loadShadowOpponentsAsync(code, level, std::move(done));
            else if (done)
                done({});
        };
    }
    if (db) {
        // The database is captured as a plain pointer, so it must outlive every picker that uses
        // these functions.
        s.favourites = [db](const std::string& playerId, const std::string& code,
                            const std::string& level) {
            return db->getFavoriteOpponents(playerId, code, level);
        };
        s.writeFavourite = [db](const std::string& playerId, const std::string& name,
                                const std::string& code, const std::string& level, bool add) {
            if (add)
                db->addFavoriteOpponent(playerId, name, code, level);
            else
                db->removeFavoriteOpponent(playerId, name, code, level);
        };
    }
    return s;
}

ShadowMatchPicker::View ShadowMatchPicker::view() const {
    // Loading comes before everything else. An error shows only while no opponent is selected, so
    // an opponent picked through chooseOpponent brings the content back even with error_ still
    // set.
    if (loading_)
        return View::loading;
    if (!error_ || selected_)
        return View::content;
    return View::error;
}

void ShadowMatchPicker::initializeData() {
    loading_ = true;
    // A second call makes the first one's callback stale, so the level is loaded only for the
    // latest call. loadOpponentsForDifficulty then takes a newer number of its own.
    const std::uint64_t generation = ++generation_;
    emit changed();
    // The callback may run after the picker is deleted, so it holds a guarded pointer and not a
    // bare this.
    QPointer<ShadowMatchPicker> self(this);
    auto next = [self, generation] {
        if (!self || generation != self->generation_)
            return;
        self->loadOpponentsForDifficulty();
    };
    // Catches only what is thrown during the call itself. An exception raised later, when a loader
    // calls back from the event loop, does not pass through here.
    try {
        if (services_.initialize)
            services_.initialize(next);
        else
            next();
    } catch (...) {
        fail(shadow_match_picker::loadFailedText(describe(std::current_exception())));
    }
}

void ShadowMatchPicker::loadOpponentsForDifficulty() {
    loading_ = true;
    const std::uint64_t generation = ++generation_;
    emit changed();
    QPointer<ShadowMatchPicker> self(this);
    auto done = [self, generation](Opponents opponents) {
        if (self)
            self->finishLoad(generation, std::move(opponents));
    };
    try {
        if (services_.loadOpponents)
            services_.loadOpponents(eventCode_, selectedLevel_, done);
        else
            done({});
    } catch (...) {
        // fail raises generation_, so a loader that kept done before throwing cannot bring in a
        // late result.
        fail(shadow_match_picker::loadFailedText(describe(std::current_exception())));
    }
}

void ShadowMatchPicker::finishLoad(std::uint64_t generation, Opponents opponents) {
    // A load that a later one replaced, or that ended after the picker moved on.
    if (generation != generation_)
        return;
    // The favourites are read before any member changes, so a failed read leaves no mix of the new
    // list and the old set.
    std::vector<std::string> names;
    try {
        if (services_.favourites)
            names = services_.favourites(player_.id, eventCode_, selectedLevel_);
    } catch (...) {
        // Reading the favourites failed: the level cannot be shown as the player keeps it, so
        // the picker ends its load on the error view, whichever load this was.
        fail(shadow_match_picker::loadFailedText(describe(std::current_exception())));
        return;
    }
    loading_ = false;
    // A new list object replaces the old one instead of being edited, so a holder of
    // sharedOpponents() keeps a stable list. The favourites set is also replaced by each load, but
    // toggleFavorite edits it in place, so its holders see the change.
    opponents_ = std::make_shared<const Opponents>(std::move(opponents));
    favourites_ = std::make_shared<std::set<std::string>>(names.begin(), names.end());
    if (opponents_->empty()) {
        selected_.reset();
        error_ = shadow_match_picker::noOpponentsText(selectedLevel_);
    } else {
        error_.reset();
        // The list is not empty here, which draw requires. selected_ is a copy and does not depend
        // on the list's lifetime.
        selected_ = (*opponents_)[draw(opponents_->size())];
    }
    emit changed();
}

void ShadowMatchPicker::fail(const std::string& error) {
    // The callbacks of a load still under way turn stale here. The level and the event code are
    // kept, so calling initializeData again retries the same level.
    ++generation_;
    loading_ = false;
    selected_.reset();
    opponents_ = std::make_shared<const Opponents>();
    favourites_ = std::make_shared<std::set<std::string>>();
    error_ = error;
    AppLogger::log(error, kTag, LogLevel::error);
    emit changed();
}

void ShadowMatchPicker::selectDifficulty(const std::string& level) {
    // The spinner stands in for the drop-down while a level loads.
    if (loading_)
        return;
    // The name is not checked against the table. Choosing the current level again also reloads it
    // and draws anew.
    selectedLevel_ = level;
    emit changed();
    loadOpponentsForDifficulty();
}

void ShadowMatchPicker::shuffleOpponent() {
    if (opponents_->empty())
        return;
    selected_ = (*opponents_)[draw(opponents_->size())];
    emit changed();
}

void ShadowMatchPicker::chooseOpponent(const CompetitorResult& opponent) {
    // Taken as given, without looking it up in opponents_.
    selected_ = opponent;
    emit changed();
}

bool ShadowMatchPicker::toggleFavorite(const std::string& name, bool makeFavorite) {
    if (!services_.writeFavourite)
        return false;
    try {
        // Written first, so the set in memory never shows a favourite the database refused.
        services_.writeFavourite(player_.id, name, eventCode_, selectedLevel_, makeFavorite);
    } catch (...) {
        AppLogger::log("Failed to update favourite opponent " + name, kTag, LogLevel::warning,
                       describe(std::current_exception()));
        return false;
    }
    // Adding a name already present or removing an absent one leaves the set as it is; the call
    // still counts as done.
    if (makeFavorite)
        favourites_->insert(name);
    else
        favourites_->erase(name);
    emit changed();
    return true;
}

std::optional<MatchConfig> ShadowMatchPicker::startConfig() const {
    if (!selected_)
        return std::nullopt;
    return shadow_match_picker::startConfig(player_, eventCode_, *selected_);
}

// n must be at least 1: with 0 the remainder is undefined and n - 1 wraps round. Both callers make
// sure of it.
std::size_t ShadowMatchPicker::draw(std::size_t n) const {
    // The remainder keeps a supplied function within range: 7 with n = 5 gives index 2.
    if (services_.random)
        return services_.random(n) % n;
    std::random_device seed;
    std::mt19937_64 generator(seed());
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(generator);
}

}  // namespace korvex
