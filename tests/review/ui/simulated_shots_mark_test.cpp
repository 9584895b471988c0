// The review of a session with the developer tool's shots says so, and shows the session's note,
// from the stored save record as the resume list opens it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include "review/review_texts.h"
#include "review/stored_review.h"
#include "review/ui/review_screens.h"
#include "review/ui/session_review_screen.h"
#include "review_fixtures.h"
#include "ui/navigator.h"

namespace korvex {
namespace {

// The fixture stores two sessions with the same player, mode and shots, then opens their reviews
// in a navigator of its own. Only the second session gets a metadata record here, so what differs
// between the two reviews comes from that record.
class SimulatedShotsReview : public ::testing::Test, public test::DatabaseFixture {
protected:
    void SetUp() override {
        helper().setPinHashIterations(1);
        helper().insertPlayer(test::fixturePlayer("p-ar", "First Last", EventType::airRifle10m));
        for (const char* id : {"real", "simulated"})
            helper().saveSessionOnce(test::fixtureSession(id, "p-ar", MatchMode::match60,
                                                          TargetType::airRifle,
                                                          EventType::airRifle10m, {10, 10, 4}));
        SessionMetadata m{.id = "simulated_meta", .sessionId = "simulated"};
        m.simulatedShots = true;
        // The tags are there on purpose: a label that took the note for rich text would show bold
        // words instead of the characters as typed.
        m.notes = "<b>Dry run</b> before the final";
        helper().updateSessionMetadata(m);
        nav.resize(1280, 800);
        nav.push([] { return new QWidget; });
    }
    // Nothing here passes on the mark or the note, so they reach the screen only if
    // makeSessionReview finds them through the helper. The id must be one saved in SetUp, because
    // the session lookup is dereferenced unchecked. The result is null when the pushed widget is
    // not a SessionReviewScreen, which is why the tests assert on it first.
    SessionReviewScreen* openFromResumeList(const std::string& id) {
        ReviewScreens screens(nav, &helper());
        SessionReviewRequest request{*helper().getSessionById(id), helper().getPlayerById("p-ar"),
                                     true, EventType::airRifle10m, 60};
        auto* screen = qobject_cast<SessionReviewScreen*>(
            nav.push([&] { return screens.makeSessionReview(request); }));
        // A widget counts as visible only when its ancestors are shown too, and its width is
        // settled by the layout, so the checks on the mark need the navigator shown and its events
        // handled.
        nav.show();
        QApplication::processEvents();
        return screen;
    }
    Navigator nav;
};

TEST_F(SimulatedShotsReview, TheOverviewMarksSimulatedShotsAndShowsTheNoteAsPlainText) {
    SessionReviewScreen* screen = openFromResumeList("simulated");
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->request().simulatedShots);
    QWidget* overview = screen->pageWidget(0);
    auto* mark = overview->findChild<QLabel*>("simulatedShotsMark");
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->isVisible());
    EXPECT_EQ(mark->text(), "Simulated shots (developer tool)");
    // The whole mark fits its box.
    EXPECT_LE(mark->fontMetrics().horizontalAdvance(mark->text()), mark->contentsRect().width());
    auto* source = overview->findChild<QLabel*>("value:Shot Source");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->text(), "Simulated");
    auto* notes = overview->findChild<QLabel*>("sessionNotes");
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->text(), "<b>Dry run</b> before the final");
    EXPECT_EQ(notes->textFormat(), Qt::PlainText);
}

TEST_F(SimulatedShotsReview, ASessionOfRealShotsCarriesNoMark) {
    SessionReviewScreen* screen = openFromResumeList("real");
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->request().simulatedShots);
    QWidget* overview = screen->pageWidget(0);
    // findChild finds hidden widgets as well, so null means the label was not created at all, not
    // merely hidden.
    EXPECT_EQ(overview->findChild<QLabel*>("simulatedShotsMark"), nullptr);
    EXPECT_EQ(overview->findChild<QLabel*>("value:Shot Source"), nullptr);
    EXPECT_EQ(overview->findChild<QLabel*>("sessionNotes"), nullptr);
}

TEST(SimulatedShotsReviewTexts, TheRecordsMarkAndNoteReachTheRequest) {
    ReviewRequest r;
    SessionMetadata m;
    m.simulatedShots = true;
    m.notes = "  \n ";
    applySessionMetadata(r, m);
    EXPECT_TRUE(r.simulatedShots);
    EXPECT_FALSE(r.notes) << "a blank note is no note";
    EXPECT_EQ(review_texts::simulatedShotsMark(r), "Simulated shots (developer tool)");
    m.simulatedShots = false;
    m.notes = "Wind";
    // The same request is filled a second time, so this call has to clear the flag that the first
    // one set, not just leave it alone when the record says false.
    applySessionMetadata(r, m);
    EXPECT_FALSE(r.simulatedShots);
    EXPECT_EQ(r.notes, "Wind");
    EXPECT_FALSE(review_texts::simulatedShotsMark(r));
}

}  // namespace
}  // namespace korvex
