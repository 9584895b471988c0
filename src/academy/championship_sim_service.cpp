/*
 * Holds the field of one competition while a match is shot and ranks the shooter against it
 * afterwards. Starting a session sorts and stores the field, and the ranking relies on that order
 * to find the eighth place. The ranking is const and copies what it needs into the result, so a
 * result outlives the session. Totals are compared as whole tenths, which keeps floating-point
 * noise from splitting equal scores.
 */
#include "academy/championship_sim_service.h"

#include <algorithm>

#include "academy/rank_me_service.h"
#include "core/format.h"
#include "core/logging/app_logger.h"
#include "core/scoring/percent.h"

namespace korvex {

namespace {

constexpr const char* kTag = "ChampionshipSim";
ChampionshipSimService* g_instance = nullptr;

}  // namespace

std::string ChampSimResult::userTotalDisplay() const {
    return qualificationTotalText(userTotal, userInnerTens, isAirPistol);
}

ChampionshipSimService::ChampionshipSimService(QObject* parent) : QObject(parent) {}

ChampionshipSimService::~ChampionshipSimService() {
    if (g_instance == this)
        g_instance = nullptr;
}

ChampionshipSimService& ChampionshipSimService::instance() {
    if (g_instance)
        return *g_instance;
    static ChampionshipSimService fallback;
    return fallback;
}

void ChampionshipSimService::setInstance(ChampionshipSimService* service) {
    g_instance = service;
}

bool ChampionshipSimService::startSession(const std::string& city,
                                          const std::string& competitionName,
                                          const std::string& eventCode,
                                          const std::vector<CompetitorResult>& field) {
    try {
        if (field.empty()) {
            // Returns before any member changes, so a session that is already running stays as it
            // was.
            AppLogger::log("No competitors in field for " + eventCode, kTag, LogLevel::error);
            return false;
        }
        // The sorting is done on a local copy, so an exception there leaves the stored field
        // intact.
        std::vector<CompetitorResult> sorted = field;
        // Only the total decides this order; competitors level on it keep their incoming order
        // whatever their inner tens.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const CompetitorResult& a, const CompetitorResult& b) {
                             return toTenths(a.totalNumeric) > toTenths(b.totalNumeric);
                         });
        field_ = std::move(sorted);
        competitionName_ = competitionName;
        city_ = city;
        eventCode_ = eventCode;
        hasSession_ = true;
        // The field and names are in place before the signal, so directly connected slots can read
        // them. At this point isActive() has not yet been updated for the new session.
        emit sessionChanged(true);
        isActive_ = true;
        emit activeChanged(true);
        AppLogger::log("Championship Sim started: " + competitionName + "  -  " + eventCode + " (" +
                           std::to_string(field_.size()) + " competitors)",
                       kTag);
        return true;
    } catch (const std::exception& e) {
        AppLogger::log(std::string("Failed to start Championship Sim: ") + e.what(), kTag,
                       LogLevel::error);
        return false;
    }
}

ChampSimResult ChampionshipSimService::calculateFinalRanking(int userInnerTens, bool isAirPistol,
                                                             const std::string& userName,
                                                             const std::string& userCountry,
                                                             const std::vector<double>& userSeries,
                                                             double userTotal) const {
    ChampSimResult r;
    const std::int64_t u = toTenths(userTotal);
    r.userTotal = static_cast<double>(u) / 10;
    r.userInnerTens = userInnerTens;
    r.competitionName = competitionName_;
    r.competitionCity = city_;
    r.eventCode = eventCode_;
    r.isAirPistol = isAirPistol;
    r.playerName = userName;
    r.playerCountry = userCountry;
    r.userSeries = userSeries;
    // Without a field the result keeps its defaults: place 1 of 1, in the finals, 100 percent
    // beaten.
    if (field_.empty())
        return r;
    r.field = field_;
    int ahead = 0;
    int below = 0;
    for (const CompetitorResult& c : field_) {
        const std::int64_t t = toTenths(c.totalNumeric);
        // Equal on both total and inner tens counts as neither ahead nor below, so the place is
        // shared. Take a field of 590, 585 with 25 inner tens, 585 with 18, and 570, against a
        // shooter on 585 with 20: two are ahead, giving place 3 of 5, and one is below, so the
        // share beaten is 1 of 4.
        if (t > u || (t == u && c.innerTens > userInnerTens))
            ++ahead;
        if (t < u)
            ++below;
    }
    r.place = ahead + 1;
    r.madeFinals = r.place <= 8;
    r.fieldSize = static_cast<int>(field_.size()) + 1;
    // Index 7 is the eighth best of the field without the shooter. A total of 580.0 against an
    // eighth of 578.5 gives 1.5, and a negative gap means falling short. With fewer than eight
    // competitors the gap is 0.
    r.finalsGap =
        field_.size() >= 8 ? static_cast<double>(u - toTenths(field_[7].totalNumeric)) / 10 : 0;
    r.percentBeaten = percent::share(below, static_cast<std::int64_t>(field_.size()));
    AppLogger::log("Championship Sim result: Rank " + std::to_string(r.place) + "/" +
                       std::to_string(r.fieldSize) + ", Score " + format::shortest(r.userTotal) +
                       ", Finals gap: " + format::fixed(r.finalsGap, 1),
                   kTag);
    return r;
}

void ChampionshipSimService::clearSession() {
    // Each flag is lowered before its signal, but the field and names are cleared only after both,
    // so directly connected slots can still read them.
    hasSession_ = false;
    emit sessionChanged(false);
    isActive_ = false;
    emit activeChanged(false);
    field_.clear();
    competitionName_.clear();
    city_.clear();
    eventCode_.clear();
}

}  // namespace korvex
