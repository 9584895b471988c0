#include <gtest/gtest.h>

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

#include "games/games_test_support.h"
#include "games/ui/catch_me_overlays.h"
#include "support/visible_text.h"
#include "ui/app_fonts.h"
#include "ui/modal_overlay.h"

namespace korvex::test {
namespace {

class CatchMeOverlaysTest : public GamesFixture {};

TEST_F(CatchMeOverlaysTest, PlaybackThenChallengeStartHandsTheMatchBack) {
    // The asset location has to be set before the fonts are loaded from it; the glyph check
    // further down depends on those fonts.
    useSourceAssets();
    AppFonts::ensureLoaded();
    QMainWindow window;
    auto* host = new QLabel("Scoring");
    window.setCentralWidget(host);
    window.resize(1024, 768);
    window.show();
    const Player player = storedPlayer(EventType::airPistol10m);
    randoms = {0.99};
    openMatch(MatchMode::catchMe, player);
    ASSERT_TRUE(catchMe.session());
    auto* overlays = new CatchMeOverlays(*hooks, &catchMe, host);
    const int n = catchMe.session()->virtualShotCount;
    hooks->playVirtualShots();
    // Called by hand once to bring up the playback overlay; the later changes arrive with the
    // drained events.
    overlays->follow();
    ASSERT_NE(overlays->playbackOverlay(), nullptr);
    EXPECT_FALSE(overlays->playbackOverlay()->isDismissible());
    for (int i = 0; i < n; ++i) {
        hooks->onVirtualShotTimer();
        QCoreApplication::sendPostedEvents();
        drainEvents();
        // Looked at on the first shot, since the playback overlay is gone once the last one has
        // played.
        if (i == 0) {
            ASSERT_NE(overlays->playbackShotLabel(), nullptr);
            EXPECT_EQ(
                overlays->playbackShotLabel()->text(),
                QStringLiteral("Shot %1 of %2").arg(hooks->currentVirtualShotNumber()).arg(n));
        }
    }
    drainEvents();
    EXPECT_EQ(overlays->playbackOverlay(), nullptr);
    ASSERT_NE(overlays->challengeOverlay(), nullptr);
    ModalOverlay* challenge = overlays->challengeOverlay();
    QStringList texts;
    for (QLabel* l : challenge->findChildren<QLabel*>())
        texts << l->text();
    EXPECT_TRUE(texts.contains("Challenge Set!"));
    // With 12 virtual shots this reads "48 shots to catch up".
    EXPECT_TRUE(texts.contains(QStringLiteral("%1 shots to catch up").arg(60 - n)));
    // Whole totals for a pistol session: "<virtual> / <target>".
    const QString totals = challenge->findChild<QLabel*>("catchMeChallengeTotals")->text();
    EXPECT_FALSE(totals.contains('.')) << totals.toStdString();
    EXPECT_TRUE(missingGlyphs(challenge).empty());
    // An outside press does not close it; START does and the shooter's shots count again.
    QTest::mouseClick(challenge, Qt::LeftButton, {}, QPoint(3, 3));
    drainEvents();
    EXPECT_TRUE(hooks->isChallengeOverlayShown());
    // Don't use the challenge pointer after this click: START closes the overlay.
    QTest::mouseClick(challenge->findChild<QPushButton*>("catchMeStart"), Qt::LeftButton);
    drainEvents();
    EXPECT_FALSE(hooks->isChallengeOverlayShown());
    EXPECT_EQ(overlays->challengeOverlay(), nullptr);
    // The first shot after START counts again, so the total goes from the virtual shots alone to
    // one more.
    shoot(10.0);
    EXPECT_EQ(catchMe.session()->totalShots, n + 1);
}

}  // namespace
}  // namespace korvex::test
