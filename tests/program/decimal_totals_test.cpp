// Decimal totals through the program as a user drives it: matches shot against the stand-in
// target, the totals the intake keeps and the database stores, and the figures built on them
// (the profile's averages, the review's position breakdown, the coach's headline). Every shot
// list here is one whose sum in binary fractions lands beside its true total (60 shots of 10.9
// add up to 653.9999999999993), so a figure made from such a sum shows the fault. The stored
// totals are read from the raw columns: the stores' readers snap what they read to tenths, so
// only the columns show a noisy write.
//
// Then the figures shown with one decimal from such totals, in every view that shows them: an
// average whose exact value is a half (95.0 and 95.1, 567 or 621.0 over 60 shots) reads the same,
// rounded up, on the screen and in each report, whichever side of the half its double lies.
//
// Last, figures that two views once worked out each their own way: the per-shot average of a
// match whose sighting time counts its sighters, the review report's endurance verdict on halves
// that read alike at one decimal, and Darir Ed's count of the shots the shooter fires in events
// whose game match is not 60 shots long.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>

#include "academy/academy_modes.h"
#include "academy/ui/kx_academy_screen.h"
#include "analysis/ui/analysis_dashboard_screen.h"
#include "analysis/ui/dashboard_widgets.h"
#include "app/app_services.h"
#include "core/format.h"
#include "core/scoring/target_scorer.h"
#include "database/database_helper.h"
#include "database/sql.h"
#include "device/firmware_protocol_25m.h"
#include "games/catch_me_service.h"
#include "games/home_game_hooks.h"
#include "games/ui/stage_screen.h"
#include "home/ui/home_screen.h"
#include "home_screen/home_screen_test_support.h"
#include "match/event_flows.h"
#include "match/match_session.h"
#include "match/range25_flow.h"
#include "match/rifle_3p.h"
#include "match/ui/range25_widgets.h"
#include "platform/file_dialogs.h"
#include "players/player_texts.h"
#include "players/screen_hooks.h"
#include "players/ui/match_selector_screen.h"
#include "players/ui/pin_dialog.h"
#include "players/ui/player_profile_screen.h"
#include "review/ui/review_screens.h"
#include "review/ui/session_review_screen.h"
#include "shadow/ui/shadow_finals_result_screen.h"
#include "shadow/ui/shadow_finals_screen.h"
#include "support/background_jobs.h"
#include "support/fake_file_dialogs.h"
#include "target_emulator/range_mode_25m.h"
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

// The middle of the band of distances (0 to `outer`) that `scoreAt` scores `decimal`, cut to
// tenths.
double bandMiddle(const std::function<double(double)>& scoreAt, double outer, double decimal) {
    // The score falls as the distance grows: the first distance scoring at most `decimal`, then
    // the first scoring below it.
    const auto firstWhere = [&](auto below) {
        double lo = 0, hi = outer;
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

// A point on the target the program scores `decimal`.
double distanceFor(EventType event, double decimal) {
    const auto scorer = TargetScorerFactory::createScorer(event);
    return bandMiddle([&](double r) { return scoreDistance(*scorer, r).decimalScore; },
                      scorer->getOuterRadius(), decimal);
}

// The same on the 25 m precision face, whose rings the range's own reports are scored on.
double distance25For(double decimal) {
    return bandMiddle([](double r) { return FirmwareProtocol25m::calculateScore(r, 0.0); }, 250.0,
                      decimal);
}

// ---- The stored rows as their columns hold them --------------------------------------------

double rawReal(DatabaseHelper& db, const std::string& query, const std::string& key) {
    const Json v = sql::queryValue(db.database(), query, {key});
    EXPECT_TRUE(v.is_number()) << query << " " << key;
    return v.is_number() ? v.get<double>() : -1.0;
}

// The session's stored total and, series by series, each stored series total against the sum in
// tenths of its stored shots; the series totals add up to the session's.
void expectStoredInTenths(DatabaseHelper& db, const std::string& sessionId, double total) {
    const double stored = rawReal(db, "SELECT totalDecimalScore FROM sessions WHERE id = ?", sessionId);
    EXPECT_EQ(stored, total) << sessionId << ": " << format::shortest(stored);
    std::int64_t seriesTenths = 0;
    const sql::Rows series =
        sql::query(db.database(), "SELECT id, decimalTotalScore FROM series WHERE sessionId = ?",
                   {sessionId});
    EXPECT_FALSE(series.empty()) << sessionId;
    for (const sql::Row& row : series) {
        std::int64_t shotTenths = 0;
        for (const sql::Row& shot : sql::query(db.database(),
                                               "SELECT decimalScore FROM shots WHERE seriesId = ?",
                                               {row.at("id")}))
            shotTenths += std::llround(shot.at("decimalScore").get<double>() * 10);
        const double seriesTotal = row.at("decimalTotalScore").get<double>();
        EXPECT_EQ(seriesTotal, static_cast<double>(shotTenths) / 10.0)
            << row.at("id") << ": " << format::shortest(seriesTotal);
        seriesTenths += std::llround(seriesTotal * 10);
    }
    EXPECT_EQ(seriesTenths, std::llround(total * 10)) << sessionId;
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

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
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
        // Each series total is the whole tenths of its shots, as the sum of tenths is.
        expectStoredInTenths(db, id, m.total);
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


// ---- Figures shown from exact sums ---------------------------------------------------------

// Where a row's figure shows.
enum class Views {
    analysis,      // the dashboard's "Avg Score", its report's and the profile's average
    review,        // the review's "Average" and the three reports' averages
    shadowFinals,  // the race's stored total and stages, and its result page
    range25Stage,  // a 25 m stage's total: the stage dialog's score
};

struct FigureCase {
    const char* name;
    Views views;
    EventType event;
    int model;
    std::vector<Match> matches;
    std::string figure;  // as every view of the row writes it
};

// The text pdftotext reads from a PDF (layout kept).
QString pdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000)) << path.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Reports saved as a user saves them, each to the path the save dialog is answered with.
class SavedReports {
public:
    SavedReports() { setFileDialogsOverride(dialogs_); }
    ~SavedReports() { setFileDialogsOverride(nullptr); }
    SavedReports(const SavedReports&) = delete;
    SavedReports& operator=(const SavedReports&) = delete;

    // Taps `button` (fails the test when it cannot), answers the save dialog with `name` in a
    // folder of the test's own and returns the report's text once it is written.
    QString save(Tour& t, QWidget* button, const QString& name) {
        const QString path = dir_.filePath(name);
        dialogs_->saveAnswers.push_back(path);
        if (!t.tap(button, name))
            return {};
        // The report is built on a worker and committed whole (a save file renamed in place).
        const bool written = waitUntil([&] { return QFileInfo(path).size() > 0; }, 60000);
        EXPECT_TRUE(test::waitForBackgroundJobs());
        EXPECT_TRUE(written) << name.toStdString() << " was not written";
        drainEvents();
        return written ? pdfText(path) : QString();
    }

private:
    std::shared_ptr<FakeFileDialogs> dialogs_ = std::make_shared<FakeFileDialogs>();
    QTemporaryDir dir_;
};

// The value of the dashboard's summary card titled `title`.
QString cardValue(QWidget* dashboard, const QString& title) {
    for (QWidget* card : dashboard->findChildren<QWidget*>(QStringLiteral("summaryCard"))) {
        auto* t = card->findChild<QLabel*>(QStringLiteral("cardTitle"));
        auto* v = card->findChild<QLabel*>(QStringLiteral("cardValue"));
        if (t && v && t->text() == title)
            return v->text();
    }
    return QStringLiteral("(no card %1)").arg(title);
}

// A match of `m` on the scoring screen that `home` shows, begun afresh from the selector after
// an earlier one.
QPointer<HomeScreen> nextMatch(Tour& t, HomeScreen& home, MatchMode mode) {
    home.session().handleModeChange();
    auto* selector = t.top<MatchSelectorScreen>(15000);
    if (!selector)
        return nullptr;
    const std::string_view name = enumName(mode);
    if (!t.tap(QStringLiteral("modeCard_") +
                   QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())),
               selector) ||
        !t.tap(QStringLiteral("startMatch"), selector))
        return nullptr;
    QPointer<HomeScreen> next = t.top<HomeScreen>();
    if (next)
        next->finishAnimations();
    return next;
}

void checkAnalysis(Tour& t, const Player& p, const FigureCase& c, HomeScreen& home,
                   const std::vector<std::string>& stored) {
    DatabaseHelper& db = t.services().database();
    // The profile's stored mean stands for the exact sum of the matches' totals.
    std::int64_t tenths = 0;
    for (const Match& m : c.matches)
        tenths += std::llround(m.total * 10);
    const double mean = rawReal(db, "SELECT averageScore FROM players WHERE id = ?", p.id);
    EXPECT_EQ(std::llround(mean * static_cast<double>(c.matches.size()) * 10), tenths);
    for (std::size_t k = 0; k < stored.size(); ++k)
        expectStoredInTenths(db, stored[k], c.matches[k].total);

    home.session().handleModeChange();
    auto* selector = t.top<MatchSelectorScreen>(15000);
    ASSERT_NE(selector, nullptr);
    ASSERT_TRUE(t.tap(QStringLiteral("analysisButton"), selector));
    auto* dashboard = t.top<AnalysisDashboardScreen>();
    ASSERT_NE(dashboard, nullptr);
    ASSERT_TRUE(waitUntil([dashboard] { return !dashboard->isLoading(); }));
    drainEvents();
    const QString figure = QString::fromStdString(c.figure);
    EXPECT_EQ(cardValue(dashboard, QStringLiteral("Avg Score")).toStdString(), c.figure);

    SavedReports reports;
    const QString report = reports.save(
        t, t.control(QStringLiteral("exportReportButton"), dashboard), QStringLiteral("analysis.pdf"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Avg Score\\s+") + QRegularExpression::escape(figure) +
                                   QStringLiteral(" ±"))
                    .match(report)
                    .hasMatch())
        << report.toStdString();

    // The profile, from the selector the dashboard goes back to.
    ASSERT_TRUE(t.tap(QStringLiteral("backButton"), dashboard));
    selector = t.top<MatchSelectorScreen>(15000);
    ASSERT_NE(selector, nullptr);
    selector->showPlayerProfile();
    answerPin(t);
    auto* profile = t.top<PlayerProfileScreen>();
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(labelShows(profile, [&](const QString& s) { return s == figure; }))
        << "Average Score " << c.figure << " not in " << labelTexts(profile).join(" | ").toStdString();
}

void checkReview(Tour& t, const Player& p, const FigureCase& c, const std::string& id) {
    DatabaseHelper& db = t.services().database();
    expectStoredInTenths(db, id, c.matches.front().total);
    const std::optional<Session> session = db.getSessionById(id);
    ASSERT_TRUE(session);
    ReviewScreens* reviews = t.services().reviewScreens(t.nav());
    SessionReviewRequest request{.session = *session, .player = t.stored(p), .eventType = c.event};
    t.nav().push([reviews, request] { return reviews->makeSessionReview(request); });
    auto* review = t.top<SessionReviewScreen>();
    ASSERT_NE(review, nullptr);
    const QString figure = QString::fromStdString(c.figure);
    auto* average = review->findChild<QLabel*>(QStringLiteral("value:Average"));
    ASSERT_NE(average, nullptr);
    EXPECT_EQ(average->text().toStdString(), c.figure);

    SavedReports reports;
    const QString single = reports.save(t, review->actionButton(QStringLiteral("exportSinglePage")),
                                        QStringLiteral("single.pdf"));
    EXPECT_TRUE(single.contains(QStringLiteral("Avg: ") + figure)) << single.toStdString();
    const QString pie = reports.save(t, review->actionButton(QStringLiteral("exportPieChart")),
                                     QStringLiteral("pie.pdf"));
    EXPECT_TRUE(pie.contains(QStringLiteral("Average: ") + figure)) << pie.toStdString();
    const QString multi = reports.save(t, review->actionButton(QStringLiteral("exportPdf")),
                                       QStringLiteral("multi.pdf"));
    // The summary's figures stand over their labels: the average first, over "Avg".
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\n\\s*") + QRegularExpression::escape(figure) +
                                   QStringLiteral("\\s+\\d+\\s+\\d+\\s+60/60\\s*\\n\\s*Avg\\s+Inner 10s"))
                    .match(multi)
                    .hasMatch())
        << multi.toStdString();
}

// A Shadow Finals race from the Academy, its 24 shots at `c`'s scores: the stored race.
void raceShadowFinals(Tour& t, const Player& p, const FigureCase& c) {
    MatchSelectorScreen* selector = t.chooseMode(p, MatchMode::kxAcademy);
    ASSERT_NE(selector, nullptr);
    ASSERT_TRUE(t.tap(QStringLiteral("startMatch"), selector));
    auto* hub = t.top<KXAcademyScreen>();
    ASSERT_NE(hub, nullptr);
    ASSERT_TRUE(t.tap(QStringLiteral("modeCard_") + QString::fromLatin1(academy_modes::kShadowFinals), hub));
    auto* picker = t.top<ShadowFinalsScreen>();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(waitUntil([picker] { return picker->startButton()->isEnabled(); }, 30000));
    ASSERT_TRUE(t.tap(QStringLiteral("startButton"), picker));
    QPointer<HomeScreen> home = t.top<HomeScreen>();
    ASSERT_TRUE(home);
    home->finishAnimations();
    t.link(*home, c.model);
    const std::string id = home->session().sessionId();
    for (const Run& run : c.matches.front().shots) {
        const double r = distanceFor(c.event, run.score);
        for (int i = 0; i < run.count; ++i) {
            ASSERT_TRUE(home);
            ASSERT_TRUE(runFinalsToFire(*home)) << "no fire command";
            t.fire(*home, r, 0.0);
        }
    }
    auto* result = t.top<ShadowFinalsResultScreen>(15000);
    ASSERT_NE(result, nullptr);

    DatabaseHelper& db = t.services().database();
    const double total = c.matches.front().total;
    ASSERT_TRUE(waitUntil([&] {
        return sql::queryValue(db.database(),
                               "SELECT COUNT(*) FROM shadow_finals_sessions WHERE sessionId = ?", {id})
                   .get<std::int64_t>() == 1;
    }));
    const double userTotal =
        rawReal(db, "SELECT userTotal FROM shadow_finals_sessions WHERE sessionId = ?", id);
    EXPECT_EQ(userTotal, total) << format::shortest(userTotal);
    // Every stage of the shooter's in whole tenths: the stored text holds the short forms.
    const Json stages = Json::parse(
        sql::queryValue(db.database(),
                        "SELECT stageResultsJson FROM shadow_finals_sessions WHERE sessionId = ?", {id})
            .get<std::string>());
    ASSERT_EQ(stages.size(), 9u);
    std::int64_t stageTenths = 0;
    for (const Json& stage : stages) {
        const double user = stage.at("userScore").get<double>();
        EXPECT_EQ(user, static_cast<double>(std::llround(user * 10)) / 10.0) << stage.dump();
        stageTenths += std::llround(user * 10);
    }
    EXPECT_EQ(stageTenths, std::llround(total * 10));
    EXPECT_EQ(stages.at(0).at("userScore").get<double>(), 51.5);
    expectStoredInTenths(db, id, total);
    auto* shown = result->findChild<QLabel*>(QStringLiteral("userTotal"));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text().toStdString(), c.figure);
}

// One 25 m series shot as the range runs it: the strip's start (or the stage dialog's), the red
// time, the shots in the green and the range's end of the series.
void shootRange25Series(Tour& t, HomeScreen& home, Range25Flow& flow,
                        const std::vector<double>& scores) {
    const int before = Tour::filedShots(home);
    ASSERT_TRUE(t.startRange25Series(home));
    auto& range = t.emu.range25();
    for (double score : scores)
        ASSERT_FALSE(range.fireShot(distance25For(score), 0.0).has_value());
    for (int i = 0; i < 400 && range.phase() != emulator::RangeMode25m::Phase::idle; ++i)
        range.tick();
    ASSERT_TRUE(waitUntil(
        [&] {
            return Tour::filedShots(home) == before + static_cast<int>(scores.size()) &&
                   flow.phase25m() != CompetitionPhase25m::green;
        },
        30000))
        << "the series did not close: " << Tour::filedShots(home) - before << " shots filed";
    drainEvents();
}

void shootRange25Stage(Tour& t, const Player& p, const FigureCase& c) {
    HomeScreen* home = t.openScoring(p, c.matches.front().mode);
    ASSERT_NE(home, nullptr);
    while (home->session().currentPhase() != MatchPhase::match)
        home->session().skipPhase();
    t.link(*home, c.model);
    auto* flow = dynamic_cast<Range25Flow*>(&home->session().flow());
    ASSERT_TRUE(flow && home->range25Strip());
    std::optional<double> stageScore;
    QObject::connect(flow, &Range25Flow::stageTransitionRequested, home,
                     [&stageScore](StageType25m, StageType25m, double score) { stageScore = score; });
    // The sighting series the strip offers first, then the stage's series of five.
    shootRange25Series(t, *home, *flow, std::vector<double>(5, 8.0));
    std::vector<double> scores;
    for (const Run& run : c.matches.front().shots)
        scores.insert(scores.end(), static_cast<std::size_t>(run.count), run.score);
    ASSERT_EQ(scores.size() % 5, 0u);
    for (std::size_t from = 0; from < scores.size(); from += 5) {
        ASSERT_EQ(flow->stage25m(), StageType25m::precision240s);
        shootRange25Series(t, *home, *flow,
                           std::vector<double>(scores.begin() + static_cast<std::ptrdiff_t>(from),
                                               scores.begin() + static_cast<std::ptrdiff_t>(from + 5)));
        if (::testing::Test::HasFatalFailure())
            return;
    }
    ASSERT_TRUE(waitUntil([&] { return stageScore.has_value(); }));
    // The exact tenths, handed on to the dialog and the voice.
    EXPECT_EQ(*stageScore, c.matches.front().total) << format::shortest(*stageScore);
    EXPECT_EQ(home->session().totalDecimalScore(), c.matches.front().total);
    Range25StageTransitionDialog* dialog = home->range25Strip()->transitionDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->texts().score.toStdString(), c.figure);
    EXPECT_TRUE(labelShows(dialog, [&](const QString& s) { return s == QString::fromStdString(c.figure); }))
        << labelTexts(dialog).join(" | ").toStdString();
}

void PrintTo(const FigureCase& c, std::ostream* os) {
    *os << c.name;
}

class ShownFigures : public ::testing::TestWithParam<FigureCase> {};

TEST_P(ShownFigures, RoundHalfUpFromTheExactSumInEveryView) {
    const FigureCase& c = GetParam();
    Tour t;
    if (c.views == Views::range25Stage) {
        t.emu.range25().setEnabled(true);
        // The range's seconds are ticked in bursts: its writes go out unpaced.
        t.emu.setGapMs(0);
    }
    t.start();
    const Player p = t.addPlayer("Mira Kestrel", c.event);
    if (c.views == Views::shadowFinals) {
        raceShadowFinals(t, p, c);
        return;
    }
    if (c.views == Views::range25Stage) {
        shootRange25Stage(t, p, c);
        return;
    }
    std::vector<std::string> stored;
    QPointer<HomeScreen> home = t.openScoring(p, c.matches.front().mode);
    for (std::size_t k = 0; k < c.matches.size(); ++k) {
        if (k > 0)
            home = nextMatch(t, *home, c.matches[k].mode);
        ASSERT_TRUE(home);
        // DecimalTotals' way of shooting a match: the same scores hit from the same distances.
        const Case shooting{c.name, c.event, c.model, {c.matches[k]}, "", "", {}};
        shootMatch(t, home, shooting, c.matches[k]);
        if (HasFatalFailure())
            return;
        stored.push_back(home->session().sessionId());
        ASSERT_TRUE(waitUntil([&] { return t.stored(p).totalSessions == static_cast<int>(k + 1); }));
    }
    if (c.views == Views::analysis)
        checkAnalysis(t, p, c, *home, stored);
    else
        checkReview(t, p, c, stored.back());
}

INSTANTIATE_TEST_SUITE_P(
    Program, ShownFigures,
    ::testing::Values(
        // 1901 tenths over 2 matches: 95.05, stored as a double just below.
        FigureCase{"AnalysisAverageOf95_0And95_1", Views::analysis, EventType::airRifle10m, 1,
                   {{MatchMode::match40, {{35, 2.4}, {5, 2.2}}, 95.0},
                    {MatchMode::match40, {{31, 2.4}, {9, 2.3}}, 95.1}},
                   "95.1"},
        // Whole rings: 567 over 60 shots is 9.45 (the decimals here are whole too).
        FigureCase{"ReviewAverageOf567Over60", Views::review, EventType::airPistol10m, 1,
                   {{MatchMode::match60, {{33, 9.0}, {27, 10.0}}, 567.0}},
                   "9.5"},
        // 621.0 over 60 shots is 10.35.
        FigureCase{"ReviewAverageOf621Over60", Views::review, EventType::airRifle10m, 1,
                   {{MatchMode::match60, {{30, 10.3}, {30, 10.4}}, 621.0}},
                   "10.4"},
        // 24 shots of 10.3 add up to 247.2000000000001 in binary fractions.
        FigureCase{"ShadowFinals24ShotsOf10_3", Views::shadowFinals, EventType::airRifle10m, 1,
                   {{MatchMode::shadowFinals, {{24, 10.3}}, 247.2}},
                   "247.2"},
        // Three series of 48.7 add up to 146.10000000000002 in binary fractions.
        FigureCase{"Range25PrecisionStageOf146_1", Views::range25Stage, EventType::sportsPistol25m, 2,
                   {{MatchMode::match40,
                     {{3, 9.7}, {2, 9.8}, {3, 9.7}, {2, 9.8}, {3, 9.7}, {2, 9.8}},
                     146.1}},
                   "146.1"}),
    [](const ::testing::TestParamInfo<FigureCase>& info) { return std::string(info.param.name); });


// ---- One figure in every view ---------------------------------------------------------------

// What a row of OneFigure checks.
enum class Figure {
    perShot,    // practice against competition per shot: the dashboard and its report
    endurance,  // the review report's endurance box
    catchUp,    // Darir Ed's count of the shooter's shots: overlay, tracker and message log
    share,      // a share of the shots: the dashboard's inner-ten card and its report's tables
    change,     // the fatigue change between the halves: the dashboard's box and its report
};

struct OneFigureCase {
    const char* name;
    Figure figure;
    EventType event;
    int model;
    std::vector<Match> matches;  // in firing order
    int sighters;                // fired in the sighting time of each match that has one
    int matchShots;              // catchUp: the shots of the event's game match
    std::vector<std::string> lines;  // what the views read, as regular expressions
};

void PrintTo(const OneFigureCase& c, std::ostream* os) {
    *os << c.name;
}

// The value of the dashboard's stat box labelled `label`.
QString statValue(QWidget* dashboard, const QString& label) {
    for (QWidget* box : dashboard->findChildren<QWidget*>(QStringLiteral("statBox"))) {
        auto* l = box->findChild<QLabel*>(QStringLiteral("statLabel"));
        auto* v = box->findChild<QLabel*>(QStringLiteral("statValue"));
        if (l && v && l->text() == label)
            return v->text();
    }
    return QStringLiteral("(no stat box %1)").arg(label);
}

// Fires `m` on the scoring screen: `sighters` sighting shots at the match's first score while
// the sighting time runs (when the match has one), then its match shots. A match that ends
// with its shots must have ended; a practice is left running.
void shootWithSighters(Tour& t, QPointer<HomeScreen>& home, const OneFigureCase& c,
                       const Match& m, int sighters) {
    ASSERT_TRUE(home);
    t.link(*home, c.model);
    while (home && home->session().currentPhase() != MatchPhase::match &&
           home->session().currentPhase() != MatchPhase::sighting)
        home->session().skipPhase();
    ASSERT_TRUE(home);
    if (home->session().currentPhase() == MatchPhase::sighting) {
        const double r = distanceFor(c.event, m.shots.front().score);
        for (int i = 0; i < sighters; ++i)
            t.fire(*home, r, 0.0);
        home->session().skipPhase();
    }
    ASSERT_EQ(home->session().currentPhase(), MatchPhase::match);
    for (const Run& run : m.shots) {
        const double r = distanceFor(c.event, run.score);
        for (int i = 0; i < run.count; ++i) {
            ASSERT_TRUE(home);
            t.fire(*home, r, 0.0);
        }
    }
    ASSERT_TRUE(home);
    if (m.mode != MatchMode::practice)
        ASSERT_EQ(home->session().currentPhase(), MatchPhase::complete);
}

::testing::AssertionResult readsAll(const QString& text, const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        if (!QRegularExpression(QString::fromStdString(line)).match(text).hasMatch())
            return ::testing::AssertionFailure() << "no \"" << line << "\" in:\n" << text.toStdString();
    return ::testing::AssertionSuccess();
}

void checkPerShot(Tour& t, const OneFigureCase& c, HomeScreen& home) {
    home.session().handleModeChange();
    auto* selector = t.top<MatchSelectorScreen>(15000);
    ASSERT_NE(selector, nullptr);
    ASSERT_TRUE(t.tap(QStringLiteral("analysisButton"), selector));
    auto* dashboard = t.top<AnalysisDashboardScreen>();
    ASSERT_NE(dashboard, nullptr);
    ASSERT_TRUE(waitUntil([dashboard] { return !dashboard->isLoading(); }));
    drainEvents();
    CollapsibleSection* section = dashboard->section(DashboardSection::practiceVsCompetition);
    ASSERT_NE(section, nullptr);
    if (!section->isExpanded())
        ASSERT_TRUE(t.tap(section->header(), QStringLiteral("Practice vs Competition")));
    section->advanceAnimation(CollapsibleSection::kDurationMs);
    drainEvents();
    const QString shown = QStringLiteral("Practice %1\nCompetition %2\nGap %3")
                              .arg(statValue(dashboard, QStringLiteral("Practice")),
                                   statValue(dashboard, QStringLiteral("Competition")),
                                   statValue(dashboard, QStringLiteral("Gap")));
    EXPECT_TRUE(readsAll(shown, {c.lines.at(0), c.lines.at(1), c.lines.at(2)}));

    SavedReports reports;
    const QString report = reports.save(
        t, t.control(QStringLiteral("exportReportButton"), dashboard), QStringLiteral("analysis.pdf"));
    EXPECT_TRUE(readsAll(report, {c.lines.at(3), c.lines.at(4), c.lines.at(5)}));
}

// A share or the fatigue change on the analysis dashboard (the first line) and in the report it
// exports (the other lines).
void checkDashboardFigure(Tour& t, const OneFigureCase& c, HomeScreen& home) {
    home.session().handleModeChange();
    auto* selector = t.top<MatchSelectorScreen>(15000);
    ASSERT_NE(selector, nullptr);
    ASSERT_TRUE(t.tap(QStringLiteral("analysisButton"), selector));
    auto* dashboard = t.top<AnalysisDashboardScreen>();
    ASSERT_NE(dashboard, nullptr);
    ASSERT_TRUE(waitUntil([dashboard] { return !dashboard->isLoading(); }));
    drainEvents();
    QString shown;
    if (c.figure == Figure::share) {
        shown = QStringLiteral("Inner 10 Rate ") +
                cardValue(dashboard, QStringLiteral("Inner 10 Rate"));
    } else {
        CollapsibleSection* section = dashboard->section(DashboardSection::fatigue);
        ASSERT_NE(section, nullptr);
        if (!section->isExpanded()) {
            ASSERT_TRUE(t.tap(section->header(), QStringLiteral("Fatigue")));
        }
        section->advanceAnimation(CollapsibleSection::kDurationMs);
        drainEvents();
        shown = QStringLiteral("Change ") + statValue(dashboard, QStringLiteral("Change"));
    }
    EXPECT_TRUE(readsAll(shown, {c.lines.front()}));
    SavedReports reports;
    const QString report =
        reports.save(t, t.control(QStringLiteral("exportReportButton"), dashboard),
                     QStringLiteral("analysis.pdf"));
    EXPECT_TRUE(readsAll(report, std::vector<std::string>(c.lines.begin() + 1, c.lines.end())));
}

void checkEndurance(Tour& t, const Player& p, const OneFigureCase& c, const std::string& id) {
    DatabaseHelper& db = t.services().database();
    const std::optional<Session> session = db.getSessionById(id);
    ASSERT_TRUE(session);
    ReviewScreens* reviews = t.services().reviewScreens(t.nav());
    SessionReviewRequest request{.session = *session, .player = t.stored(p), .eventType = c.event};
    t.nav().push([reviews, request] { return reviews->makeSessionReview(request); });
    auto* review = t.top<SessionReviewScreen>();
    ASSERT_NE(review, nullptr);
    SavedReports reports;
    const QString multi = reports.save(t, review->actionButton(QStringLiteral("exportPdf")),
                                       QStringLiteral("multi.pdf"));
    EXPECT_TRUE(readsAll(multi, c.lines));
}

// A Darir Ed match from the Academy up to the shooter's first shot: the count of the shots the
// shooter fires, on the challenge overlay, the tracker and in the message log. In an event the
// Academy does not offer there is no such match: the hub, reached however it is, opens none.
void checkCatchUp(Tour& t, const Player& p, const OneFigureCase& c) {
    if (!academy_modes::isSupported(c.event)) {
        PlayerScreens screens = t.screens();
        t.nav().push([screens, p] { return screens.academy->makeAcademyHub(p); });
        auto* hub = t.top<KXAcademyScreen>();
        ASSERT_NE(hub, nullptr);
        EXPECT_FALSE(hub->openMode(academy_modes::kCatchMe));
        drainEvents();
        EXPECT_EQ(t.nav().top(), hub);
        EXPECT_FALSE(CatchMeService::instance() && CatchMeService::instance()->session());
        return;
    }
    QWidget* stages = t.openAcademyMode(p, academy_modes::kCatchMe);
    ASSERT_NE(stages, nullptr);
    auto* screen = qobject_cast<GameStageScreen*>(stages);
    ASSERT_NE(screen, nullptr);
    QWidget* card = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (card = screen->stageCard(GameStage::beginner)) != nullptr; }));
    ASSERT_TRUE(t.tap(card, QStringLiteral("the beginner stage's card")));
    QPointer<HomeScreen> home = t.top<HomeScreen>();
    ASSERT_TRUE(home);
    home->finishAnimations();
    t.link(*home, c.model);
    for (int i = 0; i < 3 && home->session().currentPhase() != MatchPhase::match; ++i)
        home->session().skipPhase();
    ASSERT_EQ(home->session().currentPhase(), MatchPhase::match);
    EXPECT_EQ(home->session().matchTotalShots(), c.matchShots);

    // The opponent's head start, up to the challenge.
    auto* hooks = dynamic_cast<HomeGameHooks*>(home->gameHooks());
    ASSERT_NE(hooks, nullptr);
    if (home->session().isTimerActive(MatchSession::Timer::virtualShotStart))
        home->session().onVirtualShotStart();
    ASSERT_TRUE(waitUntil([hooks] { return hooks->isPlayingVirtualShots(); }));
    for (int i = 0; i < 20 && hooks->isPlayingVirtualShots(); ++i)
        hooks->onVirtualShotTimer();
    ASSERT_TRUE(waitUntil([hooks] { return hooks->isChallengeOverlayShown(); }));
    CatchMeService* game = CatchMeService::instance();
    ASSERT_TRUE(game && game->session());
    const int virtuals = game->session()->virtualShotCount;
    ASSERT_GT(virtuals, 0);
    const int toFire = c.matchShots - virtuals;

    QWidget* overlayLine = t.shownNamed("catchMeCatchUp");
    ASSERT_NE(overlayLine, nullptr);
    EXPECT_EQ(qobject_cast<QLabel*>(overlayLine)->text().toStdString(),
              std::to_string(toFire) + " shots to catch up");
    QWidget* left = t.shownNamed("gamePanelTrailing");
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(qobject_cast<QLabel*>(left)->text().toStdString(), std::to_string(toFire) + " left");

    QAbstractButton* start = t.button(QStringLiteral("START"));
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(t.tap(start, QStringLiteral("Challenge Set's START")));
    drainEvents();
    const auto& log = home->session().messages();
    const std::string message = "Your turn! Fire " + std::to_string(toFire) + " shots to catch up.";
    EXPECT_NE(std::find(log.begin(), log.end(), message), log.end())
        << message << " not in the message log";
    // The average still needed spreads the gap over those same shots.
    const CatchMeSession& s = *game->session();
    EXPECT_DOUBLE_EQ(s.requiredAverage(), (s.targetScore - s.combinedTotal()) / toFire);
}

class OneFigure : public ::testing::TestWithParam<OneFigureCase> {};

TEST_P(OneFigure, ReadsTheSameInEveryView) {
    const OneFigureCase& c = GetParam();
    Tour t;
    t.start();
    const Player p = t.addPlayer("Mira Kestrel", c.event);
    if (c.figure == Figure::catchUp) {
        checkCatchUp(t, p, c);
        return;
    }
    std::vector<std::string> stored;
    int matches = 0;  // the player's count leaves practice out
    QPointer<HomeScreen> home = t.openScoring(p, c.matches.front().mode);
    for (std::size_t k = 0; k < c.matches.size(); ++k) {
        if (k > 0)
            home = nextMatch(t, *home, c.matches[k].mode);
        ASSERT_TRUE(home);
        shootWithSighters(t, home, c, c.matches[k], c.sighters);
        if (HasFatalFailure())
            return;
        stored.push_back(home->session().sessionId());
        if (c.matches[k].mode != MatchMode::practice) {
            ++matches;
            ASSERT_TRUE(waitUntil([&] { return t.stored(p).totalSessions == matches; }));
        }
    }
    if (c.figure == Figure::perShot) {
        // The program's sessions table keeps no sighting flag, so a match read back never counts
        // its sighters; a database that carries the column (one written elsewhere, which the
        // readers take as it stands) does. The competition here is such a row: it counts its
        // sighters among its shots fired, its total does not.
        DatabaseHelper& db = t.services().database();
        sql::execute(db.database(), "ALTER TABLE sessions ADD COLUMN includedSightingTime INTEGER");
        sql::execute(db.database(), "UPDATE sessions SET includedSightingTime = 1 WHERE id = ?",
                     {stored.back()});
        const std::optional<Session> match = db.getSessionById(stored.back());
        ASSERT_TRUE(match);
        EXPECT_TRUE(match->includedSightingTime);
        EXPECT_EQ(match->totalShotsFired(), 40 + c.sighters);
        EXPECT_EQ(match->totalDecimalScore, c.matches.back().total);
        checkPerShot(t, c, *home);
    }
    else if (c.figure == Figure::share || c.figure == Figure::change)
        checkDashboardFigure(t, c, *home);
    else
        checkEndurance(t, p, c, stored.back());
}

INSTANTIATE_TEST_SUITE_P(
    Program, OneFigure,
    ::testing::Values(
        // 400.0 over the 40 match shots is 10.00 a shot, however many sighters the session's
        // sighting time counts among its shots fired (over 50 it would read 8.00).
        OneFigureCase{"PerShotWithIncludedSighters", Figure::perShot, EventType::airRifle10m, 1,
                      {{MatchMode::practice, {{10, 9.0}}, 90.0},
                       {MatchMode::match40, {{40, 10.0}}, 400.0}},
                      10, 0,
                      {R"(Practice 9\.00\n)", R"(Competition 10\.00\n)", R"(Gap \+1\.00$)",
                       R"(Practice Per-Shot Avg\s+9\.00\n)", R"(Competition Per-Shot Avg\s+10\.00\n)",
                       R"(Difference\s+1\.00\n)"}},
        // Series of 95.0, 95.1 | 95.1, 95.1: halves of 95.05 and 95.1, both shown as 95.1, the
        // second higher by 0.05 %.
        OneFigureCase{"EnduranceOnExactHalves", Figure::endurance, EventType::airRifle10m, 1,
                      {{MatchMode::match40,
                        {{10, 9.5}, {9, 9.5}, {1, 9.6}, {9, 9.5}, {1, 9.6}, {9, 9.5}, {1, 9.6}},
                        380.3}},
                      0, 0,
                      {R"(First Half Avg\s+95\.1)", R"(Second Half Avg\s+95\.1)",
                       R"(Improved by 0\.1% in second half)"}},
        // Series of 100.0, 100.0 | 98.9, 99.0: a drop of exactly 1.05 %, which reads 1.1 (the
        // division in doubles lands just below and would read 1.0).
        OneFigureCase{"EnduranceDropOfAHalfTenth", Figure::endurance, EventType::airRifle10m, 1,
                      {{MatchMode::match40, {{20, 10.0}, {9, 9.9}, {1, 9.8}, {10, 9.9}}, 397.9}},
                      0, 0,
                      {R"(First Half Avg\s+100\.0)", R"(Second Half Avg\s+99\.0)",
                       R"(Dropped 1\.1% in second half)"}},
        // 23 inner tens of 80 match shots: 28.75 %, which the doubles' 23.0 / 80 * 100 puts just
        // below and 23 * 100.0 / 80 does not; every view reads 28.8.
        OneFigureCase{"ShareOfAHalfTenth", Figure::share, EventType::airRifle10m, 1,
                      {{MatchMode::match40, {{12, 10.6}, {28, 9.5}}, 393.2},
                       {MatchMode::match40, {{11, 10.6}, {29, 9.5}}, 392.1}},
                      0, 0,
                      {R"(Inner 10 Rate 28\.8%$)", R"(Inner 10 Rate\s+28\.8%)",
                       R"(\n\s*10\s+23\s+28\.8%)"}},
        // Series of 100.0, 100.0 | 97.9, 98.0: halves of 100.0 and 97.95, a change of exactly
        // -2.05 %, which reads -2.1 (the doubles' quotient lies just above and would read -2.0).
        OneFigureCase{"FatigueChangeOfAHalfTenth", Figure::change, EventType::airRifle10m, 1,
                      {{MatchMode::match40, {{20, 10.0}, {9, 9.8}, {1, 9.7}, {10, 9.8}}, 393.9}},
                      0, 0,
                      {R"(Change -2\.1%$)", R"(Drop\s+-2\.1%)"}},
        OneFigureCase{"CatchUpAt10m", Figure::catchUp, EventType::airPistol10m, 1, {}, 0, 60, {}},
        // Events the Academy does not offer: no Darir Ed match to count in.
        OneFigureCase{"NoCatchUpAt25m", Figure::catchUp, EventType::sportsPistol25m, 2, {}, 0, 0, {}},
        OneFigureCase{"NoCatchUpAt50m", Figure::catchUp, EventType::rifleProne50m, 3, {}, 0, 0, {}}),
    [](const ::testing::TestParamInfo<OneFigureCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvex::test
