/*
 * Turns the match's events into steps of a race held by the service, and keeps its own copy of the
 * opponent's revealed shots, split by series, for drawing. After start opens the race, each
 * counted shot arms a delayed reveal, and the timer or the next shot, whichever comes first,
 * brings out the next recorded shot through revealNext. complete takes the verdict and closes the
 * race for this screen, while matchReset rewinds it. The counter shotsRevealed_ has to move in
 * step with the service's own reveal counter, so both are advanced and zeroed together.
 */
#include "shadow/shadow_match_home_hooks.h"

#include <QDebug>

#include <algorithm>
#include <exception>

#include "core/format.h"
#include "core/logging/app_logger.h"
#include "match/match_session.h"

namespace korvex {

namespace {

constexpr const char* kTag = "HomeScreen";

// Both the service's scoring and the result page take the event from here, so they agree. A config
// without an event races as 10 m air pistol, which the service scores in whole rings.
EventType raceEvent(const MatchConfig& config) {
    return config.eventType.value_or(EventType::airPistol10m);
}

}  // namespace

ShadowMatchHomeHooks::ShadowMatchHomeHooks(Context context, QObject* parent)
    : QObject(parent),
      context_(std::move(context)),
      reveal_(QStringLiteral("shadowMatchRevealTimer"), kRevealDelayMs) {
    connect(&reveal_.timer(), &QTimer::timeout, this, &ShadowMatchHomeHooks::onRevealTimer);
}

ShadowMatchHomeHooks::~ShadowMatchHomeHooks() {
    // Drops only the waiting reveal. The race in the service is not stopped here and can outlast
    // this object.
    reveal_.cancel();
}

void ShadowMatchHomeHooks::attachScreen(std::function<MatchSession*()> session,
                                        std::function<bool()> stillShown,
                                        std::function<void()> redraw,
                                        std::function<void()> showFirstSeriesPage,
                                        std::function<void(const ShadowMatchResult&)> showResult) {
    // Only the callbacks are replaced; the config and service given to the constructor stay. An
    // empty function is accepted for each of them, because every use tests it first.
    context_.session = std::move(session);
    context_.stillShown = std::move(stillShown);
    context_.redraw = std::move(redraw);
    context_.showFirstSeriesPage = std::move(showFirstSeriesPage);
    context_.showResult = std::move(showResult);
}

ShadowMatchService& ShadowMatchHomeHooks::service() const {
    // Looked up on each call instead of being stored, so without a service in the context a later
    // setInstance() takes effect here too.
    return context_.service ? *context_.service : ShadowMatchService::instance();
}

bool ShadowMatchHomeHooks::stillShown() const {
    return !context_.stillShown || context_.stillShown();
}

void ShadowMatchHomeHooks::redraw() {
    if (context_.redraw && stillShown())
        context_.redraw();
}

void ShadowMatchHomeHooks::start(MatchMode mode) {
    // started_ never returns to false, so one object runs at most one race. A start that the
    // service refuses leaves it false, and start may then be called again.
    if (!handles(mode) || started_)
        return;
    const MatchConfig& c = context_.config;
    try {
        ShadowMatchService& s = service();
        if (!c.shadowMatchOpponent) {
            AppLogger::log("Cannot initialize Vovivi Rurad: no opponent", kTag, LogLevel::error);
            // A race left from an earlier screen is not this match's: the service holds none.
            s.stop();
            return;
        }
        // One empty list per series page is made up front, so revealNext can index by series and a
        // page without shots still has its list.
        opponentSeriesShots_.assign(kShadowMatchSeriesCount, {});
        shotsRevealed_ = 0;
        if (!s.startSession(raceEvent(c), *c.shadowMatchOpponent)) {
            opponentSeriesShots_.clear();
            return;
        }
        // Must be set before revealNext, which returns at once while isRacing() is false.
        started_ = true;
        AppLogger::log("Vovivi Rurad initialized: vs " + c.shadowMatchOpponent->name + " (" +
                           c.shadowMatchOpponent->nation + ")",
                       kTag);
        // Without a sighting phase the match starts in match firing: the opponent's first shot
        // is on the target before the shooter's first.
        if (!c.includeSightingTime)
            revealNext();
        redraw();
    } catch (const std::exception& e) {
        AppLogger::log(std::string("Error initializing Vovivi Rurad: ") + e.what(), kTag,
                       LogLevel::error);
    }
}

void ShadowMatchHomeHooks::matchFiringStarted(MatchMode mode) {
    // In a match without a sighting phase, start has already revealed the first shot, so
    // shotsRevealed_ is 1 here and only the page turn is left to do.
    if (!handles(mode) || !isRacing() || !service().isActive())
        return;
    // Only the race's first shot comes with the start of match firing.
    if (shotsRevealed_ == 0)
        revealNext();
    if (context_.showFirstSeriesPage && stillShown())
        context_.showFirstSeriesPage();
}

void ShadowMatchHomeHooks::matchShot(MatchMode mode, const Shot& shot, bool /*isVirtualShot*/,
                                     std::function<void()> done) {
    // Whatever the race does, done() runs at the end, also for other modes and after a caught
    // std::exception, so a failed race step does not hold up the caller. It is called without a
    // test and must not be empty.
    if (handles(mode) && isRacing() && service().isActive()) {
        try {
            // A reveal still waiting belongs before this shot: made now, the opponent never
            // falls a shot behind for the rest of the race.
            if (isRevealPending()) {
                reveal_.cancel();
                revealNext();
            }
            // The service pairs this shot with the last revealed one, so the waiting reveal has to
            // come first. If the shooter's second shot arrives within the delay, opponent shot 2
            // is revealed above and the gap compares two shots with two.
            const auto result = service().processUserShot(shot);
            redraw();
            if (result) {
                qDebug().noquote() << QString::fromStdString(
                    "[ShadowMatch] Shot " + std::to_string(result->userShotCount) + ": User " +
                    format::shortest(result->userValue) + " | Opp " +
                    format::shortest(result->opponentValue) +
                    " | Gap: " + format::fixed(result->gap, 1));
                reveal_.start();
            }
        } catch (const std::exception& e) {
            AppLogger::log(std::string("Error processing Vovivi Rurad shot: ") + e.what(), kTag,
                           LogLevel::error);
        }
    }
    done();
}

void ShadowMatchHomeHooks::onRevealTimer() {
    if (!reveal_.takeIfDue())
        return;
    // The screen may have gone or the race may have been stopped during the delay, so both are
    // asked again. The reveal is then dropped, not put off.
    if (!stillShown() || !service().isActive())
        return;
    revealNext();
}

void ShadowMatchHomeHooks::revealNext() {
    if (!isRacing() || !service().isActive() || !service().opponent())
        return;
    if (shotsRevealed_ >= static_cast<int>(service().opponent()->shots.size()))
        return;
    // This call also advances the service's counter and adds to the opponent's total, so it must
    // run exactly once per reveal. When it returns nothing, the counter here stays put as well.
    const auto recorded = service().getNextOpponentShot();
    if (!recorded)
        return;
    const int index = shotsRevealed_;
    // The index counts from 0: shot index 9 falls in series 0, index 10 in series 1 and index 23
    // in series 2.
    const int series = index / kShadowMatchSeriesShots;
    // Shots past the sixth series count in the total but are drawn nowhere.
    if (series < static_cast<int>(opponentSeriesShots_.size()))
        opponentSeriesShots_[static_cast<std::size_t>(series)].push_back(
            ShadowMatchService::convertCompetitionShot(*recorded, index));
    // Raised after the shot is stored and before redraw(), so the redraw sees a count and lists
    // that match.
    ++shotsRevealed_;
    redraw();
    qDebug().noquote() << QString::fromStdString(
        "[ShadowMatch] Opponent shot " + std::to_string(shotsRevealed_) + " revealed (series " +
        std::to_string(series + 1) + ", score " + format::shortest(recorded->score) + ")");
}

void ShadowMatchHomeHooks::matchReset(MatchMode mode) {
    // After complete the race no longer counts as running, so a reset then leaves the finished
    // race and its drawn shots alone.
    if (!handles(mode) || !isRacing())
        return;
    // The reset match races again against the same opponent from its first shot.
    reveal_.cancel();
    if (!service().restart())
        return;
    // restart() has zeroed the service's counters, so the lists and the counter here must follow
    // before revealNext reads them.
    opponentSeriesShots_.assign(kShadowMatchSeriesCount, {});
    shotsRevealed_ = 0;
    // A match without a sighting phase is back in match firing at once.
    MatchSession* match = context_.session ? context_.session() : nullptr;
    if (match && match->currentPhase() == MatchPhase::match)
        revealNext();
    // Needed even when nothing was revealed, to take the previous run's shots off the target.
    redraw();
}

std::vector<std::vector<Shot>> ShadowMatchHomeHooks::opponentShotsForResult(int count) const {
    std::vector<std::vector<Shot>> lists(kShadowMatchSeriesCount);
    // The opponent is used without a test: call this only while the service holds a race, as
    // complete does after completeMatch has returned a result. With a count of 23, lists 0 and 1
    // get ten shots, list 2 gets three and the rest stay empty.
    const auto& recorded = service().opponent()->shots;
    const int n = std::min(count, static_cast<int>(recorded.size()));
    for (int i = 0; i < n; ++i) {
        const auto series = static_cast<std::size_t>(i / kShadowMatchSeriesShots);
        if (series >= lists.size())
            break;
        const auto inSeries = static_cast<std::size_t>(i % kShadowMatchSeriesShots);
        // The revealed shot as it was drawn; one the shooter outran is converted now.
        if (series < opponentSeriesShots_.size() && inSeries < opponentSeriesShots_[series].size())
            lists[series].push_back(opponentSeriesShots_[series][inSeries]);
        else
            lists[series].push_back(ShadowMatchService::convertCompetitionShot(
                recorded[static_cast<std::size_t>(i)], i));
    }
    return lists;
}

void ShadowMatchHomeHooks::complete(MatchMode mode) {
    if (!handles(mode) || !isRacing() || !service().isActive())
        return;
    try {
        reveal_.cancel();
        const auto race = service().completeMatch();
        if (!race)
            return;
        // Set before the result is built and shown, so match events arriving from here on no
        // longer touch the race. If building the result throws, no second verdict is taken.
        completed_ = true;
        MatchSession* match = context_.session ? context_.session() : nullptr;
        // Stands in when the match is gone; the result then still carries the race's totals, with
        // no shots for the shooter.
        static const std::vector<Series> kNoSeries;
        const ShadowMatchResult result =
            screenResult(*race, context_.config, match ? match->series() : kNoSeries,
                         opponentShotsForResult(service().userShotCount()));
        // Done before showResult, which replaces the scoring screen and may leave this pointer
        // stale.
        if (match)
            match->hideMatchComplete();
        if (stillShown() && context_.showResult)
            context_.showResult(result);
    } catch (const std::exception& e) {
        AppLogger::log(std::string("Error completing Vovivi Rurad: ") + e.what(), kTag,
                       LogLevel::error);
    }
}

ShadowMatchResult ShadowMatchHomeHooks::screenResult(
    const ShadowMatchResult& race, const MatchConfig& config, const std::vector<Series>& series,
    std::vector<std::vector<Shot>> opponentSeriesShots) {
    ShadowMatchResult r = race;
    r.userName = config.player ? config.player->name : std::string("YOU");
    r.userCountry = config.player ? config.player->country.value_or("") : std::string();
    const EventType event = raceEvent(config);
    r.eventType = event;
    r.eventName = event == EventType::airRifle10m ? "10m Air Rifle" : "10m Air Pistol";
    // Counted afresh from the match's own series, taking only shots of type match, so sighting
    // shots add no inner tens.
    r.userInnerTens = 0;
    std::vector<std::vector<Shot>> userSeries;
    for (const Series& s : series) {
        std::vector<Shot> shots;
        for (const Shot& shot : s.shots)
            if (shot.type == ShotType::match)
                shots.push_back(shot);
        r.userInnerTens += static_cast<int>(std::count_if(
            shots.begin(), shots.end(), [](const Shot& shot) { return shot.isInnerTen; }));
        // A series without match shots is left out instead of kept as an empty list. One sighting
        // series followed by two match series gives two lists, and index 0 is the first match
        // series.
        if (!shots.empty())
            userSeries.push_back(std::move(shots));
    }
    r.userSeriesShots = std::move(userSeries);
    r.opponentSeriesShots = std::move(opponentSeriesShots);
    return r;
}

std::optional<std::vector<std::vector<Shot>>> ShadowMatchHomeHooks::opponentShotsBySeries() const {
    // Tests started_ and not isRacing(), so the opponent's shots remain available for drawing
    // after the race is complete.
    if (!started_)
        return std::nullopt;
    return opponentSeriesShots_;
}

}  // namespace korvex
