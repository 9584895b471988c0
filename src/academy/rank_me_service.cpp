/*
 * Holds the chosen tier from the start of a match to its result and ranks the shooter among its
 * athletes. startSession stores copies, calculateRanking reads them without changing them, and
 * clearSession empties them. Totals are compared as whole tenths, so floating-point noise can't
 * separate equal scores.
 */
#include "academy/rank_me_service.h"

#include <algorithm>

#include "core/format.h"
#include "core/logging/app_logger.h"

namespace korvex {

namespace {

constexpr const char* kTag = "RankMe";
// Not owned: whoever registers a service keeps it alive, and its destructor clears this pointer.
RankMeService* g_instance = nullptr;

// Whole rings from tenths, halves away from zero.
int roundedWhole(std::int64_t tenths) {
    // Integer division cuts towards zero, so negatives are rounded as positives and negated again:
    // 945 gives 95, 944 gives 94 and -945 gives -95.
    return static_cast<int>(tenths >= 0 ? (tenths + 5) / 10 : -((-tenths + 5) / 10));
}

}  // namespace

std::string qualificationTotalText(double total, int innerTens, bool wholePoints) {
    return format::fixed(total, wholePoints ? 0 : 1) + "-" + std::to_string(innerTens) + "x";
}

std::string RankMeResult::userTotalDisplay() const {
    return qualificationTotalText(userTotal, userInnerTens, isAirPistol);
}

RankMeService::RankMeService(QObject* parent) : QObject(parent) {}

RankMeService::~RankMeService() {
    // Destroying a service that isn't the registered one leaves the registration alone.
    if (g_instance == this)
        g_instance = nullptr;
}

RankMeService& RankMeService::instance() {
    if (g_instance)
        return *g_instance;
    // Created on the first call made while no service is registered. A session held here isn't
    // carried over to a service registered later.
    static RankMeService fallback;
    return fallback;
}

void RankMeService::setInstance(RankMeService* service) {
    g_instance = service;
}

void RankMeService::setActive(bool active) {
    // The flag changes before the signal, so listeners read the new state. The signal goes out
    // even if the value stays the same.
    isActive_ = active;
    emit activeChanged(active);
}

bool RankMeService::startSession(const std::vector<DifficultyAthlete>& athletes,
                                 const std::string& difficultyLevel, const std::string& eventCode,
                                 const std::string& eventName) {
    try {
        // Checked before any member is touched, so a refused start keeps the earlier session.
        if (athletes.empty()) {
            AppLogger::log("Cannot start Revi Va: no athletes in tier", kTag, LogLevel::error);
            return false;
        }
        difficultyLevel_ = difficultyLevel;
        eventName_ = eventName;
        athletes_ = athletes;
        // Comes after the assignments so that listeners find the new tier and athletes in place.
        setActive(true);
        AppLogger::log("Revi Va started: " + difficultyLevel + " tier, " + eventCode + " (" +
                           std::to_string(athletes.size()) + " athletes)",
                       kTag);
        return true;
    } catch (const std::exception& e) {
        AppLogger::log(std::string("Failed to start Revi Va: ") + e.what(), kTag, LogLevel::error);
        return false;
    }
}

RankMeResult RankMeService::calculateRanking(EventType eventType, int userInnerTens,
                                             const std::string& userName,
                                             const std::string& userNation,
                                             const std::vector<double>& userSeries,
                                             double userTotal) const {
    RankMeResult r;
    r.isAirPistol = eventType == EventType::airPistol10m;
    const std::int64_t userTenths = toTenths(userTotal);
    r.userTotal = static_cast<double>(userTenths) / 10;
    r.userInnerTens = userInnerTens;
    r.playerName = userName;
    r.eventName = eventName_;
    r.tier = difficultyLevel_;
    r.entries.reserve(athletes_.size() + 1);
    for (const DifficultyAthlete& a : athletes_)
        r.entries.push_back(RankMeEntry{a.name, a.nation, a.totalNumeric, toTenths(a.totalNumeric),
                                        a.innerTens, a.total, a.series, false, 0});
    // The total text reads userTotal, userInnerTens and isAirPistol from the result, so those must
    // be set before this.
    RankMeEntry user{userName,   userNation,    r.userTotal,
                     userTenths, userInnerTens, r.userTotalDisplay(),
                     {},         true,          0};
    for (double s : userSeries)
        user.series.push_back(roundedWhole(toTenths(s)));
    r.entries.push_back(std::move(user));
    // The shooter was added last and the sort is stable, so on a full tie the shooter is listed
    // after the equal athletes.
    std::stable_sort(r.entries.begin(), r.entries.end(),
                     [](const RankMeEntry& a, const RankMeEntry& b) {
                         if (a.totalTenths != b.totalTenths)
                             return a.totalTenths > b.totalTenths;
                         return a.innerTens > b.innerTens;
                     });
    for (std::size_t i = 0; i < r.entries.size(); ++i) {
        RankMeEntry& e = r.entries[i];
        const RankMeEntry* before = i ? &r.entries[i - 1] : nullptr;
        // Equal total and inner tens share the rank of the entry before, and the next one skips
        // ahead: 580.0 with 20, 575.0 with 21 twice and 574.0 give ranks 1, 2, 2 and 4.
        e.rank = before && before->totalTenths == e.totalTenths && before->innerTens == e.innerTens
                     ? before->rank
                     : static_cast<int>(i) + 1;
        if (e.isUser)
            r.rank = e.rank;
    }
    // Counts the shooter too, so 120 athletes make a field of 121.
    r.fieldSize = static_cast<int>(r.entries.size());
    AppLogger::log("Revi Va result: Rank " + std::to_string(r.rank) + "/" +
                       std::to_string(r.fieldSize) + " in " + r.tier + ", Score " +
                       format::shortest(r.userTotal),
                   kTag);
    return r;
}

void RankMeService::clearSession() {
    difficultyLevel_.clear();
    eventName_.clear();
    athletes_.clear();
    setActive(false);
}

}  // namespace korvex
