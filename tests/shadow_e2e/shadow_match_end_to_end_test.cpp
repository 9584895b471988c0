// A Vovivi Rurad race played as a shooter plays it: the picker from the Academy's registry, the
// opponent chosen in the browser, START MATCH, the scoring screen racing against the stand-in
// target's 60 match shots, the result page in the match screen's place, and its PDF.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

#include "academy/academy_modes.h"
#include "academy/ui/academy_navigator.h"
#include "app/shadow_routes.h"
#include "core/format.h"
#include "core/json.h"
#include "home/ui/target_display.h"
#include "shadow/shadow_match_home_hooks.h"
#include "shadow/shadow_match_service.h"
#include "shadow/shadow_test_support.h"
#include "shadow/ui/shadow_match_browser_sheet.h"
#include "shadow/ui/shadow_match_gap_widget.h"
#include "shadow/ui/shadow_match_picker_screen.h"
#include "shadow/ui/shadow_match_result_screen.h"
#include "shadow_e2e_test_support.h"
#include "support/background_jobs.h"

namespace korvex::test {
namespace {

using std::chrono::milliseconds;

// The opponent's recorded shot i: 10.0 to 10.4 in turn, less `offset` (612.0 over 60 without).
std::vector<double> recordedScores(double offset) {
    std::vector<double> scores;
    for (int i = 0; i < 60; ++i)
        scores.push_back(10.0 + 0.1 * (i % 5) - offset);
    return scores;
}

// One athlete of a shadow file, as the data files hold it.
Json shadowEntry(const std::string& name, const std::string& nation, int rank, double offset) {
    const CompetitorResult r = recordedMatch(recordedScores(offset), name);
    Json shots = Json::array();
    for (std::size_t i = 0; i < r.shots.size(); ++i)
        shots.push_back(Json{{"shot_number", static_cast<int>(i) + 1},
                             {"score", r.shots[i].score},
                             {"inner_ten", r.shots[i].innerTen.value_or(false)},
                             {"x", r.shots[i].x},
                             {"y", r.shots[i].y}});
    return Json{
        {"rank", rank},
        {"name", name},
        {"nation", nation},
        {"total", format::fixed(r.totalNumeric, 1) + "-" + std::to_string(r.innerTens) + "x"},
        {"total_numeric", r.totalNumeric},
        {"inner_tens", r.innerTens},
        {"series", r.series},
        {"num_shots", r.numShots},
        {"shots", shots},
        {"competition", r.competition},
        {"date", r.date}};
}

class ShadowMatchEndToEnd : public ShadowRaceFixture {
public:
    ShadowMatchEndToEnd() {
        ShadowMatchService::setInstance(&race);
        // The men's air rifle Beginner level: three athletes, drawn at random by the picker.
        assets.write("10m_shadow_ARM_beginner.json",
                     Json{{"entries", Json::array({shadowEntry("Oskar Brandt", "GER", 1, 0.0),
                                                   shadowEntry("Tavo Mirelson", "NOR", 2, 0.1),
                                                   shadowEntry("Leif Harrow", "SWE", 3, 0.3)})}});
        opener->setShadowMatchResultPage(shadowMatchResultPage(*nav));
    }
    ~ShadowMatchEndToEnd() override {
        nav.reset();
        ShadowMatchService::setInstance(nullptr);
    }

    ShadowMatchService race;
};

TEST_F(ShadowMatchEndToEnd, ASixtyShotRaceFromThePickerToThePdf) {
    Player shooter = screenPlayer();
    shooter.isMale = true;
    ASSERT_EQ(shooter.currentEventType(), EventType::airRifle10m);

    // The Academy opens the mode's picker from the registry, as the hub's tile does.
    AcademyNavigator modes(*nav);
    modes.registerScreen(academy_modes::kShadowMatch,
                         shadowMatchPickerBuilder(*nav, *opener, db.get()));
    ASSERT_TRUE(modes.open(academy_modes::kShadowMatch, shooter));
    auto* picker = qobject_cast<ShadowMatchScreen*>(nav->top());
    ASSERT_NE(picker, nullptr);
    // The level is read off the user-interface thread.
    ASSERT_TRUE(waitUntil([&] { return !picker->picker().isLoading(); }, 30000));
    ASSERT_EQ(picker->picker().view(), ShadowMatchPicker::View::content);
    EXPECT_EQ(picker->picker().eventCode(), "ARM");
    EXPECT_EQ(picker->picker().opponents().size(), 3u);

    // The opponent comes from the browser: best total first, Tavo Mirelson second.
    ASSERT_NE(picker->openOpponentBrowser(), nullptr);
    drainEvents();
    OpponentBrowserSheet* browser = picker->browser();
    ASSERT_NE(browser, nullptr);
    ASSERT_EQ(browser->browser().opponent(1).name, "Tavo Mirelson");
    browser->selectRow(1);
    drainEvents();
    EXPECT_EQ(browser->confirmButton()->text(), "START MATCH vs Tavo Mirelson");
    browser->confirmButton()->click();
    drainEvents();
    ASSERT_TRUE(picker->picker().selectedOpponent());
    EXPECT_EQ(picker->picker().selectedOpponent()->name, "Tavo Mirelson");

    // START MATCH: the scoring screen takes the picker's place, racing.
    const int depth = nav->depth();
    auto* start = picker->findChild<QPushButton*>("startButton");
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(start->isEnabled());
    start->click();
    drainEvents();
    EXPECT_EQ(nav->depth(), depth);
    QPointer<HomeScreen> home = scoringScreen();
    ASSERT_TRUE(home);
    EXPECT_EQ(home->session().config().mode, MatchMode::shadowMatch);
    auto* hooks = home->findChild<ShadowMatchHomeHooks*>();
    ASSERT_NE(hooks, nullptr);
    ASSERT_TRUE(hooks->isRacing());
    ASSERT_TRUE(race.isActive());
    EXPECT_EQ(race.opponent()->name, "Tavo Mirelson");
    auto* panel = home->findChild<ShadowMatchGapWidget*>();
    ASSERT_NE(panel, nullptr);

    double userTotal = 0;
    int userShots = 0;
    QObject::connect(&home->session(), &MatchSession::shotFiled, home, [&](const Shot& shot, int) {
        if (shot.type == ShotType::match) {
            userTotal += shot.decimalScore;
            ++userShots;
        }
    });

    connectScreen(*home);
    ASSERT_EQ(home->session().currentPhase(), MatchPhase::sighting);
    fireAt(*home, 3.0, 2.0);  // a sighting shot: no race shot, no reveal
    drainEvents();
    EXPECT_EQ(race.userShotCount(), 0);
    EXPECT_FALSE(hooks->isRevealPending());
    EXPECT_EQ(hooks->shotsRevealed(), 0);

    // Sighting ends by the screen's skip: the opponent's first shot is on the first series' page.
    ASSERT_TRUE(home->skipButton()->isEnabled());
    home->skipButton()->click();
    drainEvents();
    ASSERT_EQ(home->session().currentPhase(), MatchPhase::match);
    EXPECT_EQ(hooks->shotsRevealed(), 1);
    EXPECT_EQ(home->targetDisplay()->pager().currentSeries(), std::optional<int>(0));

    // 60 match shots. The reveal follows each shot 2 s later by the program's clock; the 30th
    // and 31st come as a quick pair, so the 31st finds the reveal still pending.
    for (int i = 1; i <= 60; ++i) {
        fireAt(*home, 0.5 + 0.01 * (i % 4), -0.2);
        if (i == 60)
            break;
        drainEvents();
        ASSERT_TRUE(home) << "shot " << i;
        ASSERT_EQ(race.userShotCount(), i);
        ASSERT_TRUE(hooks->isRevealPending()) << "shot " << i;
        ASSERT_TRUE(hooks->revealTimer().isActive());
        if (i == 1) {
            // The panel under the header weighs the shooter's shot against the opponent's first.
            const double gap = race.userTotal() - race.opponentTotal();
            ASSERT_GT(gap, 0.05);
            EXPECT_EQ(panel->statusLabel()->text().toStdString(),
                      "\u25B2 " + format::fixed(gap, 1) + " ahead");
        }
        if (i == 30)
            continue;
        // Early by the clock, the handler waits for the rest of the delay.
        clock.advance(milliseconds(1990));
        hooks->onRevealTimer();
        ASSERT_EQ(hooks->shotsRevealed(), i) << "shot " << i;
        clock.advance(milliseconds(10));
        hooks->onRevealTimer();
        ASSERT_EQ(hooks->shotsRevealed(), i + 1) << "shot " << i;
        // The opponent's shot lands on the page of its own series.
        const auto drawn = home->targetDisplay()->model().inputs().opponentShotsBySeries;
        ASSERT_TRUE(drawn.has_value());
        ASSERT_EQ((*drawn)[static_cast<std::size_t>(i / 10)].size(),
                  static_cast<std::size_t>(i % 10 + 1));
    }

    // The 60th shot ends the race: the result page takes the match screen's place once the
    // match is saved.
    ASSERT_TRUE(waitUntil([&] { return nav->top()->objectName() == "shadowMatchResultScreen"; }));
    drainEvents();
    EXPECT_FALSE(home);  // the scoring screen left, as on Exit
    EXPECT_EQ(nav->depth(), depth);
    auto* page = qobject_cast<ShadowMatchResultScreen*>(nav->top());
    ASSERT_NE(page, nullptr);
    const ShadowMatchResult& result = page->result();

    // The verdict counts 60 against 60.
    ASSERT_EQ(userShots, 60);
    double opponentTotal = 0;
    for (double score : recordedScores(0.1))
        opponentTotal += score;
    EXPECT_NEAR(result.userTotal, userTotal, 1e-6);
    EXPECT_NEAR(result.opponentTotal, opponentTotal, 1e-6);
    ASSERT_TRUE(result.userSeriesShots && result.opponentSeriesShots);
    ASSERT_EQ(result.userSeriesShots->size(), 6u);
    ASSERT_EQ(result.opponentSeriesShots->size(), 6u);
    for (std::size_t s = 0; s < 6; ++s) {
        EXPECT_EQ((*result.userSeriesShots)[s].size(), 10u) << s;
        EXPECT_EQ((*result.opponentSeriesShots)[s].size(), 10u) << s;
    }
    ASSERT_EQ(result.userSeriesTotals.size(), 6u);
    ASSERT_EQ(result.opponentSeries.size(), 6u);
    EXPECT_TRUE(result.isWin);
    EXPECT_FALSE(result.isTied);
    EXPECT_EQ(result.userName, "Asha");
    EXPECT_EQ(result.eventName, "10m Air Rifle");
    EXPECT_EQ(page->findChild<QLabel*>("headline")->text(), "YOU WIN!");
    EXPECT_EQ(page->findChild<QLabel*>("marginPill")->text().toStdString(), result.marginDisplay());
    EXPECT_EQ(page->findChild<QLabel*>("opponentName")->text(), "Tavo Mirelson");

    // Export PDF: the save dialog gets the report's own name; the file reads back as the
    // four-page head-to-head report of this race.
    ASSERT_TRUE(page->exportButton()->isEnabled());
    page->exportButton()->click();
    ASSERT_TRUE(waitForBackgroundJobs());  // built on a worker
    drainEvents();
    ASSERT_EQ(dialogs->requests.size(), 1u);
    EXPECT_EQ(dialogs->requests.front().suggestedName, "ShadowMatch_vs_Tavo_Mirelson.pdf");
    const QByteArray bytes = savedFile("ShadowMatch_vs_Tavo_Mirelson.pdf");
    ASSERT_FALSE(bytes.isEmpty());
    const PdfProbe pdf(bytes);
    EXPECT_EQ(pdf.pages(), 4);
    const QString all = pdf.allText();
    EXPECT_TRUE(all.contains("Asha")) << all.toStdString();
    EXPECT_TRUE(all.contains("Tavo Mirelson")) << all.toStdString();
    const QString summary = pdf.text(1);
    EXPECT_TRUE(summary.contains("WIN")) << summary.toStdString();
    EXPECT_FALSE(summary.contains("LOSS")) << summary.toStdString();
    EXPECT_TRUE(summary.contains(
        QString::fromStdString("Margin: " + result.formatScore(result.margin()) + " pts")))
        << summary.toStdString();
    // The series table's total row weighs the 60 shots of each side.
    const QRegularExpression totalRow(
        QStringLiteral("Total +%1 +%2-12x +Asha")
            .arg(QRegularExpression::escape(QString::fromStdString(result.userTotalDisplay())),
                 QRegularExpression::escape(
                     QString::fromStdString(result.formatScore(result.opponentTotal)))));
    EXPECT_TRUE(totalRow.match(summary).hasMatch()) << summary.toStdString();
    EXPECT_TRUE(pdf.text(4).contains("All 60 Shots")) << pdf.text(4).toStdString();

    // Back leaves the page for the hub.
    page->backButton()->click();
    drainEvents();
    EXPECT_EQ(qobject_cast<QLabel*>(nav->top())->text(), "academy");
}

}  // namespace
}  // namespace korvex::test
