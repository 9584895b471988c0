/*
 * Checks the standings shown at a break in a final, opened over a scoring screen through the
 * navigator. A break has two outcomes: while the shooter is still in, the panel runs a timer that
 * continues by itself; once the shooter is out, it waits for the button. Either way, closing must
 * report back once and remove the panel, which is looked up afresh after pending events to see
 * whether it is still there.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include "academy/ui/competition_result_pages.h"
#include "academy/ui/kx_finals_standings_dialog.h"
#include "support/look_checks.h"
#include "support/visible_text.h"
#include "ui/navigator.h"

namespace korvex::test {
namespace {

// Opening and closing finish through queued events, and deleteLater() needs its events sent by
// hand here as no event loop runs. Repeating it covers work that the first pass leaves queued.
void flush() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Builds the standings for either outcome. The flag changes the banner, the timer and the button,
// while the rows stay the same: Ana fourth, the eighth struck out in round 1.
KXFinalsBreakStandings atBreak(bool shooterOut) {
    KXFinalsBreakStandings s;
    s.title = "Standings after Series 3";
    s.stageLine = "Elimination";
    s.shooterOut = shooterOut;
    s.banner = shooterOut ? "YOU HAVE BEEN ELIMINATED" : "Finalist 7 ELIMINATED  -  8th Place";
    s.bannerIsUser = shooterOut;
    for (int i = 1; i <= 8; ++i) {
        KXFinalsBreakStandings::Row row;
        row.position = i;
        row.nation = "ARM";
        row.name = i == 4 ? "Ana" : "Finalist " + std::to_string(i);
        row.isUser = i == 4;
        // Puts a digit between "1" and ".4", so the totals read "19.4" for first down to "12.4"
        // for eighth.
        row.totalText = "1" + std::to_string(10 - i) + ".4";
        row.isEliminated = i == 8;
        row.roundText = i == 8 ? "Rd1" : "";
        s.rows.push_back(row);
    }
    // Zero seconds goes with an empty line of text: no timer and nothing said about one.
    s.autoContinueSeconds = shooterOut ? 0 : KXFinalsBreakStandings::kEliminationSeconds;
    s.autoContinueText = shooterOut ? "" : "Auto-continuing in 30s...";
    s.buttonText = shooterOut ? "View Results" : "Continue";
    return s;
}

class StandingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        useSourceAssets();
        nav.resize(1024, 768);
        nav.show();
        nav.push([] {
            auto* w = new QWidget;
            w->setObjectName("scoringScreen");
            return w;
        });
        flush();
    }
    // Events are worked off first, so that a panel just opened is there and one just closed is
    // gone; null then means closed. The search starts from the navigator's window, since the panel
    // lies over the pages.
    KXFinalsStandingsPanel* panel() {
        flush();
        return nav.window()->findChild<KXFinalsStandingsPanel*>();
    }
    Navigator nav;
};

TEST_F(StandingsDialogTest, StillInAutoContinuesOnceAfterThirtySeconds) {
    NavigatorCompetitionPages pages(nav);
    int closed = 0;
    pages.showKXFinalsStandings(atBreak(false), [&closed] { ++closed; });
    KXFinalsStandingsPanel* p = panel();
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->autoContinueRunning());
    // In milliseconds: the 30 seconds that the line of text promises.
    EXPECT_EQ(p->autoContinueInterval(), 30000);
    EXPECT_EQ(p->findChild<QLabel*>("eliminationBanner")->text(),
              "Finalist 7 ELIMINATED  -  8th Place");
    EXPECT_EQ(p->findChild<QLabel*>("autoContinueLine")->text(), "Auto-continuing in 30s...");
    EXPECT_EQ(p->findChild<QPushButton*>("standingsButton")->text(), "Continue");
    // Rows are counted from 0 here, so row 7 is eighth place, the one going out, and row 3 is Ana,
    // who is still in.
    EXPECT_TRUE(p->findChild<QLabel*>("row7_2")->font().strikeOut());
    EXPECT_FALSE(p->findChild<QLabel*>("row3_2")->font().strikeOut());
    auto findings = missingGlyphs(p);
    auto clipped = clippedTexts(p, QStringLiteral("kx_standings"));
    findings.insert(findings.end(), clipped.begin(), clipped.end());
    EXPECT_TRUE(findings.empty()) << findings.front();

    // Continues at once instead of waiting half a minute for the timer. `p` must not be used after
    // the flush, as the panel is gone by then.
    p->autoContinue();
    flush();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(panel(), nullptr);
}

TEST_F(StandingsDialogTest, ShooterOutHasNoTimerAndWaitsForViewResults) {
    NavigatorCompetitionPages pages(nav);
    int closed = 0;
    pages.showKXFinalsStandings(atBreak(true), [&closed] { ++closed; });
    KXFinalsStandingsPanel* p = panel();
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->autoContinueRunning());
    // The line must be missing altogether, not just empty.
    EXPECT_EQ(p->findChild<QLabel*>("autoContinueLine"), nullptr);
    EXPECT_EQ(p->findChild<QLabel*>("eliminationBanner")->text(), "YOU HAVE BEEN ELIMINATED");
    // panel() has already run the pending events, so this shows that opening alone does not close
    // the standings.
    EXPECT_EQ(closed, 0);
    p->findChild<QPushButton*>("standingsButton")->click();
    flush();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(panel(), nullptr);
}

// The standings draw their own dark card over the scoring screen: every text on it reads, in
// both outcomes (once the dialog's white default card covered it, white text on white).
TEST_F(StandingsDialogTest, EveryTextReadsOnTheDarkCard) {
    for (const bool out : {false, true}) {
        NavigatorCompetitionPages pages(nav);
        pages.showKXFinalsStandings(atBreak(out), [] {});
        KXFinalsStandingsPanel* p = panel();
        ASSERT_TRUE(p);
        const auto found = describe(checkContrast(p));
        EXPECT_TRUE(found.empty()) << (out ? "out: " : "in: ") << found.size() << " texts, first "
                                   << (found.empty() ? "" : found.front());
        // Closes this panel before the next outcome opens its own, as panel() could otherwise find
        // the earlier one.
        p->findChild<QPushButton*>("standingsButton")->click();
        flush();
    }
}

}  // namespace
}  // namespace korvex::test
