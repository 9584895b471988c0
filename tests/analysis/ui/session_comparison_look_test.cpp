// The session comparison at the window sizes the program is laid out for, inside a scrolling
// column as the dashboard holds it: each character of each shown text has a glyph in its font,
// no text is cut, and the overlay's face stays square.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QScrollArea>

#include "analysis/ui/session_comparison_view.h"
#include "comparison_points.h"
#include "support/look_checks.h"
#include "support/visible_text.h"

namespace korvex::test {
namespace {

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines)
        out += l + "\n";
    return out;
}

TEST(SessionComparisonLook, TextsHaveGlyphsAreWholeAndTheFaceIsSquare) {
    useSourceAssets();
    auto sessions = comparisonSeries(12);
    sessions[4].category = SessionCategory::unfinished;
    sessions[4].totalShotsFired = 37;
    QScrollArea window;
    window.setWidgetResizable(true);
    auto* view = new SessionComparisonView(sessions, EventType::airPistol10m, true, {});
    window.setWidget(view);
    window.resize(1280, 800);
    window.show();
    view->quickButton(QStringLiteral("Last 5"))->click();
    QCoreApplication::processEvents();
    ASSERT_TRUE(view->showsComparison());

    const auto missing = atEachSize(&window, screenSizes(), [&] { return missingGlyphs(&window); });
    EXPECT_TRUE(missing.empty()) << joined(missing);
    const auto cut = atEachSize(&window, screenSizes(), [&] {
        std::vector<std::string> found = clippedTexts(&window, QStringLiteral("look-comparison"));
        for (const std::string& line : describe(checkPaintedFit(&window)))
            found.push_back("painted: " + line);
        return found;
    });
    EXPECT_TRUE(cut.empty()) << joined(cut);
    const auto squeezed =
        atEachSize(&window, screenSizes(), [&] { return notSquare(&window, "shotOverlay"); });
    EXPECT_TRUE(squeezed.empty()) << joined(squeezed);
}

}  // namespace
}  // namespace korvex::test
