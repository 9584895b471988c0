/*
 * Carries an academy match from its start to its result page, between the match screen's
 * callbacks, the competition services and the pages. start() clears the mode's old session and
 * opens a new one, and a started flag is set only when the service accepts it. For KX Finals,
 * matchShot() and showKXFinalsStandings() then keep that session in step with the match.
 * complete() totals the screen's series, has the service work out the result and opens its page.
 * Closing that page clears the session and leaves the screen. Exceptions from the services are
 * caught and logged here, so they do not reach the screen.
 */
#include "academy/academy_match_hooks.h"

#include <QPointer>

#include "academy/championship_sim_service.h"
#include "academy/competition_data_service.h"
#include "academy/kx_finals_service.h"
#include "academy/rank_me_service.h"
#include "core/logging/app_logger.h"

namespace korvex {

namespace {
// Log tag shared by all messages below.
constexpr const char* kTag = "HomeScreen";
}

AcademyMatchHooks::AcademyMatchHooks(Context context, QObject* parent)
    : QObject(parent), context_(std::move(context)) {
    // Later code calls through pages without a null check, so an absent one is replaced here, and
    // setPages() does the same for null.
    if (!context_.pages)
        context_.pages = std::make_unique<LoggingCompetitionPages>();
}

AcademyMatchHooks::~AcademyMatchHooks() = default;

// Replaces all four screen callbacks at once. Each may be empty: no series gives zero totals, no
// stillShown counts as shown, and an empty leaveMatchScreen or redraw is skipped.
void AcademyMatchHooks::attachScreen(std::function<const std::vector<Series>*()> series,
                                     std::function<bool()> stillShown,
                                     std::function<void()> leaveMatchScreen,
                                     std::function<void()> redraw) {
    context_.series = std::move(series);
    context_.stillShown = std::move(stillShown);
    context_.leaveMatchScreen = std::move(leaveMatchScreen);
    context_.redraw = std::move(redraw);
}

void AcademyMatchHooks::setPages(std::unique_ptr<CompetitionPages> pages) {
    context_.pages = pages ? std::move(pages) : std::make_unique<LoggingCompetitionPages>();
}

// The same three modes appear in the switches of start() and complete(); a mode added here without
// a case there would be accepted and then do nothing.
bool AcademyMatchHooks::handles(MatchMode mode) {
    return mode == MatchMode::rankMe || mode == MatchMode::championshipSim ||
           mode == MatchMode::kxFinalsComp;
}

// A service given in the context takes precedence over the shared instance. The choice is made on
// each call, and the three accessors below follow the same rule.
CompetitionDataService& AcademyMatchHooks::data() const {
    return context_.data ? *context_.data : CompetitionDataService::instance();
}
RankMeService& AcademyMatchHooks::rankMe() const {
    return context_.rankMe ? *context_.rankMe : RankMeService::instance();
}
ChampionshipSimService& AcademyMatchHooks::championship() const {
    return context_.championship ? *context_.championship : ChampionshipSimService::instance();
}
KXFinalsService& AcademyMatchHooks::kxFinals() const {
    return context_.kxFinals ? *context_.kxFinals : KXFinalsService::instance();
}

// Asked again before each redraw, page or departure, because the user can leave the screen while a
// callback is pending.
bool AcademyMatchHooks::stillShown() const {
    return !context_.stillShown || context_.stillShown();
}

// --- Start --------------------------------------------------------------------------------------

void AcademyMatchHooks::start(MatchMode mode) {
    // Only the mode this match was configured with may start, since the initializers read that
    // mode's fields from the config.
    if (mode != context_.config.mode)
        return;
    switch (mode) {
        case MatchMode::rankMe:
            initializeRankMe();
            break;
        case MatchMode::championshipSim:
            initializeChampionshipSim();
            break;
        case MatchMode::kxFinalsComp:
            initializeKXFinals();
            break;
        default:
            break;
    }
}

// Starts the session from the callback of the data service's initialize(), because the athletes
// can be looked up only once its data is there. A refused start leaves rankMeStarted_ untouched,
// so completeRankMe() does not act on it.
void AcademyMatchHooks::initializeRankMe() {
    // A match left before its end leaves its tier behind; a start that is refused must not run
    // on it.
    rankMe().clearSession();
    const MatchConfig& c = context_.config;
    // Checked before the callback is handed over, because the callback dereferences both without
    // testing them again.
    if (!c.difficultyLevel || !c.competitionEventCode) {
        AppLogger::log("Cannot initialize Revi Va: missing config data", kTag, LogLevel::error);
        return;
    }
    // The callback may outlive this object; the QPointer then reads null and the callback returns
    // at once.
    QPointer<AcademyMatchHooks> self(this);
    data().initialize([self] {
        if (!self)
            return;
        // The try block sits inside the callback because one around initialize() would not catch
        // what a later call throws.
        try {
            // Read again through self: capturing the outer reference would leave it dangling if
            // the hooks were destroyed first.
            const MatchConfig& c = self->context_.config;
            const std::vector<DifficultyAthlete>& athletes =
                self->data().getDifficultyAthletes(*c.competitionEventCode, *c.difficultyLevel);
            const std::string eventName =
                c.eventType ? std::string(displayName(*c.eventType)) : "Unknown Event";
            if (self->rankMe().startSession(athletes, *c.difficultyLevel, *c.competitionEventCode,
                                            eventName)) {
                self->rankMeStarted_ = true;
                AppLogger::log("Revi Va initialized: " + *c.difficultyLevel + " tier, " +
                                   std::to_string(athletes.size()) + " athletes",
                               kTag);
            }
        } catch (const std::exception& e) {
            AppLogger::log(std::string("Error initializing Revi Va: ") + e.what(), kTag,
                           LogLevel::error);
        }
    });
}

// Same course as initializeRankMe(): clear, check the config, then start from the data callback.
// Here the field comes from the competition's qualification results.
void AcademyMatchHooks::initializeChampionshipSim() {
    championship().clearSession();
    const MatchConfig& c = context_.config;
    if (!c.competitionId || !c.competitionEventCode) {
        AppLogger::log("Cannot initialize Championship Sim: missing competition data", kTag,
                       LogLevel::error);
        return;
    }
    QPointer<AcademyMatchHooks> self(this);
    data().initialize([self] {
        if (!self)
            return;
        try {
            const MatchConfig& c = self->context_.config;
            const std::vector<CompetitorResult> field =
                self->data().getSimQualificationField(*c.competitionId, *c.competitionEventCode);
            const std::optional<SimCompetition> competition =
                self->data().getSimCompetition(*c.competitionId);
            // An unknown competition does not stop the start; its city and name are passed as
            // empty strings and the field is still used.
            if (self->championship().startSession(competition ? competition->city : "",
                                                  competition ? competition->name : "",
                                                  *c.competitionEventCode, field)) {
                self->championshipStarted_ = true;
                AppLogger::log(
                    "Championship Sim initialized: " + self->championship().competitionName(),
                    kTag);
            }
        } catch (const std::exception& e) {
            AppLogger::log(std::string("Error initializing Championship Sim: ") + e.what(), kTag,
                           LogLevel::error);
        }
    });
}

// Needs no data load, as the opponents are already in the config, so the session starts before
// this method returns.
void AcademyMatchHooks::initializeKXFinals() {
    kxFinals().clearSession();
    const MatchConfig& c = context_.config;
    try {
        // Seven is a minimum: a longer list is passed on whole, while a shorter or absent one is
        // logged and nothing starts.
        if (!c.kxFinalsOpponents || c.kxFinalsOpponents->size() < 7) {
            AppLogger::log("Cannot initialize KX Finals: need 7 opponents, got " +
                               (c.kxFinalsOpponents ? std::to_string(c.kxFinalsOpponents->size())
                                                    : std::string("null")),
                           kTag, LogLevel::error);
            return;
        }
        const std::string name = c.player ? c.player->name : "Athlete";
        const std::string country = c.player ? c.player->country.value_or("") : "";
        if (kxFinals().startSession(*c.kxFinalsOpponents, name, country)) {
            kxStarted_ = true;
            AppLogger::log("KX Finals initialized with " +
                               std::to_string(c.kxFinalsOpponents->size()) + " opponents",
                           kTag);
        }
    } catch (const std::exception& e) {
        AppLogger::log(std::string("Error initializing KX Finals: ") + e.what(), kTag,
                       LogLevel::error);
    }
}

// --- During the match ---------------------------------------------------------------------------

double AcademyMatchHooks::kxUserTotal() const {
    std::int64_t tenths = 0;
    // Without a callback, or when it returns null, the total is 0.
    if (const std::vector<Series>* all = context_.series ? context_.series() : nullptr)
        for (const Series& s : *all)
            for (const Shot& shot : s.shots)
                if (shot.type == ShotType::match)
                    tenths += toTenths(shot.decimalScore);
    return static_cast<double>(tenths) / 10;
}

// Runs done first in every mode, then passes the shot to KX Finals if that competition is running.
void AcademyMatchHooks::matchShot(MatchMode mode, const Shot& shot, bool,
                                  std::function<void()> done) {
    // The match does not wait for KX Finals' step.
    if (done)
        done();
    if (mode != MatchMode::kxFinalsComp || !kxStarted_ || kxCompleted_ || !kxFinals().isActive())
        return;
    try {
        // The shot is added singly but the total is set as a whole from the screen's series, so
        // the shot counts in it only if the series already holds it.
        kxFinals().addUserShot(shot.decimalScore);
        kxFinals().setUserTotalScore(kxUserTotal());
        if (context_.redraw && stillShown())
            context_.redraw();
    } catch (const std::exception& e) {
        AppLogger::log(std::string("Error processing KX Finals shot: ") + e.what(), kTag,
                       LogLevel::error);
    }
}

// Called at each break of a KX Finals match: moves the opponents on, settles any elimination and
// shows the standings. When the shooter is out, closing the standings ends the competition.
void AcademyMatchHooks::showKXFinalsStandings() {
    if (context_.config.mode != MatchMode::kxFinalsComp || !kxStarted_ || kxCompleted_ ||
        !kxFinals().isActive())
        return;
    try {
        // Takes the value before the increment, and the count stays raised even if a step below
        // throws.
        const int a = kxBreakCount_++;
        // Breaks 0 and 1 follow five-shot stages and later ones two-shot stages, so after break 2
        // the opponents have been advanced by 5 + 5 + 2 = 12 shots. The user's total is brought up
        // to date before the elimination check.
        kxFinals().advanceOpponentShots(a <= 1 ? 5 : 2);
        kxFinals().setUserTotalScore(kxUserTotal());
        std::optional<KXFinalsEliminationResult> out;
        // Breaks 2 to 7 map to eliminations 1 to 6: a = 2 checks the first, a = 7 the sixth. At
        // any other break out stays empty.
        if (a >= 2 && a <= 7)
            out = kxFinals().checkElimination(a - 1);
        const KXFinalsBreakStandings model =
            makeBreakStandings(a, out, kxFinals().getLeaderboard());
        // Copied out so the callback carries a plain bool and does not depend on the local model,
        // which is gone once this method returns.
        const bool shooterOut = model.shooterOut;
        QPointer<AcademyMatchHooks> self(this);
        context_.pages->showKXFinalsStandings(model, [self, shooterOut] {
            if (!self || !shooterOut)
                return;
            // After the current event: the dialog's own closing finishes first.
            QMetaObject::invokeMethod(
                self.data(),
                [self] {
                    // Tested again because the hooks or the screen may have gone between queuing
                    // and running. completeKXFinals() itself ignores a repeat.
                    if (self && self->stillShown())
                        self->completeKXFinals();
                },
                Qt::QueuedConnection);
        });
    } catch (const std::exception& e) {
        AppLogger::log(std::string("Error showing KX Finals standings: ") + e.what(), kTag,
                       LogLevel::error);
    }
}

// --- The end ------------------------------------------------------------------------------------

AcademyMatchHooks::Totals AcademyMatchHooks::qualificationTotals(bool wholePoints) const {
    // Totals of the match shots, kept in tenths for both ways of scoring.
    Totals t;
    const std::vector<Series>* all = context_.series ? context_.series() : nullptr;
    if (!all)
        return t;
    for (const Series& s : *all) {
        std::int64_t series = 0;
        for (const Shot& shot : s.shots) {
            if (shot.type != ShotType::match)
                continue;
            // Whole points are scaled to tenths so both cases share one unit: shots of 9 and 10
            // give 90 + 100 = 190, which is 19.0 in the series list.
            series += wholePoints ? 10LL * shot.score : toTenths(shot.decimalScore);
            if (shot.isInnerTen)
                ++t.innerTens;
        }
        t.tenths += series;
        // A series without match points, such as one holding only sighters, is left out of the
        // list, so the list can be shorter than the screen's and its positions need not match.
        if (series > 0)
            t.series.push_back(static_cast<double>(series) / 10);
    }
    return t;
}

// Safe to call for a match that did not start: each branch checks its started flag and the
// service's active session before doing anything.
void AcademyMatchHooks::complete(MatchMode mode) {
    if (mode != context_.config.mode)
        return;
    switch (mode) {
        case MatchMode::rankMe:
            completeRankMe();
            break;
        case MatchMode::championshipSim:
            completeChampionshipSim();
            break;
        case MatchMode::kxFinalsComp:
            completeKXFinals();
            break;
        default:
            break;
    }
}

void AcademyMatchHooks::afterResultPage(std::function<void()> clear) {
    QPointer<AcademyMatchHooks> self(this);
    // The page may report its closing from inside the match's own end; the service is cleared
    // and the screen left on the next turn of the event loop.
    QMetaObject::invokeMethod(
        this,
        [self, clear = std::move(clear)] {
            // With the hooks gone the session is not cleared here; the next start() of that mode
            // clears it.
            if (!self)
                return;
            // The session is cleared even if the screen has gone, and before leaving, since
            // leaving may destroy this object.
            clear();
            if (self->stillShown() && self->context_.leaveMatchScreen)
                self->context_.leaveMatchScreen();
        },
        Qt::QueuedConnection);
}

// Ranks the finished match and opens its result page, once per match.
void AcademyMatchHooks::completeRankMe() {
    if (!rankMeStarted_ || resultOpened_ || !rankMe().isActive())
        return;
    try {
        const MatchConfig& c = context_.config;
        // Air pistol is ranked on whole points, other events on decimal scores.
        const bool wholePoints = c.eventType == EventType::airPistol10m;
        const Totals t = qualificationTotals(wholePoints);
        const RankMeResult result = rankMe().calculateRanking(
            c.eventType.value_or(EventType::airPistol10m), t.innerTens,
            c.player ? c.player->name : "YOU", c.player ? c.player->country.value_or("") : "",
            t.series, static_cast<double>(t.tenths) / 10);
        // Returns before resultOpened_ is set, so a completion that finds the screen hidden does
        // not use up the one result page.
        if (!stillShown())
            return;
        // Set before the page opens, so a second completion arriving while it opens is turned
        // away.
        resultOpened_ = true;
        // The close callback keeps this raw pointer, so the service must live until the page has
        // closed.
        RankMeService* service = &rankMe();
        QPointer<AcademyMatchHooks> self(this);
        context_.pages->openRankMeResult(result, [self, service] {
            if (self)
                self->afterResultPage([service] { service->clearSession(); });
        });
    } catch (const std::exception& e) {
        AppLogger::log(std::string("Error completing Revi Va: ") + e.what(), kTag, LogLevel::error);
    }
}

// Mirrors completeRankMe(), with the same guards and the same order of flag, page and clearing.
void AcademyMatchHooks::completeChampionshipSim() {
    if (!championshipStarted_ || resultOpened_ || !championship().isActive())
        return;
    try {
        const MatchConfig& c = context_.config;
        const bool wholePoints = c.eventType == EventType::airPistol10m;
        const Totals t = qualificationTotals(wholePoints);
        const ChampSimResult result = championship().calculateFinalRanking(
            t.innerTens, wholePoints, c.player ? c.player->name : "YOU",
            c.player ? c.player->country.value_or("") : "", t.series,
            static_cast<double>(t.tenths) / 10);
        if (!stillShown())
            return;
        resultOpened_ = true;
        ChampionshipSimService* service = &championship();
        QPointer<AcademyMatchHooks> self(this);
        context_.pages->openChampionshipResult(result, [self, service] {
            if (self)
                self->afterResultPage([service] { service->clearSession(); });
        });
    } catch (const std::exception& e) {
        AppLogger::log(std::string("Error completing Championship Sim: ") + e.what(), kTag,
                       LogLevel::error);
    }
}

// Reached from complete() at the end of the match, or earlier from the standings when the shooter
// is out; whichever comes second does nothing.
void AcademyMatchHooks::completeKXFinals() {
    // Once per match, and only for a competition this screen started.
    if (!kxStarted_ || kxCompleted_)
        return;
    try {
        KXFinalsService& kx = kxFinals();
        if (!kx.isActive())
            return;
        // Set before the work, unlike resultOpened_: a hidden screen or an exception below still
        // counts as completed, and matchShot() and showKXFinalsStandings() stop acting from here
        // on.
        kxCompleted_ = true;
        const MatchConfig& c = context_.config;
        const double total = kxUserTotal();
        // The final total must be in the service before the competition is played out, because the
        // standings and the placement are read from it afterwards.
        kx.setUserTotalScore(total);
        kx.completeFullCompetition();
        KXFinalsResult result;
        result.standings = kx.getFinalStandings();
        result.placement = kx.userPlacement();
        result.userTotal = total;
        result.userName = c.player ? c.player->name : "Athlete";
        result.eventType = c.eventType.value_or(EventType::airPistol10m);
        // The competition's name and city come from the first opponent; with no opponents the name
        // falls back to a fixed text and the city stays empty.
        const bool anyOpponent = c.kxFinalsOpponents && !c.kxFinalsOpponents->empty();
        result.competitionName =
            anyOpponent ? c.kxFinalsOpponents->front().competition : "KX Finals";
        result.competitionCity = anyOpponent ? c.kxFinalsOpponents->front().city : "";
        if (!stillShown())
            return;
        resultOpened_ = true;
        QPointer<AcademyMatchHooks> self(this);
        KXFinalsService* service = &kx;
        context_.pages->openKXFinalsResult(result, [self, service] {
            if (self)
                self->afterResultPage([service] { service->clearSession(); });
        });
    } catch (const std::exception& e) {
        AppLogger::log(std::string("Error completing KX Finals: ") + e.what(), kTag,
                       LogLevel::error);
    }
}

}  // namespace korvex
