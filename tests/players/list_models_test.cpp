// The rows the long player screens hand to their views: texts, ticks and grouping, without a
// widget.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <set>

#include "players/list_models.h"
#include "players/profile_state.h"
#include "players_test_support.h"
#include "store_test_support.h"

namespace korvex::test {
namespace {

// A role without a value reads as an empty string here, so tests of a missing value look at the
// QVariant itself.
QString text(const QAbstractItemModel& m, int row, int role = Qt::DisplayRole) {
    return m.index(row, 0).data(role).toString();
}

// The model is given the players' addresses, so both are declared before it and outlive it.
TEST(PlayerListModelTest, CardsReadTheirTicksFromTheScreensSelection) {
    Player ana = completePlayer("p1", "Ana");
    ana.bestScore = 571.25;
    const Player bo = completePlayer("p2", "Bo");
    PlayerListModel model;
    model.setPlayers({&ana, &bo});
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(text(model, 0), "Ana");
    EXPECT_EQ(text(model, 0, PlayerListModel::kCategoryRole),
              QString::fromStdString(ana.categoryDisplay()));
    // 571.25 is exact in binary, so this is a true tie at one decimal, and the card has to round
    // it up rather than to the even digit.
    EXPECT_EQ(text(model, 0, PlayerListModel::kBestScoreRole), "Best Score: 571.3");
    EXPECT_EQ(text(model, 1, PlayerListModel::kBestScoreRole), "Best Score: 0.0");
    // Outside the selection mode there is no check box, whatever is ticked.
    std::set<std::string> ticked{"p2"};
    // The predicate holds the set by reference, so later changes to it are seen without another
    // setSelection call.
    model.setSelection(false, [&ticked](const std::string& id) { return ticked.count(id) > 0; });
    // The value has to be invalid rather than Unchecked, since a Qt view draws a box for either
    // valid state.
    EXPECT_FALSE(model.index(1, 0).data(Qt::CheckStateRole).isValid());
    EXPECT_FALSE(model.index(1, 0).data(PlayerListModel::kSelectedRole).toBool());

    model.setSelection(true, [&ticked](const std::string& id) { return ticked.count(id) > 0; });
    EXPECT_EQ(model.index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(model.index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    // A tick changed by the screen (one card or all of them) reaches every painted row.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Changing the set tells the model nothing; selectionChanged is what makes the views ask for
    // the ticks again.
    ticked = {"p1", "p2"};
    model.selectionChanged();
    // One signal spans rows 0 to 1, rather than one signal for each row.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 0);
    EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), 1);
    EXPECT_EQ(model.index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
}

// Fired shots are the required ones less those remaining: 60 - 54 = 6 for the match and 999 - 999
// = 0 for the untouched practice.
TEST(SessionCardModelTest, TabsShowTheirCountsTimesAndNames) {
    Session running = storedSession("s1", "p1", MatchMode::match60);
    running.shotsRemaining = 54;
    // 3909 s is 3600 + 5 * 60 + 9, hence 01:05:09.
    running.remainingTime = std::chrono::seconds(3909);
    Session practice = storedSession("s2", "p1", MatchMode::practice);
    practice.shotsRemaining = 999;
    practice.remainingTime = Duration{};
    struct Case {
        const char* name;
        const Session* session;
        MatchMode screenMode;
        bool completedTab;
        std::optional<Player> player;
        int fired, required;
        QString remaining;
        // Just the start of the title is compared. Without a player the word "Player" takes the
        // name's place.
        QString nameStart;
    } cases[] = {
        {"in progress", &running, MatchMode::match60, false, completePlayer("p1", "Ana"), 6, 60,
         "01:05:09", "Ana • "},
        {"completed tab has no time", &running, MatchMode::match60, true,
         completePlayer("p1", "Ana"), 6, 60, "", "Ana • "},
        {"practice untouched", &practice, MatchMode::practice, false, std::nullopt, 0, 999,
         "00:00:00", "Player • "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionCardModel model(c.completedTab);
        model.setSessions({c.session}, c.player, c.screenMode);
        ASSERT_EQ(model.rowCount(), 1);
        EXPECT_EQ(model.index(0, 0).data(SessionCardModel::kFiredRole).toInt(), c.fired);
        EXPECT_EQ(model.index(0, 0).data(SessionCardModel::kRequiredRole).toInt(), c.required);
        // The first two cases share one session with time left, so the empty text comes from the
        // tab and not from the session.
        EXPECT_EQ(text(model, 0, SessionCardModel::kRemainingRole), c.remaining);
        EXPECT_TRUE(text(model, 0).startsWith(c.nameStart)) << text(model, 0).toStdString();
        EXPECT_EQ(model.index(0, 0).data(SessionCardModel::kCompletedTabRole).toBool(),
                  c.completedTab);
        // Comparing addresses shows that the model hands back the caller's session and not a copy.
        EXPECT_EQ(&model.session(0), c.session);
    }
}

// Headings are rows of their own, so the five rows are: practice heading, b, match60 heading, c,
// a. The order of the groups is the order given to setGroups, not that of the map.
TEST(ProfileSessionModelTest, HeadingsPrecedeTheirSessionsInTheModesOrder) {
    Session a = storedSession("a", "p1", MatchMode::match60, 1, 1, 0, "2024-05-01T10:00:00.000");
    Session b = storedSession("b", "p1", MatchMode::practice, 1, 1, 0, "2024-05-02T10:00:00.000");
    Session c = storedSession("c", "p1", MatchMode::match60, 1, 1, 0, "2024-05-03T10:00:00.000");
    c.status = "complete";
    // The groups are passed on by pointer, so this map has to outlive the model. Its at() throws
    // if a mode's key is absent, which fails the test at once.
    const auto grouped = ProfileState::groupByMode({a, b, c});
    const std::vector<Session> none;
    ProfileSessionModel model;
    model.setGroups({{MatchMode::practice, &grouped.at("MatchMode.practice")},
                     {MatchMode::match40, &none},  // a mode without sessions has no heading
                     {MatchMode::match60, &grouped.at("MatchMode.match60")}});
    ASSERT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.headingCount(), 2);
    EXPECT_EQ(model.sessionCount(), 3);
    const bool headings[] = {true, false, true, false, false};
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(model.index(r, 0).data(ProfileSessionModel::kHeadingRole).toBool(), headings[r])
            << r;
    EXPECT_EQ(text(model, 0), "PRACTICE");
    EXPECT_EQ(text(model, 2), "MATCH60");
    // Newest first within a mode; the complete one has the tick.
    EXPECT_EQ(text(model, 3, ProfileSessionModel::kSubtitleRole), "2024-05-03 10:00:00");
    // Row 3 is c, the one session whose status was set to complete; row 4 is a, the older one of
    // the same mode.
    EXPECT_TRUE(model.index(3, 0).data(ProfileSessionModel::kCompleteRole).toBool());
    EXPECT_FALSE(model.index(4, 0).data(ProfileSessionModel::kCompleteRole).toBool());
    // Clearing has to reset the heading count as well as the rows.
    model.setGroups({});
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.headingCount(), 0);
}

}  // namespace
}  // namespace korvex::test
