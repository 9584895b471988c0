// A Shadow Finals race from the scoring screen on: the match opened with its opponent in the
// configuration, as the picker hands it over, the final's commands run by its controller, 24 shots
// from the stand-in target, the stored race, the result page in the match screen's place and its
// PDF.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

#include <chrono>

#include "app/shadow_routes.h"
#include "core/clock.h"
#include "match/event_flows.h"
#include "match/finals_controller.h"
#include "shadow/pdf/shadow_finals_pdf_generator.h"
#include "shadow/shadow_finals_home_hooks.h"
#include "shadow/shadow_finals_service.h"
#include "shadow/shadow_test_support.h"
#include "shadow/ui/shadow_finals_gap_widget.h"
#include "shadow/ui/shadow_finals_result_screen.h"
#include "shadow_e2e_test_support.h"
#include "support/background_jobs.h"

namespace korvex::test {
namespace {

// The recorded final: 10.0 to 10.7 in turn (248.4 over 24).
std::vector<double> recordedScores() {
    std::vector<double> scores;
    for (int i = 0; i < 24; ++i)
        scores.push_back(10.0 + 0.1 * (i % 8));
    return scores;
}

class ShadowFinalsEndToEnd : public ShadowRaceFixture {
public:
    ShadowFinalsEndToEnd() {
        ShadowFinalsService::setInstance(&race);
        // The result page as the program builds it.
        opener->setShadowFinalsResultPage(shadowFinalsResultPage(*nav, db.get()));
    }
    ~ShadowFinalsEndToEnd() override {
        nav.reset();
        ShadowFinalsService::setInstance(nullptr);
    }

    static void toFire(HomeScreen& home) { ASSERT_TRUE(runFinalsToFire(home)) << "no fire command"; }

    ShadowFinalsService race;
};

TEST_F(ShadowFinalsEndToEnd, ATwentyFourShotFinalFromTheScoringScreenToThePdf) {
    const FinalsEntry opponent = recordedFinal(recordedScores());
    MatchConfig config = MatchConfig::fromMode(MatchMode::shadowFinals, screenPlayer());
    config =
        config.copyWith(EventType::airRifle10m, {.competitionEventCode = std::string("ARM"),
                                                 .shadowFinalsOpponent = opponent,
                                                 .shadowFinalsTier = std::string("World Cup")});
    // The picker's START puts the scoring screen in its own place.
    nav->push([] { return new QLabel(QStringLiteral("picker")); });
    const int depth = nav->depth();
    nav->replaceTop([&] { return opener->makeHomeScreen(config, std::nullopt); });
    QPointer<HomeScreen> home = scoringScreen();
    ASSERT_TRUE(home);
    auto* hooks = home->findChild<ShadowFinalsHomeHooks*>();
    ASSERT_NE(hooks, nullptr);
    ASSERT_TRUE(hooks->isRacing());
    ASSERT_TRUE(race.isActive());
    ASSERT_NE(home->findChild<ShadowFinalsGapWidget*>(), nullptr);
    const std::string sessionId = home->session().sessionId();

    double userTotal = 0;
    int userShots = 0;
    QObject::connect(&home->session(), &MatchSession::shotFiled, home, [&](const Shot& shot, int) {
        if (shot.type == ShotType::match) {
            userTotal += shot.decimalScore;
            ++userShots;
        }
    });

    connectScreen(*home);
    fireAt(*home, 3.0, 2.0);  // a sighting shot: nothing of the race
    drainEvents();
    EXPECT_EQ(race.shotsRevealed(), 0);
    EXPECT_FALSE(hooks->revealTimer().isActive());

    // Each opponent shot is on the target before the shooter's: at its "Start", or a second
    // after each of the first four shots of a five-shot series.
    for (int shot = 1; shot <= 24; ++shot) {
        toFire(*home);
        ASSERT_TRUE(home) << shot;
        ASSERT_EQ(race.shotsRevealed(), shot) << shot;
        fireAt(*home, 0.5, 0.2 * (shot % 3));
        if (shot == 24)
            break;
        drainEvents();
        const bool delayed = shot <= 10 && shot % 5 != 0;
        ASSERT_EQ(hooks->revealTimer().isActive(), delayed) << shot;
        if (delayed) {
            // The reveal's handler, called as its timer would a second on.
            FakeClock later(Clock::nowLocal().add(std::chrono::milliseconds(
                ShadowFinalsHomeHooks::kRevealDelayMs)));
            ScopedClock scoped(later);
            hooks->onRevealTimer();
        }
    }

    // The last shot ends the final: the race is stored under this match and the result page
    // takes the scoring screen's place once the match is saved.
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<ShadowFinalsResultScreen*>(nav->top()); }));
    drainEvents();
    EXPECT_FALSE(home);
    EXPECT_EQ(nav->depth(), depth);
    ASSERT_EQ(userShots, 24);
    double opponentTotal = 0;
    for (double s : recordedScores())
        opponentTotal += s;
    const auto rows = db->getShadowFinalsSessionsForPlayer(screenPlayer().id);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("sessionId"), sessionId);
    EXPECT_EQ(rows[0].at("opponentName"), opponent.name);
    EXPECT_EQ(rows[0].at("eventCode"), "ARM");
    EXPECT_EQ(rows[0].at("competitionTier"), "World Cup");
    EXPECT_NEAR(rows[0].at("userTotal").get<double>(), userTotal, 1e-6);
    EXPECT_NEAR(rows[0].at("opponentTotal").get<double>(), opponentTotal, 1e-6);
    EXPECT_EQ(rows[0].at("isWin").get<double>(), 1);

    auto* page = qobject_cast<ShadowFinalsResultScreen*>(nav->top());

    // Export PDF: five landscape pages with both names and the verdict.
    ASSERT_TRUE(page->exportButton()->isEnabled());
    page->exportButton()->click();
    ASSERT_TRUE(waitForBackgroundJobs());  // built on a worker
    drainEvents();
    ASSERT_EQ(dialogs->requests.size(), 1u);
    const QString name = ShadowFinalsPdfGenerator::fileName(opponent.name);
    EXPECT_EQ(name, "ShadowFinals_vs_Mirela_Odaskova.pdf");
    EXPECT_EQ(dialogs->requests.front().suggestedName, name);
    const QByteArray bytes = savedFile(name);
    ASSERT_FALSE(bytes.isEmpty());
    const PdfProbe pdf(bytes);
    EXPECT_EQ(pdf.pages(), 5);
    EXPECT_TRUE(pdf.pageSize().startsWith("842 x 595")) << pdf.pageSize().toStdString();
    const QString summary = pdf.text(1);
    EXPECT_TRUE(summary.contains("Asha")) << summary.toStdString();
    EXPECT_TRUE(summary.contains("Mirela Odaskova")) << summary.toStdString();
    EXPECT_TRUE(summary.contains("WIN")) << summary.toStdString();
    EXPECT_FALSE(summary.contains("LOSS")) << summary.toStdString();
    // The table's total row weighs the 24 shots of each side.
    const QRegularExpression totalRow(
        QStringLiteral("Total +%1 +%2 +Asha")
            .arg(QString::number(userTotal, 'f', 1), QString::number(opponentTotal, 'f', 1)));
    EXPECT_TRUE(totalRow.match(summary).hasMatch()) << summary.toStdString();

    page->backButton()->click();
    drainEvents();
    EXPECT_EQ(qobject_cast<QLabel*>(nav->top())->text(), "academy");
}

}  // namespace
}  // namespace korvex::test
