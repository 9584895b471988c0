#include <gtest/gtest.h>

#include "games/games_test_support.h"
#include "games/stage_texts.h"
#include "games/ui/game_glyphs.h"
#include "games/ui/game_panel.h"
#include "games/ui/game_views.h"

#include <QLabel>
#include <QVBoxLayout>

#include <QProgressBar>
#include "core/theme/theme_service.h"
#include "support/look_checks.h"
#include "support/visible_text.h"

namespace korvex::test {
namespace {

class GameViewsTest : public GamesFixture {};

TEST_F(GameViewsTest, SpreadGivesTheLiveGroupAndItsLimitToGridAndTarget) {
    const Player player = storedPlayer(EventType::airRifle10m);
    openMatch(MatchMode::kxSpread, player);
    GameViews views(*hooks, &catchMe);
    int changes = 0;
    views.onChanged = [&] { ++changes; };
    shoot(10.0, 0.5, -0.5);
    shoot(10.0, 0.7, -0.4);
    EXPECT_GT(changes, 0);
    TargetDisplayInputs target;
    target.matchMode = MatchMode::kxSpread;
    views.fillTarget(target);
    ASSERT_TRUE(target.spreadThreshold.has_value());
    EXPECT_DOUBLE_EQ(*target.spreadThreshold,
                     spread_rules::spreadThreshold(EventType::airRifle10m, GameStage::beginner));
    ASSERT_TRUE(target.spreadShots.has_value());
    EXPECT_EQ(target.spreadShots->size(), 2u);
    ASSERT_TRUE(target.spreadCircleRadius.has_value());
    EXPECT_GT(*target.spreadCircleRadius, 0.0);
    SeriesGridInputs grid;
    grid.matchMode = MatchMode::kxSpread;
    views.fillGrid(grid);
    EXPECT_TRUE(grid.isKXSpreadMode);
    EXPECT_EQ(grid.kxSpreadThreshold, target.spreadThreshold);
}

TEST_F(GameViewsTest, TrainerStageColoursTheGridAndOtherModesAreLeftAlone) {
    const Player player = storedPlayer(EventType::airPistol10m);
    openMatch(MatchMode::kxAcademy, player);
    GameViews views(*hooks, &catchMe);
    SeriesGridInputs grid;
    grid.matchMode = MatchMode::kxAcademy;
    views.fillGrid(grid);
    EXPECT_TRUE(grid.isKXChallengerMode);
    EXPECT_EQ(grid.kxChallengerStage, std::optional<std::string>("beginner"));
    TargetDisplayInputs target;
    target.matchMode = MatchMode::kxAcademy;
    views.fillTarget(target);
    EXPECT_FALSE(target.spreadThreshold.has_value());
    SeriesGridInputs practice;
    practice.matchMode = MatchMode::practice;
    views.fillGrid(practice);
    EXPECT_FALSE(practice.isKXChallengerMode || practice.isCatchMeMode || practice.isKXSpreadMode);
}

// The shot card's block: the last shot against the running DU Ruzezuredo session's threshold
// (at the threshold is a pass), ZA Zevore's live group against its limit; nothing elsewhere.
TEST_F(GameViewsTest, ShotCardShowsTheLastShotAgainstTheThresholdAndTheGroupAgainstTheLimit) {
    const Player rifle = storedPlayer(EventType::airRifle10m);
    openMatch(MatchMode::kxAcademy, rifle);
    GameViews trainerViews(*hooks, &catchMe, &trainer);
    const Shot practiceShot{.x = 0, .y = 0, .score = 9, .decimalScore = 9.4};
    EXPECT_FALSE(trainerViews.shotCardScore(practiceShot, MatchMode::practice).has_value());
    shoot(8.0);
    auto passed =
        trainerViews.shotCardScore(session->series()[0].shots.back(), MatchMode::kxAcademy);
    ASSERT_TRUE(passed.has_value());
    EXPECT_EQ(passed->value, "8.0");
    EXPECT_EQ(passed->caption, "Min ≥8.0");
    const std::uint32_t green = passed->colour;
    shoot(7.9);
    // The game is over, its session still the one the card reads.
    auto failed =
        trainerViews.shotCardScore(session->series()[0].shots.back(), MatchMode::kxAcademy);
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->value, "7.9");
    EXPECT_NE(failed->colour, green);
    EXPECT_GT(qRed(failed->colour), qGreen(failed->colour));
    EXPECT_GT(qGreen(green), qRed(green));

    const Player pistol = storedPlayer(EventType::airPistol10m, "p2");
    openMatch(MatchMode::kxAcademy, pistol);
    GameViews pistolViews(*hooks, &catchMe, &trainer);
    shoot(7.0);
    auto whole = pistolViews.shotCardScore(session->series()[0].shots.back(), MatchMode::kxAcademy);
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(whole->caption, "Min ≥7");
    EXPECT_EQ(whole->colour, green);

    openMatch(MatchMode::kxSpread, rifle);
    GameViews spreadViews(*hooks, &catchMe, &trainer);
    shoot(10.0, 0.0, 0.0);
    shoot(10.0, 0.5, 0.0);
    auto group = spreadViews.shotCardScore(session->series()[0].shots.back(), MatchMode::kxSpread);
    ASSERT_TRUE(group.has_value());
    const double limit = spread_rules::spreadThreshold(EventType::airRifle10m, GameStage::beginner);
    EXPECT_EQ(group->value.toStdString(),
              stage_texts::spreadGroupLine(hooks->getLiveKXSpreadValue(), limit));
    EXPECT_EQ(group->caption, "Spread / Limit");
    EXPECT_EQ(group->colour, 0xFFFFFFFFu);
    // A shot far off opens the group past the limit: red.
    shoot(5.0, limit * 2, 0.0);
    group = spreadViews.shotCardScore(session->series()[0].shots.back(), MatchMode::kxSpread);
    ASSERT_TRUE(group.has_value());
    EXPECT_GT(hooks->getLiveKXSpreadValue(), limit);
    EXPECT_EQ(group->colour, game_colours::kRed);
}

TEST_F(GameViewsTest, PanelsShowEachGamesLiveStateAndNothingInOtherModes) {
    const Player player = storedPlayer(EventType::airPistol10m);
    openMatch(MatchMode::kxAcademy, player);
    GameViews trainerViews(*hooks, &catchMe, &trainer);
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    EXPECT_EQ(trainerViews.makePanel(host.get(), MatchMode::practice), nullptr);
    EXPECT_EQ(trainerViews.makeHeaderStatus(host.get(), MatchMode::practice), nullptr);
    // DU Ruzezuredo's status stands in the header, under the shooter's name: no panel under it.
    EXPECT_EQ(trainerViews.makePanel(host.get(), MatchMode::kxAcademy), nullptr);
    auto* status =
        static_cast<GamePanel*>(trainerViews.makeHeaderStatus(host.get(), MatchMode::kxAcademy));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->headline()->text(), "0/1");
    EXPECT_EQ(status->findChild<QLabel*>("gamePanelBadge")->text(), "BEGINNER");
    // The threshold is the header's (its total column); the panel does not repeat it.
    EXPECT_EQ(status->findChild<QLabel*>("gamePanelTrailing")->text(), "");

    randoms = {0.99};
    openMatch(MatchMode::catchMe, player);
    GameViews catchMeViews(*hooks, &catchMe, &trainer);
    EXPECT_EQ(catchMeViews.makeHeaderStatus(host.get(), MatchMode::catchMe), nullptr);
    auto* tracker = static_cast<GamePanel*>(catchMeViews.makePanel(host.get(), MatchMode::catchMe));
    ASSERT_NE(tracker, nullptr);
    ASSERT_TRUE(catchMe.session());
    EXPECT_TRUE(tracker->headline()->text().startsWith("Total: "));
    EXPECT_TRUE(tracker->detail()->text().startsWith("Need: "));
    EXPECT_EQ(tracker->band(), games_ui::colour(stage_texts::trackerBand(*catchMe.session())));
    // As wide as the scoring screen's right column in the smallest window: nothing is cut.
    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    layout->addWidget(tracker);
    layout->addStretch();
    column.resize(330, 200);
    column.show();
    drainEvents();
    const auto cut = clippedTexts(&column);
    EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);
    EXPECT_TRUE(missingGlyphs(&column).empty());
    // The shooter's own average shows once there is a shot, at the row's other end.
    EXPECT_FALSE(tracker->detailEnd()->isVisible());
    shoot(9.0);
    drainEvents();
    ASSERT_TRUE(tracker->detailEnd()->isVisible());
    EXPECT_EQ(tracker->detailEnd()->text(), "Your avg: 9.0");
    EXPECT_TRUE(tracker->detail()->text().startsWith("Need: "));
    // "Need" under the stage's badge, "Your avg" under the shots left.
    const QRect need = tracker->detail()->geometry();
    const QRect mine = tracker->detailEnd()->geometry();
    const auto* trailing = tracker->findChild<QLabel*>("gamePanelTrailing");
    EXPECT_GE(mine.right(), trailing->geometry().right() - 1);
    EXPECT_GT(mine.left() - need.right(), 20);
    EXPECT_TRUE(clippedTexts(&column).empty());
    // The band's colour edges the panel.
    const QImage picture = tracker->grab().toImage();
    const QColor band = tracker->band();
    int edge = 0;
    for (int y = 0; y < picture.height(); ++y) {
        const QColor c = picture.pixelColor(1, y);
        edge += std::abs(c.red() - band.red()) + std::abs(c.green() - band.green()) +
                    std::abs(c.blue() - band.blue()) <
                90;
    }
    EXPECT_GT(edge, picture.height() / 3);
}

// DU Ruzezuredo's status stands on the scoring screen's own palette in either theme: a box
// tinted with the palette's accent, the stage in its colour in a tinted box of its own, and a
// flame before the streak, orange once there is one and in the palette's grey before. Every
// text reads on the scoring column's ground.
TEST_F(GameViewsTest, TrainerStatusTakesTheThemesPaletteAndTheStreaksColour) {
    ThemeService theme(QString::fromStdString(folder.path("theme.ini")));
    ThemeService::setInstance(&theme);
    struct Case {
        bool dark;
        GameStage stage;
        long long streak;
        const char* label;
        const char* count;
    };
    const Case cases[] = {{true, GameStage::beginner, 0, "BEGINNER", "0/1"},
                          {false, GameStage::beginner, 0, "BEGINNER", "0/1"},
                          {true, GameStage::pro, 4, "PRO", "4/5"},
                          {false, GameStage::champion, 23, "CHAMPION", "23/10"}};
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + (c.dark ? " dark" : " light"));
        useTheme(theme, c.dark);
        const Player player = storedPlayer(EventType::airPistol10m, "p" + std::to_string(++id));
        auto progress = KXTrainerProgress::newPlayer(player.id, player.currentEventType(), clock.now());
        progress.currentStage = c.stage;
        progress.currentStreak = c.streak;
        db->insertKXTrainerProgress(progress.toMap());
        openMatch(MatchMode::kxAcademy, player);
        GameViews views(*hooks, &catchMe, &trainer);
        // The scoring column's ground, as the scoring screen paints it.
        QWidget column;
        column.setStyleSheet(c.dark ? "background:#2D2D2D" : "background:#FFFFFF");
        auto* layout = new QVBoxLayout(&column);
        auto* status =
            static_cast<GamePanel*>(views.makeHeaderStatus(&column, MatchMode::kxAcademy));
        ASSERT_NE(status, nullptr);
        layout->addWidget(status);
        layout->addStretch();
        column.resize(400, 120);
        column.show();
        drainEvents();

        const HomeScreenThemeColors& palette =
            c.dark ? HomeScreenThemeColors::dark() : HomeScreenThemeColors::light();
        QColor fill = QColor::fromRgba(palette.accent);
        fill.setAlphaF(0.1);
        QColor edge = QColor::fromRgba(palette.accent);
        edge.setAlphaF(0.3);
        EXPECT_EQ(status->fill(), fill);
        EXPECT_EQ(status->band(), edge);
        auto* badge = status->findChild<QLabel*>("gamePanelBadge");
        auto* flame = status->findChild<QLabel*>("gamePanelFlame");
        ASSERT_TRUE(badge && flame);
        EXPECT_EQ(badge->text(), c.label);
        EXPECT_EQ(status->headline()->text(), c.count);
        EXPECT_TRUE(badge->styleSheet().contains(games_ui::stageColour(c.stage).name()))
            << "the stage's box is not edged in its colour";
        // The flame, then the count, after the stage; the box no wider than they are.
        EXPECT_LT(badge->geometry().right(), flame->geometry().left());
        EXPECT_LT(flame->geometry().right(), status->headline()->geometry().left());
        EXPECT_LT(status->width(), column.width() / 2);
        // Orange from the first win on; the palette's grey before.
        const QColor ink = status->headline()->palette().color(QPalette::WindowText);
        if (c.streak >= 1) {
            EXPECT_NEAR(ink.hsvHue(), QColor(0xFF9800).hsvHue(), 8);
            EXPECT_GT(ink.hsvSaturation(), 150);
        } else {
            EXPECT_LT(ink.hsvSaturation(), 60) << ink.name().toStdString();
            EXPECT_NEAR(ink.lightness(), QColor::fromRgba(palette.textSecondary).lightness(), 30);
        }
        EXPECT_EQ(flame->palette().color(QPalette::WindowText), ink);
        EXPECT_TRUE(describe(checkContrast(&column)).empty())
            << ::testing::PrintToString(describe(checkContrast(&column)));
        EXPECT_TRUE(missingGlyphs(&column).empty());
    }
    ThemeService::setInstance(nullptr);
}

}  // namespace
}  // namespace korvex::test
