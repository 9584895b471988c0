// The scoring header's total column in the training games as a player meets it: each game begun
// from its stage screen in the Academy and shot against the stand-in target. Darir Ed sets the
// target beside the game's own total; DU Ruzezuredo judges the last shot against its threshold.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <cstdlib>
#include <string>

#include "academy/academy_modes.h"
#include "app/app_services.h"
#include "core/format.h"
#include "database/database_helper.h"
#include "games/catch_me_service.h"
#include "games/game_progress.h"
#include "games/home_game_hooks.h"
#include "games/ui/game_panel.h"
#include "home/home_texts.h"
#include "home/ui/home_screen.h"
#include "home/ui/home_views.h"
#include "match/match_session.h"
#include "core/theme/theme_service.h"
#include "support/look_checks.h"
#include "support/visible_text.h"
#include "tour/tour_data.h"
#include "tour/tour_fixture.h"

namespace korvex::test {
namespace {

enum class Hue { green, orange, red };

// Pixels of `label` drawn in a clear `hue` (antialiased edges and a dimmed ground keep their
// hue, so the test does not depend on the exact shade the theme picks).
int huePixels(QLabel* label, Hue hue) {
    const QImage picture = label->grab().toImage();
    int n = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y).toHsv();
            if (c.hsvSaturationF() < 0.45 || c.valueF() < 0.35)
                continue;
            const int h = c.hsvHue();
            switch (hue) {
                case Hue::green:
                    n += h >= 95 && h <= 150;
                    break;
                case Hue::orange:
                    n += h >= 22 && h <= 45;
                    break;
                case Hue::red:
                    n += h <= 10 || h >= 350;
                    break;
            }
        }
    return n;
}

// The label's text drawn in `hue` and in no other verdict colour.
::testing::AssertionResult drawnIn(QLabel* label, Hue hue) {
    drainEvents();
    const int wanted = huePixels(label, hue);
    int others = 0;
    for (Hue h : {Hue::green, Hue::orange, Hue::red})
        if (h != hue)
            others += huePixels(label, h);
    if (wanted > 5 && others == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << label->text().toStdString() << "\": " << wanted
                                         << " pixels of the hue, " << others << " of the others";
}

// Neither green, orange nor red: the theme's plain text.
bool plain(QLabel* label) {
    drainEvents();
    return huePixels(label, Hue::green) + huePixels(label, Hue::orange) +
               huePixels(label, Hue::red) ==
           0;
}

// A shot's ring from the centre, on a 10 m face: close in is a high ten, 12 mm out a low score.
constexpr double kCentre = 0.1;
constexpr double kWide = 12.0;

TEST(GameHeaders, DuRuzezuredoJudgesTheLastShotAgainstTheThreshold) {
    Tour tour;
    const Player player = tour.addPlayer("Ines Moreau", EventType::airPistol10m);
    tour.start();
    HomeScreen* home = tour.openGame(player, academy_modes::kChallenger);
    ASSERT_NE(home, nullptr);
    QLabel* value = home->header()->totalLabel();
    QLabel* caption = home->header()->totalCaptionLabel();

    // Before the first shot: the beginner's air pistol threshold, cut to a whole number.
    EXPECT_EQ(value->text(), "≥7");
    EXPECT_EQ(caption->text(), "Min ≥7");
    EXPECT_TRUE(plain(value));
    EXPECT_TRUE(plain(caption));
    EXPECT_EQ(caption->font().weight(), QFont::DemiBold) << caption->styleSheet().toStdString();

    // A pass: the shot's decimal score in green.
    tour.fire(*home, kCentre, 0);
    const Shot pass = *home->lastShot();
    ASSERT_GE(pass.decimalScore, 7.0);
    EXPECT_EQ(value->text(), QString::fromStdString(format::fixed(pass.decimalScore, 1)));
    EXPECT_TRUE(drawnIn(value, Hue::green));
    EXPECT_EQ(caption->text(), "Min ≥7");

    // A miss of the threshold: red (the game is lost; the header still tells why).
    tour.fire(*home, kWide * 4, 0);
    const Shot fail = *home->lastShot();
    ASSERT_LT(fail.decimalScore, 7.0);
    EXPECT_EQ(value->text(), QString::fromStdString(format::fixed(fail.decimalScore, 1)));
    EXPECT_TRUE(drawnIn(value, Hue::red));
    // Never the match total and its "Decimal" / "Integer" caption.
    EXPECT_NE(caption->text(), home_texts::totalCaption(home->session().useDecimalScoring()));
}

TEST(GameHeaders, DuRuzezuredoAtTheChampionStageAddsTheTotalItNeeds) {
    // Rows of the game's event table: the rifle keeps one decimal on its threshold.
    struct Case {
        EventType event;
        const char* before;
        const char* caption;
    };
    for (const Case& c : {Case{EventType::airPistol10m, "≥9", "Min ≥9 + 585"},
                          Case{EventType::airRifle10m, "≥10.0", "Min ≥10.0 + 632"}}) {
        SCOPED_TRACE(c.caption);
        Tour tour;
        const Player player = tour.addPlayer("Ola Berg", c.event);
        // A player who has come through to the champion stage.
        const DateTime now = tour.clock.now();
        KXTrainerProgress progress = KXTrainerProgress::newPlayer(player.id, c.event, now);
        progress.currentStage = GameStage::champion;
        for (GameStage s : kGameStages)
            progress.stageUnlockedAt[static_cast<std::size_t>(s)] = now;
        tour.services().database().insertKXTrainerProgress(progress.toMap());
        tour.start();
        HomeScreen* home = tour.openGame(player, academy_modes::kChallenger);
        ASSERT_NE(home, nullptr);
        EXPECT_EQ(home->header()->totalLabel()->text(), c.before);
        EXPECT_EQ(home->header()->totalCaptionLabel()->text(), c.caption);
    }
}

// DU Ruzezuredo's stage and streak stand in the header under the shooter's name, not under the
// header; with the longest name a profile carries and the champion's widest figures the header
// keeps every text whole and readable, from the smallest window to the largest, in both themes.
TEST(GameHeaders, DuRuzezuredoStatusStandsUnderTheShootersName) {
    Tour tour;
    const Player player =
        tour.addPlayer(tour_data::longNames().name, EventType::airRifle10m);
    const DateTime now = tour.clock.now();
    KXTrainerProgress progress =
        KXTrainerProgress::newPlayer(player.id, EventType::airRifle10m, now);
    progress.currentStage = GameStage::champion;
    progress.currentStreak = 23;
    for (GameStage s : kGameStages)
        progress.stageUnlockedAt[static_cast<std::size_t>(s)] = now;
    tour.services().database().insertKXTrainerProgress(progress.toMap());
    tour.start();
    HomeScreen* home = tour.openGame(player, academy_modes::kChallenger);
    ASSERT_NE(home, nullptr);
    ScoringHeader* header = home->header();
    auto* status = home->findChild<GamePanel*>();
    ASSERT_NE(status, nullptr);
    ASSERT_TRUE(waitUntil([status] { return status->isVisible(); }));
    EXPECT_EQ(status->parentWidget(), header) << "the status is not in the scoring header";
    EXPECT_EQ(header->status(), status);
    EXPECT_EQ(status->headline()->text(), "23/10");
    EXPECT_EQ(status->findChild<QLabel*>(QStringLiteral("gamePanelBadge"))->text(), "CHAMPION");
    EXPECT_EQ(header->totalCaptionLabel()->text(), "Min ≥10.0 + 632");

    for (const bool dark : {false, true}) {
        useTheme(ThemeService::instance(), dark);
        for (const QSize size : {QSize(1024, 768), QSize(1280, 800), QSize(1366, 768),
                                 QSize(1920, 1080)}) {
            SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()) +
                         (dark ? " dark" : " light"));
            tour.window().resize(size);
            drainEvents();
            home->finishAnimations();
            drainEvents();
            QLabel* name = header->nameLabel();
            // Under the name, starting where it starts; wholly inside the header, clear of the
            // total column.
            EXPECT_GE(status->geometry().top(), name->geometry().bottom());
            EXPECT_LE(std::abs(status->geometry().left() - name->geometry().left()), 2);
            EXPECT_TRUE(header->rect().contains(status->geometry()));
            EXPECT_LT(status->geometry().right(), header->totalLabel()->geometry().left());
            EXPECT_LT(status->geometry().right(), header->totalCaptionLabel()->geometry().left());
            EXPECT_GE(status->width(), status->sizeHint().width()) << "the status is squeezed";
            // Where the row is short the photo gives way, never below half its size.
            EXPECT_GE(header->photo()->width(), header->content().photoDiameter / 2);
            const auto cut = clippedTexts(header);
            EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);
            const auto faint = describe(checkContrast(header));
            EXPECT_TRUE(faint.empty()) << ::testing::PrintToString(faint);
            const auto covered = describe(checkCovered(header));
            EXPECT_TRUE(covered.empty()) << ::testing::PrintToString(covered);
        }
    }
}

// Darir Ed's header tells the game's figure as its tracker does: the combined total in the
// game's scale (whole rings on the air pistol) against the target, green once that figure has
// reached it, whatever the Decimal switch shows of the match. With the switch on, the match's
// decimal total passes the target well before the whole rings the game counts do; the header
// neither shows it nor turns green by it.
TEST(GameHeaders, DarirEdsHeaderAndTrackerTellOneFigureInTheGamesScale) {
    Tour tour;
    tour.shotPaceSeconds = 5;
    const Player player = tour.addPlayer("Ravi Nair", EventType::airPistol10m);
    tour.start();
    HomeScreen* home = tour.openGame(player, academy_modes::kCatchMe);
    ASSERT_NE(home, nullptr);
    CatchMeService* game = CatchMeService::instance();
    ASSERT_TRUE(game && waitUntil([game] { return game->session().has_value(); }));
    QLabel* value = home->header()->totalLabel();
    QLabel* caption = home->header()->totalCaptionLabel();
    auto* tracker = home->findChild<QLabel*>(QStringLiteral("gamePanelHeadline"));
    ASSERT_NE(tracker, nullptr);
    // The shooter shows the match in decimals.
    if (!home->session().useDecimalScoring())
        home->header()->decimalSwitch()->click();
    drainEvents();
    ASSERT_TRUE(home->session().useDecimalScoring());

    auto combined = [&] { return game->session()->combinedTotal(); };
    auto target = [&] { return game->session()->targetScore; };
    // Header and tracker, read off the screen, tell the game's own figure in its scale.
    auto expectOneFigure = [&](const char* when) {
        SCOPED_TRACE(when);
        drainEvents();
        const CatchMeSession& s = *game->session();
        const QString shown = QString::fromStdString(s.formatScore(s.combinedTotal()));
        const QString goal = QString::fromStdString(s.formatScore(s.targetScore));
        EXPECT_EQ(value->text(), shown);
        EXPECT_FALSE(value->text().contains(u'.'));  // whole rings, as the pistol's game counts
        EXPECT_EQ(caption->text(), QStringLiteral("Target: ") + goal);
        if (!s.isTargetReached)
            EXPECT_EQ(tracker->text(), QStringLiteral("Total: ") + shown + QStringLiteral(" / ") + goal);
        EXPECT_TRUE(plain(value));
        EXPECT_TRUE(drawnIn(caption, s.combinedTotal() >= s.targetScore ? Hue::green : Hue::orange));
    };

    expectOneFigure("before the opponent's head start");
    ASSERT_TRUE(tour.takeOverCatchMe(*home));
    EXPECT_GT(home->session().totalScore(), 0);
    expectOneFigure("after the head start");

    // Tens until the game's total reaches the target; on the way the match's decimal total
    // passes it first, and the header stays orange on the game's figure.
    bool decimalAheadOfTheGame = false;
    for (int i = 0; i < 60 && game->session() && combined() < target(); ++i) {
        tour.fire(*home, 0, kCentre);
        if (HasFatalFailure())
            return;
        if (combined() < target() && home->session().totalDecimalScore() >= target()) {
            decimalAheadOfTheGame = true;
            EXPECT_NE(value->text(), home_texts::totalValue(true, home->session().totalDecimalScore(),
                                                            home->session().totalScore()));
            expectOneFigure("the match's decimal total past the target, the game's short of it");
        }
    }
    EXPECT_TRUE(decimalAheadOfTheGame);
    ASSERT_GE(combined(), target());
    expectOneFigure("the target reached");
    EXPECT_EQ(tracker->text(), QStringLiteral("TARGET REACHED!"));
    EXPECT_EQ(caption->font().weight(), QFont::Bold);

    // The switch turns the match's figures, not the game's.
    const QString before = value->text() + caption->text();
    home->header()->decimalSwitch()->click();
    drainEvents();
    ASSERT_FALSE(home->session().useDecimalScoring());
    EXPECT_EQ(value->text() + caption->text(), before);
    expectOneFigure("the switch off");
}

}  // namespace
}  // namespace korvex::test
