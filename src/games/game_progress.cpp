/*
 * Builds, updates and serialises one player's standing in a game for one event. A record starts
 * from newPlayer or is decoded from a stored row by fromMap; afterWin and afterLoss then return
 * changed copies, leaving the original untouched. toMap turns a record back into a row, and
 * readBackDifferences compares the record with what the store returned. The per-stage arrays are
 * indexed by the numeric value of GameStage and travel as JSON text inside single columns. The
 * three game types share all of this and differ here in id form, text form and how strictly
 * mistyped columns are treated.
 */
#include "games/game_progress.h"

#include <stdexcept>

#include "core/format.h"
#include "core/scoring/percent.h"

namespace korvex {

namespace game_rows {

namespace {
// The pointer refers into `row`, so it holds only while the row lives unchanged. A row that is not
// an object reads as one with no keys, which lets the require functions report it as a missing
// value.
const Json* entry(const Json& row, const char* key) {
    if (!row.is_object())
        return nullptr;
    const auto it = row.find(key);
    return it == row.end() ? nullptr : &*it;
}

[[noreturn]] void fail(const char* key, const char* what) {
    throw std::invalid_argument(std::string("Invalid ") + key + ": " + what);
}

// When `useDefault` comes back false, the result holds a non-empty text, so callers may
// dereference it unchecked. JSON null counts as absent even under `strictKind`; only a present
// value of another kind, such as a number, throws there.
std::optional<std::string> columnText(const Json& row, const char* key, bool strictKind,
                                      bool& useDefault) {
    const Json* v = entry(row, key);
    useDefault = false;
    if (!v || v->is_null()) {
        useDefault = true;
        return std::nullopt;
    }
    if (!v->is_string()) {
        if (strictKind)
            fail(key, "not text");
        useDefault = true;
        return std::nullopt;
    }
    std::string text = v->get<std::string>();
    if (text.empty())
        useDefault = true;
    return text;
}
}  // namespace

// An empty string passes; absence, null and other kinds throw.
std::string requireText(const Json& row, const char* key) {
    const Json* v = entry(row, key);
    if (!v || !v->is_string())
        fail(key, "missing or not text");
    return v->get<std::string>();
}

// Takes JSON integers only: 3 is accepted, while 3.0 and "3" throw.
long long requireInteger(const Json& row, const char* key) {
    const Json* v = entry(row, key);
    if (!v || !v->is_number_integer())
        fail(key, "missing or not an integer");
    return v->get<long long>();
}

// Integers are accepted too and widened to double, so 10 reads as 10.0.
double requireNumber(const Json& row, const char* key) {
    const Json* v = entry(row, key);
    if (!v || !v->is_number())
        fail(key, "missing or not a number");
    return v->get<double>();
}

DateTime requireDate(const Json& row, const char* key) {
    const std::string text = requireText(row, key);
    const std::optional<DateTime> t = DateTime::tryParse(text);
    if (!t)
        fail(key, "not an ISO 8601 date");
    return *t;
}

// Unlike the require functions this never rejects a row for its event: a missing, non-text or
// unknown name falls back to airPistol10m.
EventType eventNamed(const Json& row, const char* key) {
    const Json* v = entry(row, key);
    if (v && v->is_string())
        if (auto e = enumFromName<EventType>(v->get<std::string>()))
            return *e;
    return EventType::airPistol10m;
}

// A JSON `true` or 1.0 is also false, since neither is stored as an integer.
bool flag(const Json& row, const char* key) {
    const Json* v = entry(row, key);
    return v && v->is_number_integer() && v->get<long long>() == 1;
}

std::string encodeCounts(const StageCounts& counts) {
    Json out = Json::object();
    for (GameStage s : kGameStages)
        out[std::string(stages::name(s))] = counts[static_cast<std::size_t>(s)];
    return json::dump(out);
}

// A stage without a date is written as null, which decodeDates reads back as no date.
std::string encodeDates(const StageDates& dates) {
    Json out = Json::object();
    for (GameStage s : kGameStages) {
        const auto& d = dates[static_cast<std::size_t>(s)];
        out[std::string(stages::name(s))] = d ? Json(d->toIso8601String()) : Json(nullptr);
    }
    return json::dump(out);
}

// A stage that is absent or null keeps its zero, so {"beginner":2} gives 2,0,0,0.
StageCounts decodeCounts(const Json& row, const char* key, bool strictKind) {
    bool useDefault = false;
    const std::optional<std::string> text = columnText(row, key, strictKind, useDefault);
    StageCounts out{};
    if (useDefault)
        return out;
    const std::optional<Json> parsed = json::tryParse(*text);
    if (!parsed || !parsed->is_object())
        return StageCounts{};
    for (GameStage s : kGameStages) {
        const auto it = parsed->find(std::string(stages::name(s)));
        if (it == parsed->end() || it->is_null())
            continue;
        // Counts already copied are dropped as well: {"beginner":2,"amateur":"x"} gives four
        // zeros, never a half-read map.
        if (!it->is_number_integer())
            return StageCounts{};
        out[static_cast<std::size_t>(s)] = it->get<long long>();
    }
    return out;
}

// Two results are kept apart: `fallback` replaces the whole map when the column is unusable, while
// `out` collects the dates that parse. One unreadable date therefore discards the others too.
StageDates decodeDates(const Json& row, const char* key, bool strictKind,
                       std::optional<DateTime> beginnerDefault) {
    StageDates fallback{};
    fallback[0] = beginnerDefault;
    bool useDefault = false;
    const std::optional<std::string> text = columnText(row, key, strictKind, useDefault);
    if (useDefault)
        return fallback;
    const std::optional<Json> parsed = json::tryParse(*text);
    if (!parsed || !parsed->is_object())
        return fallback;
    StageDates out{};
    for (GameStage s : kGameStages) {
        const auto it = parsed->find(std::string(stages::name(s)));
        if (it == parsed->end() || it->is_null())
            continue;
        if (!it->is_string())
            return fallback;
        const std::optional<DateTime> t = DateTime::tryParse(it->get<std::string>());
        if (!t)
            return fallback;
        out[static_cast<std::size_t>(s)] = *t;
    }
    // A readable map that lacks only the beginner date keeps its other dates and has this one
    // filled in. With no default given, the slot stays empty.
    if (!out[0])
        out[0] = beginnerDefault;
    return out;
}

}  // namespace game_rows

using namespace game_rows;

// Keys must match those in readFields, and two differ from their field names: stageUnlockDates and
// bestStreakDates. The event goes out by its plain name because eventNamed looks it up in that
// form.
Json GameProgress::toMap() const {
    return Json{{"id", id},
                {"playerId", playerId},
                {"eventType", std::string(enumName(eventType))},
                {"currentStage", std::string(stages::name(currentStage))},
                {"currentStreak", currentStreak},
                {"totalSessions", totalSessions},
                {"totalWins", totalWins},
                {"totalLosses", totalLosses},
                {"lastPlayed", lastPlayed.toIso8601String()},
                {"createdAt", createdAt.toIso8601String()},
                {"updatedAt", updatedAt.toIso8601String()},
                {"stageWins", encodeCounts(stageWins)},
                {"stageUnlockDates", encodeDates(stageUnlockedAt)},
                {"bestStreakPerStage", encodeCounts(bestStreakPerStage)},
                {"bestStreakDates", encodeDates(bestStreakAchievedAt)}};
}

// Counters stay at zero and the stage at beginner from the field defaults; stamping slot 0 makes
// beginner the one stage unlocked from the start.
GameProgress GameProgress::newPlayerFields(std::string id, std::string playerId, EventType event,
                                           const DateTime& now) {
    GameProgress p;
    p.id = std::move(id);
    p.playerId = std::move(playerId);
    p.eventType = event;
    p.lastPlayed = p.createdAt = p.updatedAt = now;
    p.stageUnlockedAt[0] = now;
    return p;
}

// Identity, counters and dates must be valid or the read throws, whereas event, stage and the
// per-stage maps can fall back to defaults. `now` is used only as the beginner unlock date when
// the stored map gives none.
GameProgress GameProgress::readFields(const Json& row, const DateTime& now, bool strictKind) {
    GameProgress p;
    p.id = requireText(row, "id");
    p.playerId = requireText(row, "playerId");
    p.eventType = eventNamed(row, "eventType");
    const Json* stage =
        row.is_object() && row.contains("currentStage") ? &row.at("currentStage") : nullptr;
    p.currentStage = stage && stage->is_string() ? stages::fromName(stage->get<std::string>())
                                                 : GameStage::beginner;
    p.currentStreak = requireInteger(row, "currentStreak");
    p.totalSessions = requireInteger(row, "totalSessions");
    p.totalWins = requireInteger(row, "totalWins");
    p.totalLosses = requireInteger(row, "totalLosses");
    p.lastPlayed = requireDate(row, "lastPlayed");
    p.createdAt = requireDate(row, "createdAt");
    p.updatedAt = requireDate(row, "updatedAt");
    p.stageWins = decodeCounts(row, "stageWins", strictKind);
    p.stageUnlockedAt = decodeDates(row, "stageUnlockDates", strictKind, now);
    p.bestStreakPerStage = decodeCounts(row, "bestStreakPerStage", strictKind);
    p.bestStreakAchievedAt = decodeDates(row, "bestStreakDates", strictKind, std::nullopt);
    return p;
}

// The streak belongs to the record, not to a stage, so a win at any stage extends it, but only a
// win at the current stage can advance the player.
GameProgress GameProgress::afterWin(GameStage stage, const DateTime& now,
                                    bool setLastPlayed) const {
    GameProgress p = *this;
    const auto i = static_cast<std::size_t>(stage);
    const long long streak = currentStreak + 1;
    p.stageWins[i] = getWinsForStage(stage) + 1;
    // Strictly greater, so equalling a best keeps its earlier date: with a best of 4, a streak of
    // 4 changes nothing and 5 replaces both count and date. This runs before the advance below
    // resets the streak, so the winning run is still recorded.
    if (streak > getBestStreakForStage(stage)) {
        p.bestStreakPerStage[i] = streak;
        p.bestStreakAchievedAt[i] = now;
    }
    const std::optional<GameStage> next = stages::next(stage);
    // For example, if the current stage required 3 wins, a streak of 2 becomes 3 here, the next
    // stage opens and the streak restarts at 0. Without a next stage the streak simply goes on
    // growing.
    if (streak >= stages::requiredWins(stage) && stage == currentStage && next) {
        p.currentStage = *next;
        p.stageUnlockedAt[static_cast<std::size_t>(*next)] = now;
        p.currentStreak = 0;
    } else {
        p.currentStreak = streak;
    }
    p.totalWins = totalWins + 1;
    p.totalSessions = totalSessions + 1;
    p.updatedAt = now;
    if (setLastPlayed)
        p.lastPlayed = now;
    return p;
}

// A loss ends the running streak but takes nothing earned away: stage, unlock dates, stage wins
// and best streaks carry over. Wins and losses each add one to totalSessions, so the three totals
// stay in step.
GameProgress GameProgress::afterLoss(const DateTime& now, bool setLastPlayed) const {
    GameProgress p = *this;
    p.currentStreak = 0;
    p.totalLosses = totalLosses + 1;
    p.totalSessions = totalSessions + 1;
    p.updatedAt = now;
    if (setLastPlayed)
        p.lastPlayed = now;
    return p;
}

// An empty result means the compared values match. The per-stage maps and dates are not compared,
// so a difference there goes unreported.
std::vector<std::string> GameProgress::readBackDifferences(const Json& stored) const {
    auto shown = [&](const char* key) -> std::string {
        if (!stored.contains(key))
            return "null";
        const Json& v = stored.at(key);
        return v.is_string() ? v.get<std::string>() : json::dump(v);
    };
    // The kind must match as well as the value: a streak stored as the text "4" differs from 4,
    // although `shown` prints both alike.
    auto same = [&](const char* key, long long value) {
        const Json* v = stored.contains(key) ? &stored.at(key) : nullptr;
        return v && v->is_number_integer() && v->get<long long>() == value;
    };
    std::vector<std::string> out;
    const std::string stage(stages::name(currentStage));
    if (!stored.contains("currentStage") || !stored.at("currentStage").is_string() ||
        stored.at("currentStage").get<std::string>() != stage)
        out.push_back("stage: saved=" + shown("currentStage") + ", expected=" + stage);
    if (!same("currentStreak", currentStreak))
        out.push_back("streak: saved=" + shown("currentStreak") +
                      ", expected=" + std::to_string(currentStreak));
    if (!same("totalWins", totalWins))
        out.push_back("totalWins: saved=" + shown("totalWins") +
                      ", expected=" + std::to_string(totalWins));
    if (!same("totalLosses", totalLosses))
        out.push_back("totalLosses: saved=" + shown("totalLosses") +
                      ", expected=" + std::to_string(totalLosses));
    return out;
}

// Joins the entries with "; " in the order given; an empty list leaves just the prefix.
std::string readBackFailure(const std::vector<std::string>& differences) {
    std::string joined;
    for (const std::string& d : differences)
        joined += (joined.empty() ? "" : "; ") + d;
    return "DB verification failed: " + joined;
}

std::string GameProgress::winPercentageText() const {
    return format::fixed(percent::share(totalWins, totalSessions), 1);
}

// The id is built from player and event, so the same pair always gives the same id. This game uses
// the qualified event name and no suffix; changing the form would stop new ids matching those in
// stored rows.
KXTrainerProgress KXTrainerProgress::newPlayer(const std::string& playerId, EventType event,
                                               const DateTime& now) {
    return {newPlayerFields(playerId + "_" + enumQualified(event), playerId, event, now)};
}

// Lenient reading: a per-stage column that is not text takes its default instead of throwing.
KXTrainerProgress KXTrainerProgress::fromMap(const Json& row, const DateTime& now) {
    return {readFields(row, now, false)};
}

std::string KXTrainerProgress::toString() const {
    return "KXTrainerProgress(id: " + id + ", playerId: " + playerId +
           ", eventType: " + enumQualified(eventType) +
           ", currentStage: " + stages::qualified("KXTrainerStage", currentStage) +
           ", currentStreak: " + std::to_string(currentStreak) +
           ", totalSessions: " + std::to_string(totalSessions) +
           ", winPercentage: " + winPercentageText() + "%)";
}

// The event comes first here, the reverse of the KXTrainerProgress order. The suffix keeps this id
// distinct from the CatchMeProgress one for the same player and event.
KXSpreadProgress KXSpreadProgress::newPlayer(EventType event, const std::string& playerId,
                                             const DateTime& now) {
    return {newPlayerFields(playerId + "_" + std::string(enumName(event)) + "_spread", playerId,
                            event, now)};
}

// Strict reading: a per-stage column holding something other than text or null throws
// std::invalid_argument, so callers must be ready for that as well as for bad scalars.
KXSpreadProgress KXSpreadProgress::fromMap(const Json& row, const DateTime& now) {
    return {readFields(row, now, true)};
}

std::string KXSpreadProgress::toString() const {
    return "KXSpreadProgress(id: " + id + ", playerId: " + playerId +
           ", eventType: " + enumQualified(eventType) +
           ", currentStage: " + stages::qualified("KXSpreadStage", currentStage) +
           ", currentStreak: " + std::to_string(currentStreak) +
           ", totalSessions: " + std::to_string(totalSessions) +
           ", winPercentage: " + winPercentageText() + "%)";
}

CatchMeProgress CatchMeProgress::newPlayer(EventType event, const std::string& playerId,
                                           const DateTime& now) {
    return {newPlayerFields(playerId + "_" + std::string(enumName(event)) + "_catchme", playerId,
                            event, now)};
}

CatchMeProgress CatchMeProgress::fromMap(const Json& row, const DateTime& now) {
    return {readFields(row, now, true)};
}

// Shows wins over sessions as a plain pair, for example 3/5, where the other two games print a
// percentage.
std::string CatchMeProgress::toString() const {
    return "CatchMeProgress(id: " + id +
           ", stage: " + stages::qualified("CatchMeStage", currentStage) +
           ", streak: " + std::to_string(currentStreak) + ", wins: " + std::to_string(totalWins) +
           "/" + std::to_string(totalSessions) + ")";
}

}  // namespace korvex
