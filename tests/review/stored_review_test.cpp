/*
 * Follows stored sessions from the database to what a review shows. Fixture sessions are saved,
 * read back and turned into a ReviewRequest by buildStoredSessionReview; its series, scoring flag
 * and elapsed time then make a SessionStats, and request and stats together feed the layout rules
 * and review texts. Other cases build a request by hand, or load score history and recent
 * summaries straight from the database. Expected numbers lean on the fixture's pattern: scores
 * cycle 10, 9, 8, 7 and match shots come 30 s apart from 120 s after the start.
 */
#include <gtest/gtest.h>

#include "database/sql.h"
#include "review/review_layout.h"
#include "review/review_texts.h"
#include "review/session_summary.h"
#include "review/stored_review.h"
#include "review_fixtures.h"

namespace korvex {
namespace {

using test::fixturePlayer;
using test::fixtureSession;

// The fixture sessions are written through the database and read back before they are
// reviewed, as the resume list and the history see them.
class StoredSessions : public ::testing::Test, public test::DatabaseFixture {
protected:
    // Runs before each TEST_F, so every such case starts with these three players and seven
    // sessions. Cases that query by player must reckon with them: four of the sessions belong to
    // p-ar.
    void SetUp() override {
        helper().setPinHashIterations(1);
        ar = fixturePlayer("p-ar", "First Last", EventType::airRifle10m);
        sp = fixturePlayer("p-sp", "Pistol Shooter", EventType::sportsPistol25m, true);
        tp = fixturePlayer("p-3p", "Three Pos", EventType::rifle3P50m);
        for (const Player& p : {ar, sp, tp})
            helper().insertPlayer(p);
        store(fixtureSession("ar60", "p-ar", MatchMode::match60, TargetType::airRifle,
                             EventType::airRifle10m, {10, 10, 10, 10, 10, 10}, 5));
        store(fixtureSession("sp25", "p-sp", MatchMode::match60, TargetType::custom,
                             EventType::sportsPistol25m, std::vector<int>(12, 5)));
        // The five series hold 35 shots, more than the 24 a final is nominally given, which keeps
        // the stored count and the nominal figure apart in the checks.
        store(fixtureSession("3pfinal", "p-3p", MatchMode::finals, TargetType::smallbore,
                             EventType::rifle3P50m, {10, 10, 5, 5, 5}));
        store(fixtureSession("3phalf", "p-3p", MatchMode::match40, TargetType::smallbore,
                             EventType::rifle3P50m, {10, 10, 10}));
        store(fixtureSession("one", "p-ar", MatchMode::practice, TargetType::airRifle,
                             EventType::airRifle10m, {1}));
        store(fixtureSession("empty", "p-ar", MatchMode::match60, TargetType::airRifle,
                             EventType::airRifle10m, {}));
        // This is 40 series of ten shots, 400 in all, not a 40-shot session.
        store(fixtureSession("practice40", "p-ar", MatchMode::practice, TargetType::airRifle,
                             EventType::airRifle10m, std::vector<int>(40, 10)));
    }
    void store(const Session& s) { helper().saveSessionOnce(s); }
    // Both the session and the player are read back from the database, so p contributes just its
    // id; changes made to a Player object after it was inserted do not reach the review.
    ReviewRequest open(const std::string& id, const Player& p,
                       StoredReviewOpener opener = StoredReviewOpener::analysisHistory) {
        auto s = helper().getSessionById(id);
        EXPECT_TRUE(s.has_value()) << id;
        auto player = helper().getPlayerById(p.id);
        return buildStoredSessionReview(*s, player, opener);
    }
    Player ar, sp, tp;
};

// The fixture sets no shot count, preparation time or sighting time, so the 60 shots and the two
// 900 s spans are supplied by the builder. The elapsed 1234 s, in contrast, has to survive the
// trip through the database.
TEST_F(StoredSessions, BuilderFillsTheNominalFiguresAndLabels) {
    const ReviewRequest h = open("ar60", ar);
    EXPECT_EQ(h.sessionId, "ar60");
    EXPECT_EQ(h.matchType, "60 Shot Match");
    EXPECT_EQ(h.totalShots, 60);
    EXPECT_EQ(h.prepDuration, std::chrono::seconds(900));
    EXPECT_EQ(h.sightingDuration, std::chrono::seconds(900));
    EXPECT_TRUE(h.useDecimalScoring);
    EXPECT_EQ(h.eventType, EventType::airRifle10m);
    EXPECT_EQ(h.series.size(), 6u);
    EXPECT_EQ(h.series[0].sightingShots.size(), 5u);
    EXPECT_EQ(h.elapsedTime, std::chrono::seconds(1234));

    // The opener changes the label: the history shows a readable name, while the resume list
    // carries the mode's own identifier.
    const ReviewRequest r = open("ar60", ar, StoredReviewOpener::resumeList);
    EXPECT_EQ(r.matchType, "match60");
    EXPECT_EQ(r.targetType, TargetType::airRifle);

    // The 3P match shows whole rings, its final decimals.
    EXPECT_FALSE(open("3phalf", tp).useDecimalScoring);
    EXPECT_TRUE(open("3pfinal", tp).useDecimalScoring);
    EXPECT_EQ(open("3pfinal", tp).totalShots, 24);
    // Practice has no fixed length, so the count is 999 whatever was shot, here 400.
    EXPECT_EQ(open("practice40", ar).totalShots, 999);
}

TEST_F(StoredSessions, HistoryShowsASessionOnTheFaceOfTheEventItWasShotUnder) {
    // An air pistol shooter who has since moved to the air rifle.
    Player moved = fixturePlayer("p-moved", "Moved Shooter", EventType::airRifle10m);
    helper().insertPlayer(moved);
    store(fixtureSession("ap-old", "p-moved", MatchMode::match60, TargetType::airPistol,
                         EventType::airPistol10m, {10, 10}));
    // Stored under an event whose face is not the session's, and the current event is of
    // another face too: no event, the session's own face and its figures.
    store(fixtureSession("odd", "p-moved", MatchMode::match60, TargetType::smallbore,
                         EventType::airPistol10m, {10}));
    // The same on the pistol face: whole rings, as that face is scored.
    store(fixtureSession("odd-ap", "p-moved", MatchMode::match60, TargetType::airPistol,
                         EventType::freePistol50m, {10}));
    // The pistol's finals of every kind were shot in tenths and reopen in them.
    store(fixtureSession("ap-kxf", "p-moved", MatchMode::kxFinalsComp, TargetType::airPistol,
                         EventType::airPistol10m, {5, 5}));
    store(fixtureSession("ap-sf", "p-moved", MatchMode::shadowFinals, TargetType::airPistol,
                         EventType::airPistol10m, {5, 5}));
    // The scoring flag depends on face and mode together: the pistol face gives whole rings in a
    // 60-shot match but tenths in both kinds of final, while the smallbore session without an
    // event shows tenths.
    struct Case {
        const char* id;
        std::optional<EventType> event;
        TargetType face;
        bool decimal;
    } cases[] = {
        {"ap-old", EventType::airPistol10m, TargetType::airPistol, false},
        {"odd", std::nullopt, TargetType::smallbore, true},
        {"odd-ap", std::nullopt, TargetType::airPistol, false},
        {"ap-kxf", EventType::airPistol10m, TargetType::airPistol, true},
        {"ap-sf", EventType::airPistol10m, TargetType::airPistol, true},
    };
    // Event, face and scoring must not depend on where the review was opened from, so each case
    // runs through both openers.
    for (const Case& c : cases)
        for (StoredReviewOpener opener :
             {StoredReviewOpener::analysisHistory, StoredReviewOpener::resumeList}) {
            const ReviewRequest r = open(c.id, moved, opener);
            EXPECT_EQ(r.eventType, c.event) << c.id;
            EXPECT_EQ(r.targetType, c.face) << c.id;
            EXPECT_EQ(r.useDecimalScoring, c.decimal) << c.id;
        }
    EXPECT_EQ(open("ap-old", moved, StoredReviewOpener::resumeList).targetType,
              TargetType::airPistol);
}

TEST_F(StoredSessions, PagesAndRowsShowEverySeriesAndShot) {
    // Each total is the series pages plus three others. A series page holds two series, and a
    // match mode sets a minimum: 12 series need 6 pages, giving 9, while the empty match still
    // gets 3, giving 6. Practice has no minimum, so 40 series give 20 + 3 = 23.
    struct Case {
        std::string id;
        Player player;
        int pages;
    } cases[] = {
        {"ar60", ar, 6},     // 3 series pages
        {"sp25", sp, 9},     // 12 series need 6 pages, not the mode's 3
        {"3pfinal", tp, 8},  // finals keep their 5
        {"3phalf", tp, 5},   // match40: 2
        {"empty", ar, 6},    // a match keeps its pages
        {"one", ar, 4},      // practice: one page per two series
        {"practice40", ar, 23},
    };
    for (const Case& c : cases) {
        const ReviewRequest r = open(c.id, c.player);
        EXPECT_EQ(review_layout::totalPagesFor(r.matchMode, static_cast<int>(r.series.size())),
                  c.pages)
            << c.id;
    }
    // Every series of the 25 m match lies on some series page.
    const ReviewRequest r = open("sp25", sp);
    const int total = review_layout::totalPagesFor(r.matchMode, 12);
    // Of 9 pages, index 7 is the last with series. It starts at series index 10, the eleventh, and
    // so also holds the twelfth; index 8 is the analysis.
    EXPECT_EQ(review_layout::firstSeriesOfPage(total - 2) + 1, 11);
    EXPECT_EQ(review_layout::pageKind(total - 1, total), review_layout::PageKind::analysis);

    // The 3P final's 10-shot series show all 10 rows.
    const ReviewRequest f = open("3pfinal", tp);
    // The first series has ten shots and the third has five, so the row count has to follow the
    // series and not one figure for the whole final.
    const SessionStats stats(f.series, f.useDecimalScoring, f.elapsedTime);
    EXPECT_EQ(review_texts::seriesCard(f, stats, 0).rows.size(), 10u);
    EXPECT_EQ(review_texts::seriesCard(f, stats, 2).rows.size(), 5u);
}

// The last argument is the number of shots in the series. The mode and event give a base row count
// and a longer series raises it: 7 shots in a match still get 10 rows, an empty late finals series
// keeps its 2, and 14 practice shots get 14.
TEST(ReviewLayout, RowRuleKeepsTheModesFiguresForShortSeries) {
    using review_layout::rowsForSeries;
    EXPECT_EQ(rowsForSeries(MatchMode::match60, EventType::airRifle10m, 1, 7), 10);
    EXPECT_EQ(rowsForSeries(MatchMode::finals, EventType::airRifle10m, 1, 5), 5);
    EXPECT_EQ(rowsForSeries(MatchMode::finals, EventType::airRifle10m, 3, 2), 2);
    EXPECT_EQ(rowsForSeries(MatchMode::finals, EventType::airRifle10m, 4, 0), 2);
    EXPECT_EQ(rowsForSeries(MatchMode::match60, EventType::rapidFire25m, 1, 5), 5);
    EXPECT_EQ(rowsForSeries(MatchMode::practice, std::nullopt, 1, 14), 14);
    // Odd counts round up to a whole page: 5 practice series take 3 pages plus the three others, 6
    // in all. Seven series outgrow the match's minimum of 3 and need 4, giving 7.
    EXPECT_EQ(review_layout::totalPagesFor(MatchMode::practice, 5), 6);
    EXPECT_EQ(review_layout::totalPagesFor(MatchMode::practice, 0), 3);
    EXPECT_EQ(review_layout::totalPagesFor(MatchMode::match60, 4), 6);
    EXPECT_EQ(review_layout::totalPagesFor(MatchMode::match60, 7), 7);
}

TEST_F(StoredSessions, PositionBreakdownFollowsThePositionsShot) {
    // The 40-shot match gives each position one of its three series. In the final the first two
    // series go to kneeling and prone, and the remaining three add up to 5 + 5 + 5 = 15 standing.
    struct Case {
        std::string id;
        int kneeling, prone, standing;
    } cases[] = {{"3phalf", 10, 10, 10}, {"3pfinal", 10, 10, 15}};
    for (const Case& c : cases) {
        const ReviewRequest r = open(c.id, tp);
        ASSERT_TRUE(review_texts::showsPositionBreakdown(r));
        const auto rows = review_texts::positionBreakdown(r);
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[0].shots, c.kneeling) << c.id;
        EXPECT_EQ(rows[1].shots, c.prone) << c.id;
        EXPECT_EQ(rows[2].shots, c.standing) << c.id;
        double total = 0;
        for (const auto& p : rows)
            total += p.total;
        // The position totals add up to the decimal total even for 3phalf, whose review otherwise
        // shows whole rings. The tolerance absorbs the rounding of summing tenths in a different
        // order.
        EXPECT_NEAR(total, r.totalDecimalScore, 1e-6) << c.id;
    }
    EXPECT_FALSE(review_texts::showsPositionBreakdown(open("ar60", ar)));

    // A 3P match with only 4 series: nothing standing yet.
    ReviewRequest short3p = open("3phalf", tp);
    // The same shots are now read under the 60-shot mode with two series left, which do not reach
    // the standing position. Its row must still exist, and its average must come out as 0.00 and
    // not as a division by zero shots.
    short3p.matchMode = MatchMode::match60;
    short3p.series.resize(2);
    const auto rows = review_texts::positionBreakdown(short3p);
    EXPECT_EQ(rows[2].totalText(), "0.0");
    EXPECT_EQ(rows[2].shotsText(), "0 shots");
    EXPECT_EQ(rows[2].averageText(), "0.00");
}

TEST_F(StoredSessions, OverviewTextsOfAMatchWithSightingShots) {
    const ReviewRequest r = open("ar60", ar);
    const SessionStats s(r.series, r.useDecimalScoring, r.elapsedTime);
    EXPECT_EQ(s.matchShotCount(), 60);
    // The 15 is a quarter of the 60 match shots, as every fourth one is an inner ten scored 10.
    // Two of the five sighting shots are inner tens as well, so counting them would give 17. They
    // also start 120 s before the first match shot and would lengthen the time.
    const auto sections = review_texts::overviewSections(r, s);
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].lines[1].value, "5/3/2025");
    EXPECT_EQ(sections[0].lines[2].value, "09:05");
    // 60 shots 30 s apart: 29.5 minutes from first to last.
    EXPECT_EQ(sections[0].lines[3].value, "0h 29m 30s");
    EXPECT_EQ(sections[1].lines[0].value, format::fixed(r.totalDecimalScore, 1));
    EXPECT_EQ(sections[1].lines[0].subtitle, "(" + format::fixed(r.totalScore, 0) + ")");
    EXPECT_EQ(sections[1].lines[1].value, "15");
    EXPECT_EQ(sections[1].lines[2].value, "60/60");
    EXPECT_EQ(sections[2].lines[0].value, "airRifle");
    EXPECT_EQ(sections[2].lines[1].value, "0h 15m 0s");

    // Scores cycle through four values, so each takes 15 of 60 shots, or 25.0%. Rows without any
    // shot stay in the list at 0.0%, which keeps the row count at 11.
    const auto rows = review_texts::scoreDistributionRows(s);
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(rows[0].count, "15");
    EXPECT_EQ(rows[0].share, "25.0%");
    EXPECT_EQ(rows[10].share, "0.0%");
}

TEST_F(StoredSessions, EmptyAndOneShotSessions) {
    // With no match shots there is no first and last time to subtract, so the stored 1234 s appear
    // as 20 min 34 s. Averages and shares must fall back to zero, since the shot count they divide
    // by is zero.
    const ReviewRequest e = open("empty", ar);
    const SessionStats es(e.series, e.useDecimalScoring, e.elapsedTime);
    const auto sections = review_texts::overviewSections(e, es);
    EXPECT_EQ(sections[1].lines[2].value, "0/60");
    EXPECT_EQ(sections[1].lines[3].value, "0.0");
    EXPECT_EQ(sections[1].lines[4].value, "0");
    EXPECT_EQ(sections[0].lines[3].value, "0h 20m 34s");  // the elapsed time
    for (const auto& row : review_texts::clockDistributionRows(es))
        EXPECT_EQ(row.share, "0.0%");

    // One shot is enough to leave the elapsed time aside: first and last coincide and the duration
    // is zero.
    const ReviewRequest o = open("one", ar);
    const SessionStats os(o.series, o.useDecimalScoring, o.elapsedTime);
    EXPECT_EQ(review_texts::overviewSections(o, os)[0].lines[3].value, "0h 0m 0s");
    EXPECT_EQ(review_texts::shotAnalysisLines(o, os)[3].value, "0.0 mm");
    const auto card = review_texts::seriesCard(o, os, 0);
    // The card fills up to ten rows although one shot exists; rows past the last shot are marked
    // pending and carry placeholder texts.
    ASSERT_EQ(card.rows.size(), 10u);
    EXPECT_FALSE(card.rows[0].pending);
    EXPECT_TRUE(card.rows[1].pending);
    EXPECT_EQ(card.rows[1].score, "--.-");
    EXPECT_EQ(card.rows[1].time, "Pending");
}

// Two shots in a rapid-fire series, with fields overwritten so that each pair straddles a rule: a
// shot time of 3.0 still counts as quick while 3.1 does not, and one shot has a focus level while
// the other shows a dash.
TEST(ReviewTexts, SeriesRowsAndFocus) {
    ReviewRequest r;
    r.matchMode = MatchMode::match60;
    r.eventType = EventType::rapidFire25m;
    r.startTime = test::kReviewStart;
    Series s{.id = "a"};
    Shot up = test::fixtureShot(0, 65);
    up.x = 0;
    up.y = -5;
    up.decimalScore = 10.4;
    up.isInnerTen = true;
    up.shotTime = 3.0;
    up.focusLevel = 69.6;
    Shot right = test::fixtureShot(1, 70);
    right.x = 5;
    right.y = 0;
    right.shotTime = 3.1;
    s.shots = {up, right};
    s.decimalTotalScore = 19.9;
    s.totalScore = 19;
    r.series = {s};
    const SessionStats stats(r.series, true, {});
    const auto card = review_texts::seriesCard(r, stats, 0);
    // The total comes from the series' stored 19.9; the shots themselves would add up to 10.4 +
    // 9.1 = 19.5.
    EXPECT_EQ(card.total, "19.9");
    EXPECT_TRUE(card.showShotTimeColumn);
    EXPECT_TRUE(card.showFocusColumn);
    EXPECT_EQ(card.focusChip, "Fo 70%");
    // The chip's text rounds 69.6 to 70%, but its colour is chosen from the unrounded level. It
    // therefore differs from the colour expected for 70.0 below, where the top band begins.
    EXPECT_EQ(card.focusChipColor, 0xFFFFA000u);
    ASSERT_EQ(card.rows.size(), 5u);
    EXPECT_EQ(card.rows[0].score, "10.4*");
    EXPECT_EQ(card.rows[0].clockHour, 12);
    EXPECT_EQ(card.rows[1].clockHour, 3);
    EXPECT_TRUE(card.rows[0].shotTimeQuick);
    EXPECT_FALSE(card.rows[1].shotTimeQuick);
    EXPECT_EQ(card.rows[0].time, "1m 05s");
    EXPECT_EQ(card.rows[1].focus, "-");
    // Straight up is minus a quarter turn because y grows downwards, matching clock hour 12 for
    // the same shot.
    EXPECT_NEAR(card.rows[0].arrowRadians, -M_PI / 2, 1e-9);

    EXPECT_EQ(review_texts::focusColor(70.0), 0xFF4CAF50u);
    EXPECT_EQ(review_texts::focusColor(49.9), 0xFFFF9800u);
    EXPECT_EQ(review_texts::focusColor(std::nullopt), 0xFF9E9E9E);
}

TEST(ReviewTexts, FocusCardNamesTheFirstBestShot) {
    Series s{.id = "a"};
    for (int i = 0; i < 8; ++i)
        s.shots.push_back(test::fixtureShot(i, i));
    // Shots at index 2 and 6 tie at 80, and the earlier one is named, counted from one as #3. Its
    // score is shown as 10.0 from the whole score set here, although its decimal score is still
    // 8.2 and the stats use decimals.
    s.shots[2].focusLevel = 80;
    s.shots[2].score = 10;
    s.shots[6].focusLevel = 80;
    s.shots[6].score = 9;
    s.shots[6].eyeBlinkDetected = true;
    s.shots[4].eyeBlinkDetected = true;  // no focus level: not counted
    const auto card = review_texts::focusCard(SessionStats({s}, true, {}));
    EXPECT_EQ(card.title, "Lumivo Focus Analysis");
    EXPECT_EQ(card.line, "Avg Focus: 80%  \u2022  Blinks: 1  \u2022  Best: #3: 10.0 @ 80%");
    EXPECT_EQ(review_texts::focusCard(SessionStats({}, true, {})).title, "Lumivo EEG Headband");
}

TEST(ReviewTexts, GuestAndPlayerLines) {
    // Without a player the texts fall back to guest wording. The missing event reads N/A in the
    // event line but is empty as a label, and the share message drops its details altogether.
    ReviewRequest r;
    r.matchType = "60 Shot Match";
    r.startTime = test::kReviewStart;
    EXPECT_EQ(review_texts::shareMessage(r), "Check out my shooting session results!");
    EXPECT_EQ(review_texts::playerNameText(r.player), "Guest Player");
    EXPECT_EQ(review_texts::categoryText(r), "N/A");
    EXPECT_EQ(review_texts::eventText(r), "N/A");
    EXPECT_EQ(review_texts::eventLabel(r), "");
    r.player = test::fixturePlayer("p", "First Last", EventType::airRifle10m);
    r.eventType = EventType::airRifle10m;
    EXPECT_EQ(review_texts::shareMessage(r),
              "First Last's AR 10mW 60 Shot Match session on 5/3/2025");
}

// A review names the session's own event with the shooter's sex and age class, never the event
// the shooter has moved on to; a session of no event names none.
TEST(ReviewTexts, EventTextsNameTheSessionsEvent) {
    ReviewRequest r;
    r.matchType = "60 Shot Match";
    r.startTime = test::kReviewStart;
    // The shooter's own event is the air rifle, so any rifle wording in these texts would mean
    // that the player's event had been used. The sex still comes from the player, giving Women and
    // the closing W.
    r.player = test::fixturePlayer("p", "First Last", EventType::airRifle10m);
    r.eventType = EventType::airPistol10m;
    EXPECT_EQ(review_texts::categoryText(r), "Women 10m Air Pistol");
    EXPECT_EQ(review_texts::eventText(r), "AP 10mW");
    EXPECT_EQ(review_texts::eventLabel(r), "AP 10mW");
    EXPECT_EQ(review_texts::shareMessage(r),
              "First Last's AP 10mW 60 Shot Match session on 5/3/2025");
    r.eventType.reset();
    EXPECT_EQ(review_texts::categoryText(r), "Women");
    EXPECT_EQ(review_texts::eventText(r), "N/A");
    EXPECT_EQ(review_texts::shareMessage(r), "First Last's 60 Shot Match session on 5/3/2025");
}

// What a review compares a session with: the player's earlier complete sessions of the event,
// each on the 60-shot scale, so that a 600-shot practice neither is the best nor drags the
// average; sessions of fewer than ten shots, later ones, unfinished ones, other events and the
// session itself are left out. A row stored without an event counts as the coach's memory counts
// it: on the event's face, and only there.
TEST_F(StoredSessions, ScoreHistoryTakesEveryEarlierSessionOnTheSixtyShotScale) {
    helper().insertPlayer(fixturePlayer("p-h", "History", EventType::airRifle10m));
    int day = 0;
    // Each call moves the start one day on, so the order of the calls is the order in time, and
    // what counts as earlier or later than the reviewed session depends on it. The total is
    // overwritten and no longer matches the fixture's shots.
    auto add = [&](const std::string& id, std::vector<int> series, double total,
                   EventType event = EventType::airRifle10m, const char* status = "complete") {
        Session s = fixtureSession(id, "p-h", MatchMode::practice, targetType(event), event, series);
        s.totalDecimalScore = total;
        s.status = status;
        s.startTime = test::kReviewStart.add(std::chrono::hours(24 * ++day));
        store(s);
        return s;
    };
    add("m1", std::vector<int>(6, 10), 620.0);
    add("practice600", std::vector<int>(60, 10), 6221.7);  // 622.2 on the scale
    add("m2", std::vector<int>(6, 10), 633.4);
    // Every session meant to be left out, apart from the reviewed one, would beat the expected
    // rifle best of 633.4 on the 60-shot scale, so wrongly counting one shows in the best as well
    // as the average.
    add("short9", {9}, 105.0);  // 700 on the scale, were it counted
    add("pistol", std::vector<int>(6, 10), 640.0, EventType::airPistol10m);
    add("unfinished", std::vector<int>(6, 10), 650.0, EventType::airRifle10m, "in_progress");
    // Older rows saved without an event: one shot on the rifle face, one on the pistol face.
    add("no-event-rifle", std::vector<int>(6, 10), 630.1);
    add("no-event-pistol", std::vector<int>(6, 10), 655.0, EventType::airPistol10m);
    // Clears just the event column and leaves the stored face as it was, so the face is what can
    // still tell the two rows apart. This has to happen before the history is loaded.
    sql::execute(helper().database(),
                 "UPDATE sessions SET eventType = NULL WHERE id IN ('no-event-rifle', "
                 "'no-event-pistol')");
    const Session reviewed = add("reviewed", std::vector<int>(4, 10), 420.0);
    add("later", std::vector<int>(6, 10), 645.0);

    const ScoreHistory history =
        loadScoreHistory(helper(), "p-h", EventType::airRifle10m, reviewed.startTime, reviewed.id);
    ASSERT_TRUE(history.best && history.average);
    EXPECT_DOUBLE_EQ(*history.best, 633.4);
    // The 600-shot practice scales to 622.17, and the tight tolerance demands 622.2: each session
    // is rounded to tenths before averaging. The reviewed session, 630 on the scale, would shift
    // the average if it were counted.
    EXPECT_NEAR(*history.average, (620.0 + 622.2 + 633.4 + 630.1) / 4, 1e-9);
    // The pistol's history holds its own session and the pistol-face row without an event.
    const ScoreHistory pistol =
        loadScoreHistory(helper(), "p-h", EventType::airPistol10m, reviewed.startTime, reviewed.id);
    ASSERT_TRUE(pistol.best && pistol.average);
    EXPECT_DOUBLE_EQ(*pistol.best, 655.0);
    EXPECT_NEAR(*pistol.average, (640.0 + 655.0) / 2, 1e-9);
    // Nothing before the first session.
    EXPECT_FALSE(loadScoreHistory(helper(), "p-h", EventType::airRifle10m, test::kReviewStart, "x").best);
}

TEST_F(StoredSessions, RecentSummariesKeepTheTenLatestOfFortyShotsOrMore) {
    // 12 more 40-shot sessions a day apart, and one of 39.
    for (int i = 0; i < 12; ++i) {
        Session s = fixtureSession("m" + std::to_string(i), "p-ar", MatchMode::match40,
                                   TargetType::airRifle, EventType::airRifle10m, {10, 10, 10, 10});
        s.startTime = test::kReviewStart.add(std::chrono::hours(24 * (i + 1)));
        s.totalDecimalScore = 300 + i;
        store(s);
    }
    // Started on day 30, this is the newest session of all, so its one missing shot is what keeps
    // it from being the last summary.
    Session short39 = fixtureSession("s39", "p-ar", MatchMode::match40, TargetType::airRifle,
                                     EventType::airRifle10m, {10, 10, 10, 9});
    short39.startTime = test::kReviewStart.add(std::chrono::hours(24 * 30));
    store(short39);
    // Of the totals 300 to 311 the ten latest are 302 to 311, returned oldest first. Times 60/40
    // that gives 453 at the front and 466.5 at the back. The longer p-ar sessions from SetUp start
    // earlier than these and are pushed out by the limit of ten.
    const auto summaries = loadRecentSessionSummaries(helper(), "p-ar");
    ASSERT_EQ(summaries.size(), 10u);
    // Their totals on the 60-shot scale, as the trends compare them.
    EXPECT_DOUBLE_EQ(summaries.front().decimalScore, 453);
    EXPECT_DOUBLE_EQ(summaries.back().decimalScore, 466.5);
    EXPECT_EQ(summaries.back().seriesScores.size(), 4u);
    ASSERT_TRUE(summaries.back().avgIntervalSec.has_value());
    EXPECT_DOUBLE_EQ(*summaries.back().avgIntervalSec, 30.0);
    EXPECT_NEAR(summaries.back().groupSize, 2 * summaries.back().meanRadius, 1e-12);
}

TEST(SessionSummaryRules, SightingOnlySeriesAndMissesLeftOut) {
    // The first series has three sighting shots and no match shot, so it adds no entry to the
    // series scores. With the miss removed from the second, one shot is left: it is its own
    // centre, with a mean radius of zero.
    Session s = fixtureSession("x", "p", MatchMode::practice, TargetType::airRifle, std::nullopt,
                               {0, 2}, 3);
    s.series[1].shots[0].score = 0;  // a miss takes no part in the group
    const auto summary = SessionSummary::fromSession(s);
    EXPECT_EQ(summary.seriesScores.size(), 1u);
    EXPECT_DOUBLE_EQ(summary.meanRadius, 0.0);
    EXPECT_DOUBLE_EQ(summary.mpiX, s.series[1].shots[1].x);
    // Two shots 300 s apart give no interval.
    s.series[1].shots[1].timestamp = s.series[1].shots[0].timestamp.add(std::chrono::seconds(300));
    EXPECT_FALSE(SessionSummary::fromSession(s).avgIntervalSec.has_value());
}

}  // namespace
}  // namespace korvex
