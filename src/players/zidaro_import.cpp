/*
 * Turns an outside results export into a player object that holds one session for each event with
 * shots and a known code. The primary event and the gender are settled first, from the event codes
 * alone. A further pass then rescores the shots of each event from their positions, cuts them into
 * series and adds to the per-event figures that end up in "playerEvents". Sums are carried as
 * whole tenths and turned into decimals only when written. Input of the wrong structure throws, so
 * a caller gets a full result or none, while unknown codes and events without shots are passed
 * over.
 */
#include "players/zidaro_import.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include "core/clock.h"
#include "core/models/session.h"
#include "core/scoring/target_scorer.h"
#include "core/scoring/tenths.h"
#include "database/debug_print.h"

namespace korvex {

namespace {

// Built on the first call and shared afterwards. The lookup is exact, so case matters. Codes that
// differ only in a closing W or M land on the same event, which is why inferGender has to work on
// the code text and not on the event.
const std::map<std::string, EventType>& codeTable() {
    static const std::map<std::string, EventType> table{
        {"APW", EventType::airPistol10m},      {"APM", EventType::airPistol10m},
        {"AP", EventType::airPistol10m},       {"ARW", EventType::airRifle10m},
        {"ARM", EventType::airRifle10m},       {"AR", EventType::airRifle10m},
        {"SPW", EventType::sportsPistol25m},   {"SP", EventType::sportsPistol25m},
        {"RFP", EventType::rapidFire25m},      {"RFPM", EventType::rapidFire25m},
        {"STP", EventType::standardPistol25m}, {"STPM", EventType::standardPistol25m},
        {"CFP", EventType::centreFire25m},     {"CFPM", EventType::centreFire25m},
        {"FP", EventType::freePistol50m},      {"FPM", EventType::freePistol50m},
        {"FR", EventType::rifleProne50m},      {"FRM", EventType::rifleProne50m},
        {"R3P", EventType::rifle3P50m},        {"R3PW", EventType::rifle3P50m},
        {"R3PM", EventType::rifle3P50m},
    };
    return table;
}

// A missing key and a value of another type both throw; an empty list passes. The result refers
// into obj, so obj has to outlive it.
const Json& listOf(const Json& obj, const char* key) {
    const Json* v = json::child(obj, key);
    if (!v || !v->is_array())
        throw std::invalid_argument(std::string("\"") + key + "\" must be a list");
    return *v;
}

// determinePrimaryEventType calls this for each event, so one missing or non-text code ends the
// conversion, even on an event without shots that would be skipped later.
std::string codeOf(const Json& event) {
    const Json* code = json::child(event, "event_code");
    if (!code || !code->is_string())
        throw std::invalid_argument("\"event_code\" must be a text");
    return code->get<std::string>();
}

// Missing, non-text and unparsable times all give nullopt instead of an error, which lets each
// caller pick its own fallback. Parsed times are made local to match the local clock reading used
// as the last fallback.
std::optional<DateTime> timeOf(const Json* value) {
    if (!value || !value->is_string())
        return std::nullopt;
    auto t = DateTime::tryParse(value->get<std::string>());
    if (t)
        return t->toLocal();
    return std::nullopt;
}

// Free pistol and the 25 m pistol events are among those that fall to the default.
std::string targetText(EventType event) {
    switch (event) {
        case EventType::airPistol10m:
            return "TargetType.airPistol";
        case EventType::airRifle10m:
            return "TargetType.airRifle";
        case EventType::rifleProne50m:
        case EventType::rifle3P50m:
            return "TargetType.smallbore";
        default:
            return "TargetType.custom";
    }
}

void print(const std::string& line) {
    database::debugPrint(line);
}

}  // namespace

// Looks only for the two keys, not at what they hold. An object that passes here can still make
// convertToKxplayerFormat throw.
bool ZidaroImportService::isZidaroFormat(const Json& object) {
    return object.is_object() && object.contains("athlete") && object.contains("competitions");
}

std::optional<EventType> ZidaroImportService::eventForCode(const std::string& code) {
    const auto it = codeTable().find(code);
    if (it == codeTable().end())
        return std::nullopt;
    return it->second;
}

// Counts events by type and returns the most frequent. Events without shots count too, unknown
// codes do not. The counts sit in a vector, not a map, to keep the order of first appearance,
// which settles ties: AP, SP, SP, AP gives 2 and 2, and airPistol10m wins.
EventType ZidaroImportService::determinePrimaryEventType(const Json& competitions) {
    std::vector<std::pair<EventType, int>> counts;
    for (const Json& competition : competitions) {
        for (const Json& event : listOf(competition, "events")) {
            const auto type = eventForCode(codeOf(event));
            if (!type)
                continue;
            auto it = std::find_if(counts.begin(), counts.end(),
                                   [&](auto& p) { return p.first == *type; });
            if (it == counts.end())
                counts.emplace_back(*type, 1);
            else
                ++it->second;
        }
    }
    // Covers an empty list as well as one with no known code; front() below needs at least one
    // entry.
    if (counts.empty())
        return EventType::airPistol10m;
    auto best = counts.front();
    for (const auto& c : counts) {
        // Strictly greater, so that on a tie the type seen first stays.
        if (c.second > best.second)
            best = c;
    }
    return best.first;
}

// The first code that ends in W or M decides, and later ones are not read. "AP" settles nothing
// and the search goes on. Codes outside the table take part as well, since only the last letter is
// looked at.
std::string ZidaroImportService::inferGender(const Json& competitions) {
    for (const Json& competition : competitions) {
        for (const Json& event : listOf(competition, "events")) {
            const std::string code = codeOf(event);
            // back() on an empty string is undefined, so this has to come first.
            if (code.empty())
                continue;
            if (code.back() == 'W')
                return "female";
            if (code.back() == 'M')
                return "male";
        }
    }
    return "male";
}

// The sizes add up to shotCount and each is at least 1. convertToKxplayerFormat relies on both: it
// steps through its shots by these sizes and takes the first and last shot of each series.
std::vector<int> ZidaroImportService::seriesSizes(int shotCount, const std::string& subevent,
                                                  EventType event, const Json* seriesArray) {
    std::vector<int> sizes;
    if (shotCount <= 0)
        return sizes;
    // The last series takes what is left: 25 shots by 10 gives 10, 10, 5. A size below 1 would
    // never end the loop.
    auto even = [&](int size) {
        for (int left = shotCount; left > 0; left -= size)
            sizes.push_back(std::min(size, left));
    };
    if (subevent == "Final") {
        // Two series of five, then pairs: 24 shots give 5, 5 and seven times 2, while 11 shots
        // give 5, 5, 1.
        if (event == EventType::airPistol10m || event == EventType::airRifle10m) {
            int left = shotCount;
            for (int i = 0; i < 2 && left > 0; ++i) {
                sizes.push_back(std::min(5, left));
                left -= sizes.back();
            }
            for (; left > 0; left -= 2)
                sizes.push_back(std::min(2, left));
        } else {
            even(5);
        }
    } else if (subevent == "Qualification") {
        even(10);
    } else {
        int size = 5;
        if (seriesArray && seriesArray->is_array() && !seriesArray->empty()) {
            const int parts = static_cast<int>(seriesArray->size());
            // Rounded up, so that there are never more series than entries in the list: 50 shots
            // over 4 entries give a size of 13, cut as 13, 13, 13, 11. Only the number of entries
            // is used, not what they hold.
            size = (shotCount + parts - 1) / parts;
            if (size < 1)
                size = 5;
        }
        even(size);
    }
    return sizes;
}

Json ZidaroImportService::convertToKxplayerFormat(const Json& object,
                                                  const std::string& importPin) {
    if (!object.is_object())
        throw std::invalid_argument("the file does not hold an object");
    // One clock reading serves the player id, the record times and the fallback for shots without
    // a time, so they agree within one import.
    const DateTime now = Clock::nowLocal();
    const std::string nowText = now.toIso8601String();
    const std::string playerId = std::to_string(now.millisecondsSinceEpoch());
    const Json* athlete = json::child(object, "athlete");
    if (!athlete || !athlete->is_object())
        throw std::invalid_argument("\"athlete\" must be an object");
    const Json& competitions = listOf(object, "competitions");
    // Has to run before determinePrimaryEventType and inferGender, which look up "events" in each
    // competition without checking it themselves.
    for (const Json& c : competitions) {
        if (!c.is_object())
            throw std::invalid_argument("a competition must be an object");
    }
    const auto name = json::string(*athlete, "name").value_or("Unknown");
    const auto nation = json::string(*athlete, "nation").value_or("");
    const EventType primary = determinePrimaryEventType(competitions);
    const std::string gender = inferGender(competitions);

    struct EventStats {
        EventType type;
        int sessions = 0;
        std::int64_t bestTenths = 0;
    };
    std::vector<EventStats> stats;
    Json sessions = Json::array();

    for (const Json& competition : competitions) {
        for (const Json& event : listOf(competition, "events")) {
            if (!event.is_object())
                throw std::invalid_argument("an event must be an object");
            const std::string code = codeOf(event);
            const Json* shots = json::child(event, "shots");
            // Skipped before the code is looked up, so an unknown code is reported only for events
            // that have shots. Past this point the list is not empty, which front() and back()
            // below depend on.
            if (!shots || shots->is_null() || (shots->is_array() && shots->empty()))
                continue;
            if (!shots->is_array())
                throw std::invalid_argument("\"shots\" must be a list");
            const auto type = eventForCode(code);
            if (!type) {
                print("ZidaroImport: Unknown event code: " + code + ", skipping");
                continue;
            }
            const Json* sub = json::child(event, "subevent");
            // A missing subevent counts as qualification, which means series of ten and a chance
            // at the best score.
            const std::string subevent =
                sub && sub->is_string() ? sub->get<std::string>() : "Qualification";
            const Json* num = json::child(event, "num_shots");
            if (num && !num->is_null() && !num->is_number_integer())
                throw std::invalid_argument("\"num_shots\" must be an integer");
            // The stated count wins over the length of the list, but only for choosing the mode
            // and the rapid half. With 58 shots listed and 60 stated the mode is match60, yet the
            // series are cut from the 58.
            const auto shotCount = num && num->is_number_integer()
                                       ? num->get<std::int64_t>()
                                       : static_cast<std::int64_t>(shots->size());
            const MatchMode mode = subevent == "Final" ? MatchMode::finals
                                   : shotCount >= 60   ? MatchMode::match60
                                   : shotCount >= 40   ? MatchMode::match40
                                                       : MatchMode::practice;
            // In such an event the first 30 shots go to the event's own scorer and the rest to the
            // rapid fire one.
            const bool rapidEvent = *type == EventType::sportsPistol25m &&
                                    subevent == "Qualification" && shotCount == 60;
            const auto ownScorer = TargetScorerFactory::createScorer(*type);
            const RapidFirePistol25mScorer rapidScorer(5.6);

            struct Converted {
                Json map;
                std::int64_t tenths;
                int score;
            };
            // Keeps the tenths and the whole score beside each shot's JSON, so the series sums
            // need not read them back from it.
            std::vector<Converted> converted;
            int index = 0;
            for (const Json& shot : *shots) {
                if (!shot.is_object())
                    throw std::invalid_argument("a shot must be an object");
                const Json* sx = json::child(shot, "x");
                const Json* sy = json::child(shot, "y");
                if (!sx || !sy || !sx->is_number() || !sy->is_number())
                    throw std::invalid_argument("shot \"x\" and \"y\" must be numbers");
                const double x = sx->get<double>() * 1000;
                // The sign of y is flipped along with the scaling: 0.004 becomes -4. The distance,
                // and so the score, is not affected by the flip.
                const double y = -(sy->get<double>() * 1000);
                // Checked after the scaling, because a finite input such as 1e306 overflows to
                // infinity when multiplied by 1000.
                if (!std::isfinite(x) || !std::isfinite(y))
                    throw std::invalid_argument("a shot position is not finite");
                const double d = std::sqrt(x * x + y * y);
                const bool rapid = rapidEvent && index >= 30;
                const TargetScorer& scorer =
                    rapid ? static_cast<const TargetScorer&>(rapidScorer) : *ownScorer;
                const ScoredDistance scored = scoreDistance(scorer, d);
                const auto t = timeOf(json::child(shot, "timestamp"));
                Json m = Json::object();
                m["x"] = x;
                m["y"] = y;
                m["score"] = scored.score;
                m["decimalScore"] = scored.decimalScore;
                m["isInnerTen"] = scored.isInnerTen;
                m["timestamp"] = (t ? *t : now).toIso8601String();
                m["type"] = "ShotType.match";
                // Position within the whole event; it is replaced by the position within the
                // series when the shots are cut up.
                m["index"] = index;
                converted.push_back(
                    {std::move(m), korvex::tenths::of(scored.decimalScore), scored.score});
                ++index;
            }

            const std::string sessionId = newUuid();
            const auto first = timeOf(json::child(shots->front(), "timestamp"));
            // The first shot's time is preferred, then the competition date, then the time of the
            // import.
            const DateTime start =
                first ? *first : timeOf(json::child(competition, "date")).value_or(now);
            const auto last = timeOf(json::child(shots->back(), "timestamp"));
            // Without a readable time on the last shot the session ends where it starts, and its
            // duration is 0.
            const DateTime end = last ? *last : start;

            Json seriesList = Json::array();
            std::int64_t sessionTenths = 0;
            int sessionWhole = 0;
            std::size_t at = 0;
            const auto sizes = seriesSizes(static_cast<int>(converted.size()), subevent, *type,
                                           json::child(event, "series"));
            for (std::size_t part = 0; part < sizes.size(); ++part) {
                Json r = Json::object();
                Json shotMaps = Json::array();
                std::int64_t tenths = 0;
                int whole = 0;
                // i restarts with each series while at runs on through the whole event. The sizes
                // add up to converted.size(), so at stays in range and each shot is used once.
                for (int i = 0; i < sizes[part]; ++i, ++at) {
                    Json m = converted[at].map;
                    m["index"] = i;
                    tenths += converted[at].tenths;
                    whole += converted[at].score;
                    shotMaps.push_back(std::move(m));
                }
                r["id"] = newUuid();
                r["sessionId"] = sessionId;
                r["index"] = static_cast<int>(part);
                r["totalScore"] = whole;
                // Whole tenths add exactly; a sum of binary tenths can land just below and lose
                // 0.1.
                r["decimalTotalScore"] = korvex::tenths::value(tenths);
                r["isComplete"] = true;
                // Read before shotMaps is moved into the series below; afterwards its shots would
                // be gone.
                r["startTime"] = shotMaps.front()["timestamp"];
                r["endTime"] = shotMaps.back()["timestamp"];
                r["shots"] = std::move(shotMaps);
                r["sightingShots"] = Json::array();
                sessionTenths += tenths;
                sessionWhole += whole;
                seriesList.push_back(std::move(r));
            }

            Json s = Json::object();
            s["id"] = sessionId;
            s["playerId"] = playerId;
            s["matchType"] = enumQualified(mode);
            s["targetType"] = targetText(*type);
            s["eventType"] = std::string(enumName(*type));
            s["status"] = "complete";
            s["totalScore"] = static_cast<double>(sessionWhole);
            s["totalDecimalScore"] = korvex::tenths::value(sessionTenths);
            s["startTime"] = start.toIso8601String();
            s["lastUpdated"] = end.toIso8601String();
            s["duration"] = end.difference(start).count() / 1'000'000;
            s["includedPrepTime"] = false;
            s["includedSightingTime"] = false;
            s["currentPhase"] = "MatchPhase.complete";
            s["remainingTime"] = 0;
            s["shotsRemaining"] = 0;
            s["isPaused"] = false;
            s["series"] = std::move(seriesList);
            sessions.push_back(std::move(s));

            auto it = std::find_if(stats.begin(), stats.end(),
                                   [&](const EventStats& e) { return e.type == *type; });
            if (it == stats.end()) {
                stats.push_back({*type});
                // push_back may move the storage, which makes the old iterator invalid, so it is
                // taken anew.
                it = stats.end() - 1;
            }
            ++it->sessions;
            // Finals and other subevents add to the session count but not to the best score. An
            // event type with no qualification therefore keeps a best of 0.
            if (subevent == "Qualification" && sessionTenths > it->bestTenths)
                it->bestTenths = sessionTenths;
        }
    }

    Json player = Json::object();
    player["id"] = playerId;
    player["name"] = name;
    player["age"] = 0;
    player["isAirPistol"] = primary == EventType::airPistol10m ? 1 : 0;
    player["eventType"] = std::string(enumName(primary));
    player["gender"] = gender;
    player["photoPath"] = nullptr;
    player["lastActive"] = nowText;
    player["createdAt"] = nowText;
    player["updatedAt"] = nowText;
    // Counts the sessions built, not the events in the input, and has to be read before sessions
    // is moved into the result.
    player["totalSessions"] = static_cast<int>(sessions.size());
    // The player's own best and average stay at zero; the best score found goes into the matching
    // "playerEvents" entry instead.
    player["bestScore"] = 0.0;
    player["averageScore"] = 0.0;
    player["totalTrainingTime"] = 0;
    // Stored exactly as passed in, with no hashing here, so the caller has to supply the form that
    // is to be kept.
    player["pin"] = importPin;
    player["category"] = "";
    player["dob"] = nullptr;
    player["mobile"] = nullptr;
    player["email"] = nullptr;
    player["club"] = nullptr;
    player["state"] = nullptr;
    player["country"] = nation;
    player["profileVersion"] = 29;
    player["undo_system_enabled"] = 0;
    player["undo_system_enabled_date"] = nullptr;
    player["undo_system_reason"] = nullptr;
    player["trainingPreferences"] = nullptr;
    player["announcementPreferences"] = nullptr;
    player["hardwarePreferences"] = nullptr;

    Json events = Json::array();
    // One entry per event type that gave at least one session, in the order the types first
    // appeared.
    for (const EventStats& e : stats) {
        Json m = Json::object();
        m["eventType"] = std::string(enumName(e.type));
        m["isPrimary"] = e.type == primary;
        m["bestScore"] = korvex::tenths::value(e.bestTenths);
        m["avgScore"] = 0.0;
        m["totalSessions"] = e.sessions;
        m["lastUsedAt"] = nowText;
        events.push_back(std::move(m));
    }

    Json out = Json::object();
    out["exportVersion"] = "2.0";
    out["exportDate"] = nowText;
    out["player"] = std::move(player);
    out["playerEvents"] = std::move(events);
    out["sessions"] = std::move(sessions);
    return out;
}

}  // namespace korvex
