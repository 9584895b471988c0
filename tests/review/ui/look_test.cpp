// Every page of the match review at the window sizes the program is laid out for: each character
// of each shown text has a glyph in the font it is drawn with, no text character stands for an
// icon, no text is cut, and every target face keeps a square.
#include <gtest/gtest.h>

#include <QStackedWidget>

#include "core/ui_metrics/responsive_utils.h"
#include "review/stored_review.h"
#include "review/ui/review_screens.h"
#include "review/ui/session_review_screen.h"
#include "review_fixtures.h"
#include "support/look_checks.h"
#include "support/test_support.h"
#include "support/visible_text.h"
#include "ui/app_fonts.h"
#include "ui/app_theme.h"
#include "ui/navigator.h"

namespace korvex::test {
namespace {

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines)
        out += l + "\n";
    return out;
}

// A stored sixty-shot match with two series a page, opened on the themed page of the program.
class ReviewLook : public ::testing::Test, public DatabaseFixture {
protected:
    void SetUp() override {
        useSourceAssets();
        ASSERT_TRUE(AppFonts::ensureLoaded()) << "the shipped fonts load once per process: run "
                                                 "each case in a process of its own, as ctest does";
        helper().setPinHashIterations(1);
        const Player p =
            fixturePlayer("p-ar", "Anastasia Konstantinopoulou", EventType::airRifle10m);
        helper().insertPlayer(p);
        helper().saveSessionOnce(fixtureSession("ar60", "p-ar", MatchMode::match60,
                                                TargetType::airRifle, EventType::airRifle10m,
                                                {10, 10, 10, 10, 10, 10}, 5));
        const ReviewRequest r =
            buildStoredSessionReview(*helper().getSessionById("ar60"), helper().getPlayerById(p.id),
                                     StoredReviewOpener::analysisHistory);
        applyAppTheme(&nav, static_cast<int>(ResponsiveUtils(1280, 800).bodySize()));
        nav.resize(1280, 800);
        nav.push([] { return new QWidget; });  // the page the review is opened from
        ReviewScreenDeps deps;
        deps.navigator = &nav;
        screen = static_cast<SessionReviewScreen*>(
            nav.push([&] { return new SessionReviewScreen(r, deps); }));
        nav.show();
        drainEvents();
    }

    // Each page in turn, each at every size: `check`'s findings, named by page.
    std::vector<std::string> onEveryPage(const std::function<std::vector<std::string>()>& check) {
        std::vector<std::string> out;
        for (int i = 0; i < screen->totalPages(); ++i) {
            screen->goToPage(i);
            finishRunningAnimations(&nav);
            for (const std::string& line : atEachSize(&nav, screenSizes(), check))
                out.push_back("page " + std::to_string(i) + ", " + line);
        }
        return out;
    }

    Navigator nav;
    SessionReviewScreen* screen = nullptr;
};

TEST_F(ReviewLook, EveryCharacterHasAGlyphInItsFont) {
    const auto missing = onEveryPage([&] { return missingGlyphs(&nav); });
    EXPECT_TRUE(missing.empty()) << joined(missing);
}

// Marks are the icon face's (the focus card's "Learn More" arrow among them), on every page.
TEST_F(ReviewLook, NoTextCharacterStandsForAnIcon) {
    const auto found = onEveryPage([&] { return describe(checkTextMarks(&nav)); });
    EXPECT_TRUE(found.empty()) << joined(found);
}

TEST_F(ReviewLook, NoTextIsCut) {
    const auto cut = onEveryPage([&] {
        std::vector<std::string> found = clippedTexts(
            &nav, QStringLiteral("look-review-page%1").arg(screen->pager()->currentIndex()));
        for (const std::string& line : describe(checkPaintedFit(&nav)))
            found.push_back("painted: " + line);
        return found;
    });
    EXPECT_TRUE(cut.empty()) << joined(cut);
}

TEST_F(ReviewLook, TargetFacesStaySquare) {
    int faces = 0;
    const auto squeezed = onEveryPage([&] {
        for (QWidget* w : nav.findChildren<QWidget*>(QStringLiteral("reviewTarget")))
            faces += w->isVisible() ? 1 : 0;
        return notSquare(&nav, "reviewTarget");
    });
    EXPECT_GT(faces, 0);
    EXPECT_TRUE(squeezed.empty()) << joined(squeezed);
}

}  // namespace
}  // namespace korvex::test
