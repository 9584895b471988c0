/*
 * Runs one final between the shooter and seven recorded opponents. startSession fills the state,
 * advanceOpponentShots and setUserTotalScore move the totals, and checkElimination removes one
 * athlete per round until two are left. Athletes are identified by a text key, and `eliminated_`
 * holds those keys in the order they went out, from which places and rounds are derived. Scores
 * are summed as whole tenths, so ties are exact. Totals must be up to date before an elimination
 * is checked.
 */
#include "academy/kx_finals_service.h"

#include <algorithm>
#include <set>

#include "core/format.h"
#include "core/logging/app_logger.h"

namespace korvex {

namespace {

constexpr const char* kTag = "KXFinals";
// Not owned: set through setInstance and cleared by the destructor of the service it points to.
KXFinalsService* g_instance = nullptr;

// Takes the part before the first bar, while nationOf takes the part after the last. Keys come
// from opponentKey, so "A|FRA" gives "A" and "FRA".
std::string nameOf(const std::string& key) {
    return key.substr(0, key.find('|'));
}
std::string nationOf(const std::string& key) {
    const auto bar = key.rfind('|');
    return bar == std::string::npos ? std::string() : key.substr(bar + 1);
}

}  // namespace

std::string ordinal(int n) {
    const int lastTwo = n % 100;
    const char* suffix = "th";
    // 11, 12 and 13 keep "th" whatever the hundreds: 112 gives 112th, while 22 gives 22nd.
    if (lastTwo < 11 || lastTwo > 13) {
        switch (n % 10) {
            case 1:
                suffix = "st";
                break;
            case 2:
                suffix = "nd";
                break;
            case 3:
                suffix = "rd";
                break;
            default:
                break;
        }
    }
    return std::to_string(n) + suffix;
}

std::string KXFinalsResult::medalText() const {
    switch (placement) {
        case 1:
            return "GOLD";
        case 2:
            return "SILVER";
        case 3:
            return "BRONZE";
        // The fixed "th" is right for places 4 to 8, the only others in a final of eight.
        default:
            return std::to_string(placement) + "th Place";
    }
}

std::string KXFinalsResult::eventName() const {
    return std::string(displayName(eventType));
}

KXFinalsService::KXFinalsService(QObject* parent) : QObject(parent) {}

KXFinalsService::~KXFinalsService() {
    // Without this, instance() would return a destroyed object. The comparison keeps a different
    // registered service in place.
    if (g_instance == this)
        g_instance = nullptr;
}

KXFinalsService& KXFinalsService::instance() {
    if (g_instance)
        return *g_instance;
    // Built on the first call made with no service registered, then shared by later such calls.
    static KXFinalsService fallback;
    return fallback;
}

void KXFinalsService::setInstance(KXFinalsService* service) {
    g_instance = service;
}

std::string KXFinalsService::opponentKey(const FinalsEntry& entry) {
    return entry.name + "|" + entry.nation;
}

// Converts stored tenths for display: 2493 gives 249.3. An unknown key gives 0.
double KXFinalsService::runningTotal(const std::string& key) const {
    return static_cast<double>(totalOf(key)) / 10;
}

std::int64_t KXFinalsService::totalOf(const std::string& key) const {
    for (const auto& [k, t] : runningTotals_)
        if (k == key)
            return t;
    return 0;
}

// Adds an unknown key with 0, unlike totalOf. The reference points into a vector, so do not hold
// it across another call that may add an entry.
std::int64_t& KXFinalsService::totalRef(const std::string& key) {
    for (auto& [k, t] : runningTotals_)
        if (k == key)
            return t;
    runningTotals_.emplace_back(key, 0);
    return runningTotals_.back().second;
}

bool KXFinalsService::isOut(const std::string& key) const {
    return std::find(eliminated_.begin(), eliminated_.end(), key) != eliminated_.end();
}

const FinalsEntry* KXFinalsService::opponentFor(const std::string& key) const {
    for (const FinalsEntry& e : opponents_)
        if (opponentKey(e) == key)
            return &e;
    return nullptr;
}

// Both refusals come before any member is changed, so a rejected list leaves a running session as
// it was.
bool KXFinalsService::startSession(const std::vector<FinalsEntry>& opponents,
                                   const std::string& userName, const std::string& userCountry) {
    try {
        if (opponents.size() < 7) {
            AppLogger::log(
                "KX Finals needs at least 7 opponents, got " + std::to_string(opponents.size()),
                kTag, LogLevel::error);
            return false;
        }
        // Extra opponents are ignored: only the first seven in list order take part.
        std::vector<FinalsEntry> seven(opponents.begin(), opponents.begin() + 7);
        std::set<std::string> keys;
        // Name plus nation is the identity used everywhere below; two equal keys would share one
        // total and go out together.
        for (const FinalsEntry& e : seven)
            if (!keys.insert(opponentKey(e)).second) {
                AppLogger::log(
                    "KX Finals needs 7 different opponents: " + opponentKey(e) + " is listed twice",
                    kTag, LogLevel::error);
                return false;
            }
        opponents_ = std::move(seven);
        shotsRevealed_.clear();
        runningTotals_.clear();
        eliminated_.clear();
        eliminationSchedule_.clear();
        userShots_.clear();
        userName_ = userName;
        userCountry_ = userCountry;
        // The shooter goes in first, and this order settles ties: the stable sorts put the shooter
        // ahead of opponents on the same total.
        runningTotals_.emplace_back(kUserKey, 0);
        for (const FinalsEntry& e : opponents_) {
            runningTotals_.emplace_back(opponentKey(e), 0);
            shotsRevealed_[opponentKey(e)] = 0;
        }
        std::vector<const FinalsEntry*> byRank;
        for (const FinalsEntry& e : opponents_)
            byRank.push_back(&e);
        // The worst recorded rank goes out first, so rank 8 comes before rank 7; equal ranks keep
        // list order. The pointers refer to `opponents_`, which must not change while they are in
        // use.
        std::stable_sort(
            byRank.begin(), byRank.end(),
            [](const FinalsEntry* a, const FinalsEntry* b) { return a->rank > b->rank; });
        std::string schedule;
        for (const FinalsEntry* e : byRank) {
            eliminationSchedule_.push_back(opponentKey(*e));
            schedule += (schedule.empty() ? "" : " \u2192 ") + e->name + " (rank " +
                        std::to_string(e->rank) + ")";
        }
        hasSession_ = true;
        isActive_ = true;
        // Emitted once the state is complete, because directly connected slots run inside the emit
        // and may query the session.
        emit activeChanged(true);
        AppLogger::log("KX Finals started with " + std::to_string(opponents_.size()) +
                           " opponents. Elimination schedule: " + schedule,
                       kTag);
        return true;
    } catch (const std::exception& e) {
        AppLogger::log(std::string("Failed to start KX Finals: ") + e.what(), kTag,
                       LogLevel::error);
        return false;
    }
}

// Reveals the next `count` recorded shots of each opponent still in and adds them to the totals.
// Eliminated opponents get no entry in the map; one who is in but has no shots left gets an empty
// list.
std::map<std::string, std::vector<CompetitionShot>> KXFinalsService::advanceOpponentShots(
    int count) {
    std::map<std::string, std::vector<CompetitionShot>> out;
    for (const FinalsEntry& e : opponents_) {
        const std::string key = opponentKey(e);
        if (isOut(key))
            continue;
        int& revealed = shotsRevealed_[key];
        std::vector<CompetitionShot>& now = out[key];
        for (int j = 0; j < count; ++j) {
            const std::size_t i = static_cast<std::size_t>(revealed) + j;
            if (i < e.shots.size()) {
                now.push_back(e.shots[i]);
                totalRef(key) += toTenths(e.shots[i].score);
            }
        }
        // Moves by the full count even past the end of the list. With 24 shots, 20 revealed and a
        // count of 5, four shots are scored and the counter becomes 25.
        revealed += count;
    }
    return out;
}

// Records the shot for the standings only. The total is not touched; it comes from
// setUserTotalScore.
void KXFinalsService::addUserShot(double decimalScore) {
    userShots_.push_back(decimalScore);
}

// Replaces the total rather than adding to it, so pass the whole score so far.
void KXFinalsService::setUserTotalScore(double total) {
    totalRef(kUserKey) = toTenths(total);
}

// Removes one athlete and returns who it was, or nullopt when nobody can go. Call it once per
// round and in order: after the shooter is out, the round number no longer picks the opponent, so
// a repeated call would remove another one.
std::optional<KXFinalsEliminationResult> KXFinalsService::checkElimination(int round) {
    if (round < 1 || round > 6 || eliminationSchedule_.size() < static_cast<std::size_t>(round))
        return std::nullopt;
    const bool userOut = isOut(kUserKey);
    std::string candidate;
    if (userOut) {
        // The shooter took a scheduled place: each later round removes the earliest scheduled
        // opponent still in, so the recorded order of the rest is kept.
        for (const std::string& key : eliminationSchedule_)
            if (!isOut(key)) {
                candidate = key;
                break;
            }
        // Six eliminations out of eight athletes leave two, who are ranked by total.
        if (candidate.empty() || eliminated_.size() >= 6)
            return std::nullopt;
    } else {
        candidate = eliminationSchedule_[round - 1];
        if (isOut(candidate))
            return std::nullopt;
        // The lowest still in; on equal totals the later entry counts as lowest, so a shooter
        // (first in the order) goes only when strictly below everyone else.
        const std::pair<std::string, std::int64_t>* lowest = nullptr;
        for (const auto& entry : runningTotals_) {
            if (isOut(entry.first))
                continue;
            if (!lowest || !(lowest->second < entry.second))
                lowest = &entry;
        }
        // Totals decide only whether the shooter goes. With the shooter on 50.1, scheduled A on
        // 52.0 and B on 49.8, B is lowest, yet A goes out as recorded.
        if (lowest && lowest->first == kUserKey)
            candidate = kUserKey;
    }
    eliminated_.push_back(candidate);
    // Counted after the push: the first athlete out gets 9 - 1 = 8, the sixth gets 3.
    const int place = 9 - static_cast<int>(eliminated_.size());
    const bool isUser = candidate == kUserKey;
    const std::string name = isUser ? userName_ : nameOf(candidate);
    AppLogger::log("Elimination round " + std::to_string(round) + " (Timeline Override): " + name +
                       " eliminated (" + format::fixed(runningTotal(candidate), 1) + " pts, " +
                       ordinal(place) + " place). " +
                       (isUser ? "User eliminated!" : "Historical timeline preserved."),
                   kTag);
    return KXFinalsEliminationResult{name, place, isUser};
}

// Plays the rest of the final at once. The shooter's total is used as it stands, so it must be set
// before this call.
void KXFinalsService::completeFullCompetition() {
    for (const FinalsEntry& e : opponents_) {
        const std::string key = opponentKey(e);
        if (isOut(key))
            continue;
        const auto it = shotsRevealed_.find(key);
        const std::size_t r = it == shotsRevealed_.end() ? 0 : static_cast<std::size_t>(it->second);
        for (std::size_t i = r; i < e.shots.size(); ++i)
            totalRef(key) += toTenths(e.shots[i].score);
        // A counter that has already run past the end is left alone rather than lowered.
        if (r < e.shots.size())
            shotsRevealed_[key] = static_cast<int>(e.shots.size());
    }
    // Continues after the rounds already done: with two out it runs rounds 3 to 6. It must follow
    // the scoring above, because the eliminations compare full totals.
    for (int j = static_cast<int>(eliminated_.size()) + 1; j <= 6; ++j)
        checkElimination(j);
    std::string standings;
    for (const KXFinalsStanding& s : getLeaderboard())
        standings += (standings.empty() ? "" : ", ") + s.name + ": " + format::fixed(s.total, 1);
    AppLogger::log("Full competition completed: " + std::to_string(eliminated_.size()) +
                       " eliminated, standings: " + standings,
                   kTag);
}

KXFinalsStanding KXFinalsService::standingFor(const std::string& key, std::int64_t tenths,
                                              int position) const {
    KXFinalsStanding s;
    s.isUser = key == kUserKey;
    s.name = s.isUser ? userName_ : nameOf(key);
    s.nation = s.isUser ? userCountry_ : nationOf(key);
    s.total = static_cast<double>(tenths) / 10;
    s.position = position;
    const auto out = std::find(eliminated_.begin(), eliminated_.end(), key);
    s.isEliminated = out != eliminated_.end();
    // The index in `eliminated_` is the round less one, since each round removes one athlete.
    if (s.isEliminated)
        s.eliminationRound = static_cast<int>(out - eliminated_.begin()) + 1;
    if (s.isUser) {
        s.shotValues = userShots_;
    } else if (const FinalsEntry* e = opponentFor(key)) {
        // Gives the opponent's full recorded list, including shots not yet revealed.
        for (const CompetitionShot& shot : e->shots)
            s.shotValues.push_back(shot.score);
    }
    return s;
}

// Ranks everyone by total alone, so an eliminated athlete can stand above one still in.
// getFinalStandings gives the places that count eliminations.
std::vector<KXFinalsStanding> KXFinalsService::getLeaderboard() const {
    std::vector<std::pair<std::string, std::int64_t>> order = runningTotals_;
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<KXFinalsStanding> out;
    for (std::size_t i = 0; i < order.size(); ++i)
        out.push_back(standingFor(order[i].first, order[i].second, static_cast<int>(i) + 1));
    return out;
}

std::vector<KXFinalsStanding> KXFinalsService::getFinalStandings() const {
    std::vector<std::pair<std::string, std::int64_t>> survivors;
    for (const auto& entry : runningTotals_)
        if (!isOut(entry.first))
            survivors.push_back(entry);
    std::stable_sort(survivors.begin(), survivors.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    // Walks backwards so that the last one out stands directly below the survivors and the first
    // one out is last, whatever their totals.
    for (auto it = eliminated_.rbegin(); it != eliminated_.rend(); ++it)
        survivors.emplace_back(*it, totalOf(*it));
    std::vector<KXFinalsStanding> out;
    for (std::size_t i = 0; i < survivors.size(); ++i)
        out.push_back(
            standingFor(survivors[i].first, survivors[i].second, static_cast<int>(i) + 1));
    return out;
}

// Matches the shooter's position in getFinalStandings: out first gives 8 - 0 = 8, and otherwise it
// is one more than the survivors strictly above. A tie therefore gives the shooter the better
// place.
int KXFinalsService::userPlacement() const {
    const auto out = std::find(eliminated_.begin(), eliminated_.end(), kUserKey);
    if (out != eliminated_.end())
        return 8 - static_cast<int>(out - eliminated_.begin());
    const std::int64_t mine = totalOf(kUserKey);
    int above = 0;
    for (const auto& [key, t] : runningTotals_)
        if (key != kUserKey && !isOut(key) && t > mine)
            ++above;
    return above + 1;
}

// A tie at the top counts as a win, in line with userPlacement returning 1.
bool KXFinalsService::userWon() const {
    if (isOut(kUserKey))
        return false;
    const std::int64_t mine = totalOf(kUserKey);
    for (const auto& [key, t] : runningTotals_)
        if (key != kUserKey && !isOut(key) && t > mine)
            return false;
    return true;
}

void KXFinalsService::clearSession() {
    hasSession_ = false;
    isActive_ = false;
    opponents_.clear();
    shotsRevealed_.clear();
    runningTotals_.clear();
    eliminated_.clear();
    eliminationSchedule_.clear();
    userShots_.clear();
    // Sent last, so that directly connected slots find the session already empty. It is sent even
    // if no session was running.
    emit activeChanged(false);
}

}  // namespace korvex
