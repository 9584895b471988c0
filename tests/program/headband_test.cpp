// The headband as a shooter uses it: linked from the scoring screen's toolbar to the simulated
// headband, its readings filed with the shots and stored for the review and the focus analysis.

#include <gtest/gtest.h>

#include <QPointer>
#include <QToolButton>
#include <cmath>

#include "app/app_services.h"
#include "database/database_helper.h"
#include "focus/lumivo_service.h"
#include "focus/ui/lumivo_analysis_screen.h"
#include "home/shot_details_model.h"
#include "home/ui/home_screen.h"
#include "home/ui/shot_details_column.h"
#include "home/ui/target_display.h"
#include "match/match_session.h"
#include "review/ui/session_review_screen.h"
#include "tour/tour_fixture.h"

namespace korvex::test {
namespace {

// The headband's frames as the program receives them.
class Frames {
public:
    explicit Frames(Tour& tour) : tour_(tour) {
        QObject::connect(LumivoService::instance(), &LumivoService::focusChanged, &context_,
                         [this] { ++received_; });
    }
    // `n` frames sent, and received by the program.
    bool send(int n) {
        for (int i = 0; i < n; ++i)
            tour_.headband.tick();
        sent_ += n;
        return waitUntil([this] { return received_ == sent_; });
    }
    int sent() const { return sent_; }

private:
    Tour& tour_;
    QObject context_;
    int sent_ = 0;
    int received_ = 0;
};

// The scoring screen of a new match of `mode`, in its match phase, linked to the stand-in target
// and to the headband.
HomeScreen* scoringWithHeadband(Tour& tour, MatchMode mode) {
    const Player player = tour.addPlayer("Noor Hale", EventType::airRifle10m);
    tour.start();
    HomeScreen* home = tour.openScoring(player, mode);
    if (!home)
        return nullptr;
    tour.link(*home);
    for (int i = 0; i < 3 && home->session().currentPhase() != MatchPhase::match; ++i)
        home->session().skipPhase();
    return tour.linkHeadband(*home) ? home : nullptr;
}

std::optional<QString> statistic(HomeScreen& home, const QString& label) {
    for (const StatLine& line : home.targetDisplay()->shotColumn()->model().statistics(true))
        if (line.label == label)
            return line.value;
    return std::nullopt;
}

TEST(Headband, AShotBeforeTheFirstReadingHasNoFocus) {
    Tour tour;
    HomeScreen* home = scoringWithHeadband(tour, MatchMode::practice);
    ASSERT_NE(home, nullptr);
    Frames frames(tour);

    // Linked, but the headband has sent nothing yet.
    tour.fire(*home, 0.5, 0.5);
    const Series& series = home->session().series()[home->session().currentSeriesIndex()];
    ASSERT_EQ(series.shots.size(), 1u);
    EXPECT_FALSE(series.shots[0].focusLevel.has_value()) << *series.shots[0].focusLevel;

    ASSERT_TRUE(frames.send(3));
    tour.fire(*home, -0.5, 0.5);
    const Series& now = home->session().series()[home->session().currentSeriesIndex()];
    ASSERT_EQ(now.shots.size(), 2u);
    ASSERT_TRUE(now.shots[1].focusLevel.has_value());
    EXPECT_DOUBLE_EQ(*now.shots[1].focusLevel, 75.0);
    // The shot column's average counts the shot with a reading only.
    EXPECT_EQ(statistic(*home, "Avg Focus").value_or("none"), "75%");
}

TEST(Headband, TheReviewOfAJustEndedMatchHoldsEveryReading) {
    Tour tour;
    QPointer<HomeScreen> home = scoringWithHeadband(tour, MatchMode::match40);
    ASSERT_NE(home, nullptr);
    Frames frames(tour);
    const std::string sessionId = home->session().sessionId();
    for (int i = 0; i < 40 && home->session().currentPhase() != MatchPhase::complete; ++i) {
        ASSERT_TRUE(frames.send(2));
        tour.fire(*home, 2.0 * std::cos(i * 1.3), 2.0 * std::sin(i * 1.3));
    }
    ASSERT_TRUE(home);
    ASSERT_EQ(home->session().currentPhase(), MatchPhase::complete);
    // The match's end writes what the headband sent since the last timed write.
    EXPECT_EQ(tour.services().database().getFocusSamplesForSession(sessionId).size(),
              static_cast<std::size_t>(frames.sent()));

    // Readings after the end, then the review at once: its focus analysis reads them all.
    ASSERT_TRUE(frames.send(3));
    home->showReviewOptions();
    auto* review = tour.top<SessionReviewScreen>();
    ASSERT_NE(review, nullptr);
    ASSERT_NE(review->actionButton(QStringLiteral("lumivo")), nullptr);
    review->actionButton(QStringLiteral("lumivo"))->click();
    auto* analysis = tour.top<LumivoAnalysisScreen>();
    ASSERT_NE(analysis, nullptr);
    ASSERT_TRUE(waitUntil([analysis] { return !analysis->isLoading(); }));
    std::size_t read = 0;
    for (const auto& [series, samples] : analysis->loaded().samplesBySeries)
        read += samples.size();
    EXPECT_EQ(read, static_cast<std::size_t>(frames.sent()));
}

}  // namespace
}  // namespace korvex::test
