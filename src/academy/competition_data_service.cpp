/*
 * Loads the competition JSON files into tables keyed mostly by event code and answers queries over
 * them. A load fills a LoadResult without touching the service, normally on a pool thread; install
 * then moves it into the tables on the service's own thread, writes the collected log lines and
 * runs the waiting callbacks. The queries are synchronous and take no lock, so they belong on that
 * same thread, and before a load they find empty tables. Shadow files bypass the tables and are
 * read on each request.
 */
#include "academy/competition_data_service.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>
#include <algorithm>
#include <random>
#include <set>
#include <utility>

#include "academy/asset_text.h"
#include "academy/competition_reader.h"
#include "core/json.h"
#include "core/logging/app_logger.h"

namespace korvex {

using competition_json::CompetitionDataError;
using competition_json::readList;
using competition_json::requiredArray;
using competition_json::requiredObject;

namespace {

constexpr const char* kTag = "CompetitionData";
// Not owned. setInstance sets it and the registered object's destructor clears it, so instance()
// is not left with a dangling pointer.
CompetitionDataService* g_instance = nullptr;

// A decoded data file, or the reason it could not be.
Json decodeAsset(const std::string& path) {
    const asset_text::Result r = asset_text::read(path);
    if (!r.text)
        throw CompetitionDataError(r.error);
    std::optional<Json> json = json::tryParse(*r.text);
    // tryParse yields no reason for a failure, so the text is parsed a second time only to obtain
    // the exception's message. The throw after the block covers a second parse that raises
    // nothing.
    if (!json) {
        try {
            json::parse(*r.text);
        } catch (const std::exception& e) {
            throw CompetitionDataError(std::string("malformed JSON: ") + e.what());
        }
        throw CompetitionDataError("malformed JSON");
    }
    if (!json->is_object())
        throw CompetitionDataError("the top level is not an object");
    return std::move(*json);
}

std::string shownPath(const std::string& path) {
    return "assets/" + path;
}

std::string lowerCase(std::string text) {
    // std::tolower is defined only for unsigned char values and EOF. Names can hold UTF-8 bytes
    // above 127, which are negative where char is signed, hence the unsigned parameter and the
    // cast back.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Identity of an athlete when duplicates are dropped: the same name under two nations counts as
// two athletes.
std::string opponentKey(const FinalsEntry& e) {
    return e.name + "|" + e.nation;
}

// The code's finals grouped by "<competition>_<city>_<date>", groups in the order of their first
// entry, entries in data order.
std::vector<std::pair<std::string, std::vector<const FinalsEntry*>>> groupFinals(
    const std::vector<FinalsEntry>& entries) {
    // The groups point into `entries`, so that vector must stay alive and unchanged while they are
    // used. `index` maps each key to its group's position, which keeps first-seen order although
    // the map itself is sorted. Entries of finals X, Y, X give groups[0] with two pointers and
    // groups[1] with one.
    std::vector<std::pair<std::string, std::vector<const FinalsEntry*>>> groups;
    std::map<std::string, std::size_t> index;
    for (const FinalsEntry& e : entries) {
        const std::string key = e.competition + "_" + e.city + "_" + e.date;
        // groups.size() is the position a new group is about to take; for a known key emplace
        // changes nothing and `it` leads to the existing position.
        auto [it, added] = index.emplace(key, groups.size());
        if (added)
            groups.push_back({key, {}});
        groups[it->second].second.push_back(&e);
    }
    return groups;
}

// The group's entries by rank, first seven, without a second entry of the same name and nation.
std::vector<FinalsEntry> firstSevenByRank(std::vector<const FinalsEntry*> group) {
    // The sort is stable, so equal ranks keep their data order, and of two entries for one athlete
    // the better-ranked one is kept. Duplicates are dropped after the caller's size check: a group
    // of seven with one repeated athlete gives six finalists, a group of eight gives seven.
    std::stable_sort(group.begin(), group.end(),
                     [](const FinalsEntry* a, const FinalsEntry* b) { return a->rank < b->rank; });
    std::vector<FinalsEntry> out;
    std::set<std::string> keys;
    for (const FinalsEntry* e : group) {
        if (out.size() == 7)
            break;
        if (keys.insert(opponentKey(*e)).second)
            out.push_back(*e);
    }
    return out;
}

// Requires the full record as well as the first rank: 24 shots declared, 24 listed and nine
// series. Both gold medalist queries use this test, so a winner with an incomplete record is
// neither listed nor counted.
bool isGoldMedalist(const FinalsEntry& e) {
    return e.rank == 1 && e.numShots == 24 && e.series.size() == 9 && e.shots.size() == 24;
}

// getDifficultyAthletes returns a reference, so its "nothing found" answer needs a list that
// outlives the call.
const std::vector<DifficultyAthlete>& noAthletes() {
    static const std::vector<DifficultyAthlete> none;
    return none;
}

}  // namespace

// What one load read, built off the user-interface thread and installed on it. Each part holds
// what its file gave up to its first error.
struct CompetitionDataService::LoadResult {
    // None when the load failed before the competitions were read; install then leaves the
    // service's list as it was.
    std::optional<std::vector<SimCompetition>> simCompetitions;
    std::vector<std::pair<std::string, std::vector<SimEntry>>> simEntries;
    std::optional<bool> sample;
    std::vector<std::pair<std::string, std::vector<FinalsEntry>>> finals;
    std::vector<std::pair<std::string, std::vector<DifficultyLevel>>> levels;
    std::vector<
        std::pair<std::string, std::vector<std::pair<std::string, std::vector<DifficultyAthlete>>>>>
        athletes;
    // Log lines wait here because the load may run on a pool thread; install writes them on the
    // service's thread.
    std::vector<std::pair<std::string, LogLevel>> logs;

    void log(std::string line, LogLevel level = LogLevel::info) {
        logs.emplace_back(std::move(line), level);
    }

    void loadChampionship() {
        try {
            const Json file = decodeAsset(kChampionshipPath);
            // The sample flag is read before the lists, so it survives an error further down the
            // file. A missing flag, or one that is not a boolean, counts as false; if the file
            // itself cannot be decoded, `sample` stays none.
            if (const Json* meta = json::child(file, "metadata"); meta && meta->is_object()) {
                const Json* s = json::child(*meta, "sample");
                sample = s && s->is_boolean() && s->get<bool>();
            } else {
                sample = false;
            }
            simCompetitions = readList<SimCompetition>(requiredArray(file, "competitions"),
                                                       competition_json::readSimCompetition);
            const Json& entries = requiredObject(file, "entries");
            for (const auto& [code, list] : entries.items()) {
                if (!list.is_array())
                    throw CompetitionDataError("\"entries\" of " + code + " must be an array");
                // The list is read in full before anything is appended. An error in the third code
                // therefore keeps the first two and adds nothing for the third.
                simEntries.emplace_back(code,
                                        readList<SimEntry>(list, competition_json::readSimEntry));
            }
            std::size_t n = 0;
            for (const auto& [code, list] : simEntries)
                n += list.size();
            log("Loaded " + std::to_string(simCompetitions->size()) + " competitions, " +
                std::to_string(n) + " entries");
        } catch (const std::exception& e) {
            log(std::string("Failed to load championship sim data: ") + e.what(), LogLevel::error);
        }
    }

    void loadFinals() {
        for (std::string_view c : kCompetitionEventCodes) {
            const std::string code(c);
            const std::string path = finalsPath(code);
            // The try block sits inside the loop, so a file that fails costs only its own code and
            // the others are still read.
            try {
                const Json file = decodeAsset(path);
                finals.emplace_back(code, readList<FinalsEntry>(requiredArray(file, "entries"),
                                                                competition_json::readFinalsEntry));
                log("Loaded " + std::to_string(finals.back().second.size()) +
                    " finals entries for " + code);
            } catch (const std::exception& e) {
                log("Failed to load finals file " + shownPath(path) + ": " + e.what(),
                    LogLevel::error);
            }
        }
    }

    void loadDifficulty() {
        try {
            const Json file = decodeAsset(kDifficultyPath);
            const Json& levelsJson = requiredObject(file, "levels");
            for (const auto& [code, list] : levelsJson.items()) {
                if (!list.is_array())
                    throw CompetitionDataError("\"levels\" of " + code + " must be an array");
                levels.emplace_back(
                    code, readList<DifficultyLevel>(list, competition_json::readDifficultyLevel));
            }
            const Json& events = requiredObject(file, "events");
            std::string codes;
            for (const auto& [code, byLevel] : events.items()) {
                // The code is added before its block is checked, because the levels below are
                // appended through athletes.back(). A code whose block then fails still reaches
                // difficultyCodes(), with the levels read up to that point.
                athletes.push_back({code, {}});
                if (!byLevel.is_object())
                    throw CompetitionDataError("\"events\" of " + code + " must be an object");
                for (const auto& [level, block] : byLevel.items()) {
                    const Json& list = requiredArray(block, "athletes");
                    athletes.back().second.emplace_back(
                        level,
                        readList<DifficultyAthlete>(list, competition_json::readDifficultyAthlete));
                }
                // Extended only once the whole code is read, as in "APM" and then "APM, APW".
                codes += (codes.empty() ? "" : ", ") + code;
            }
            log("Loaded difficulty levels for " + codes);
        } catch (const std::exception& e) {
            log(std::string("Failed to load difficulty levels: ") + e.what(), LogLevel::error);
        }
    }
};

CompetitionDataService::CompetitionDataService(QObject* parent) : QObject(parent) {}

CompetitionDataService::~CompetitionDataService() {
    // Only the registered object clears the pointer; destroying any other service leaves the
    // registration alone.
    if (g_instance == this)
        g_instance = nullptr;
}

CompetitionDataService& CompetitionDataService::instance() {
    if (g_instance)
        return *g_instance;
    // Built on the first call that finds no registered service. It holds tables of its own, so
    // data loaded into it does not show in a service registered later, which instance() then
    // prefers.
    static CompetitionDataService fallback;
    return fallback;
}

void CompetitionDataService::setInstance(CompetitionDataService* service) {
    g_instance = service;
}

std::string CompetitionDataService::finalsPath(const std::string& code) {
    return "competitions/10m_finals_" + code + ".json";
}

void CompetitionDataService::initialize(std::function<void()> done) {
    if (loaded_) {
        if (done)
            done();
        return;
    }
    // The callback is queued before the loading_ test, so a call made during a load is remembered
    // and served by install when that load ends.
    if (done)
        waiting_.push_back(std::move(done));
    if (loading_)
        return;
    loading_ = true;
    emit loadingChanged(true);

    // QPromise can only be moved, while the pool stores its task as a copyable std::function, so
    // the promise is shared.
    auto promise = std::make_shared<QPromise<std::shared_ptr<LoadResult>>>();
    auto* watcher = new QFutureWatcher<std::shared_ptr<LoadResult>>(this);
    // With `this` as the context object, the handler runs on the service's thread and is
    // disconnected if the service is destroyed first. The worker itself uses only the promise and
    // the static readFiles, so it needs no living service.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        std::shared_ptr<LoadResult> result;
        // result() needs a result to be present. A promise that ended without one leaves the
        // pointer null, and install takes its error branch.
        if (watcher->future().resultCount() > 0)
            result = watcher->future().result();
        watcher->deleteLater();
        install(result);
    });
    // Set after the connection is made, so that the finished signal cannot be missed.
    watcher->setFuture(promise->future());
    promise->start();
    QThreadPool::globalInstance()->start([promise] {
        promise->addResult(readFiles());
        promise->finish();
    });
}

void CompetitionDataService::initializeHere() {
    // Takes no callback and does not wait: when a load is already running on a worker, this
    // returns before the tables are filled.
    if (loaded_ || loading_)
        return;
    loading_ = true;
    emit loadingChanged(true);
    install(readFiles());
}

std::shared_ptr<CompetitionDataService::LoadResult> CompetitionDataService::readFiles() {
    auto result = std::make_shared<LoadResult>();
    // Each loader handles its own errors. Should an exception still escape one, the loaders after
    // it are skipped and the parts read so far are returned.
    try {
        result->loadChampionship();
        result->loadFinals();
        result->loadDifficulty();
    } catch (const std::exception& e) {
        result->log(std::string("Failed to load competition data: ") + e.what(), LogLevel::error);
    }
    return result;
}

// Moves the lists out of the result, so a result can be installed only once. Codes that are absent
// from it keep whatever the tables already held.
void CompetitionDataService::install(const std::shared_ptr<LoadResult>& r) {
    if (r) {
        if (r->simCompetitions)
            simCompetitions_ = std::move(*r->simCompetitions);
        for (auto& [code, list] : r->simEntries)
            simEntriesByCode_[code] = std::move(list);
        // An answer isSampleData has already given stands; the loaded flag only fills the gap.
        if (r->sample && !sampleData_)
            sampleData_ = r->sample;
        for (auto& [code, list] : r->finals)
            finalsEntriesByCode_[code] = std::move(list);
        for (auto& [code, list] : r->levels)
            difficultyLevelsByCode_[code] = std::move(list);
        // difficultyCodes_ keeps the order in which codes were read, which the sorted map cannot,
        // and the search prevents a second entry for one code. Clearing the target drops levels
        // that the new result no longer has.
        for (auto& [code, byLevel] : r->athletes) {
            if (std::find(difficultyCodes_.begin(), difficultyCodes_.end(), code) ==
                difficultyCodes_.end())
                difficultyCodes_.push_back(code);
            auto& target = difficultyAthletesByCode_[code];
            target.clear();
            for (auto& [level, list] : byLevel)
                target[level] = std::move(list);
        }
        for (const auto& [line, level] : r->logs)
            AppLogger::log(line, kTag, level);
        // Any result counts as loaded, even one whose files partly failed, so initialize does not
        // read them again. Only a missing result leaves loaded_ false and lets a later call start
        // a new load.
        loaded_ = true;
        AppLogger::log("Competition data loaded successfully", kTag);
        emit loadedChanged();
    } else {
        AppLogger::log("Failed to load competition data: the load ended without a result", kTag,
                       LogLevel::error);
    }
    // Cleared before the callbacks run, so a callback sees the final state and may itself call
    // initialize.
    loading_ = false;
    emit loadingChanged(false);
    std::vector<std::function<void()>> waiting;
    // The callbacks run from a local list. If the load gave no result and a callback calls
    // initialize again, its new entry goes into waiting_ for the next load and does not disturb
    // this loop.
    waiting.swap(waiting_);
    for (auto& done : waiting) {
        // One throwing callback is logged and the remaining ones still run.
        try {
            done();
        } catch (const std::exception& e) {
            AppLogger::log(std::string("Error after loading competition data: ") + e.what(), kTag,
                           LogLevel::error);
        }
    }
}

// --- Lookups ------------------------------------------------------------------------------------

std::vector<DifficultyLevel> CompetitionDataService::getDifficultyLevels(
    const std::string& code) const {
    const auto it = difficultyLevelsByCode_.find(code);
    return it == difficultyLevelsByCode_.end() ? std::vector<DifficultyLevel>{} : it->second;
}

int CompetitionDataService::getAthleteCount(const std::string& code,
                                            const std::string& level) const {
    return static_cast<int>(getDifficultyAthletes(code, level).size());
}

const std::vector<DifficultyAthlete>& CompetitionDataService::getDifficultyAthletes(
    const std::string& code, const std::string& level) const {
    const auto c = difficultyAthletesByCode_.find(code);
    if (c == difficultyAthletesByCode_.end())
        return noAthletes();
    const auto l = c->second.find(level);
    return l == c->second.end() ? noAthletes() : l->second;
}

std::optional<std::string> CompetitionDataService::shadowFilePath(const std::string& code,
                                                                  const std::string& level) {
    // Only the four codes and five level names, compared by exact case, can become part of a path.
    // "APM" with "Elite" gives "competitions/10m_shadow_APM_elite.json"; "APM" with "elite" gives
    // none.
    const bool knownCode = std::find(kCompetitionEventCodes.begin(), kCompetitionEventCodes.end(),
                                     code) != kCompetitionEventCodes.end();
    const bool knownLevel = std::find(kDifficultyLevelNames.begin(), kDifficultyLevelNames.end(),
                                      level) != kDifficultyLevelNames.end();
    if (!knownCode || !knownLevel)
        return std::nullopt;
    return "competitions/10m_shadow_" + code + "_" + lowerCase(level) + ".json";
}

namespace {

// Reads one shadow file; the log line is written by the caller on its own thread.
struct ShadowRead {
    std::vector<CompetitorResult> list;
    std::string line;
    LogLevel level = LogLevel::info;
};

ShadowRead readShadowFile(const std::string& code, const std::string& level,
                          const std::string& path) {
    ShadowRead out;
    try {
        const Json file = decodeAsset(path);
        out.list = readList<CompetitorResult>(requiredArray(file, "entries"),
                                              competition_json::readCompetitorResult);
        out.line = "Loaded " + std::to_string(out.list.size()) + " shadow opponents for " + code +
                   " " + level;
    } catch (const std::exception& e) {
        // A failure returns no opponents at all, together with the error line, in contrast to the
        // main load, which keeps what it read before the error.
        out.list.clear();
        out.line = "Failed to load shadow file " + shownPath(path) + ": " + e.what();
        out.level = LogLevel::error;
    }
    return out;
}

}  // namespace

std::vector<CompetitorResult> CompetitionDataService::loadShadowOpponents(
    const std::string& code, const std::string& level) const {
    const std::optional<std::string> path = shadowFilePath(code, level);
    if (!path)
        return {};
    ShadowRead r = readShadowFile(code, level, *path);
    AppLogger::log(r.line, kTag, r.level);
    // r.list is a member of a local and not itself a local, so without std::move the return would
    // copy the list.
    return std::move(r.list);
}

void CompetitionDataService::loadShadowOpponentsAsync(
    const std::string& code, const std::string& level,
    std::function<void(std::vector<CompetitorResult>)> done) {
    const std::optional<std::string> path = shadowFilePath(code, level);
    auto promise = std::make_shared<QPromise<ShadowRead>>();
    auto* watcher = new QFutureWatcher<ShadowRead>(this);
    // The callback is owned by this connection, so it is dropped unrun when the service is
    // destroyed first. The log line is also written here, on the service's thread.
    connect(watcher, &QFutureWatcherBase::finished, this, [watcher, done = std::move(done)] {
        ShadowRead r;
        if (watcher->future().resultCount() > 0)
            r = watcher->future().result();
        watcher->deleteLater();
        // The line is empty when no file was read, as for an unknown code or level; nothing is
        // logged then, but `done` still runs with an empty list.
        if (!r.line.empty())
            AppLogger::log(r.line, kTag, r.level);
        if (done)
            done(std::move(r.list));
    });
    watcher->setFuture(promise->future());
    promise->start();
    // Even without a path the answer goes through the watcher, whose signal arrives by the event
    // loop. The callback therefore never runs before this function returns, whichever way the call
    // goes.
    if (!path) {
        promise->addResult(ShadowRead{});
        promise->finish();
        return;
    }
    QThreadPool::globalInstance()->start([promise, code, level, p = *path] {
        promise->addResult(readShadowFile(code, level, p));
        promise->finish();
    });
}

std::string CompetitionDataService::translateName(const std::string& name) {
    static const std::map<std::string, std::string> kNames = {
        {"SAGA2024\u56fd\u6c11\u30b9\u30dd\u30fc\u30c4\u5927\u4f1a\u30e9\u30a4\u30d5\u30eb"
         "\u5c04\u6483\u7af6\u6280\u4f1a",
         "National Sports Festival 2024 Rifle Shooting"},
        {"\u71c3\u3086\u308b\u611f\u52d5\u304b\u3054\u3057\u307e\u56fd\u4f532023\u3000\u30e9"
         "\u30a4\u30d5\u30eb\u5c04\u6483",
         "Kagoshima National Athletic Meet 2023 Rifle Shooting"},
    };
    // Matches the whole stored name, so any other spelling or a partial name comes back unchanged.
    const auto it = kNames.find(name);
    return it == kNames.end() ? name : it->second;
}

bool CompetitionDataService::isSampleData() {
    // Asked before a load, this reads and decodes the championship file on the calling thread. The
    // outcome is kept either way: a file that fails is remembered as false and is not tried again.
    if (!sampleData_) {
        try {
            const Json file = decodeAsset(kChampionshipPath);
            const Json* meta = json::child(file, "metadata");
            const Json* s = meta && meta->is_object() ? json::child(*meta, "sample") : nullptr;
            sampleData_ = s && s->is_boolean() && s->get<bool>();
        } catch (const std::exception&) {
            sampleData_ = false;
        }
    }
    return *sampleData_;
}

// --- Queries ------------------------------------------------------------------------------------

FinalsCompetitionTier CompetitionDataService::classifyCompetition(const std::string& name) {
    // Searched from the top, and the first keyword contained in the name decides, so order matters
    // for a name that holds two: "World Cup Grand Prix" meets "world cup" first and is
    // international. Keywords must be in lower case because the name is lowered before the search.
    // "asian shooting championship" has its own row since "asian championship" is not a substring
    // of it.
    static const std::pair<const char*, FinalsCompetitionTier> kKeywords[] = {
        {"olympic", FinalsCompetitionTier::international},
        {"world cup", FinalsCompetitionTier::international},
        {"world championship", FinalsCompetitionTier::international},
        {"european championship", FinalsCompetitionTier::international},
        {"european games", FinalsCompetitionTier::international},
        {"asian championship", FinalsCompetitionTier::international},
        {"asian shooting championship", FinalsCompetitionTier::international},
        {"pan american", FinalsCompetitionTier::international},
        {"sea games", FinalsCompetitionTier::regional},
        {"deaflympics", FinalsCompetitionTier::regional},
        {"seasa", FinalsCompetitionTier::regional},
        {"arab championship", FinalsCompetitionTier::regional},
        {"oceanian", FinalsCompetitionTier::regional},
        {"sudamericana", FinalsCompetitionTier::regional},
        {"bolivarianos", FinalsCompetitionTier::regional},
        {"fisu", FinalsCompetitionTier::regional},
        {"grand prix", FinalsCompetitionTier::regional},
        {"master games", FinalsCompetitionTier::regional},
    };
    const std::string lower = lowerCase(name);
    for (const auto& [keyword, tier] : kKeywords)
        if (lower.find(keyword) != std::string::npos)
            return tier;
    return FinalsCompetitionTier::nationalOpen;
}

std::map<FinalsCompetitionTier, std::vector<FinalsCompetitionInfo>>
CompetitionDataService::getFinalsCompetitionsByTier(const std::string& code) const {
    const auto it = finalsEntriesByCode_.find(code);
    if (it == finalsEntriesByCode_.end() || it->second.empty())
        return {};
    std::map<FinalsCompetitionTier, std::vector<FinalsCompetitionInfo>> out;
    // Creates every tier's list up front, so a code with entries gives all three keys, some
    // perhaps with empty lists. An unknown code or one without entries gives an empty map.
    for (FinalsCompetitionTier t : kFinalsCompetitionTiers)
        out[t];
    for (auto& [key, group] : groupFinals(it->second)) {
        // The same minimum of seven applies in getFinalistsOf, so a final listed here can also be
        // opened there.
        if (group.size() < 7)
            continue;
        // The lowest rank present stands for the winner, the earliest entry on a tie; it need not
        // be rank 1.
        const FinalsEntry* gold = *std::min_element(
            group.begin(), group.end(),
            [](const FinalsEntry* a, const FinalsEntry* b) { return a->rank < b->rank; });
        out[classifyCompetition(gold->competition)].push_back(
            FinalsCompetitionInfo{translateName(gold->competition), gold->city, gold->date,
                                  gold->name, gold->nation, gold->totalNumeric});
    }
    // Dates are compared as text, which puts the newest first when they are written year first:
    // "2024-05-01" comes before "2023-11-30". Equal dates keep data order.
    for (auto& [tier, list] : out)
        std::stable_sort(list.begin(), list.end(),
                         [](const auto& a, const auto& b) { return a.date > b.date; });
    return out;
}

std::vector<FinalsEntry> CompetitionDataService::getFinalists(const std::string& competitionName,
                                                              const std::string& code) const {
    const auto it = finalsEntriesByCode_.find(code);
    if (it == finalsEntriesByCode_.end() || it->second.empty())
        return {};
    auto groups = groupFinals(it->second);
    // Points into `groups`, which must not be changed while `kept` is in use.
    std::vector<std::vector<const FinalsEntry*>*> kept;
    for (auto& [key, group] : groups)
        if (group.size() >= 7)
            kept.push_back(&group);
    if (kept.empty()) {
        // With no final of seven entries, the field is drawn from all of the code's entries, mixed
        // across finals. For three entries the shuffle draws an index below 3 and then one below
        // 2. The picks stay in shuffled order.
        std::vector<const FinalsEntry*> all;
        for (const FinalsEntry& e : it->second)
            all.push_back(&e);
        // A Fisher-Yates shuffle on the injectable source.
        for (std::size_t i = all.size(); i > 1; --i)
            std::swap(all[i - 1], all[randomIndex(i)]);
        std::vector<FinalsEntry> out;
        std::set<std::string> keys;
        for (const FinalsEntry* e : all) {
            if (out.size() == 7)
                break;
            if (keys.insert(opponentKey(*e)).second)
                out.push_back(*e);
        }
        return out;
    }
    for (auto& [key, group] : groups) {
        if (group.size() < 7)
            continue;
        // The key also carries city and date, so a city or a year can match too, and an empty
        // competitionName matches the first final of seven or more. Matching is case-sensitive.
        if (key.find(competitionName) != std::string::npos ||
            translateName(group.front()->competition).find(competitionName) != std::string::npos)
            return firstSevenByRank(group);
    }
    // `kept` is not empty here, so the drawn index is valid.
    return firstSevenByRank(*kept[randomIndex(kept.size())]);
}

std::vector<FinalsEntry> CompetitionDataService::getFinalistsOf(const std::string& name,
                                                                const std::string& city,
                                                                const std::string& date,
                                                                const std::string& code) const {
    const auto it = finalsEntriesByCode_.find(code);
    if (it == finalsEntriesByCode_.end())
        return {};
    for (auto& [key, group] : groupFinals(it->second)) {
        const FinalsEntry& first = *group.front();
        // Accepts the stored name as well as the translated one, so the name shown by the picker
        // finds its final again. Unlike getFinalists, all three parts must be equal and there is
        // no random fallback.
        if (group.size() >= 7 && first.city == city && first.date == date &&
            (first.competition == name || translateName(first.competition) == name))
            return firstSevenByRank(group);
    }
    return {};
}

std::vector<FinalsEntry> CompetitionDataService::loadShadowFinalsGoldMedalists(
    const std::string& code, FinalsCompetitionTier tier) const {
    const auto it = finalsEntriesByCode_.find(code);
    if (it == finalsEntriesByCode_.end())
        return {};
    std::vector<FinalsEntry> out;
    for (const FinalsEntry& e : it->second)
        if (isGoldMedalist(e) && classifyCompetition(e.competition) == tier)
            out.push_back(e);
    // Highest total first. Totals are compared through toTenths and not as raw doubles, so
    // differences below its resolution do not decide the order; ties keep data order.
    std::stable_sort(out.begin(), out.end(), [](const FinalsEntry& a, const FinalsEntry& b) {
        return toTenths(a.totalNumeric) > toTenths(b.totalNumeric);
    });
    return out;
}

std::map<FinalsCompetitionTier, int> CompetitionDataService::getShadowFinalsGoldMedalistCounts(
    const std::string& code) const {
    std::map<FinalsCompetitionTier, int> out;
    // Every tier starts at zero, so callers find all three keys even for an unknown code. Each
    // count equals the size of the list loadShadowFinalsGoldMedalists gives for that tier.
    for (FinalsCompetitionTier t : kFinalsCompetitionTiers)
        out[t] = 0;
    const auto it = finalsEntriesByCode_.find(code);
    if (it == finalsEntriesByCode_.end())
        return out;
    for (const FinalsEntry& e : it->second)
        if (isGoldMedalist(e))
            ++out[classifyCompetition(e.competition)];
    return out;
}

std::vector<SimCompetition> CompetitionDataService::getSimCompetitionsForEvent(
    const std::string& code) const {
    std::vector<SimCompetition> out;
    // The competition's own `events` list decides, not the entries table, so a competition listed
    // here can still have a field of size zero.
    for (const SimCompetition& c : simCompetitions_)
        if (std::find(c.events.begin(), c.events.end(), code) != c.events.end())
            out.push_back(c);
    return out;
}

std::optional<SimCompetition> CompetitionDataService::getSimCompetition(
    const std::string& id) const {
    for (const SimCompetition& c : simCompetitions_)
        if (c.id == id)
            return c;
    return std::nullopt;
}

int CompetitionDataService::getSimFieldSize(const std::string& id, const std::string& code) const {
    const auto it = simEntriesByCode_.find(code);
    if (it == simEntriesByCode_.end())
        return 0;
    // Uses the same filter as getSimQualificationField, so this is the size of the field that call
    // returns, without building it.
    return static_cast<int>(
        std::count_if(it->second.begin(), it->second.end(),
                      [&](const SimEntry& e) { return e.competitionId == id; }));
}

std::vector<CompetitorResult> CompetitionDataService::getSimQualificationField(
    const std::string& id, const std::string& code) const {
    const auto it = simEntriesByCode_.find(code);
    if (it == simEntriesByCode_.end())
        return {};
    // The field keeps the table's order; it is not sorted by rank.
    std::vector<CompetitorResult> out;
    for (const SimEntry& e : it->second)
        if (e.competitionId == id)
            out.push_back(e.toCompetitorResult());
    return out;
}

void CompetitionDataService::setRandomIndex(RandomIndex random) {
    random_ = std::move(random);
}

std::size_t CompetitionDataService::randomIndex(std::size_t n) const {
    // Guards the two draws below: a remainder by zero is undefined, and n - 1 would wrap around to
    // the largest value.
    if (n == 0)
        return 0;
    // The remainder keeps an injected source in range whatever it returns: 9 with n = 7 becomes 2.
    if (random_)
        return random_(n) % n;
    // A new engine is seeded for each draw, so this const method keeps no generator state and the
    // picks cannot be repeated without an injected source.
    std::random_device device;
    std::mt19937 engine(device());
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(engine);
}

}  // namespace korvex
