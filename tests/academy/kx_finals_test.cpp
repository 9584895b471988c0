// KX Finals: the engine's rounds and standings, and a whole final break by break on the match
// engine with the finals flow driven by its handlers and a recording pages fake.
#include <gtest/gtest.h>

#include "academy/academy_match_hooks.h"
#include "academy/championship_sim_service.h"
#include "academy/competition_data_service.h"
#include "academy/kx_finals_service.h"
#include "academy/rank_me_service.h"
#include "academy_test_support.h"
#include "match/event_flows.h"
#include "match/finals_controller.h"
#include "match/match_test_support.h"
#include "support/log_capture.h"

namespace korvex {
namespace {

// Seven recorded finalists; rank r shoots 10.0 + (7 - r) / 10 every shot (rank 1: 10.6).
std::vector<FinalsEntry> sevenFinalists(int shots = 24) {
    std::vector<FinalsEntry> out;
    for (int rank = 1; rank <= 7; ++rank) {
        FinalsEntry e;
        e.name = "Finalist " + std::to_string(rank);
        e.nation = "N" + std::to_string(rank);
        e.rank = rank;
        e.competition = "World Cup Lima 2024";
        e.city = "Lima";
        e.date = "2024-05-01";
        // Each rank shoots a tenth less than the one above, so the order holds after any equal
        // number of shots. Rank 4 makes 10.3 a shot and has 185.4 after 18. The tests choose the
        // shooter's score against this ladder to decide who is lowest at a break.
        const double score = 10.0 + (7 - rank) / 10.0;
        for (int i = 0; i < shots; ++i)
            e.shots.push_back(CompetitionShot{score, false, 0, 0});
        e.numShots = shots;
        e.totalNumeric = score * shots;
        out.push_back(e);
    }
    return out;
}

CompetitorResult competitorNamed(const std::string& name) {
    CompetitorResult r;
    r.name = name;
    return r;
}

// The service is driven by hand here, without a match. A break reveals opponent shots and sets the
// shooter's total, and only then is a round decided, because the decision compares the totals as
// they stand at that moment.
class KXFinalsEngine : public ::testing::Test {
protected:
    // An ASSERT inside a helper returns from the helper alone, so after a refused start the
    // calling test goes on with an inactive service.
    void start(std::vector<FinalsEntry> opponents = sevenFinalists()) {
        ASSERT_TRUE(kx.startSession(opponents, "Asha", "IND"));
    }
    // The shooter's total after n shots of `score`, set as the break sets it.
    void userAfter(int shots, double score) {
        // Repeated addition may differ from shots * score in the last bits. That matters after 18
        // shots at 10.3, where the shooter should be level with rank 4: if a tiny shortfall
        // counted as lower, the shooter would go instead.
        double sum = 0;
        for (int i = 0; i < shots; ++i)
            sum += score;  // summed as doubles on purpose
        kx.setUserTotalScore(sum);
    }
    // shots is the shooter's count so far, while reveal is how many more each opponent uncovers at
    // this break. After two breaks of five, breakAfter(12, 2, 10.3) brings everyone to 12 shots.
    // The two must be kept in step or the totals are not comparable.
    void breakAfter(int shots, int reveal, double userScore) {
        kx.advanceOpponentShots(reveal);
        userAfter(shots, userScore);
    }
    test::LogCapture log;
    KXFinalsService kx;
};

TEST_F(KXFinalsEngine, StartsWithTheScheduleAndRefusesBadFields) {
    start();
    EXPECT_TRUE(kx.isActive());
    ASSERT_EQ(kx.eliminationSchedule().size(), 7u);
    // The schedule runs from the lowest rank to the highest, keyed by name and nation joined with
    // a bar.
    EXPECT_EQ(kx.eliminationSchedule().front(), "Finalist 7|N7");
    EXPECT_EQ(kx.eliminationSchedule().back(), "Finalist 1|N1");
    EXPECT_EQ(kx.runningTotals().front().first, KXFinalsService::kUserKey);
    EXPECT_NE(
        log.read().find("Elimination schedule: Finalist 7 (rank 7) \u2192 Finalist 6 (rank 6)"),
        std::string::npos);

    KXFinalsService other;
    std::vector<FinalsEntry> six = sevenFinalists();
    six.pop_back();
    EXPECT_FALSE(other.startSession(six, "Asha", "IND"));
    std::vector<FinalsEntry> twice = sevenFinalists();
    // A finalist is identified by name and nation together, so both are copied to make a
    // duplicate.
    twice[3].name = twice[2].name;
    twice[3].nation = twice[2].nation;
    EXPECT_FALSE(other.startSession(twice, "Asha", "IND"));
    EXPECT_FALSE(other.isActive());
    std::vector<FinalsEntry> eight = sevenFinalists();
    // An eighth entry is accepted but the session keeps seven opponents. It needs the new name
    // because it still has rank 1's nation and would otherwise be a duplicate.
    eight.push_back(eight[0]);
    eight.back().name = "Eighth";
    EXPECT_TRUE(other.startSession(eight, "Asha", "IND"));
    EXPECT_EQ(other.opponents().size(), 7u);
    const std::string text = log.read();
    EXPECT_NE(text.find("KX Finals needs at least 7 opponents, got 6"), std::string::npos);
    EXPECT_NE(text.find("Finalist 3|N3 is listed twice"), std::string::npos);
}

TEST_F(KXFinalsEngine, TheScheduleGoesUnlessTheShooterIsStrictlyLowest) {
    start();
    breakAfter(5, 5, 10.3);
    breakAfter(10, 5, 10.3);
    // Rounds run from 1 to 6 and take eight starters down to two. 0 and 7 lie outside that range
    // and eliminate nobody.
    EXPECT_FALSE(kx.checkElimination(0));
    EXPECT_FALSE(kx.checkElimination(7));
    // Round 1 after 12 shots: rank 7 goes though the shooter (123.6) is not lowest of all.
    breakAfter(12, 2, 10.3);
    const auto first = kx.checkElimination(1);
    ASSERT_TRUE(first);
    // The place is 9 minus the round, whoever goes: round 1 gives 8th, round 2 gives 7th and round
    // 5 gives 4th.
    EXPECT_EQ(*first, (KXFinalsEliminationResult{"Finalist 7", 8, false}));
    EXPECT_FALSE(kx.checkElimination(1));  // its candidate is out already
    breakAfter(14, 2, 10.3);
    EXPECT_EQ(kx.checkElimination(2)->place, 7);
    breakAfter(16, 2, 10.3);
    EXPECT_EQ(kx.checkElimination(3)->name, "Finalist 5");
    // After 18 shots the shooter (18 x 10.3 summed in doubles) is level with rank 4: level is
    // not lower, so rank 4 goes.
    breakAfter(18, 2, 10.3);
    EXPECT_DOUBLE_EQ(kx.runningTotal("Finalist 4|N4"), 185.4);
    EXPECT_EQ(kx.checkElimination(4)->name, "Finalist 4");
    // After 20 shots the shooter (206.0) is below ranks 3, 2 and 1: the shooter goes, 4th.
    breakAfter(20, 2, 10.3);
    const auto out = kx.checkElimination(5);
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, (KXFinalsEliminationResult{"Asha", 4, true}));
    EXPECT_FALSE(kx.userWon());
    EXPECT_EQ(kx.userPlacement(), 4);
    // Later rounds take the earliest scheduled opponent still in: rank 3, not rank 2.
    breakAfter(22, 2, 10.3);
    EXPECT_EQ(kx.checkElimination(6)->name, "Finalist 3");
    // Completion reveals what the two remaining opponents still have to show and eliminates nobody
    // further. The count stays at six, five opponents and the shooter.
    kx.completeFullCompetition();
    EXPECT_EQ(kx.eliminated().size(), 6u);

    // Final places go by the order of leaving, the last one out standing highest, with those still
    // in above them. Rank 3 left in round 6 and is third; the shooter left in round 5 and is
    // fourth.
    const std::vector<KXFinalsStanding> places = kx.getFinalStandings();
    std::vector<std::string> names;
    for (const KXFinalsStanding& s : places)
        names.push_back(s.name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"Finalist 1", "Finalist 2", "Finalist 3", "Asha",
                                        "Finalist 4", "Finalist 5", "Finalist 6", "Finalist 7"}));
    for (std::size_t i = 0; i < places.size(); ++i)
        EXPECT_EQ(places[i].position, static_cast<int>(i) + 1);
    EXPECT_DOUBLE_EQ(places[0].total, 254.4);  // the rest revealed at the end
    EXPECT_DOUBLE_EQ(places[2].total, 228.8);  // out after 22 shots
    EXPECT_EQ(places[3].eliminationRound, 5);

    // Live standings stay by total: rank 3's frozen 228.8 stands above the shooter's 206.0 and
    // rank 4's 185.4.
    const std::vector<KXFinalsStanding> live = kx.getLeaderboard();
    EXPECT_EQ(live[2].name, "Finalist 3");
    EXPECT_EQ(live[3].name, "Asha");
    EXPECT_EQ(live[0].shotValues.size(), 24u);
}

TEST_F(KXFinalsEngine, AShooterLevelWithTheLastOpponentWins) {
    start();
    // a is the break index. Breaks 0 and 1 each follow five shots and the later ones two, so the
    // totals are set at 5, 10, 12 and on to 22. Eliminations begin at the third break, where a - 1
    // gives round 1.
    for (int a = 0; a < 8; ++a) {
        kx.advanceOpponentShots(a <= 1 ? 5 : 2);
        userAfter(a <= 1 ? 5 * (a + 1) : 10 + 2 * (a - 1), 10.6);
        if (a >= 2) {
            // At 10.6 a shot the shooter equals rank 1 and beats the rest, so the scheduled
            // opponent goes in all six rounds and rank 1 alone is left.
            EXPECT_FALSE(kx.checkElimination(a - 1)->isUser);
        }
    }
    // The last two shots have no break after them. The shooter's total must be set before
    // completion reveals the opponents' last two, or 233.2 would be compared with 254.4.
    userAfter(24, 10.6);
    kx.completeFullCompetition();
    EXPECT_EQ(kx.userPlacement(), 1);
    EXPECT_TRUE(kx.userWon());
    const std::vector<KXFinalsStanding> board = kx.getLeaderboard();
    EXPECT_TRUE(board[0].isUser);  // equal totals: the shooter first
    EXPECT_EQ(board[1].name, "Finalist 1");
    // The placement is set by hand to check the wording alone. No event is set either, so
    // eventName shows what a default result falls back to.
    KXFinalsResult result;
    result.standings = kx.getFinalStandings();
    result.placement = 1;
    EXPECT_EQ(result.medalText(), "GOLD");
    EXPECT_EQ(result.eventName(), "10m Air Pistol");
    result.placement = 8;
    EXPECT_EQ(result.medalText(), "8th Place");
}

TEST_F(KXFinalsEngine, ShortRecordingsStopScoringAndClearEmptiesEverything) {
    start(sevenFinalists(3));
    // Asking for five shots of a three-shot recording yields the three there are, yet the revealed
    // count still moves on by five. The total stops at 3 x 10.6 = 31.8.
    const auto revealed = kx.advanceOpponentShots(5);
    EXPECT_EQ(revealed.at("Finalist 1|N1").size(), 3u);
    EXPECT_EQ(kx.shotsRevealed().at("Finalist 1|N1"), 5);
    EXPECT_DOUBLE_EQ(kx.runningTotal("Finalist 1|N1"), 31.8);
    kx.clearSession();
    EXPECT_FALSE(kx.isActive());
    EXPECT_TRUE(kx.runningTotals().empty());
    EXPECT_TRUE(kx.eliminationSchedule().empty());
    // The shooter's name survives the clear, so a name being present is no sign of a running
    // session.
    EXPECT_EQ(kx.userName(), "Asha");
}

TEST(KXFinalsStandingsModel, TextsOfABreak) {
    std::vector<KXFinalsStanding> rows = {
        {"Asha", "IND", 51.5, 1, true, false, std::nullopt, {}},
        {"Finalist 7", "N7", 50.0, 2, false, true, 1, {}},
    };
    // Break indexes start at 0 while series are numbered from 1. No elimination is passed here, so
    // there is no banner, and the wait is 60 seconds against 30 once an opponent has gone.
    KXFinalsBreakStandings first = makeBreakStandings(0, std::nullopt, rows);
    EXPECT_EQ(first.title, "Standings after Series 1");
    EXPECT_EQ(first.stageLine, "First Stage");
    EXPECT_FALSE(first.banner);
    EXPECT_EQ(first.autoContinueSeconds, 60);
    EXPECT_EQ(first.autoContinueText, "Auto-continuing in 60s...");
    EXPECT_EQ(first.buttonText, "Continue");
    EXPECT_EQ(first.rows[1].roundText, "Rd1");
    EXPECT_EQ(first.rows[0].totalText, "51.5");

    const KXFinalsBreakStandings opponentOut =
        makeBreakStandings(2, KXFinalsEliminationResult{"Finalist 7", 8, false}, rows);
    EXPECT_EQ(opponentOut.stageLine, "Elimination");
    EXPECT_EQ(opponentOut.banner, "Finalist 7 ELIMINATED  -  8th Place");
    EXPECT_EQ(opponentOut.autoContinueSeconds, 30);

    // Once the shooter is out the popup waits for the button: 0 seconds also empties the countdown
    // text.
    const KXFinalsBreakStandings userOut =
        makeBreakStandings(6, KXFinalsEliminationResult{"Asha", 3, true}, rows);
    EXPECT_EQ(userOut.banner, "YOU HAVE BEEN ELIMINATED");
    EXPECT_TRUE(userOut.shooterOut);
    EXPECT_EQ(userOut.autoContinueSeconds, 0);
    EXPECT_EQ(userOut.autoContinueText, "");
    EXPECT_EQ(userOut.buttonText, "View Results");
    // 11, 12 and 13 take "th" although they end in 1, 2 and 3, while 21 and 22 return to "st" and
    // "nd". A rule on the last digit alone would fail here.
    for (auto [n, text] : std::vector<std::pair<int, std::string>>{{1, "1st"},
                                                                   {2, "2nd"},
                                                                   {3, "3rd"},
                                                                   {4, "4th"},
                                                                   {11, "11th"},
                                                                   {12, "12th"},
                                                                   {13, "13th"},
                                                                   {21, "21st"},
                                                                   {22, "22nd"}})
        EXPECT_EQ(ordinal(n), text);
}

// --- A whole final on the match engine ----------------------------------------------------------

// Records what the competitions open; closes at once unless told to hold.
class RecordingPages : public CompetitionPages {
public:
    std::vector<KXFinalsBreakStandings> breaks;
    std::vector<KXFinalsResult> kxResults;
    std::vector<RankMeResult> rankMeResults;
    std::vector<ChampSimResult> championshipResults;
    bool hold = false;
    std::vector<Closed> held;

    // The result is stored before the page closes, because closing may at once clear a service or
    // open the next page. The other three openers keep the same order.
    void openRankMeResult(const RankMeResult& r, Closed closed) override {
        rankMeResults.push_back(r);
        finish(std::move(closed));
    }
    void openChampionshipResult(const ChampSimResult& r, Closed closed) override {
        championshipResults.push_back(r);
        finish(std::move(closed));
    }
    void openKXFinalsResult(const KXFinalsResult& r, Closed closed) override {
        kxResults.push_back(r);
        finish(std::move(closed));
    }
    void showKXFinalsStandings(const KXFinalsBreakStandings& s, Closed closed) override {
        breaks.push_back(s);
        finish(std::move(closed));
    }

private:
    void finish(Closed closed) {
        if (hold)
            held.push_back(std::move(closed));
        else
            closed();
    }
};

// The services belong to the fixture and outlive a single match, so a second startMatch meets
// whatever state was left in them. Hooks and pages are made anew for each match.
class KXFinalsMatch : public test::SessionFixture {
protected:
    // The cast to a reference throws std::bad_cast if the session runs another flow, so this works
    // only in finals matches.
    FinalsController& ctl() { return dynamic_cast<FinalsFlow&>(session->flow()).controller(); }

    // Members of this class are destroyed before the base part that holds the session. Without
    // this destructor the hooks and services would be gone while the session still pointed to
    // them.
    ~KXFinalsMatch() override {
        // The session goes before the hooks it calls.
        if (session)
            session->dispose();
        session.reset();
    }

    void startMatch(MatchConfig config) {
        if (session)
            session->dispose();
        session.reset();
        AcademyMatchHooks::Context c;
        c.config = config;
        c.data = &data;
        c.rankMe = &rankMe;
        c.championship = &championship;
        c.kxFinals = &kx;
        auto recording = std::make_unique<RecordingPages>();
        // The raw pointer is taken before ownership moves on to the hooks. It is valid until the
        // next startMatch replaces them, so results must be checked before another match is
        // started.
        pages = recording.get();
        c.pages = std::move(recording);
        // The series are looked up when asked for, since the hooks are built before their session
        // exists. Null stands for that gap.
        c.series = [this]() -> const std::vector<Series>* {
            return session ? &session->series() : nullptr;
        };
        c.leaveMatchScreen = [this] { ++leaves; };
        hooks = std::make_unique<AcademyMatchHooks>(std::move(c));
        adjustOptions = [this](MatchSession::Options& o) { o.hooks.games = hooks.get(); };
        makeSession(std::move(config)).start();
    }

    // An empty optional means a config without opponents, which is refused with "got null"; a list
    // that is too short is refused with its count.
    MatchConfig kxConfig(std::optional<std::vector<FinalsEntry>> opponents) {
        MatchConfig c = test::configFor(MatchMode::kxFinalsComp, player);
        MatchConfig::Changes changes;
        changes.competitionEventCode = "ARM";
        changes.kxFinalsOpponents = std::move(opponents);
        return c.copyWith(EventType::airRifle10m, changes);
    }

    // Runs the final's clock and commands until a shot counts, then fires it.
    void fire(double score) {
        // The guard ends the loop after 5000 steps if the final never reaches a phase where a shot
        // counts, which would otherwise hang the run.
        for (int guard = 0; guard < 5000; ++guard) {
            const FinalsState& s = ctl().state();
            if (!s.isBreak && !s.isLoadCommand &&
                (s.currentPhase == FinalsPhase::firstStage ||
                 s.currentPhase == FinalsPhase::secondStage))
                break;
            // Sighting is skipped, a pending command has its delay run out, and otherwise one
            // clock tick passes. Events are drained after each step so that queued work is done
            // before the state is read again.
            if (s.currentPhase == FinalsPhase::sighting)
                ctl().skipCurrentPhase();
            else if (ctl().isCommandPending())
                ctl().onCommandDelay();
            else
                ctl().onTick();
            test::drainEvents();
        }
        shoot(1, score);
    }

    Player player = storedPlayer();
    CompetitionDataService data;
    RankMeService rankMe;
    ChampionshipSimService championship;
    KXFinalsService kx;
    RecordingPages* pages = nullptr;
    std::unique_ptr<AcademyMatchHooks> hooks;
    int leaves = 0;
};

TEST_F(KXFinalsMatch, BreakByBreakToTheShootersEliminationAndOneResult) {
    test::LogCapture log;
    startMatch(kxConfig(sevenFinalists()));
    ASSERT_TRUE(kx.isActive());
    ASSERT_TRUE(hooks->kxFinalsStarted());

    // shots counts from the start of the final: two series of five, then series of two. At 10.3 a
    // shot the shooter beats ranks 7 to 5, is level with rank 4, and after 20 shots has 206.0
    // against rank 3's 208.0.
    const struct Break {
        int shots;
        std::string banner;  // "" for none
        std::string firstRow;
    } expected[] = {
        {5, "", "Finalist 1"},
        {10, "", "Finalist 1"},
        {12, "Finalist 7 ELIMINATED  -  8th Place", "Finalist 1"},
        {14, "Finalist 6 ELIMINATED  -  7th Place", "Finalist 1"},
        {16, "Finalist 5 ELIMINATED  -  6th Place", "Finalist 1"},
        {18, "Finalist 4 ELIMINATED  -  5th Place", "Finalist 1"},
        {20, "YOU HAVE BEEN ELIMINATED", "Finalist 1"},
    };
    int fired = 0;
    for (std::size_t b = 0; b < std::size(expected); ++b) {
        SCOPED_TRACE("break " + std::to_string(b));
        while (fired < expected[b].shots) {
            fire(10.3);
            ++fired;
        }
        ASSERT_EQ(pages->breaks.size(), b + 1);
        const KXFinalsBreakStandings& s = pages->breaks.back();
        EXPECT_EQ(s.title, "Standings after Series " + std::to_string(b + 1));
        EXPECT_EQ(s.banner.value_or(""), expected[b].banner);
        EXPECT_EQ(s.rows.front().name, expected[b].firstRow);
        // Finalists already out stay in the table, so the row count does not shrink as the final
        // goes on.
        EXPECT_EQ(s.rows.size(), 8u);
        // Each break reveals the same number of shots per opponent as the shooter fired.
        if (b < 6) {
            // The seventh break is left out because the shooter's elimination there leads to the
            // result and a cleared service, which has no totals to compare. Before that, rank 1
            // has 53.0 after 5 shots and 190.8 after 18.
            EXPECT_DOUBLE_EQ(kx.runningTotal("Finalist 1|N1"), 10.6 * expected[b].shots);
        }
    }
    // The shooter went out at the seventh break: "View Results" led to the result at once.
    const KXFinalsBreakStandings& last = pages->breaks.back();
    EXPECT_TRUE(last.shooterOut);
    EXPECT_EQ(last.buttonText, "View Results");
    test::drainEvents();
    ASSERT_EQ(pages->kxResults.size(), 1u);
    const KXFinalsResult& r = pages->kxResults[0];
    EXPECT_EQ(r.placement, 4);
    EXPECT_EQ(r.medalText(), "4th Place");
    EXPECT_DOUBLE_EQ(r.userTotal, 206.0);
    EXPECT_EQ(r.competitionName, "World Cup Lima 2024");
    EXPECT_EQ(r.competitionCity, "Lima");
    EXPECT_EQ(r.standings[0].name, "Finalist 1");
    EXPECT_EQ(r.standings[1].name, "Finalist 2");
    EXPECT_EQ(r.standings[2].name, "Finalist 3");
    EXPECT_EQ(r.standings[3].name, "Asha");
    EXPECT_EQ(r.standings[3].position, 4);
    // The page closed: the service is cleared and the screen left.
    EXPECT_FALSE(kx.isActive());
    EXPECT_EQ(leaves, 1);

    // The rest of the final brings neither another popup nor a second result.
    while (!ctl().isComplete()) {
        // The match itself plays on after the shooter's elimination, with four more shots to reach
        // 24. The limit of 30 stops the loop if the final never completes.
        fire(10.3);
        ++fired;
        ASSERT_LT(fired, 30);
    }
    test::drainEvents();
    EXPECT_EQ(fired, 24);
    EXPECT_EQ(pages->breaks.size(), 7u);
    EXPECT_EQ(pages->kxResults.size(), 1u);
    EXPECT_EQ(leaves, 1);
}

TEST_F(KXFinalsMatch, AStartThatIsRefusedLeavesNoAbandonedMatchRunning) {
    test::LogCapture log;
    // A match left before its end.
    ASSERT_TRUE(kx.startSession(sevenFinalists(), "Asha", "IND"));
    std::vector<FinalsEntry> six = sevenFinalists();
    six.pop_back();
    startMatch(kxConfig(six));
    // The refused start must also end the session left over from before, or this match's breaks
    // would be played against the old field.
    EXPECT_FALSE(kx.isActive());
    EXPECT_FALSE(hooks->kxFinalsStarted());
    for (int i = 0; i < 24; ++i)
        fire(10.3);
    test::drainEvents();
    EXPECT_TRUE(pages->breaks.empty());
    EXPECT_TRUE(pages->kxResults.empty());
    EXPECT_NE(log.read().find("Cannot initialize KX Finals: need 7 opponents, got 6"),
              std::string::npos);

    startMatch(kxConfig(std::nullopt));
    EXPECT_NE(log.read().find("need 7 opponents, got null"), std::string::npos);
}

TEST_F(KXFinalsMatch, TheMatchEndCompletesASurvivingShooter) {
    startMatch(kxConfig(sevenFinalists()));
    // 10.9 beats rank 1's 10.6, so the shooter is never eliminated and the end of the match has to
    // open the result.
    for (int i = 0; i < 24; ++i)
        fire(10.9);
    test::drainEvents();
    ASSERT_TRUE(ctl().isComplete());
    // Breaks follow 5, 10, 12, 14 and so on up to 22 shots, which makes eight. The last series
    // ends the match and shows no standings.
    EXPECT_EQ(pages->breaks.size(), 8u);
    ASSERT_EQ(pages->kxResults.size(), 1u);
    EXPECT_EQ(pages->kxResults[0].placement, 1);
    EXPECT_EQ(pages->kxResults[0].medalText(), "GOLD");
    EXPECT_EQ(pages->kxResults[0].standings[1].name, "Finalist 1");
    EXPECT_EQ(leaves, 1);
    // A late call from the engine does nothing more.
    hooks->complete(MatchMode::kxFinalsComp);
    test::drainEvents();
    EXPECT_EQ(pages->kxResults.size(), 1u);
}

TEST_F(KXFinalsMatch, QualificationCompetitionsStartCleanAndCompleteOnce) {
    test::LogCapture log;
    test::AssetsFolder assets;
    // The recorded 104.0 equals the ten shots of 10.4 fired below, so the inner tens have to
    // decide between them.
    assets.write("difficulty_levels.json", Json{{"levels", Json::object()},
                                                {"events",
                                                 {{"ARM",
                                                   {{"Beginner",
                                                     {{"athletes",
                                                       {{{"name", "Recorded"},
                                                         {"nation", "NOR"},
                                                         {"total", "104.0-3x"},
                                                         {"total_numeric", 104.0},
                                                         {"inner_tens", 3},
                                                         {"series", {104}}}}}}}}}}}});
    assets.write("10m_championship_sim.json", Json{{"competitions",
                                                    {{{"id", "c1"},
                                                      {"name", "World Cup"},
                                                      {"city", "Lima"},
                                                      {"date", "2024-05-01"},
                                                      {"events", {"ARM"}}}}},
                                                   {"entries",
                                                    {{"ARM",
                                                      {{{"name", "Field"},
                                                        {"nation", "NOR"},
                                                        {"rank", 1},
                                                        {"total", "105.0-5x"},
                                                        {"total_numeric", 105.0},
                                                        {"inner_tens", 5},
                                                        {"series", {105}},
                                                        {"competition_id", "c1"}}}}}}});
    // Matches left before their ends.
    ASSERT_TRUE(rankMe.startSession({DifficultyAthlete{"Old", "X", "1", 1, 0, {}}}, "Old", "ARM",
                                    "10m Air Rifle"));
    // Both services already have a session running, so the inactive checks below show that a new
    // match clears an old session even when its own start fails.
    ASSERT_TRUE(championship.startSession("Old", "Old", "ARM", {competitorNamed("Old")}));

    MatchConfig c = test::configFor(MatchMode::rankMe, player, 10);
    startMatch(c.copyWith(EventType::airRifle10m, {.competitionEventCode = "ARM"}));
    EXPECT_FALSE(rankMe.isActive());
    EXPECT_NE(log.read().find("Cannot initialize Revi Va: missing config data"), std::string::npos);

    startMatch(c.copyWith(EventType::airRifle10m,
                          {.competitionEventCode = "ARM", .difficultyLevel = "Beginner"}));
    // This start depends on loaded data and becomes active only later, so shooting has to wait for
    // it.
    ASSERT_TRUE(test::waitUntil([&] { return rankMe.isActive(); }));
    EXPECT_EQ(rankMe.athletes()[0].name, "Recorded");
    shoot(10, 10.4);
    test::drainEvents();
    ASSERT_EQ(pages->rankMeResults.size(), 1u);
    const RankMeResult& r = pages->rankMeResults[0];
    // Both totals are 104.0, but the shooter's ten inner tens beat the recorded three.
    EXPECT_EQ(r.rank, 1);
    EXPECT_EQ(r.userTotalDisplay(), "104.0-10x");
    EXPECT_EQ(r.eventName, "10m Air Rifle");
    EXPECT_FALSE(rankMe.isActive());
    EXPECT_EQ(leaves, 1);
    hooks->complete(MatchMode::rankMe);
    EXPECT_EQ(pages->rankMeResults.size(), 1u);

    // Championship Sim: an unknown competition starts nothing; a known one ranks the shooter.
    c = test::configFor(MatchMode::championshipSim, player, 10);
    startMatch(
        c.copyWith(EventType::airRifle10m, {.competitionEventCode = "ARM", .competitionId = "c9"}));
    // Inactive may also be the state while the data is still loading, so the log line is what
    // shows that this start has been decided.
    ASSERT_TRUE(test::waitUntil(
        [&] { return log.read().find("No competitors in field for ARM") != std::string::npos; }));
    EXPECT_FALSE(championship.isActive());
    // The counter belongs to the fixture and still holds the exit from the previous match;
    // startMatch does not reset it.
    leaves = 0;
    startMatch(
        c.copyWith(EventType::airRifle10m, {.competitionEventCode = "ARM", .competitionId = "c1"}));
    ASSERT_TRUE(test::waitUntil([&] { return championship.isActive(); }));
    EXPECT_EQ(championship.city(), "Lima");
    shoot(10, 10.6);
    test::drainEvents();
    ASSERT_EQ(pages->championshipResults.size(), 1u);
    EXPECT_EQ(pages->championshipResults[0].place, 1);
    // The field size counts the shooter along with the one recorded competitor. Ten shots make one
    // series, 10 x 10.6 = 106.0, which beats the recorded 105.0.
    EXPECT_EQ(pages->championshipResults[0].fieldSize, 2);
    EXPECT_EQ(pages->championshipResults[0].userSeries, (std::vector<double>{106.0}));
    EXPECT_FALSE(championship.isActive());
    EXPECT_EQ(leaves, 1);
    EXPECT_NE(log.read().find("Championship Sim initialized: World Cup"), std::string::npos);
}

}  // namespace
}  // namespace korvex
