// A stored session's event, decided one way through the program as composed: the resumed scoring
// screen, its own review, the resume list's review, the analysis history's review, the stored row
// and the coach's memory all take the session's event (the stored one when it is shot on the
// session's face, else the player's current one when that is, else none and the face alone).
#include <gtest/gtest.h>

#include <map>
#include <set>

#include <QLabel>

#include "analysis/ui/analysis_dashboard_screen.h"
#include "app/app_services.h"
#include "coach/rag_recovery.h"
#include "coach/rag_service.h"
#include "coach/ui/coach_analysis_card.h"
#include "database/database_helper.h"
#include "database/sql.h"
#include "home/smart_zoom.h"
#include "home/ui/home_screen.h"
#include "home/ui/target_display.h"
#include "players/ui/match_selector_screen.h"
#include "players/ui/player_pages.h"
#include "players/ui/session_resume_screen.h"
#include "review/ui/session_review_screen.h"
#include "tour/tour_data.h"
#include "tour/tour_fixture.h"

namespace korvex::test {
namespace {

// The row's event column as the program would find it: a name, or none for NULL.
void setRowEvent(DatabaseHelper& db, const std::string& id, std::optional<EventType> event) {
    sql::execute(db.database(), "UPDATE sessions SET eventType = ? WHERE id = ?",
                 {event ? Json(std::string(enumName(*event))) : Json(nullptr), id});
}
std::optional<std::string> rowEvent(DatabaseHelper& db, const std::string& id) {
    const Json v = sql::queryValue(db.database(), "SELECT eventType FROM sessions WHERE id = ?", {id});
    return v.is_string() ? std::optional(v.get<std::string>()) : std::nullopt;
}
std::optional<std::string> nameOf(std::optional<EventType> event) {
    return event ? std::optional(std::string(enumName(*event))) : std::nullopt;
}

struct EventCase {
    const char* name;
    EventType shotOn;                 // the shots are fired on this event's face
    std::optional<EventType> stored;  // the row's event (none: NULL)
    EventType playerNow;              // the player's current event
    std::optional<EventType> event;   // the session's event
    bool decimal;                     // its practice totals in tenths
    double radius;                    // the auto zoom's reference radius, mm
};

void expectReview(SessionReviewScreen* review, const EventCase& c, const char* opener) {
    ASSERT_NE(review, nullptr) << opener;
    const ReviewRequest& r = review->request();
    EXPECT_EQ(r.eventType, c.event) << opener;
    EXPECT_EQ(r.targetType, targetType(c.shotOn)) << opener;
    EXPECT_EQ(r.useDecimalScoring, c.decimal) << opener;
}

TEST(SessionEvent, EveryViewTakesTheSessionsOwnEventOrItsFace) {
    using E = EventType;
    const EventCase cases[] = {
        {"own event, player now on another face", E::airRifle10m, E::airRifle10m,
         E::airPistol10m, E::airRifle10m, true, 22.75},
        {"own event over the player's on the same face", E::rifle3P50m, E::rifle3P50m,
         E::rifleProne50m, E::rifle3P50m, false, 77.2},
        {"no event, player on the face", E::airRifle10m, std::nullopt, E::airRifle10m,
         E::airRifle10m, true, 22.75},
        {"no event, player on the smallbore face", E::rifle3P50m, std::nullopt,
         E::rifleProne50m, E::rifleProne50m, true, 77.2},
        {"no event, player on another face", E::airRifle10m, std::nullopt, E::airPistol10m,
         std::nullopt, true, 22.75},
        {"no event on the pistol face, rifle player", E::airPistol10m, std::nullopt,
         E::airRifle10m, std::nullopt, false, 77.75},
        {"event of another face, player on the face", E::airRifle10m, E::airPistol10m,
         E::airRifle10m, E::airRifle10m, true, 22.75},
        {"event of another face, player on it too", E::airRifle10m, E::airPistol10m,
         E::airPistol10m, std::nullopt, true, 22.75},
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.name);
        Tour tour;
        DatabaseHelper& db = tour.services().database();
        const Player p = tour.addPlayer("Mira Holt", c.playerNow);
        // A pistol shooter's older discipline flag says so too.
        if (c.playerNow == E::airPistol10m)
            sql::execute(db.database(), "UPDATE players SET isAirPistol = 1 WHERE id = ?", {p.id});
        const std::vector<std::vector<double>> shots{{9.6, 10.2, 8.9}};
        tour.storeSession(
            tour_data::storedSession("live", p, MatchMode::practice, c.shotOn, shots, "in_progress"));
        tour.storeSession(tour_data::storedSession("done", p, MatchMode::practice, c.shotOn, shots));
        setRowEvent(db, "live", c.stored);
        setRowEvent(db, "done", c.stored);
        tour.start();

        // The resumed scoring screen.
        SessionResumeScreen* list = openSessionList(tour, tour.chooseMode(p, MatchMode::practice));
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(tapSessionCard(tour, *list, 0, "live"));
        HomeScreen* home = tour.top<HomeScreen>();
        ASSERT_NE(home, nullptr);
        home->finishAnimations();
        MatchSession& m = home->session();
        EXPECT_EQ(m.event(), c.event);
        EXPECT_EQ(m.targetType(), targetType(c.shotOn));
        EXPECT_EQ(m.useDecimalScoring(), c.decimal);
        const TargetDisplayInputs& drawn = home->targetDisplay()->model().inputs();
        EXPECT_EQ(drawn.eventType, c.event);
        EXPECT_EQ(drawn.targetType, targetType(c.shotOn));
        ASSERT_TRUE(tour.tap(QStringLiteral("autoButton"), home));
        settleAutoZoom(tour, *home);
        EXPECT_NEAR(home->zoomLevel(),
                    calculateSmartZoom(m.series(), m.currentSeriesIndex(), c.radius), 1e-9);
        // The screen's own review.
        ASSERT_TRUE(tour.tap(QStringLiteral("toolbarReview"), home));
        expectReview(tour.top<SessionReviewScreen>(), c, "the scoring screen's review");
        ASSERT_TRUE(tour.nav().pop());
        home = tour.top<HomeScreen>();
        ASSERT_NE(home, nullptr);

        // The row is saved under the session's event, NULL without one; the coach's memory
        // holds the session's event only (the finished one folded at start, the live one read).
        home->session().handleModeChange();
        MatchSelectorScreen* selector = tour.top<MatchSelectorScreen>(15000);
        ASSERT_NE(selector, nullptr);
        EXPECT_EQ(rowEvent(db, "live"), nameOf(c.event));
        std::set<std::string> memories;
        for (const sql::Row& row :
             sql::query(db.database(),
                        "SELECT DISTINCT event_type FROM player_performance_rag WHERE player_id = ?",
                        {p.id}))
            if (row["event_type"].is_string())
                memories.insert(row["event_type"].get<std::string>());
        EXPECT_EQ(memories, c.event ? std::set<std::string>{*nameOf(c.event)}
                                    : std::set<std::string>{});

        // The resume list's review of the finished session, from the selector's mode card.
        ASSERT_TRUE(tour.tap(QStringLiteral("modeCard_practice"), selector));
        list = openSessionList(tour, tour.top<MatchSelectorScreen>());
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(tapSessionCard(tour, *list, 1, "done"));
        expectReview(tour.top<SessionReviewScreen>(), c, "the resume list's review");
        ASSERT_TRUE(tour.nav().pop());
        ASSERT_TRUE(tour.nav().pop());

        // The analysis history's review of it.
        selector = tour.top<MatchSelectorScreen>();
        ASSERT_NE(selector, nullptr);
        ASSERT_TRUE(tour.tap(QStringLiteral("analysisButton"), selector));
        auto* dashboard = tour.top<AnalysisDashboardScreen>();
        ASSERT_NE(dashboard, nullptr);
        ASSERT_TRUE(waitUntil([dashboard] { return !dashboard->isLoading(); }));
        dashboard->openSessionReview("done");
        expectReview(tour.top<SessionReviewScreen>(), c, "the analysis history's review");
    }
}

// The finished session "done" of `p`'s practice, opened from the resume list's completed tab and
// from the analysis history: each check runs on the review each list opened.
void openFromEveryList(Tour& tour, const Player& p,
                       const std::function<void(SessionReviewScreen&, const char*)>& check) {
    SessionResumeScreen* list = openSessionList(tour, tour.chooseMode(p, MatchMode::practice));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(tapSessionCard(tour, *list, 1, "done"));
    SessionReviewScreen* review = tour.top<SessionReviewScreen>();
    ASSERT_NE(review, nullptr);
    check(*review, "the resume list");
    ASSERT_TRUE(tour.nav().pop());
    ASSERT_TRUE(tour.nav().pop());
    auto* selector = tour.top<MatchSelectorScreen>();
    ASSERT_NE(selector, nullptr);
    ASSERT_TRUE(tour.tap(QStringLiteral("analysisButton"), selector));
    auto* dashboard = tour.top<AnalysisDashboardScreen>();
    ASSERT_NE(dashboard, nullptr);
    ASSERT_TRUE(waitUntil([dashboard] { return !dashboard->isLoading(); }));
    dashboard->openSessionReview("done");
    review = tour.top<SessionReviewScreen>();
    ASSERT_NE(review, nullptr);
    check(*review, "the analysis history");
}

// A stored session's review is opened one way from every list: its save record's simulated-shots
// mark (on the overview and in the reports) and its note come with it from each.
TEST(SessionEvent, EveryListOpensAStoredSessionsReviewWithItsSaveRecord) {
    Tour tour;
    DatabaseHelper& db = tour.services().database();
    const Player p = tour.addPlayer("Mira Holt", EventType::airRifle10m);
    tour.storeSession(tour_data::storedSession("done", p, MatchMode::practice, EventType::airRifle10m,
                                               {{9.6, 10.2, 8.9}}));
    SessionMetadata m{.id = "done_meta", .sessionId = "done"};
    m.simulatedShots = true;
    m.notes = "Wind from the left";
    db.updateSessionMetadata(m);
    tour.start();
    openFromEveryList(tour, p, [](SessionReviewScreen& review, const char* list) {
        SCOPED_TRACE(list);
        EXPECT_TRUE(review.request().simulatedShots);
        EXPECT_EQ(review.request().notes, "Wind from the left");
        QWidget* overview = review.pageWidget(0);
        EXPECT_NE(overview->findChild<QLabel*>("simulatedShotsMark"), nullptr);
        auto* notes = overview->findChild<QLabel*>("sessionNotes");
        ASSERT_NE(notes, nullptr);
        EXPECT_EQ(notes->text(), "Wind from the left");
    });
}

// The coach judges a session by its own event only. An air-rifle shooter's session on the pistol
// face, stored without an event, has none: no coach card from any list (the player's event, its
// profile event or its discipline flag never stand in). Stored under the pistol event, it is
// judged as a pistol session.
TEST(SessionEvent, TheCoachJudgesASessionByItsOwnEventOnly) {
    const struct Case {
        const char* name;
        std::optional<EventType> stored;
        bool judged;  // a coach card
    } cases[] = {
        {"no event of its face", std::nullopt, false},
        {"its own event", EventType::airPistol10m, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tour tour;
        DatabaseHelper& db = tour.services().database();
        const Player p = tour.addPlayer("Mira Holt", EventType::airRifle10m);
        std::vector<std::vector<double>> shots{{9.6, 10.2, 8.9, 9.9, 10.4}, {9.1, 10.0, 9.7, 10.1, 9.8}};
        tour.storeSession(
            tour_data::storedSession("done", p, MatchMode::practice, EventType::airPistol10m, shots));
        setRowEvent(db, "done", c.stored);
        tour.start();
        openFromEveryList(tour, p, [&](SessionReviewScreen& review, const char* list) {
            SCOPED_TRACE(list);
            EXPECT_EQ(review.request().targetType, TargetType::airPistol);
            auto* card = review.pageWidget(0)->findChild<coach::CoachAnalysisCard*>();
            EXPECT_EQ(card != nullptr, c.judged);
            if (!card)
                return;
            // The pistol's verdict is of the whole total; a rifle's would be of the decimal one.
            auto* headline = card->findChild<QLabel*>("coachHeadline");
            ASSERT_NE(headline, nullptr);
            EXPECT_TRUE(headline->text().startsWith(
                QString::number(review.request().totalScore) + QStringLiteral("  -  ")))
                << headline->text().toStdString();
        });
    }
}

// A merge through the program's merge screen. Each player's memory holds a match folded at its
// end, with the group, MPI and rhythm figures of its shots; the kept player's memory takes in the
// merged player's, every session keeping its figures, even when its pair was loaded before the
// merge; the merged player's records go with it.
TEST(SessionEvent, AMergeBuildsTheKeptPlayersMemoryOverBothPlayersSessionsAndTheirFigures) {
    Tour tour;
    DatabaseHelper& db = tour.services().database();
    const Player kept = tour.addPlayer("Mira Holt", EventType::airRifle10m);
    const Player merged = tour.addPlayer("Mira H.", EventType::airRifle10m);
    tour.start();
    coach::RagService& memory = coach::RagService::instance();
    // As a match's end folds it: the pair loaded when the match started, the match stored
    // complete, then folded from its shots. Matches long enough to count in the memory's figures.
    std::map<std::string, coach::RagSessionSummary> atTheirEnd;
    for (const auto& [player, id] : {std::pair{kept, "own"}, std::pair{merged, "moved"}}) {
        ASSERT_TRUE(memory.loadForPlayer(player.id, "airRifle10m"));
        const Session match = tour_data::storedMatch(id, player, MatchMode::match60, 60);
        tour.storeSession(match);
        const auto in = coach::summaryInputOf(match, tour.stored(player));
        ASSERT_TRUE(in);
        memory.foldSession(*in);
        ASSERT_TRUE(memory.commonRag());
        const coach::RagSessionSummary folded = memory.commonRag()->recentSessions.back();
        ASSERT_EQ(folded.sessionId, id);
        ASSERT_TRUE(folded.groupSizeMm);
        ASSERT_TRUE(folded.avgIntervalSec);
        atTheirEnd[id] = folded;
    }
    ASSERT_TRUE(memory.loadForPlayer(kept.id, "airRifle10m"));
    const coach::UniversalStats before = memory.commonRag()->universal;
    ASSERT_GT(before.rhythmAvgSec, 0);

    PlayerScreens screens = tour.screens();
    const Player held = tour.stored(kept);
    tour.nav().push([screens, held] { return new ProfileMergeScreen(screens, held); });
    auto* merge = tour.top<ProfileMergeScreen>();
    ASSERT_NE(merge, nullptr);
    ASSERT_EQ(merge->candidates().size(), 1u);
    merge->onPlayerSelected(merge->candidates().front());
    merge->pinField()->setText(QStringLiteral("1234"));
    merge->verifyPin();
    ASSERT_EQ(merge->step(), ProfileMergeScreen::Step::preview);
    merge->executeMerge();
    ASSERT_EQ(merge->step(), ProfileMergeScreen::Step::done);

    EXPECT_EQ(sql::queryValue(db.database(),
                              "SELECT COUNT(*) FROM player_performance_rag WHERE player_id = ?",
                              {merged.id}),
              0);
    EXPECT_FALSE(memory.loadedPlayerId());
    ASSERT_TRUE(memory.loadForPlayer(kept.id, "airRifle10m"));
    for (const char* key : {"match60", "COMMON"}) {
        SCOPED_TRACE(key);
        const std::optional<coach::PlayerRag> rag = memory.ragForMode(key);
        ASSERT_TRUE(rag);
        ASSERT_EQ(rag->recentSessions.size(), 2u);
        for (const coach::RagSessionSummary& s : rag->recentSessions)
            EXPECT_EQ(s, atTheirEnd.at(s.sessionId));
        // Both matches shot with the same rhythm and group: the coach's figures stand as before.
        const coach::UniversalStats& u = rag->universal;
        EXPECT_EQ(u.sessionCount, 2);
        EXPECT_DOUBLE_EQ(u.rhythmAvgSec, before.rhythmAvgSec);
        EXPECT_DOUBLE_EQ(u.groupSizeAvgMm, before.groupSizeAvgMm);
        EXPECT_EQ(u.mpiTendencyX, before.mpiTendencyX);
        EXPECT_EQ(u.mpiTendencyY, before.mpiTendencyY);
    }
}

}  // namespace
}  // namespace korvex::test
