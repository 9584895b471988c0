/*
 * Drives the stage selection screens of three games as widgets in a window, over a temporary
 * database and a fake clock. A test writes the rows it needs first, because the screen loads them
 * once it is pushed; open() then runs the queued load and ends the animations. Results are read
 * from labels, object names, pixels and accessors. Taps go in as mouse clicks, and their effect
 * shows in the lists that the service callbacks fill or in the navigator's pages. Checks common to
 * the games run once per row of kGames, while the others open the game whose panel they examine.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "core/clock.h"
#include "database/database_helper.h"
#include "database/sql.h"
#include "games/catch_me_service.h"
#include "games/kx_spread_service.h"
#include "games/kx_trainer_service.h"
#include "games/ui/game_glyphs.h"
#include "games/ui/stage_screen.h"
#include "support/test_support.h"
#include "support/visible_text.h"
#include "ui/app_fonts.h"
#include "ui/navigator.h"

namespace korvex {
namespace {

using namespace test;

// Returns the label texts a user could read below root. isVisibleTo(root) asks whether a label
// would show if root itself did, so a card that is scrolled away still reports its texts, while
// labels hidden inside it are left out. Labels named "icon" are skipped because they hold glyphs
// and not words.
QStringList texts(QWidget* root) {
    QStringList out;
    for (QLabel* l : root->findChildren<QLabel*>())
        if (l->objectName() != QLatin1String("icon") && l->isVisibleTo(root))
            out << l->text();
    return out;
}

// Counts pixels by the sum of the three channel differences, which must stay strictly below the
// tolerance. With the default 60, a pixel off by 20, 20 and 19 counts (59), and one off by 20, 20
// and 20 does not. The slack takes in the blended edges of drawn text.
int countNear(const QImage& image, const QColor& want, int tolerance = 60) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) +
                    std::abs(c.blue() - want.blue()) <
                tolerance)
                ++n;
        }
    return n;
}

// A temporary database with the three services, a navigator holding a page below, and a fake
// scoring screen that records the configuration it was opened with.
class StageScreenTest : public ::testing::Test {
protected:
    // The initialisers rely on the order of the members: the folder must exist before the database
    // opens in it, and the services keep to the database and the clock declared above them. The
    // constant 0.5 handed to the third service makes whatever it derives from that number
    // repeatable.
    StageScreenTest()
        : db(QString::fromStdString(folder.path("db"))),
          trainer(db, &clock),
          spread(db, &clock),
          catchMe(db, &clock, [] { return 0.5; }) {
        // The shared instance points at a member of this fixture, so the destructor has to clear
        // it before the member goes.
        DatabaseHelper::setInstance(&db);
        useSourceAssets();
        AppFonts::ensureLoaded();
        // The window becomes the navigator's parent and would delete it with itself; the
        // destructor gets there first.
        window.setCentralWidget(nav);
        window.resize(1280, 800);
        // This page lies at depth 1, so a stage screen opened over it makes the depth 2, and
        // leaving that screen must bring this one back on top.
        below = nav->push([] { return new QLabel("Academy"); });
        window.show();
        player.id = "p1";
        player.name = "Asha";
        player.age = 19;
        player.pin = "1234";
        player.eventType = EventType::airRifle10m;
        db.insertPlayer(player);
    }
    // Deletes the navigator, and the pages in it, while the services and the recording lists are
    // still alive, since the pages hold pointers and callbacks into them. A deleted child leaves
    // its Qt parent, so the window does not delete it a second time.
    ~StageScreenTest() override {
        delete nav;
        nav = nullptr;
        DatabaseHelper::setInstance(nullptr);
    }

    // Both callbacks capture the fixture and append to its lists, so a test sees what the screen
    // asked for without a real scoring or certificate page. The pointers are borrowed, and the
    // fixture must outlive each screen built from them.
    StageScreenServices services() {
        return {.trainer = &trainer,
                .spread = &spread,
                .catchMe = &catchMe,
                .navigator = nav,
                .makeHomeScreen =
                    [this](const MatchConfig& c) {
                        started.push_back(c);
                        return new QLabel("Scoring");
                    },
                .viewCertificate = [this](const KXTrainerCertificate& c) { viewed.push_back(c); }};
    }

    // Opens a game's screen in its settled state. Progress and certificates have to be stored
    // before this call, as the load runs inside it.
    GameStageScreen* open(GameKind game) {
        auto* screen = static_cast<GameStageScreen*>(
            nav->push([&] { return GameScreens(services()).makeStageScreen(game, player); }));
        // The screen is still loading when push returns, so this first pass runs the load. The
        // content it builds may start animations, which are then brought to their end, and the
        // second pass delivers what that posted. Without these steps grabs and clicks could meet a
        // half-shown card.
        drainEvents();
        finishRunningAnimations(screen);
        drainEvents();
        return screen;
    }

    // A stored progress for the player's event, at `stage` with `streak`, every stage up to it
    // unlocked.
    void storeProgress(GameKind game, GameStage stage, long long streak, long long best = 0,
                       std::optional<DateTime> bestDate = {}, long long sessions = 8,
                       long long wins = 1) {
        GameProgress p;
        const DateTime now = clock.now();
        // The lambda works on the common base, so the three games get the same values whichever
        // progress type is stored. It captures by reference and is used before the function
        // returns.
        const auto fill = [&](GameProgress& g) {
            g.currentStage = stage;
            g.currentStreak = streak;
            g.totalSessions = sessions;
            g.totalWins = wins;
            // Compares enum values, so this depends on the stages being declared from lowest to
            // highest. For pro it also stamps the stages before it; later ones keep what newPlayer
            // gave them.
            for (GameStage s : kGameStages)
                if (s <= stage)
                    g.stageUnlockedAt[static_cast<std::size_t>(s)] = now;
            // The best streak goes to the current stage alone. With the default 0 and no date,
            // that stage has no personal best to show.
            g.bestStreakPerStage[static_cast<std::size_t>(stage)] = best;
            g.bestStreakAchievedAt[static_cast<std::size_t>(stage)] = bestDate;
        };
        switch (game) {
            case GameKind::kxTrainer: {
                // This factory takes the player id first and the event second, while the two below
                // take the event first.
                auto k = KXTrainerProgress::newPlayer(player.id, player.currentEventType(), now);
                fill(k);
                db.insertKXTrainerProgress(k.toMap());
                break;
            }
            case GameKind::kxSpread: {
                auto k = KXSpreadProgress::newPlayer(player.currentEventType(), player.id, now);
                fill(k);
                db.insertKXSpreadProgress(k.toMap());
                break;
            }
            case GameKind::catchMe: {
                auto k = CatchMeProgress::newPlayer(player.currentEventType(), player.id, now);
                fill(k);
                db.insertCatchMeProgress(k.toMap());
                break;
            }
        }
    }

    // Declared first and so destroyed last, after the database that keeps its file there.
    TempFolder folder;
    FakeClock clock{DateTime::local(2025, 3, 1, 10)};
    ScopedClock scopedClock{clock};
    DatabaseHelper db;
    KXTrainerService trainer;
    KXSpreadService spread;
    CatchMeService catchMe;
    QMainWindow window;
    Navigator* nav = new Navigator;
    QWidget* below = nullptr;
    Player player;
    std::vector<MatchConfig> started;
    std::vector<KXTrainerCertificate> viewed;
};

// One row per game: name becomes the test's suffix and part of the label for clipped texts,
// currentChip is the word on the card of the stage being played, and mode is what a started match
// must carry.
struct GameCase {
    const char* name;
    GameKind game;
    const char* currentChip;
    MatchMode mode;
};

const GameCase kGames[] = {
    {"trainer", GameKind::kxTrainer, "ACTIVE", MatchMode::kxAcademy},
    {"spread", GameKind::kxSpread, "ACTIVE", MatchMode::kxSpread},
    {"catchMe", GameKind::catchMe, "CURRENT", MatchMode::catchMe},
};

class EveryStageScreen : public StageScreenTest, public ::testing::WithParamInterface<GameCase> {};

// Nothing is stored beforehand, so the load has to supply a new progress by itself, with neither
// an error nor an empty result.
TEST_P(EveryStageScreen, ANewProgressUnlocksOnlyBeginnerInItsColour) {
    GameStageScreen* screen = open(GetParam().game);
    ASSERT_FALSE(screen->isLoading());
    ASSERT_FALSE(screen->errorText().has_value());
    ASSERT_TRUE(screen->progress().has_value());
    for (GameStage s : kGameStages) {
        QWidget* card = screen->stageCard(s);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->isEnabled(), s == GameStage::beginner) << static_cast<int>(s);
    }
    QWidget* beginner = screen->stageCard(GameStage::beginner);
    EXPECT_TRUE(texts(beginner).contains(GetParam().currentChip));
    EXPECT_FALSE(texts(screen->stageCard(GameStage::amateur)).contains(GetParam().currentChip));
    // Green on the open Beginner card, none on a locked card (grey there).
    const QColor green = games_ui::stageColour(GameStage::beginner);
    // The margin of 150 pixels asks for a real coloured area, not a few stray dots. The locked
    // card is searched with half the tolerance, 30, because its greys must not pass for a
    // washed-out stage colour.
    EXPECT_GT(countNear(beginner->grab().toImage(), green), 150);
    const QImage locked = screen->stageCard(GameStage::amateur)->grab().toImage();
    EXPECT_EQ(countNear(locked, games_ui::stageColour(GameStage::amateur), 30), 0);
    EXPECT_EQ(countNear(locked, green, 30), 0);
    // No personal best yet.
    EXPECT_EQ(screen->findChild<QWidget*>("personalBest"), nullptr);

    // A locked card ignores a tap; the open one starts the game's match in place of the screen.
    QTest::mouseClick(screen->stageCard(GameStage::pro), Qt::LeftButton);
    // Qt does not hand mouse presses to a disabled widget's click handling, so the list must still
    // be empty here. This is checked before the open card is clicked, otherwise the two taps could
    // not be told apart.
    EXPECT_TRUE(started.empty());
    QTest::mouseClick(beginner, Qt::LeftButton);
    drainEvents();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].mode, GetParam().mode);
    EXPECT_EQ(started[0].eventType, EventType::airRifle10m);
    EXPECT_EQ(started[0].totalShots, 60);
    // The bottom page and the scoring page make 2. Had the match been pushed on top of the stage
    // screen, the depth would be 3.
    EXPECT_EQ(nav->depth(), 2);
}

TEST_P(EveryStageScreen, NothingIsCutAndEveryGlyphIsDrawable) {
    // Champion at 9 wins with a dated best fills the screen with much of its optional content:
    // unlocked cards, the olympic panel and the personal best.
    storeProgress(GetParam().game, GameStage::champion, 9, 9, clock.now());
    GameStageScreen* screen = open(GetParam().game);
    const auto missing = atEachSize(&window, screenSizes(), [&] { return missingGlyphs(screen); });
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
    const auto cut = atEachSize(&window, screenSizes(), [&] {
        return clippedTexts(screen, QStringLiteral("stage-") + GetParam().name);
    });
    EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);
}

TEST_P(EveryStageScreen, AFailedLoadShowsTheErrorAndGoBackLeaves) {
    db.database();
    // Dropping the three tables lets one body serve each game. The rows' tables must be gone
    // before open(), since the load happens there.
    sql::execute(db.database(), "DROP TABLE IF EXISTS kx_trainer_progress");
    sql::execute(db.database(), "DROP TABLE IF EXISTS kx_spread_progress");
    sql::execute(db.database(), "DROP TABLE IF EXISTS catch_me_progress");
    GameStageScreen* screen = open(GetParam().game);
    ASSERT_TRUE(screen->errorText().has_value());
    const std::string name = GetParam().game == GameKind::catchMe    ? "Darir Ed"
                             : GetParam().game == GameKind::kxSpread ? "ZA Zevore"
                                                                     : "DU Ruzezuredo";
    // rfind with position 0 can match at the very start alone, so this is a prefix test. Two
    // wordings are accepted, and the second is followed by a detail that the test leaves open.
    EXPECT_TRUE(screen->errorText()->rfind("Failed to load " + name, 0) == 0 ||
                screen->errorText()->rfind("Error loading " + name + ": ", 0) == 0)
        << *screen->errorText();
    auto* goBack = screen->findChild<QPushButton*>("stageGoBack");
    ASSERT_NE(goBack, nullptr);
    QTest::mouseClick(goBack, Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(nav->top(), below);
}

// The generated suffix has to be unique and made of letters and digits, so a name with a space
// cannot be used in kGames.
INSTANTIATE_TEST_SUITE_P(Games, EveryStageScreen, ::testing::ValuesIn(kGames),
                         [](const auto& info) { return std::string(info.param.name); });

// A tap on an unlocked earlier card does not move the player back: the stored stage is still pro
// afterwards.
TEST_F(StageScreenTest, TappingAnEarlierCardStartsTheMatchAtTheCurrentStage) {
    storeProgress(GameKind::kxTrainer, GameStage::pro, 2);
    GameStageScreen* screen = open(GameKind::kxTrainer);
    EXPECT_TRUE(texts(screen->stageCard(GameStage::pro)).contains("Progress: 2/5 wins"));
    QTest::mouseClick(screen->stageCard(GameStage::amateur), Qt::LeftButton);
    drainEvents();
    ASSERT_EQ(started.size(), 1u);
    // The stage is not in the configuration: the scoring screen starts the progress's stage.
    EXPECT_EQ(started[0].mode, MatchMode::kxAcademy);
    EXPECT_EQ(trainer.progress()->currentStage, GameStage::pro);
}

// Expected panel for a streak against the 10 wins needed. The text keeps the true count, while the
// bar stops at its end: 9 gives 900 of 1000, and 13 gives "13/10" but still 1000.
struct ChampionCase {
    long long streak;
    const char* heading;
    const char* count;
    int fill;  // of 1000
};

TEST_F(StageScreenTest, ChampionOlympicPanelAtStreaks9_10_13) {
    for (const ChampionCase& c : {ChampionCase{9, "Olympic Level Progress", "9/10", 900},
                                  ChampionCase{10, "OLYMPIC LEVEL UNLOCKED!", "10/10", 1000},
                                  ChampionCase{13, "OLYMPIC LEVEL UNLOCKED!", "13/10", 1000}}) {
        // Each round stores a progress for the same player and event, so the row of the round
        // before must go first.
        sql::execute(db.database(), "DELETE FROM kx_trainer_progress");
        storeProgress(GameKind::kxTrainer, GameStage::champion, c.streak);
        GameStageScreen* screen = open(GameKind::kxTrainer);
        auto* heading = screen->findChild<QLabel*>("olympicHeading");
        ASSERT_NE(heading, nullptr) << c.streak;
        EXPECT_EQ(heading->text(), c.heading);
        EXPECT_EQ(screen->findChild<QLabel*>("olympicCount")->text(), c.count);
        EXPECT_EQ(screen->findChild<QProgressBar*>("olympicBar")->value(), c.fill);
        const QStringList shown = texts(screen->stageCard(GameStage::champion));
        EXPECT_TRUE(shown.contains("Dual Criteria Requirements:"));
        EXPECT_TRUE(shown.contains("Every shot ≥10.0"));
        EXPECT_TRUE(shown.contains("Total score ≥632.0"));
        // Takes the screen off again so that the next round opens over the bottom page and not
        // over an old panel.
        nav->pop();
        drainEvents();
    }
}

TEST_F(StageScreenTest, PersonalBestShowsItsRelativeDateAndMessage) {
    // The clock stands at 10:00 on 1 March 2025, so 30 hours earlier is 04:00 on 28 February, the
    // day before. The streak of 3 against a best of 4 leaves one win to tie. The best is not
    // capped at the stage's 3 wins, hence "4/3".
    storeProgress(GameKind::kxTrainer, GameStage::amateur, 3, 4,
                  clock.now().subtract(std::chrono::hours(30)));
    GameStageScreen* screen = open(GameKind::kxTrainer);
    ASSERT_NE(screen->findChild<QWidget*>("personalBest"), nullptr);
    EXPECT_EQ(screen->findChild<QLabel*>("personalBestDate")->text(), "Yesterday");
    EXPECT_EQ(screen->findChild<QLabel*>("personalBestMessage")->text(),
              "One win away from tying your record!");
    EXPECT_TRUE(texts(screen).contains("Personal Best: 4/3 wins"));
}

TEST_F(StageScreenTest, AchievementsStripHoldsEveryGamesCertificatesNewestFirst) {
    storeProgress(GameKind::kxTrainer, GameStage::amateur, 0);
    const auto older = KXTrainerCertificate::stageCompletion(
        player.id, player.currentEventType(), GameStage::beginner, 60, 60, std::chrono::minutes(40),
        8.0, std::nullopt, DateTime::local(2025, 2, 1, 9));
    KXSpreadSession spreadSession;
    spreadSession.playerId = player.id;
    spreadSession.eventType = player.currentEventType();
    spreadSession.stage = GameStage::beginner;
    spreadSession.totalShots = 60;
    const auto newer = KXTrainerCertificate::kxSpreadStageCompletion(
        spreadSession, std::nullopt, DateTime::local(2025, 2, 20, 9));
    // The older certificate is stored first, so rows shown in the order of insertion would fail
    // the test.
    db.insertKXTrainerCertificate(older.toMap());
    db.insertKXTrainerCertificate(newer.toMap());
    GameStageScreen* screen = open(GameKind::kxTrainer);
    ASSERT_EQ(screen->certificates().size(), 2u);
    EXPECT_EQ(screen->findChild<QLabel*>("achievementCountText")->text(), "2 Certificates");
    // The search is limited to direct children of the row, whose order is the order in which the
    // cards were added.
    const QList<QAbstractButton*> cards =
        screen->findChild<QWidget*>("achievementRow")
            ->findChildren<QAbstractButton*>("certificateCard", Qt::FindDirectChildrenOnly);
    ASSERT_EQ(cards.size(), 2);
    EXPECT_TRUE(texts(cards[0]).contains("ZA Zevore Stage"));
    EXPECT_TRUE(texts(cards[0]).contains("Feb 20, 2025"));
    EXPECT_TRUE(texts(cards[1]).contains("Stage Completion"));
    // Clicking the second card proves that each card opens its own certificate and not simply the
    // newest.
    QTest::mouseClick(cards[1], Qt::LeftButton);
    ASSERT_EQ(viewed.size(), 1u);
    EXPECT_EQ(viewed[0].id, older.id);
}

TEST_F(StageScreenTest, ALongHistoryIsBuiltABatchAtATimeAsTheStripScrolls) {
    // The 30 certificates lie one hour apart from midnight on 1 January: numbers 0 to 23 fall on
    // that day and 24 to 29 on 2 January. Newest first, the last card must therefore carry 1
    // January.
    storeProgress(GameKind::kxTrainer, GameStage::amateur, 0);
    for (int i = 0; i < 30; ++i)
        db.insertKXTrainerCertificate(KXTrainerCertificate::stageCompletion(
                                          player.id, player.currentEventType(), GameStage::beginner,
                                          60, 60, std::chrono::minutes(40), 8.0, std::nullopt,
                                          DateTime::local(2025, 1, 1).add(std::chrono::hours(i)))
                                          .toMap());
    GameStageScreen* screen = open(GameKind::kxTrainer);
    EXPECT_EQ(screen->findChild<QLabel*>("achievementCountText")->text(), "30 Certificates");
    EXPECT_EQ(screen->shownCertificateCards(), GameStageScreen::kCertificateBatch);
    auto* strip = screen->findChild<QScrollArea*>("achievementStrip");
    ASSERT_NE(strip, nullptr);
    // Moving the bar to its end is what asks for more cards; they are built during the drain that
    // follows.
    strip->horizontalScrollBar()->setValue(strip->horizontalScrollBar()->maximum());
    drainEvents();
    EXPECT_EQ(screen->shownCertificateCards(), 30u);
    const QList<QAbstractButton*> cards =
        screen->findChild<QWidget*>("achievementRow")
            ->findChildren<QAbstractButton*>("certificateCard", Qt::FindDirectChildrenOnly);
    ASSERT_EQ(cards.size(), 30);
    // Newest first, the later batch after the first.
    EXPECT_TRUE(texts(cards.last()).contains("Jan 1, 2025"));
    // A child added to a parent already on screen stays hidden until it is shown, which is why a
    // card from the later batch is tested for it.
    EXPECT_TRUE(cards.last()->isVisible());
}

TEST_F(StageScreenTest, SpreadStatisticsOnlyWithSessions) {
    GameStageScreen* fresh = open(GameKind::kxSpread);
    EXPECT_EQ(fresh->findChild<QWidget*>("statistics"), nullptr);
    nav->pop();
    // Removes any row left by the first visit, so the stored progress is the one that gets loaded.
    sql::execute(db.database(), "DELETE FROM kx_spread_progress");
    storeProgress(GameKind::kxSpread, GameStage::amateur, 1);
    GameStageScreen* played = open(GameKind::kxSpread);
    QWidget* stats = played->findChild<QWidget*>("statistics");
    ASSERT_NE(stats, nullptr);
    const QStringList shown = texts(stats);
    // The defaults of storeProgress are 8 sessions and 1 win: 12.5 %, shown as 13 %.
    EXPECT_TRUE(shown.contains("8"));
    EXPECT_TRUE(shown.contains("13%"));
}

// Darir Ed's chip and ZA Zevore's statistics show the win rate from the stored counts, rounded
// once half up: 23 of 40 is 57.5 %, which 23.0 / 40 * 100 puts at 57.4999... (57 %). ZA Zevore
// shows no statistics before its first session.
TEST_F(StageScreenTest, WinRatesRoundHalfUpOnceFromTheCounts) {
    // 1 of 8 is a second exact half, 12.5 %, and must go up to 13. The thirds round either way
    // (33.3 and 66.7), and 0 of 0 must give "0%" without dividing by zero.
    const struct {
        long long wins, sessions;
        const char* shown;
    } cases[] = {{23, 40, "58%"}, {1, 3, "33%"}, {2, 3, "67%"}, {1, 8, "13%"}, {0, 0, "0%"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.wins) + " of " + std::to_string(c.sessions));
        sql::execute(db.database(), "DELETE FROM catch_me_progress");
        sql::execute(db.database(), "DELETE FROM kx_spread_progress");
        storeProgress(GameKind::catchMe, GameStage::beginner, 0, 0, {}, c.sessions, c.wins);
        storeProgress(GameKind::kxSpread, GameStage::beginner, 0, 0, {}, c.sessions, c.wins);

        GameStageScreen* darirEd = open(GameKind::catchMe);
        EXPECT_TRUE(texts(darirEd).contains(QString::fromLatin1(c.shown)))
            << texts(darirEd).join("|").toStdString();
        nav->pop();
        GameStageScreen* zaZevore = open(GameKind::kxSpread);
        QWidget* stats = zaZevore->findChild<QWidget*>("statistics");
        if (c.sessions == 0) {
            EXPECT_EQ(stats, nullptr);
        } else {
            ASSERT_NE(stats, nullptr);
            EXPECT_TRUE(texts(stats).contains(QString::fromLatin1(c.shown)));
        }
        nav->pop();
        drainEvents();
    }
}

TEST_F(StageScreenTest, TheLoadRunsOnceAndAResultAfterTheScreenLeftIsDropped) {
    // Pushes the screen without open(), which would drain the events and finish the load. After
    // the pop the pointer must not be used, as the navigator may have deleted the screen; the
    // drain then gives the queued load its chance to run with nobody there.
    GameStageScreen* screen = static_cast<GameStageScreen*>(nav->push(
        [&] { return GameScreens(services()).makeStageScreen(GameKind::kxTrainer, player); }));
    EXPECT_TRUE(screen->isLoading());
    nav->pop();  // left before the load ran
    drainEvents();
    EXPECT_EQ(nav->top(), below);
}

}  // namespace
}  // namespace korvex
