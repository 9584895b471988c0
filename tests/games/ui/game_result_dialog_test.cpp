/*
 * Shows game results through GameDialogsView on top of a real Navigator and checks both what is
 * drawn and where the button leads. Contents come from the game_dialogs functions, go to
 * showDialog, and are read back from the open panel after the event queue has run. One table
 * covers wording, colour, glyphs and clipping for the different results. The single tests cover
 * presses outside the panel and the page stack after the button, and the last one checks the icon
 * font without any dialog.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

#include "core/theme/theme_service.h"
#include "games/game_dialogs.h"
#include "games/ui/game_glyphs.h"
#include "games/ui/game_result_dialog.h"
#include "support/test_support.h"
#include "support/visible_text.h"
#include "ui/app_fonts.h"
#include "ui/modal_overlay.h"
#include "ui/navigator.h"

namespace korvex {
namespace {

using namespace test;

// Labels named "icon" are left out, and a button is not a QLabel, so its text is not in the list
// either and has to be checked on its own.
QStringList labelTexts(QWidget* root) {
    QStringList out;
    for (QLabel* l : root->findChildren<QLabel*>())
        if (l->objectName() != QLatin1String("icon"))
            out << l->text();
    return out;
}

// Adds up the three channel differences and counts a pixel when the sum is below the tolerance. At
// 40, differences of 20, 10 and 9 count, while 20, 10 and 10 do not.
int countNear(const QImage& image, const QColor& want, int tolerance = 40) {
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

// Marks the shot as failed whatever the numbers say; callers must pass a score below the threshold
// for the dialog to make sense.
KXTrainerShotResult redShot(double score, double threshold) {
    KXTrainerShotResult r;
    r.gameOver = true;
    r.showDialog = true;
    r.score = score;
    r.threshold = threshold;
    return r;
}

// A window with a page below and the scoring screen on top, like the app's navigator.
class GameDialogsViewTest : public ::testing::Test {
protected:
    // Leaves two pages on the stack, with the scoring page on top. The depths and top pages
    // expected in the tests build on this start.
    void SetUp() override {
        useSourceAssets();
        AppFonts::ensureLoaded();
        window.setCentralWidget(nav);
        window.resize(1280, 800);
        below = nav->push([] { return new QLabel("Academy"); });
        scoring = nav->push([] { return new QLabel("Scoring"); });
        window.show();
        drainEvents();
    }
    QMainWindow window;
    // Owned by window once it is the central widget. It is declared before view, which is built
    // from it and destroyed before the window takes it down.
    Navigator* nav = new Navigator;
    QWidget* below = nullptr;
    QWidget* scoring = nullptr;
    GameDialogsView view{*nav};
};

struct DialogCase {
    const char* name;
    std::function<GameDialogContent()> make;
    QStringList shown;  // texts that must be on the panel exactly
    // 0 means the case expects no particular colour, and the colour check is skipped.
    std::uint32_t accent;
};

// Built once, on the first call, and shared from then on. Stage and streak are set by hand so that
// the win dialog reads 2/3 on the way to Pro.
const KXTrainerProgress& amateurTwo() {
    static KXTrainerProgress p = [] {
        KXTrainerProgress p = KXTrainerProgress::newPlayer("p1", EventType::airRifle10m,
                                                           DateTime::local(2024, 5, 1, 9));
        p.currentStage = GameStage::amateur;
        p.currentStreak = 2;
        return p;
    }();
    return p;
}

const DialogCase kDialogs[] = {
    {"trainerGameOver",
     [] { return game_dialogs::kxTrainerFailure(redShot(9.4, 9.7), 4, 7, 60, GameStage::pro); },
     {"GAME OVER", "Shot #7 failed to meet Pro requirement", "Your Shot:", "9.4",
      "Required:", "≥9.7", "Streak Reset: 4 → 0", "Failed early - Focus on your fundamentals!"},
     game_colours::kRed},
    {"trainerGameOverLate",
     [] {
         // The 55th shot failed, so 54 of 60 were good, and it is 54 that the encouragement must
         // name.
         return game_dialogs::kxTrainerFailure(redShot(8.0, 9.0), 0, 55, 60, GameStage::amateur);
     },
     {"GAME OVER", "Almost there! 54/60 perfect - Don't give up!"},
     game_colours::kRed},
    {"trainerWin",
     [] {
         // The maximum of 654.0 is 60 shots at 10.9, the highest decimal score of one shot.
         return game_dialogs::kxTrainerWin(GameStage::amateur, amateurTwo(), false,
                                           EventType::airRifle10m, {612.4, 612.4, true, 60});
     },
     {"PERFECT MATCH!", "Score:", "612.4/654.0", "Streak: 2/3 → Pro"},
     game_colours::kGreen},
    {"spreadGameOver",
     [] {
         // The series index counts from 0 and the shot from 1, so 1 and 3 read "Series 2, Shot 3".
         // The spread 4.26 is shown with one decimal as 4.3mm, the limit 3.5 with none as 4mm.
         KXSpreadShotResult r;
         r.spread = 4.26;
         r.exceeded = true;
         r.seriesIndex = 1;
         r.shotInSeries = 3;
         r.threshold = 3.5;
         r.gameOver = true;
         return game_dialogs::kxSpreadGameOver(r, 2, 13);
     },
     {"GAME OVER", "Spread exceeded threshold at Series 2, Shot 3", "4.3mm", "4mm",
      "Streak Reset: 2 → 0", "Good start! Tighten your group!"},
     game_colours::kRed400},
    {"trainerTimerExpired",
     [] { return game_dialogs::kxTrainerTimerExpired(41, 60, true); },
     {"Time Expired"},
     0},
    {"saveFailed",
     [] {
         // Same failure as the first case plus a notice that saving failed; the notice must be a
         // label of its own, beside the usual title.
         return game_dialogs::kxTrainerFailure(redShot(9.4, 9.7), 4, 7, 60, GameStage::pro,
                                               std::string(kResultNotSaved));
     },
     {"GAME OVER", kResultNotSaved},
     game_colours::kRed},
};

class DialogTexts : public GameDialogsViewTest, public ::testing::WithParamInterface<DialogCase> {};

// Wanted texts are compared with whole labels, not parts of them, so an extra word or a changed
// space fails. Glyphs are checked on the panel, clipping on the whole dialog.
TEST_P(DialogTexts, DrawsTheContentsTextsExactlyWithEveryGlyphAndNothingCut) {
    const GameDialogContent content = GetParam().make();
    view.showDialog(content);
    drainEvents();
    GameResultPanel* panel = view.openPanel();
    // Everything after this reads through panel, so the test must stop if no dialog opened.
    ASSERT_NE(panel, nullptr);
    const QStringList texts = labelTexts(panel);
    for (const QString& want : GetParam().shown)
        EXPECT_TRUE(texts.contains(want))
            << want.toStdString() << " not in " << texts.join(" | ").toStdString();
    EXPECT_EQ(panel->titleLabel()->text().toStdString(), content.title);
    EXPECT_EQ(panel->titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(panel->button()->text().toStdString(), content.buttonLabel);
    const auto missing = atEachSize(&window, screenSizes(), [&] { return missingGlyphs(panel); });
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
    const auto cut = atEachSize(&window, screenSizes(), [&] {
        return clippedTexts(view.openDialog(), QStringLiteral("game-dialog-") + GetParam().name);
    });
    EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);
    if (GetParam().accent != 0) {
        // The title row is drawn in the accent colour.
        const QImage title = panel->grab(QRect(0, 0, panel->width(), 70)).toImage();
        EXPECT_GT(countNear(title, games_ui::colour(GetParam().accent)), 80) << GetParam().name;
    }
}

INSTANTIATE_TEST_SUITE_P(Results, DialogTexts, ::testing::ValuesIn(kDialogs),
                         [](const auto& info) { return std::string(info.param.name); });

// A result must be acknowledged with its button: neither a press near the overlay's corner nor
// Escape may close it or move the page stack.
TEST_F(GameDialogsViewTest, AnOutsidePressLeavesTheResultOpen) {
    view.showDialog(game_dialogs::kxTrainerTimerExpired(41, 60, false));
    drainEvents();
    ModalOverlay* overlay = view.openDialog();
    ASSERT_NE(overlay, nullptr);
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::keyClick(overlay, Qt::Key_Escape);
    drainEvents();
    EXPECT_NE(view.openDialog(), nullptr);
    EXPECT_TRUE(view.openDialog()->isVisible());
    EXPECT_EQ(nav->top(), scoring);
}

TEST_F(GameDialogsViewTest, BackToAcademyClearsTheGameThenClosesTheScoringScreen) {
    std::vector<std::string> steps;
    GameDialogContent c =
        game_dialogs::kxTrainerFailure(redShot(9.0, 9.7), 1, 3, 60, GameStage::beginner);
    c.action = GameButtonAction::backToAcademy;
    // Records the depth at the moment of the call. Depth 2 shows that the game is cleared while
    // the scoring page is still there, and a single entry shows that it happens once.
    c.onButton = [&] { steps.push_back("cleared with depth " + std::to_string(nav->depth())); };
    view.showDialog(c);
    drainEvents();
    QTest::mouseClick(view.openPanel()->button(), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(steps, std::vector<std::string>{"cleared with depth 2"});
    EXPECT_EQ(view.openDialog(), nullptr);
    EXPECT_EQ(nav->top(), below);
}

// Two more pages make a stack of four. This action has to go down to the first page, where
// backToAcademy closes the scoring page alone.
TEST_F(GameDialogsViewTest, ReturnToAcademyPopsDownToTheBottomPage) {
    QWidget* stage = nav->push([] { return new QLabel("Stage"); });
    Q_UNUSED(stage);
    nav->push([] { return new QLabel("Scoring 2"); });
    GameDialogContent c = game_dialogs::kxTrainerTimerExpired(12, 60, true);
    c.action = GameButtonAction::returnToAcademy;
    view.showDialog(c);
    drainEvents();
    QTest::mouseClick(view.openPanel()->button(), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_EQ(nav->top(), below);
}

// The stack is back at depth 2 when the button is pressed, so depth alone cannot tell that the
// scoring page is gone. The press must leave the new page on top.
TEST_F(GameDialogsViewTest, AScreenThatLeftBeforeThePressIsNotClosedAgain) {
    GameDialogContent c = game_dialogs::kxTrainerTimerExpired(12, 60, true);
    c.action = GameButtonAction::backToAcademy;
    view.showDialog(c);
    drainEvents();
    nav->pop();  // the scoring screen left some other way
    QWidget* other = nav->push([] { return new QLabel("Other"); });
    drainEvents();
    QTest::mouseClick(view.openPanel()->button(), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(nav->top(), other);
}

TEST(GameGlyphs, EveryGameIconAndEncouragementSymbolIsInTheIconFont) {
    useSourceAssets();
    // Without the icon font the glyph checks below would say nothing, so a failed load ends the
    // test.
    ASSERT_TRUE(AppFonts::ensureLoaded());
    const QFontMetrics icons(AppFonts::icons(24));
    for (GameIcon i :
         {GameIcon::cancel, GameIcon::school, GameIcon::trendingUp, GameIcon::trendingDown,
          GameIcon::lockOpen, GameIcon::stars, GameIcon::checkCircle, GameIcon::trophy,
          GameIcon::replay, GameIcon::timerOff, GameIcon::warning})
        EXPECT_TRUE(icons.inFontUcs4(games_ui::glyph(i))) << static_cast<int>(i);
    // Sample counts from early to late in a 60 shot match; each message must carry a symbol that
    // the icon font can draw.
    for (long long n : {1, 5, 20, 40, 55}) {
        const games_ui::SymbolLine line =
            games_ui::symbolLine(game_dialogs::motivationalMessage(n, 60));
        ASSERT_TRUE(line.glyph.has_value()) << n;
        EXPECT_TRUE(icons.inFontUcs4(*line.glyph)) << n;
        // Taking the symbol off the end of a message must also take the space before it, or
        // centred text would sit off the middle.
        EXPECT_FALSE(line.text.endsWith(' ')) << n;
    }
    // A message without a symbol must pass through unchanged and report no glyph.
    EXPECT_EQ(games_ui::symbolLine("Plain words.").text, QStringLiteral("Plain words."));
    EXPECT_FALSE(games_ui::symbolLine("Plain words.").glyph.has_value());
}

}  // namespace
}  // namespace korvex
