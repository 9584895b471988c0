// Decimal totals through the program as a user drives it: matches shot against the stand-in
// target, the totals the intake keeps and the database stores, and the figures built on them
// (the profile's averages, the review's position breakdown, the coach's headline). Every shot
// list here is one whose sum in binary fractions lands beside its true total (60 shots of 10.9
// add up to 653.9999999999993), so a figure made from such a sum shows the fault.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_services.h"
#include "core/scoring/target_scorer.h"
#include "database/database_helper.h"
#include "home/ui/home_screen.h"
#include "match/event_flows.h"
#include "match/match_session.h"
#include "match/rifle_3p.h"
#include "players/player_texts.h"
#include "players/screen_hooks.h"
#include "players/ui/match_selector_screen.h"
#include "players/ui/pin_dialog.h"
#include "players/ui/player_profile_screen.h"
#include "review/ui/review_screens.h"
#include "tour/tour_fixture.h"

namespace korvex::test {
namespace {

struct Run {
    int count;
    double score;  // the decimal score each shot of the run scores
};

struct Match {
    MatchMode mode;
    std::vector<Run> shots;  // in firing order
    double total;            // what the match stores
};

struct Case {
    const char* name;
    EventType event;
    int model;  // the target's hardware model: 1 for 10 m air, 3 for the 50 m rifle
    std::vector<Match> matches;
    std::string average;   // the profile's "Average Score" and the event line's "Avg:"
    std::string headline;  // how the coach's headline of the last match writes its total
    std::vector<std::string> positionAverages;  // the review's breakdown, 3P only
};

// A point on the target the program scores `decimal`: the middle of the band of distances whose
// score, cut to tenths, is that decimal.
double distanceFor(EventType event, double decimal) {
    const auto scorer = TargetScorerFactory::createScorer(event);
    const auto scoreAt = [&](double r) { return scoreDistance(*scorer, r).decimalScore; };
    // The score falls as the distance grows: the first distance scoring at most `decimal`, then
    // the first scoring below it.
    const auto firstWhere = [&](auto below) {
        double lo = 0, hi = scorer->getOuterRadius();
        for (int i = 0; i < 100; ++i) {
            const double mid = (lo + hi) / 2;
            (below(scoreAt(mid)) ? hi : lo) = mid;
        }
        return hi;
    };
    const double from = decimal >= 10.9 ? 0.0 : firstWhere([&](double s) { return s <= decimal + 1e-9; });
    const double to = firstWhere([&](double s) { return s < decimal - 1e-9; });
    return (from + to) / 2;
}

double naiveSum(const std::vector<Run>& runs) {
    double sum = 0;
    for (const Run& run : runs)
        for (int i = 0; i < run.count; ++i)
            sum += run.score;
    return sum;
}

bool labelShows(QWidget* root, const std::function<bool(const QString&)>& check) {
    const auto labels = root->findChildren<QLabel*>();
    return std::any_of(labels.begin(), labels.end(),
                       [&](QLabel* l) { return l->isVisible() && check(l->text()); });
}

QStringList labelTexts(QWidget* root) {
    QStringList out;
    for (QLabel* l : root->findChildren<QLabel*>())
        out << l->text();
    return out;
}

void answerPin(Tour& tour) {
    auto* pin = tour.shown<PinDialog>();
    ASSERT_NE(pin, nullptr) << "no PIN dialog";
    pin->field()->setText(QStringLiteral("1234"));
    pin->verify();
    drainEvents();
}

class DecimalTotals : public ::testing::TestWithParam<Case> {};

// Fires a match on the scoring screen as the shooter does: the phases before the match skipped,
// each shot a hit at the distance of its score; a three-positions match skips the sighting of
// each new position from its prompt.
void shootMatch(Tour& t, QPointer<HomeScreen>& home, const Case& c, const Match& m) {
    while (home && home->session().currentPhase() != MatchPhase::match)
        home->session().skipPhase();
    ASSERT_TRUE(home);
    t.link(*home, c.model);
    for (const Run& run : m.shots) {
        const double r = distanceFor(c.event, run.score);
        for (int i = 0; i < run.count; ++i) {
            ASSERT_TRUE(home);
            if (Rifle3PFlow* flow = rifle3PFlowOf(home->session()); flow && flow->promptPosition())
                flow->handleSkipSighting([](RiflePosition, std::function<void(bool)> answer) { answer(true); });
            t.fire(*home, r, 0.0);
        }
    }
    ASSERT_TRUE(home);
    ASSERT_EQ(home->session().currentPhase(), MatchPhase::complete);
}

TEST_P(DecimalTotals, AreKeptInWholeTenthsAndTheFiguresRoundFromThem) {
    const Case& c = GetParam();
    Tour t;
    t.start();
    const Player p = t.addPlayer("Mira Kestrel", c.event);
    DatabaseHelper& db = t.services().database();
    std::vector<std::string> stored;
    QPointer<HomeScreen> home = t.openScoring(p, c.matches.front().mode);
    for (std::size_t k = 0; k < c.matches.size(); ++k) {
        const Match& m = c.matches[k];
        // The row shows the fault: the sum in binary fractions misses the total.
        EXPECT_NE(naiveSum(m.shots), m.total) << "match " << k;
        if (k > 0) {
            home->session().handleModeChange();
            auto* selector = t.top<MatchSelectorScreen>(15000);
            ASSERT_NE(selector, nullptr);
            const std::string_view mode = enumName(m.mode);
            ASSERT_TRUE(t.tap(QStringLiteral("modeCard_") +
                                  QString::fromLatin1(mode.data(), static_cast<qsizetype>(mode.size())),
                              selector));
            ASSERT_TRUE(t.tap(QStringLiteral("startMatch"), selector));
            home = t.top<HomeScreen>();
            ASSERT_TRUE(home);
            home->finishAnimations();
        }
        ASSERT_TRUE(home);
        shootMatch(t, home, c, m);
        if (HasFatalFailure())
            return;
        // The intake's own totals, then the stored rows read back.
        EXPECT_EQ(home->session().totalDecimalScore(), m.total) << "match " << k;
        const std::string id = home->session().sessionId();
        stored.push_back(id);
        ASSERT_TRUE(waitUntil([&] { return t.stored(p).totalSessions == static_cast<int>(k + 1); }));
        const std::optional<Session> session = db.getSessionById(id);
        ASSERT_TRUE(session);
        EXPECT_EQ(session->totalDecimalScore, m.total) << "match " << k;
        double seriesTotal = 0;
        for (const Series& s : session->series) {
            double shots = 0;
            for (const Shot& shot : s.shots)
                shots += shot.decimalScore;
            // Each series total is the whole tenths of its shots, as the sum of tenths is.
            EXPECT_EQ(s.decimalTotalScore, static_cast<double>(std::llround(shots * 10)) / 10.0);
            seriesTotal += s.decimalTotalScore;
        }
        EXPECT_EQ(std::llround(seriesTotal * 10), std::llround(m.total * 10));
    }
    if (Rifle3PFlow* flow = rifle3PFlowOf(home->session()); flow && !c.positionAverages.empty()) {
        // The positions' running sums on the scoring screen are whole tenths too.
        const auto& scores = flow->controller().state().positionScores;
        EXPECT_EQ(scores.at(RiflePosition::kneeling) + scores.at(RiflePosition::prone) +
                      scores.at(RiflePosition::standing),
                  c.matches.back().total);
    }

    // The profile, opened from the selector the scoring screen leaves for.
    home->session().handleModeChange();
    auto* selector = t.top<MatchSelectorScreen>(15000);
    ASSERT_NE(selector, nullptr);
    selector->showPlayerProfile();
    answerPin(t);
    auto* profile = t.top<PlayerProfileScreen>();
    ASSERT_NE(profile, nullptr);
    const QString average = QString::fromStdString(c.average);
    EXPECT_TRUE(labelShows(profile, [&](const QString& s) { return s == average; }))
        << "Average Score " << c.average << " not in " << labelTexts(profile).join(" | ").toStdString();
    EXPECT_TRUE(labelShows(profile, [&](const QString& s) { return s.endsWith(" | Avg: " + average); }))
        << "Avg: " << c.average << " not in " << labelTexts(profile).join(" | ").toStdString();

    // The review of the last match, as the resume list opens it: its coach and its breakdown.
    const std::optional<Session> last = db.getSessionById(stored.back());
    ASSERT_TRUE(last);
    ReviewScreens* reviews = t.services().reviewScreens(t.nav());
    SessionReviewRequest request{.session = *last, .player = t.stored(p), .eventType = c.event};
    t.nav().push([reviews, request] { return reviews->makeSessionReview(request); });
    // The card rebuilds as its analysis arrives (a loading line first): read the headline shown
    // at each look, never hold on to a label a rebuild may have discarded.
    std::string said;
    const auto headlineSays = [&] {
        for (QLabel* l : t.window().findChildren<QLabel*>(QStringLiteral("coachHeadline")))
            if (l->isVisible()) {
                said = l->text().toStdString();
                return said.rfind(c.headline, 0) == 0 || said.find(" " + c.headline) != std::string::npos;
            }
        return false;
    };
    EXPECT_TRUE(waitUntil(headlineSays, 15000)) << "coach headline: " << said;
    const char* positions[] = {"position_Kneeling", "position_Prone", "position_Standing"};
    for (std::size_t i = 0; i < c.positionAverages.size(); ++i) {
        QWidget* box = t.shownNamed(positions[i], 5000);
        ASSERT_NE(box, nullptr) << positions[i];
        const QString expected = QString::fromStdString(c.positionAverages[i]);
        EXPECT_TRUE(labelShows(box, [&](const QString& s) { return s == expected; }))
            << positions[i] << " " << c.positionAverages[i] << " not in "
            << labelTexts(box).join(" | ").toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Program, DecimalTotals,
    ::testing::Values(
        // 653.9999999999993 in binary fractions.
        Case{"SixtyShotsOf10_9", EventType::airRifle10m, 1,
             {{MatchMode::match60, {{60, 10.9}}, 654.0}}, "654.0", "654  -  ", {}},
        // 533.0999999999996 and 354.9999999999999: their mean fell below 444.05 and read 444.0.
        Case{"TwoMatchesAverageHalfUp", EventType::airRifle10m, 1,
             {{MatchMode::match60, {{51, 8.9}, {9, 8.8}}, 533.1},
              {MatchMode::match40, {{35, 8.9}, {5, 8.7}}, 355.0}},
             "444.1", "355  -  ", {}},
        // Positions of 177.3, 177.7 and 178.1 over 20 shots each: 8.865, 8.885 and 8.905 go up.
        Case{"ThreePositionsBreakdown", EventType::rifle3P50m, 3,
             {{MatchMode::match60, {{17, 9.0}, {3, 8.1}, {7, 8.3}, {13, 9.2}, {13, 8.8}, {7, 9.1}}, 533.1}},
             "533.1", "517  -  ", {"8.87", "8.89", "8.91"}},
        // 641.9999999999998: a whole total the coach writes without decimals.
        Case{"WholeTotalInTheCoachHeadline", EventType::airRifle10m, 1,
             {{MatchMode::match60, {{57, 10.8}, {3, 8.8}}, 642.0}}, "642.0", "642  -  ", {}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvex::test
