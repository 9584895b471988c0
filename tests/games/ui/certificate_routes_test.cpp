/*
 * Checks which screen the player lands on when certificates are opened and closed. Each fixture
 * starts with an academy page under a scoring page on a real Navigator, and the dialogs view
 * forwards its certificate requests to CertificateRoutes. Tests click the actual buttons, drain
 * the events and then look at the top of the stack. The last test follows the academy's offers to
 * the stage screens instead.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

#include "games/ui/certificate_routes.h"
#include "games/ui/certificate_screens.h"
#include "games/ui/game_result_dialog.h"
#include "games/ui/match_certificate_screen.h"
#include "games/ui/stage_screen.h"
#include "support/placeholder_screens.h"
#include "support/test_support.h"
#include "support/visible_text.h"
#include "ui/app_fonts.h"
#include "ui/navigator.h"

namespace korvex {
namespace {

using namespace test;

class CertificateRoutesTest : public ::testing::Test {
protected:
    // Pushes the academy page first and the scoring page over it, so a test can tell whether the
    // match screen was kept or replaced.
    void SetUp() override {
        useSourceAssets();
        AppFonts::ensureLoaded();
        window.setCentralWidget(nav);
        window.resize(1280, 800);
        below = nav->push([] { return new QLabel("Academy"); });
        scoring = nav->push([] { return new QLabel("Scoring"); });
        window.show();
        drainEvents();
        // Joins the two sides as the view itself knows nothing of the routes; requests made to the
        // view arrive in openAfterMatch and openMatch.
        view.setCertificateOpeners(
            {.trainer = [this](const TrainerCertificateRoute& r) { routes.openAfterMatch(r); },
             .match = [this](const MatchCertificateContent& c) { routes.openMatch(c); }});
    }

    // A spread game certificate for an Olympic completion, used both as one just earned and as one
    // opened from storage.
    static KXTrainerCertificate olympic() {
        return KXTrainerCertificate::kxSpreadOlympicCompletion(
            "p1", EventType::airRifle10m, {{GameStage::beginner, DateTime::local(2025, 1, 2)}}, 2.2,
            std::nullopt, DateTime::local(2025, 3, 1));
    }

    QMainWindow window;
    // The window takes ownership once SetUp makes it the central widget. It stands before routes
    // and view because members are initialised in declaration order and both of those need it.
    Navigator* nav = new Navigator;
    QWidget* below = nullptr;
    QWidget* scoring = nullptr;
    CertificateRoutes routes{*nav, GameScreens(StageScreenServices{.navigator = nav}), {}};
    GameDialogsView view{*nav};
};

TEST_F(CertificateRoutesTest, OlympicBackClearsTheGameAndPutsTheStageScreenInPlaceOfTheMatch) {
    int cleared = 0;
    TrainerCertificateRoute r;
    r.certificate = olympic();
    r.game = GameKind::kxSpread;
    Player p;
    p.id = "p1";
    p.name = "Asha";
    r.player = p;
    // Stands for the game's own clean-up, which has to run exactly once when the player goes back.
    r.onBack = [&] { ++cleared; };
    view.openTrainerCertificate(r);
    drainEvents();
    auto* screen = qobject_cast<KXTrainerCertificateScreen*>(nav->top());
    ASSERT_NE(screen, nullptr);
    QTest::mouseClick(screen->view()->backButton(), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(cleared, 1);
    // Academy, scoring and certificate made three; going back leaves two, with the stage screen
    // where the scoring page was. A plain close would also leave two, so the type and game of the
    // top screen are checked as well.
    EXPECT_EQ(nav->depth(), 2);
    auto* stage = qobject_cast<GameStageScreen*>(nav->top());
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->game(), GameKind::kxSpread);
}

TEST_F(CertificateRoutesTest, AStoredCertificatesBackOnlyClosesIt) {
    // Opened from storage there is no game to clear, so closing it has to uncover the scoring page
    // unchanged.
    routes.openStored(olympic());
    drainEvents();
    auto* screen = qobject_cast<KXTrainerCertificateScreen*>(nav->top());
    ASSERT_NE(screen, nullptr);
    QTest::mouseClick(screen->view()->closeButton(), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(nav->top(), scoring);
}

TEST_F(CertificateRoutesTest, TheMatchCertificateOpensOverTheScoringScreen) {
    // Goes in through the view, so this also covers the match opener set in SetUp.
    view.openMatchCertificate({.name = "Asha",
                               .age = 19,
                               .modeLabel = "60 Shot Match",
                               .scoreText = "570/600",
                               .matchStart = DateTime::local(2025, 3, 1)});
    drainEvents();
    ASSERT_NE(qobject_cast<CertificateScreen*>(nav->top()), nullptr);
    QTest::mouseClick(nav->top()->findChild<QPushButton*>("certificateBackArrow"), Qt::LeftButton);
    drainEvents();
    // Unlike the Olympic certificate, the match certificate leaves the scoring page in place below
    // it.
    EXPECT_EQ(nav->top(), scoring);
}

TEST_F(CertificateRoutesTest, TheAcademyStandInOffersEachStageScreen) {
    PlaceholderScreens placeholders(*nav);
    GameScreens screens(StageScreenServices{.navigator = nav});
    // Adds one offer per game in this order, each with a copy of the screen factory and its game,
    // so the callbacks don't depend on the loop variable.
    for (GameKind game : {GameKind::kxTrainer, GameKind::kxSpread, GameKind::catchMe})
        placeholders.academyOffers.push_back(
            {QString::number(static_cast<int>(game)),
             [screens, game](const Player& p) { return screens.makeStageScreen(game, p); }});
    Player p;
    p.id = "p1";
    p.name = "Asha";
    nav->push([&] { return placeholders.makeAcademyHub(p); });
    drainEvents();
    const QList<QPushButton*> offers = nav->top()->findChildren<QPushButton*>("academyOffer");
    ASSERT_EQ(offers.size(), 3);
    // The third offer belongs to the third game in the list, catch-me, which the stage screen must
    // then report.
    QTest::mouseClick(offers[2], Qt::LeftButton);
    drainEvents();
    auto* stage = qobject_cast<GameStageScreen*>(nav->top());
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->game(), GameKind::catchMe);
}

}  // namespace
}  // namespace korvex
