// A training game played from its stage screen against the stand-in target on loopback: the
// stage card starts the scoring screen, the target's shots are filed and judged by the game, the
// shot card shows each verdict, and the game's result is stored and shown.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "core/format.h"
#include "database/sql.h"
#include "games/home_game_hooks.h"
#include "games/kx_spread_service.h"
#include "games/kx_trainer_service.h"
#include "games/stage_texts.h"
#include "games/ui/game_result_dialog.h"
#include "games/ui/game_views.h"
#include "games/ui/stage_screen.h"
#include "home/ui/home_views.h"
#include "home/ui/series_grid.h"
#include "home/ui/target_display.h"
#include "home_screen/home_screen_test_support.h"
#include "support/look_checks.h"
#include "ui/app_theme.h"
#include "ui/navigator.h"

namespace korvex::test {
namespace {

// Pixels of the picture within a small distance of the colour.
int pixelsNear(const QImage& picture, QColor colour) {
    int n = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            n += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                     std::abs(c.blue() - colour.blue()) <
                 40;
        }
    return n;
}

class GamesEndToEnd : public HomeScreenFixture {
public:
    GamesEndToEnd() {
        nav.resize(1280, 800);
        nav.show();
        // The page the game's "Back to Academy" leads to.
        nav.push([] { return new QLabel("academy"); });
    }
    ~GamesEndToEnd() override {
        // The scoring screen and its game go before the services they use.
        nav.popToRoot();
        drainEvents();
    }

    // The scoring screen as the program builds it for a game: the games' hooks and views.
    QWidget* makeHomeScreen(const MatchConfig& config) {
        HomeScreenServices s;
        s.database = db.get();
        s.announcer = &announcer;
        const std::string ini = iniPath();
        FakeCredentialStore* keys = &keyring;
        s.settings = [ini, keys] { return SettingsService(QString::fromStdString(ini), keys); };
        LinkServices link;
        link.detection = &detection;
        options.services = link;
        s.connectionOptions = options;
        s.startConnection = false;
        s.modeChangeStepMs = 0;
        s.makeGameHooks = [this](std::function<MatchSession*()> match) {
            auto made = std::make_unique<HomeGameHooks>(
                HomeGameHooks::Services{.trainer = &trainer,
                                        .spread = &spread,
                                        .catchMe = &catchMe,
                                        .dialogs = &dialogs,
                                        .random = [] { return 0.5; }},
                std::move(match));
            hooks = made.get();
            return std::unique_ptr<GameHooks>(std::move(made));
        };
        s.makeGameViews = [this](GameHooks& h) {
            return std::unique_ptr<HomeGameViews>(
                std::make_unique<GameViews>(static_cast<HomeGameHooks&>(h), &catchMe, &trainer));
        };
        return new HomeScreen(config, std::nullopt, std::move(s));
    }

    // The game's stage screen, its beginner card tapped; returns the scoring screen it opened,
    // linked to the stand-in target and in its match phase.
    HomeScreen* startFromStageScreen(GameKind game) {
        const Player player = screenPlayer();
        GameScreens screens(StageScreenServices{
            .trainer = &trainer,
            .spread = &spread,
            .catchMe = &catchMe,
            .navigator = &nav,
            .makeHomeScreen = [this](const MatchConfig& c) { return makeHomeScreen(c); },
            .viewCertificate = {}});
        auto* stage = static_cast<GameStageScreen*>(
            nav.push([&] { return screens.makeStageScreen(game, player); }));
        stage->load();
        drainEvents();
        QWidget* card = stage->stageCard(GameStage::beginner);
        if (!card)
            return nullptr;
        QTest::mouseClick(card, Qt::LeftButton);
        drainEvents();
        auto* home = qobject_cast<HomeScreen*>(nav.top());
        if (!home)
            return nullptr;
        home->finishAnimations();
        while (home->session().currentPhase() != MatchPhase::match)
            home->session().skipPhase();
        home->connection().dropdownActions().connectTo("127.0.0.1", emu.port());
        if (!waitUntil([&] { return home->connection().isConnected(); }))
            return nullptr;
        drainEvents();
        return home;
    }

    // One shot from the stand-in target (mm from the centre), filed and judged by the game.
    void fire(HomeScreen& home, double x, double y) {
        const int before = home.session().matchShotCount();
        emu.send(QByteArray::fromStdString(R"({"x":)" + std::to_string(x) + R"(,"y":)" +
                                           std::to_string(y) + "}"));
        ASSERT_TRUE(waitUntil([&] { return home.session().matchShotCount() > before; }));
        drainEvents();
        home.finishAnimations();
    }

    sql::Row row(const std::string& query) {
        return sql::queryFirst(db->database(), query, {}).value_or(sql::Row());
    }
    long long count(const std::string& table) {
        return sql::queryValue(db->database(), "SELECT COUNT(*) FROM " + table).get<long long>();
    }

    Navigator nav;
    KXTrainerService trainer{*db, &clock};
    KXSpreadService spread{*db, &clock};
    CatchMeService catchMe{*db, &clock, [] { return 0.5; }};
    GameDialogsView dialogs{nav};
    HomeGameHooks* hooks = nullptr;
};

// The DU Ruzezuredo scoring screen reads in both themes: the game's panel under the header,
// the card and the grid follow the theme the user picked.
TEST_F(GamesEndToEnd, DuRuzezuredoReadsInBothThemes) {
    applyAppTheme(&nav, 16);
    HomeScreen* home = startFromStageScreen(GameKind::kxTrainer);
    ASSERT_NE(home, nullptr);
    fire(*home, 0.1, 0.1);
    for (const bool dark : {true, false}) {
        useTheme(*theme, dark);
        home->finishAnimations();
        const auto unreadable = describe(checkContrast(home));
        std::string lines;
        for (const std::string& l : unreadable)
            lines += l + "\n";
        EXPECT_TRUE(unreadable.empty()) << (dark ? "dark" : "light") << " theme:\n" << lines;
    }
}

TEST_F(GamesEndToEnd, ARedShotEndsDuRuzezuredoAndBackToAcademyLeavesTheScoringScreen) {
    HomeScreen* home = startFromStageScreen(GameKind::kxTrainer);
    ASSERT_NE(home, nullptr);
    ASSERT_NE(hooks, nullptr);
    EXPECT_EQ(home->session().config().mode, MatchMode::kxAcademy);

    // A central shot passes the beginner stage's 8.0: green on the card, the threshold under it.
    fire(*home, 0.1, 0.1);
    ASSERT_TRUE(waitUntil([&] { return trainer.session() && trainer.session()->totalShots == 1; }));
    drainEvents();
    ShotInfoCard* card = home->shotCard();
    EXPECT_EQ(card->texts().subline, "Min ≥8.0");
    EXPECT_EQ(card->texts().headline.toDouble(), home->session().series()[0].shots[0].decimalScore);
    const QColor green = QColor::fromRgba(card->texts().headlineColour);
    const SeriesGridInputs& grid = home->seriesGrid()->model().inputs();
    EXPECT_TRUE(grid.isKXChallengerMode);
    EXPECT_EQ(grid.kxChallengerStage, std::optional<std::string>("beginner"));
    EXPECT_GT(pixelsNear(card->grab().toImage(), green), 20);

    // Far out: red, and the game is over.
    fire(*home, 15.0, 0.0);
    ASSERT_TRUE(waitUntil([&] {
        return hooks->isTimerActive(HomeGameHooks::Timer::dialog) || dialogs.openDialog();
    }));
    drainEvents();
    const double red = home->session().series()[0].shots[1].decimalScore;
    ASSERT_LT(red, 8.0);
    EXPECT_EQ(card->texts().headline.toStdString(), format::fixed(red, 1));
    const QColor verdict = QColor::fromRgba(card->texts().headlineColour);
    EXPECT_GT(verdict.red(), verdict.green());
    EXPECT_GT(pixelsNear(card->grab().toImage(), verdict), 20);
    EXPECT_EQ(pixelsNear(card->grab().toImage(), green), 0);

    // The result is stored before it is shown.
    const sql::Row stored = row("SELECT isSuccess, totalShots FROM kx_trainer_sessions");
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored.at("isSuccess").get<long long>(), 0);
    EXPECT_EQ(stored.at("totalShots").get<long long>(), 2);

    if (hooks->isTimerActive(HomeGameHooks::Timer::dialog))
        hooks->onDialogTimer();
    drainEvents();
    GameResultPanel* panel = dialogs.openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->titleLabel()->text(), "GAME OVER");
    EXPECT_EQ(panel->button()->text(), "Back to Academy");
    // A hardware shot behind the dialog is filed but opens nothing more.
    fire(*home, 0.1, 0.1);
    EXPECT_EQ(dialogs.openPanel(), panel);

    panel->button()->click();
    ASSERT_TRUE(waitUntil([&] {
        auto* top = qobject_cast<QLabel*>(nav.top());
        return top && top->text() == "academy";
    }));
    EXPECT_EQ(nav.depth(), 1);
    EXPECT_EQ(dialogs.openDialog(), nullptr);
    // The whole match was saved on the way out.
    EXPECT_EQ(count("sessions"), 1);
}

TEST_F(GamesEndToEnd, SixtyGoodShotsWinTheBeginnerStageAndStoreItsCertificate) {
    HomeScreen* home = startFromStageScreen(GameKind::kxTrainer);
    ASSERT_NE(home, nullptr);
    ASSERT_EQ(home->session().matchTotalShots(), 60);
    for (int i = 0; i < 60; ++i) {
        fire(*home, 0.1 * (i % 3), -0.1 * (i % 2));
        if (HasFatalFailure())
            return;
    }
    ASSERT_TRUE(waitUntil([&] { return dialogs.openDialog() != nullptr; }));
    const sql::Row stored = row("SELECT isSuccess, successfulShots FROM kx_trainer_sessions");
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored.at("isSuccess").get<long long>(), 1);
    EXPECT_EQ(stored.at("successfulShots").get<long long>(), 60);
    EXPECT_EQ(count("kx_trainer_certificates"), 1);
    // One win completes the beginner stage: the next match starts at amateur.
    ASSERT_TRUE(trainer.progress().has_value());
    EXPECT_EQ(trainer.progress()->currentStage, GameStage::amateur);
    EXPECT_NE(dialogs.openPanel()->titleLabel()->text(), "GAME OVER");
}

TEST_F(GamesEndToEnd, ZaZevoreShowsTheLiveGroupOnTheCardAndEndsWhenItOpensPastTheLimit) {
    HomeScreen* home = startFromStageScreen(GameKind::kxSpread);
    ASSERT_NE(home, nullptr);
    ASSERT_NE(hooks, nullptr);
    EXPECT_EQ(home->session().config().mode, MatchMode::kxSpread);
    const double limit = spread_rules::spreadThreshold(EventType::airRifle10m, GameStage::beginner);

    fire(*home, 0.0, 0.0);
    fire(*home, 0.5, 0.0);
    ASSERT_TRUE(waitUntil([&] { return hooks->getLiveKXSpreadShots().size() == 2; }));
    drainEvents();
    ShotInfoCard* card = home->shotCard();
    EXPECT_EQ(card->texts().subline, "Spread / Limit");
    EXPECT_EQ(card->texts().headline.toStdString(),
              stage_texts::spreadGroupLine(hooks->getLiveKXSpreadValue(), limit));
    EXPECT_EQ(card->texts().headlineColour, 0xFFFFFFFFu);
    // The target draws the judged group with its limit.
    const TargetDisplayInputs& target = home->targetDisplay()->model().inputs();
    ASSERT_TRUE(target.spreadShots.has_value());
    EXPECT_EQ(target.spreadShots->size(), 2u);
    EXPECT_EQ(target.spreadThreshold, std::optional<double>(limit));

    fire(*home, limit * 2, 0.0);
    ASSERT_TRUE(waitUntil([&] {
        return hooks->isTimerActive(HomeGameHooks::Timer::dialog) || dialogs.openDialog();
    }));
    drainEvents();
    EXPECT_EQ(card->texts().headlineColour, game_colours::kRed);
    ASSERT_TRUE(home->targetDisplay()->model().inputs().spreadShots.has_value());
    EXPECT_EQ(home->targetDisplay()->model().inputs().spreadShots->size(), 3u);
    EXPECT_GT(*home->targetDisplay()->model().inputs().spreadCircleRadius * 2, limit);
    const sql::Row stored = row("SELECT isSuccess FROM kx_spread_sessions");
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored.at("isSuccess").get<long long>(), 0);
    if (hooks->isTimerActive(HomeGameHooks::Timer::dialog))
        hooks->onDialogTimer();
    drainEvents();
    ASSERT_NE(dialogs.openPanel(), nullptr);
    EXPECT_EQ(dialogs.openPanel()->titleLabel()->text(), "GAME OVER");
}

}  // namespace
}  // namespace korvex::test
