/*
 * Writes focus samples through DatabaseHelper into a database in a temporary folder and reads them
 * back by session with loadFocusSessionSamples. The single test follows one path: a batch stored
 * out of time order, a grouped read, a read of a session without rows, and a read that has to
 * fail.
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include "database/database_helper.h"
#include "focus/focus_session_samples.h"
#include "support/test_support.h"

namespace korvex {
namespace {

// Distraction is derived as 100 - focus, and a missing series is stored as null rather than left
// out of the row.
sql::Row sample(const char* session, std::optional<std::string> series, std::int64_t t, double focus, int blink) {
    sql::Row r;
    r["session_id"] = session;
    r["series_id"] = series ? Json(*series) : Json(nullptr);
    r["timestamp"] = t;
    r["focus"] = focus;
    r["distraction"] = 100 - focus;
    r["blink_detected"] = blink;
    return r;
}

TEST(FocusSessionSamplesTest, GroupsBySeriesInTimeOrderAndFailsOnRowsOfTheWrongKind) {
    test::TempFolder folder;
    DatabaseHelper db(QString::fromStdString(folder.path()));
    ASSERT_TRUE(db.insertFocusSamplesBatch({sample("s1", "a", 300, 70, 0), sample("s1", "a", 100, 60, 1),
                                            sample("s1", std::nullopt, 200, 50, 2), sample("s1", "b", 400, 80, 0),
                                            sample("other", "a", 150, 10, 0)}));
    const auto loaded = loadFocusSessionSamples(db, "s1");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->count, 4u);
    ASSERT_EQ(loaded->bySeries.at("a").size(), 2u);
    EXPECT_EQ(loaded->bySeries.at("a")[0], (FocusSample{100, 60, true}));
    EXPECT_EQ(loaded->bySeries.at("a")[1], (FocusSample{300, 70, false}));
    EXPECT_EQ(loaded->bySeries.at("")[0], (FocusSample{200, 50, false}));  // only 1 counts as a blink
    EXPECT_EQ(loaded->bySeries.at("b").size(), 1u);
    // A session without rows is a successful load with count 0; the empty optional is kept for
    // failure.
    const auto none = loadFocusSessionSamples(db, "missing");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->count, 0u);

    // One text value in focus fails the whole load, although the four rows that loaded before are
    // still there.
    db.database().exec("INSERT INTO focus_samples (session_id, series_id, timestamp, focus, distraction, "
                       "blink_detected) VALUES ('s1', 'a', 500, 'high', 0, 0)");
    EXPECT_FALSE(loadFocusSessionSamples(db, "s1"));
}

}  // namespace
}  // namespace korvex
