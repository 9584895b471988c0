/*
 * Drives the analysis dashboard over a fixture database and checks what it shows. A typical test
 * stores sessions, opens the screen, acts on a chip, row or button, and then reads the shown
 * texts, the screen's state or what the fakes recorded. Loads run from queued calls, so events
 * have to be drained between an action and the check of its result, while a check made before
 * draining sees the loading state. The clock, date picker and file dialogs are fakes held by the
 * fixture, which makes dates, file names and answers predictable. Sessions must be stored before
 * the screen loads, or a reload must follow.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "analysis/analysis_service.h"
#include "analysis/ui/analysis_dashboard_screen.h"
#include "analysis/ui/analysis_screens.h"
#include "analysis/ui/dashboard_widgets.h"
#include "analysis/ui/pull_to_refresh.h"
#include "analysis/ui/session_list.h"
#include "analysis_history.h"
#include "core/clock.h"
#include "core/jobs/background_job.h"
#include "database/sql.h"
#include "database_test_support.h"
#include "store_test_support.h"
#include "support/background_jobs.h"
#include "support/fake_date_range_picker.h"
#include "support/fake_file_dialogs.h"
#include "support/test_support.h"
#include "support/visible_text.h"
#include "ui/bottom_sheet.h"
#include "ui/navigator.h"
#include "ui/transient_message.h"

namespace korvex {
namespace {

using test::analysisSeries;
using test::analysisSession;

// Whole series of ten shots each, fired 30 s apart.
Session matchSession(const std::string& id, MatchMode mode, DateTime start, double base,
                     int series = 4, const std::string& status = "complete") {
    // Series start six minutes apart, which leaves room for ten shots at 30 s intervals (about
    // five minutes), so series never overlap in time. With the default of four they start at
    // minutes 0, 6, 12 and 18.
    std::vector<Series> all;
    for (int s = 0; s < series; ++s)
        all.push_back(analysisSeries(id, s, std::vector<double>(10, base),
                                     start.add(std::chrono::minutes(6 * s))));
    return analysisSession(id, mode, start, std::move(all), status);
}

// Holds everything a screen borrows, together with the screen itself. A test that needs other
// services changes a copy of services() and passes it to open().
class Dashboard : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::useSourceAssets(); }
    void SetUp() override {
        // Set before the player is inserted, so that a PIN hashed on insertion costs one round;
        // this runs again for every test.
        f.helper().setPinHashIterations(1);
        // The markup in the name matters to the test for plain text, and the air pistol event to
        // the tests for whole-ring scoring. The id is the one under which the history is loaded.
        player = Player{.id = "p1",
                        .name = "Ana <b>Shooter</b>",
                        .age = 30,
                        .pin = "1234",
                        .eventType = EventType::airPistol10m};
        f.helper().insertPlayer(player);
        // The fixture keeps its own reference beside the override's, so a test can set answers and
        // read the recorded requests while the screen uses the same object.
        dialogs = std::make_shared<FakeFileDialogs>();
        setFileDialogsOverride(dialogs);
    }
    void TearDown() override {
        // The screen goes first, while the dialogs, picker and database it may use are still in
        // place.
        screen.reset();
        setFileDialogsOverride(nullptr);
    }
    void store(const Session& s) { test::save(f.helper(), s); }
    void storeSmallHistory() {
        for (const auto& s : test::smallHistory())
            store(s);
    }

    // The database and the picker are passed by address and the callback captures the fixture, so
    // a screen built from these services must not outlive it. Opening a review is recorded rather
    // than shown, which lets tests inspect the request.
    AnalysisDashboardScreen::Services services() {
        AnalysisDashboardScreen::Services s;
        s.db = &f.helper();
        s.rangePicker = &picker;
        s.openReview = [this](const ReviewRequest& r) { opened.push_back(r); };
        return s;
    }
    // Without given services the fixture's own are used. Events are drained before returning, so
    // the first load has finished and its figures can be checked at once. The fixture keeps
    // ownership; a second call destroys the earlier screen and makes the earlier pointer invalid.
    AnalysisDashboardScreen* open(MatchTypeFilter filter = MatchTypeFilter::all,
                                  std::optional<AnalysisDashboardScreen::Services> s = {}) {
        screen = std::make_unique<AnalysisDashboardScreen>(s ? *s : services(), player, filter);
        screen->resize(1280, 800);
        screen->show();
        settle();
        return screen.get();
    }
    void settle() { test::drainEvents(); }

    QStringList texts() const {
        QStringList out;
        for (const auto& t : test::shownTexts(screen.get()))
            out << t.text;
        return out;
    }
    QStringList sectionTitles() const {
        QStringList out;
        for (auto* s : screen->sections())
            out << s->title();
        return out;
    }
    // Leaves the section expanded whatever its state was. A section that is already open is not
    // clicked, because the click would close it. The animation is moved on by its full duration
    // instead of waiting for real time. A missing section fails the test but does not stop it,
    // hence the null check.
    CollapsibleSection* openSection(DashboardSection which) {
        CollapsibleSection* s = screen->section(which);
        EXPECT_NE(s, nullptr);
        if (s && !s->isExpanded()) {
            s->header()->click();
            s->advanceAnimation(CollapsibleSection::kDurationMs);
        }
        settle();
        return s;
    }
    SessionListView* inlineList() const {
        return screen->findChild<SessionListView*>("sessionList");
    }
    // Clicks by position, so the event goes to the viewport, which receives a scroll area's mouse
    // events, at the centre of the row's rectangle. Draining afterwards lets queued reactions to
    // the tap finish.
    void tapRow(SessionListView* list, int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(row).center());
        settle();
    }

    test::DatabaseFixture f;
    // Today is 1 May 2024 for the tests unless they move the clock; the picker's last day and the
    // date in the report's file name follow from it.
    FakeClock clock{DateTime::local(2024, 5, 1, 10)};
    // Declared after the clock it refers to, so it is destroyed before it.
    ScopedClock scoped{clock};
    Player player;
    FakeDateRangePicker picker;
    std::shared_ptr<FakeFileDialogs> dialogs;
    std::vector<ReviewRequest> opened;
    // Declared last, so that it would be destroyed before the members it borrows even if TearDown
    // had not reset it.
    std::unique_ptr<AnalysisDashboardScreen> screen;
};

// Builds the screen by hand, because open() would show it and drain events in one go and hide the
// steps between. The first drain proves that pending events alone do not start a read; after
// show() the state is checked once before and once after the drain.
TEST_F(Dashboard, LoadsFromAQueuedCallAfterItIsShown) {
    storeSmallHistory();
    screen = std::make_unique<AnalysisDashboardScreen>(services(), player, MatchTypeFilter::all);
    settle();
    EXPECT_TRUE(screen->isLoading()) << "nothing is read before the screen is shown";
    EXPECT_NE(screen->findChild<QWidget*>("loadingIndicator"), nullptr);
    screen->show();
    EXPECT_TRUE(screen->isLoading()) << "the read waits for a queued call";
    settle();
    EXPECT_FALSE(screen->isLoading());
    EXPECT_EQ(screen->data().sessions.size(), 4u);
    EXPECT_TRUE(screen->exportButton()->isVisible());
}

TEST_F(Dashboard, EmptyHistoryShowsTheEmptyStateWithoutFiltersOrExport) {
    open();
    const QStringList shown = texts();
    EXPECT_TRUE(shown.contains("No sessions found"));
    EXPECT_TRUE(shown.contains("Complete some matches to see analysis"));
    EXPECT_EQ(screen->findChild<TimeFilterBar*>(), nullptr);
    EXPECT_EQ(screen->findChild<MatchTypeFilterBar*>(), nullptr);
    EXPECT_FALSE(screen->exportButton()->isVisible());
}

TEST_F(Dashboard, AFilterThatLeavesNothingShowsTheEmptyStateToo) {
    storeSmallHistory();
    open();
    // The screen was opened on the whole history first. From 1 June, seven days reach back to
    // about 25 May, a month after the last session, so the filter matches nothing although the
    // database is not empty.
    clock.set(DateTime::local(2024, 6, 1));  // the history ends on 25 April
    screen->timeFilterChosen(TimeFilter::days7);
    settle();
    EXPECT_TRUE(texts().contains("No sessions found"));
    EXPECT_EQ(screen->findChild<TimeFilterBar*>(), nullptr);
}

TEST_F(Dashboard, AFailedLoadShowsItsTextKeepsTheFiguresAndRetries) {
    storeSmallHistory();
    // The load function is copied into the services and on into the screen. A shared flag lets the
    // test switch the failure on and off for a copy it can no longer reach.
    auto fail = std::make_shared<bool>(false);
    auto s = services();
    DatabaseHelper* db = &f.helper();
    // Stands in for the screen's own read. It throws before loadDashboard is called, so the output
    // argument is untouched on failure, as in a read that fails at its start.
    s.load = [db, fail](const DashboardQuery& q, bool decimal, DashboardData& data) {
        if (*fail)
            throw std::runtime_error("disk I/O error");
        return loadDashboard(AnalysisService(*db), "p1", q, decimal, data);
    };
    open(MatchTypeFilter::all, s);
    ASSERT_EQ(screen->data().sessions.size(), 4u);
    *fail = true;
    screen->loadData();
    settle();
    // The exception's own text reaches the screen unchanged, below the general heading.
    EXPECT_EQ(screen->errorText(), QString("disk I/O error"));
    const QStringList shown = texts();
    EXPECT_TRUE(shown.contains("Failed to load analysis"));
    EXPECT_TRUE(shown.contains("disk I/O error"));
    EXPECT_EQ(screen->data().sessions.size(), 4u) << "the previous figures stay";
    EXPECT_FALSE(screen->exportButton()->isVisible() && screen->isLoading());

    *fail = false;
    auto* retry = screen->findChild<QPushButton*>("retryButton");
    ASSERT_NE(retry, nullptr);
    // The flag is cleared by now, so the retry goes through the same load function and succeeds,
    // which must also remove the error.
    retry->click();
    settle();
    EXPECT_FALSE(screen->errorText().has_value());
    EXPECT_NE(screen->section(DashboardSection::sessionOverview), nullptr);
}

TEST_F(Dashboard, CleanUpMessageCountsOnlyDeletionsAndShowsOnce) {
    storeSmallHistory();  // holds one session without a shot
    const DateTime d = DateTime::local(2024, 4, 29, 8);
    // A series exists but has no shots in it, so the session counts as empty: it is the shots that
    // decide, not the number of series.
    store(analysisSession("empty2", MatchMode::match40, d, {analysisSeries("empty2", 0, {}, d)}));
    // Sighting shots only, fired with sighting time: kept (shots were fired).
    Session sighting = analysisSession("sighting", MatchMode::practice, d,
                                       {analysisSeries("sighting", 0, {}, d, 3)});
    sighting.includedSightingTime = true;
    store(sighting);
    open();
    // Two were deleted: the history's session without a shot and "empty2". The session with
    // sighting shots is neither deleted nor counted.
    EXPECT_EQ(screen->lastCleanedUp(), 2);
    auto* message = TransientMessage::shownIn(screen.get());
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), "Cleaned up 2 empty sessions");
    // Removed by hand so that a message found after the next load could only come from that load.
    message->expire();
    EXPECT_TRUE(f.helper().getSessionById("sighting").has_value());

    // Nothing is left to delete, so the count goes back to 0 instead of keeping the 2 of the first
    // load, and no message appears.
    screen->loadData();
    settle();
    EXPECT_EQ(screen->lastCleanedUp(), 0);
    EXPECT_EQ(TransientMessage::shownIn(screen.get()), nullptr);
}

TEST_F(Dashboard, SectionsInOrderPerMatchType) {
    storeSmallHistory();
    open();
    // The number in the first title is the count of sessions under the current filter: 4 for all
    // types, 2 once the 40-shot filter is chosen below.
    EXPECT_EQ(sectionTitles(),
              (QStringList{"Session Overview (4)", "Score Trends", "Shot Placement",
                           "Timing & Rhythm", "Series & Fatigue", "Practice vs Competition",
                           "Compare Sessions"}));
    std::vector<bool> expanded;
    for (auto* s : screen->sections())
        expanded.push_back(s->isExpanded());
    EXPECT_EQ(expanded, (std::vector<bool>{true, false, false, false, false, false, false}));

    screen->findChild<MatchTypeFilterBar*>()->chip(MatchTypeFilter::match40)->click();
    settle();
    EXPECT_EQ(screen->matchType(), MatchTypeFilter::match40);
    // With a single match type chosen there is no practice to set against competition, so that
    // section is left out rather than shown empty.
    EXPECT_EQ(sectionTitles(),
              (QStringList{"Session Overview (2)", "Score Trends", "Shot Placement",
                           "Timing & Rhythm", "Series & Fatigue", "Compare Sessions"}));
}

TEST_F(Dashboard, FinalsTurnAnAirPistolShootersScoresDecimal) {
    const DateTime d = DateTime::local(2024, 4, 12, 10);
    // Three series of ten shots at 10.4 give 30 x 10.4 = 312.0 in tenths but 30 x 10 = 300 in
    // whole rings, so the two scoring rules cannot be confused.
    store(matchSession("final", MatchMode::finals, d, 10.4, 3));
    store(matchSession("m40", MatchMode::match40, d.add(std::chrono::hours(24)), 9.6));
    open();
    EXPECT_FALSE(screen->useDecimalScoring());
    // Looks the list up anew on each call, so it reads the one the screen holds after a filter
    // change. A session that is not listed gives "?", which fails the comparison with a readable
    // value.
    const auto scoreOf = [this](const std::string& id) {
        const SessionListModel* model = inlineList()->sessionModel();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->session(row).sessionId == id)
                return sessionScoreDisplay(model->session(row), model->useDecimal());
        return std::string("?");
    };
    EXPECT_EQ(scoreOf("final"), "300");  // 30 shots of 10 whole rings
    screen->findChild<MatchTypeFilterBar*>()->chip(MatchTypeFilter::finals)->click();
    settle();
    EXPECT_TRUE(screen->useDecimalScoring());
    EXPECT_EQ(scoreOf("final"), "312.0");
    // The summary's best follows the flag as well.
    bool decimalBest = false;
    // Any card may hold the value; the search does not depend on the order of the cards.
    for (auto* card : screen->findChildren<SummaryCard*>())
        decimalBest = decimalBest || card->valueLabel()->text() == "312.0";
    EXPECT_TRUE(decimalBest);
    // The flag must follow the filter back again, not stay set once finals have been viewed.
    screen->findChild<MatchTypeFilterBar*>()->chip(MatchTypeFilter::all)->click();
    settle();
    EXPECT_FALSE(screen->useDecimalScoring());
}

TEST_F(Dashboard, ReviewOpensOnTheFaceTheSessionWasShotOn) {
    // An air pistol shooter who has moved to the air rifle.
    player.eventType = EventType::airRifle10m;
    // Both copies are changed: the screen is built from the fixture's player, and the stored one
    // must agree with it.
    f.helper().updatePlayer(player);
    const DateTime d = DateTime::local(2024, 3, 2, 10);
    // The helper sets neither event nor face, so both are put on the session here. They differ
    // from the player's present event, which shows whether the review follows the session or the
    // player.
    Session pistol = matchSession("ap", MatchMode::match40, d, 9.5);
    pistol.eventType = EventType::airPistol10m;
    pistol.targetType = TargetType::airPistol;
    store(pistol);
    Session rifle = matchSession("ar", MatchMode::match40, d.add(std::chrono::hours(24)), 10.2);
    rifle.eventType = EventType::airRifle10m;
    rifle.targetType = TargetType::airRifle;
    store(rifle);
    open();
    SessionListView* list = inlineList();
    // The rifle match was fired a day later and takes row 0, which leaves the pistol match in row
    // 1.
    ASSERT_EQ(list->sessionModel()->session(1).sessionId, "ap") << "newest first";
    tapRow(list, 1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].sessionId, "ap");
    EXPECT_EQ(opened[0].eventType, EventType::airPistol10m);
    EXPECT_EQ(opened[0].targetType, TargetType::airPistol);
    EXPECT_FALSE(opened[0].useDecimalScoring) << "air pistol outside finals: whole rings";
    EXPECT_EQ(opened[0].matchType, "40 Shot Match");

    tapRow(list, 0);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1].targetType, TargetType::airRifle);
    // The rifle session is scored in tenths in the same list, so the rule is applied per session
    // and not once for the screen.
    EXPECT_TRUE(opened[1].useDecimalScoring);
}

TEST_F(Dashboard, DecimalRuleOfOneSessionFollowsItsEvent) {
    // The player's present event is what remains to go by when the session has no stored event.
    // Where one is stored it wins: a 60-shot match stored as air pistol stays in whole rings for a
    // shooter now on air rifle, and the reverse pair gives tenths.
    struct Case {
        EventType current;
        std::optional<EventType> stored;
        TargetType face;
        MatchMode mode;
        bool decimal;
    } cases[] = {
        {EventType::rifle3P50m, std::nullopt, TargetType::smallbore, MatchMode::finals, true},
        {EventType::rifle3P50m, std::nullopt, TargetType::smallbore, MatchMode::match60, false},
        {EventType::freePistol50m, std::nullopt, TargetType::custom, MatchMode::finals, false},
        {EventType::airRifle10m, EventType::airPistol10m, TargetType::airPistol,
         MatchMode::match60, false},
        {EventType::airPistol10m, EventType::airRifle10m, TargetType::airRifle,
         MatchMode::match60, true},
        // Every finals mode of the pistol was shot in tenths.
        {EventType::airRifle10m, EventType::airPistol10m, TargetType::airPistol,
         MatchMode::kxFinalsComp, true},
        {EventType::airPistol10m, std::nullopt, TargetType::airPistol, MatchMode::shadowFinals,
         true},
    };
    for (const Case& c : cases) {
        Player p = player;
        p.eventType = c.current;
        // Never shown, so no load starts and nothing has to be drained; the rule is asked
        // directly.
        AnalysisDashboardScreen s(services(), p, MatchTypeFilter::all);
        Session session;
        session.id = "x";
        session.matchType = c.mode;
        session.targetType = c.face;
        session.eventType = c.stored;
        // The streamed numbers identify the failing row, since all rows share this one check.
        EXPECT_EQ(s.useDecimalScoringForSession(session), c.decimal)
            << static_cast<int>(c.current) << " " << static_cast<int>(c.mode);
    }
}

TEST_F(Dashboard, ADeletedSessionOpensNothing) {
    storeSmallHistory();
    open();
    SessionListView* list = inlineList();
    const std::string id = list->sessionModel()->session(0).sessionId;
    // Deleted behind the screen's back and without a reload, so the row is still listed and can be
    // tapped. The tap has to find out that the session is gone.
    f.helper().deleteSession(id);
    tapRow(list, 0);
    EXPECT_TRUE(opened.empty());
}

TEST_F(Dashboard, AnUnreadablePlayerIsReplacedByTheScreensPlayer) {
    storeSmallHistory();
    open();
    // The player's sessions refer to this row. With foreign keys enforced, deleting it could be
    // refused or could take the sessions with it, and there would be no row left to tap.
    sql::execute(f.db(), "PRAGMA foreign_keys = OFF");
    sql::execute(f.db(), "DELETE FROM players WHERE id = ?", {"p1"});
    tapRow(inlineList(), 0);
    ASSERT_EQ(opened.size(), 1u);
    ASSERT_TRUE(opened[0].player.has_value());
    EXPECT_EQ(opened[0].player->name, player.name);
}

// The parameter is the number of stored sessions.
class SessionCount : public Dashboard, public ::testing::WithParamInterface<int> {};

// Up to 20 sessions are listed inline in full. From 21 on, the inline list is cut to ten and a
// button opens a sheet with all of them.
TEST_P(SessionCount, InlineRowsAndTheShowAllSheet) {
    const int n = GetParam();
    // One session a day, so the highest number is the newest: with 21 sessions, "s20" of 21
    // January comes first. Their status shows that unfinished sessions are listed as well.
    for (int i = 0; i < n; ++i)
        store(matchSession("s" + std::to_string(i), MatchMode::match40,
                           DateTime::local(2024, 1, 1).add(std::chrono::hours(24 * i)), 9.5, 1,
                           "in_progress"));
    open();
    SessionListView* list = inlineList();
    ASSERT_NE(list, nullptr);
    auto* more = screen->findChild<QPushButton*>("showAllButton");
    if (n <= 20) {
        EXPECT_EQ(list->sessionModel()->rowCount(), n);
        EXPECT_EQ(more, nullptr);
        return;
    }
    EXPECT_EQ(list->sessionModel()->rowCount(), 10);
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->text(), QString("Show all %1 sessions").arg(n));
    more->click();
    settle();
    // Searched from the window, because the sheet need not be a child of the screen.
    auto* all = screen->window()->findChild<SessionListView*>("allSessionsList");
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->sessionModel()->rowCount(), n);
    EXPECT_EQ(all->sessionModel()->session(0).sessionId, "s" + std::to_string(n - 1));
    BottomSheet* sheet = BottomSheet::containing(all);
    ASSERT_NE(sheet, nullptr);
    // The tap may delete the sheet. A QPointer turns null then, where a plain pointer would dangle
    // in the check below.
    QPointer<BottomSheet> guard(sheet);
    tapRow(all, 0);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].sessionId, "s" + std::to_string(n - 1));
    EXPECT_TRUE(guard.isNull() || !guard->isVisible()) << "the sheet closes first";
}

// The two values lie on either side of the limit, the last full list and the first shortened one.
INSTANTIATE_TEST_SUITE_P(Edges, SessionCount, ::testing::Values(20, 21));

TEST_F(Dashboard, CustomRangeIsStoredBeforeTheFilterLoads) {
    storeSmallHistory();
    open();
    // The answer has to be in place before the click, since the picker is asked while the click is
    // handled or its events are drained.
    picker.answer = DateRange{QDate(2024, 4, 14), QDate(2024, 4, 20)};
    screen->findChild<TimeFilterBar*>()->chip(TimeFilter::custom)->click();
    settle();
    ASSERT_EQ(picker.requests.size(), 1u);
    EXPECT_EQ(picker.requests[0].first, QDate(2020, 1, 1));
    // The last day offered is the fixed clock's today. No range has been stored yet, so the first
    // request comes without an initial one.
    EXPECT_EQ(picker.requests[0].last, QDate(2024, 5, 1));
    EXPECT_FALSE(picker.requests[0].initial.has_value());
    EXPECT_EQ(screen->timeFilter(), TimeFilter::custom);
    // The range's last day counts to its end: the match of 20 April at 10:00 is in.
    QStringList ids;
    for (const auto& s : screen->data().sessions)
        ids << QString::fromStdString(s.sessionId);
    EXPECT_EQ(ids, (QStringList{"m1", "m2"}));
    EXPECT_EQ(screen->findChild<TimeFilterBar*>()->chip(TimeFilter::custom)->text(),
              "4/14 - 4/20");

    // Dismissed: nothing changes, and the stored range was offered.
    picker.answer.reset();
    screen->findChild<TimeFilterBar*>()->chip(TimeFilter::custom)->click();
    settle();
    ASSERT_EQ(picker.requests.size(), 2u);
    EXPECT_EQ(picker.requests[1].initial, (DateRange{QDate(2024, 4, 14), QDate(2024, 4, 20)}));
    EXPECT_FALSE(screen->isLoading());
    // Still the two sessions of the earlier range, so a dismissed picker neither clears the filter
    // nor widens it.
    EXPECT_EQ(screen->data().sessions.size(), 2u);
}

TEST_F(Dashboard, TappingTheSelectedChipReloads) {
    storeSmallHistory();
    open();
    // This chip is already selected after opening. Loading is checked before events are drained,
    // because the queued load would be over afterwards.
    screen->findChild<TimeFilterBar*>()->chip(TimeFilter::allTime)->click();
    EXPECT_TRUE(screen->isLoading());
    settle();
    EXPECT_FALSE(screen->isLoading());
    screen->findChild<MatchTypeFilterBar*>()->chip(MatchTypeFilter::all)->click();
    EXPECT_TRUE(screen->isLoading());
    settle();
    EXPECT_FALSE(screen->isLoading());
}

TEST_F(Dashboard, PullPastTheTopAndF5Reload) {
    storeSmallHistory();
    open();
    PullToRefresh* pull = screen->pullToRefresh();
    ASSERT_NE(pull, nullptr);
    // The values are the distance pulled so far, not steps to add up: 40 and 79 would make 119,
    // well past the 80 px at which a release reloads.
    pull->pulled(40);
    pull->pulled(79);
    pull->released();
    EXPECT_FALSE(screen->isLoading()) << "79 px is not enough";
    pull->pulled(80);
    pull->released();
    EXPECT_TRUE(screen->isLoading());
    settle();
    EXPECT_FALSE(screen->isLoading());

    // Qt matches key shortcuts against the active window and the focused widget, so both are set
    // before the key is sent.
    screen->activateWindow();
    screen->setFocus();
    QTest::keyClick(screen.get(), Qt::Key_F5);
    EXPECT_TRUE(screen->isLoading());
    settle();
}

TEST_F(Dashboard, ExportSavesOrReportsTheFailureOnly) {
    storeSmallHistory();
    open();
    // Opening deletes the history's empty session and announces it. Without this, that message
    // would be mistaken for one from the export.
    TransientMessage::shownIn(screen.get())->expire();  // the clean-up's
    // Cancelled: nothing shown, nothing written.
    dialogs->saveAnswer.reset();
    screen->exportButton()->click();
    ASSERT_TRUE(test::waitForBackgroundJobs());
    settle();
    EXPECT_EQ(TransientMessage::shownIn(screen.get()), nullptr);
    // The dialog was asked even though the answer was to cancel; a missing message alone would not
    // prove that the export got that far.
    ASSERT_EQ(dialogs->requests.size(), 1u);
    EXPECT_TRUE(dialogs->requests[0].suggestedName.endsWith("-Analysis-01052024.pdf"));

    // Saved: built on a worker under the progress panel, then the file holds a PDF, and still
    // nothing is shown.
    test::TempFolder out;
    dialogs->saveIntoFolder = QString::fromStdString(out.path());
    screen->exportButton()->click();
    // Checked before waiting, while the job still counts as running. The number of requests is
    // still the 1 of the cancelled export.
    EXPECT_EQ(BackgroundJob::runningCount(), 1);
    EXPECT_NE(screen->window()->findChild<QWidget*>("jobProgressPanel"), nullptr);
    EXPECT_EQ(dialogs->requests.size(), 1u);  // asked only once the document is built
    ASSERT_TRUE(test::waitForBackgroundJobs());
    settle();
    EXPECT_EQ(TransientMessage::shownIn(screen.get()), nullptr);
    // Requests pile up over the test, so index 1 is this second export. The fake saves under the
    // suggested name in the given folder.
    QFile saved(QString::fromStdString(out.path()) + "/" + dialogs->requests[1].suggestedName);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // These five characters open every PDF file.
    EXPECT_TRUE(saved.read(5) == "%PDF-");

    // A path that cannot be written: the failure is shown.
    dialogs->saveIntoFolder.reset();
    // The parent folders do not exist, so the file cannot be created. The folder answer was
    // cleared first, leaving this path as the one to be used.
    dialogs->saveAnswer = QString::fromStdString(out.path()) + "/missing/dir/report.pdf";
    screen->exportButton()->click();
    ASSERT_TRUE(test::waitForBackgroundJobs());
    settle();
    auto* message = TransientMessage::shownIn(screen.get());
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->text().startsWith("Error generating PDF: ")) << message->text().toStdString();
    EXPECT_TRUE(message->isError());
}

TEST_F(Dashboard, AScreenClosedWhileItsReportIsBuiltAsksNothing) {
    storeSmallHistory();
    open();
    test::TempFolder out;
    dialogs->saveIntoFolder = QString::fromStdString(out.path());
    screen->exportButton()->click();
    // Destroyed without draining events, so the job outlives the screen that started it. Its end
    // must not reach the dead screen, open a dialog or write a file.
    screen.reset();
    ASSERT_TRUE(test::waitForBackgroundJobs());
    EXPECT_TRUE(dialogs->requests.empty());
    EXPECT_TRUE(QDir(QString::fromStdString(out.path())).isEmpty());
}

TEST_F(Dashboard, NamesAreShownAsPlainText) {
    storeSmallHistory();
    open();
    auto* subtitle = screen->findChild<QLabel*>("screenSubtitle");
    ASSERT_NE(subtitle, nullptr);
    EXPECT_EQ(subtitle->textFormat(), Qt::PlainText);
    // The tags appear as typed. Read as rich text they would vanish and make part of the name
    // bold.
    EXPECT_EQ(subtitle->text(), "Ana <b>Shooter</b> • AP 10m");
    EXPECT_EQ(screen->findChild<QLabel*>("screenTitle")->text(), "Match Analysis");
}

TEST_F(Dashboard, SectionBodiesAndTheirNoDataTexts) {
    storeSmallHistory();
    open();
    // Sections other than the overview start closed, so each is opened before the texts are
    // collected.
    openSection(DashboardSection::scoreTrends);
    openSection(DashboardSection::shotPlacement);
    openSection(DashboardSection::timing);
    openSection(DashboardSection::fatigue);
    openSection(DashboardSection::practiceVsCompetition);
    const QStringList shown = texts();
    for (const char* t : {"Score Timeline", "Ring Distribution", "Shot Heatmap (89 shots)",
                          "Shot Spread", "Group Size Trend", "Clock Position Distribution",
                          "Shot Interval per Session", "Shot Interval vs Score",
                          "Average Score by Series Position", "First Half vs Second Half",
                          "Notable Series", "Best Series", "Lowest Series", "From practice mode",
                          "Avg Score per Shot", "Group Size & Timing"})
        EXPECT_TRUE(shown.contains(t)) << t;
    // Matched by its beginning, as the figure after it depends on the shots.
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                            [](const QString& s) { return s.startsWith("Spread: "); }));

    // Practice only: every section that needs matches says so.
    screen->findChild<MatchTypeFilterBar*>()->chip(MatchTypeFilter::practice)->click();
    settle();
    // The new filter changes what the sections hold, and openSection() works whether or not they
    // stayed open.
    openSection(DashboardSection::scoreTrends);
    openSection(DashboardSection::fatigue);
    const QStringList practice = texts();
    EXPECT_TRUE(practice.contains("No match sessions to analyze"));
    EXPECT_TRUE(practice.contains("Need completed matches for fatigue analysis"));
}

TEST_F(Dashboard, SingleScoredShotHasAHeatmapButNoSpread) {
    const DateTime d = DateTime::local(2024, 4, 2, 10);
    // One shot has a position, enough for a heatmap, but a spread needs at least two. Likewise no
    // interval can be measured, and with a match alone there is no practice to compare it with.
    store(analysisSession("one", MatchMode::match60, d, {analysisSeries("one", 0, {9.5}, d)}));
    open();
    openSection(DashboardSection::shotPlacement);
    const QStringList shown = texts();
    EXPECT_TRUE(shown.contains("Shot Heatmap (1 shots)"));
    EXPECT_FALSE(shown.contains("Shot Spread"));
    EXPECT_FALSE(shown.contains("Group Size Trend"));
    openSection(DashboardSection::timing);
    EXPECT_TRUE(texts().contains("No timing data available"));
    openSection(DashboardSection::practiceVsCompetition);
    EXPECT_TRUE(texts().contains("Need both practice and competition data to compare"));
}

TEST_F(Dashboard, OnlyMissesLeaveShotPlacementWithoutData) {
    const DateTime d = DateTime::local(2024, 4, 2, 10);
    // Three shots exist but each scores 0.0, so the session is not empty and survives the
    // clean-up, while shot placement has nothing to plot.
    store(analysisSession("misses", MatchMode::match60, d,
                          {analysisSeries("misses", 0, {0.0, 0.0, 0.0}, d)}));
    open();
    openSection(DashboardSection::shotPlacement);
    const QStringList shown = texts();
    EXPECT_TRUE(shown.contains("No shot data to analyze"));
    EXPECT_FALSE(std::any_of(shown.begin(), shown.end(),
                             [](const QString& t) { return t.startsWith("Shot Heatmap"); }));
    // No completed session: the summary keeps its three cards and the completion at 0 %.
    QStringList values;
    for (auto* card : screen->findChildren<SummaryCard*>())
        values << card->valueLabel()->text();
    EXPECT_EQ(values, (QStringList{"1", "0.0%", "3", "0%"}));
}

TEST_F(Dashboard, ComparisonSectionTakesItsBodyFromTheFactory) {
    storeSmallHistory();
    auto s = services();
    // The three values start as the opposite of what is expected, so the checks below pass only if
    // the factory was really called with the right arguments.
    std::size_t given = 0;
    bool decimal = true;
    EventType event = EventType::airRifle10m;
    // Captures the test's locals by reference, so it may run only while the test body does; here
    // that is when the section is opened.
    s.makeComparison = [&](const std::vector<SessionDataPoint>& sessions, EventType e, bool d,
                           std::function<void(std::vector<SessionDataPoint>)> onExport) {
        given = sessions.size();
        event = e;
        decimal = d;
        EXPECT_TRUE(static_cast<bool>(onExport));
        auto* w = new QLabel("comparison body");
        return w;
    };
    open(MatchTypeFilter::all, s);
    CollapsibleSection* compare = screen->section(DashboardSection::compareSessions);
    ASSERT_NE(compare, nullptr);
    EXPECT_FALSE(compare->isExpanded());
    EXPECT_EQ(given, 0u) << "made when first opened";
    openSection(DashboardSection::compareSessions);
    EXPECT_EQ(given, 4u);
    EXPECT_EQ(event, EventType::airPistol10m);
    EXPECT_FALSE(decimal);
    EXPECT_TRUE(texts().contains("comparison body"));
}

TEST_F(Dashboard, NoTextClippedAtTheProgramsWindowSizes) {
    storeSmallHistory();
    open();
    // Opened first, so that their labels are laid out and checked at each size too.
    for (auto which : {DashboardSection::fatigue, DashboardSection::practiceVsCompetition})
        openSection(which);
    // The function runs once per window size. It drains events first, because texts can be
    // measured only after the new layout has settled, and it joins both kinds of finding into one
    // list.
    const auto findings = test::atEachSize(screen.get(), test::screenSizes(), [this] {
        settle();
        auto out = test::clippedTexts(screen.get(), "analysis_dashboard");
        const auto missing = test::missingGlyphs(screen.get());
        out.insert(out.end(), missing.begin(), missing.end());
        return out;
    });
    // The streamed part is evaluated only on failure, when the list has an entry, so front() is
    // not called on an empty list.
    EXPECT_TRUE(findings.empty()) << findings.front();
}

TEST_F(Dashboard, MatchSelectorHookOpensTheDashboardWithAllMatchTypes) {
    Navigator nav;
    // A page below the dashboard gives the back button somewhere to return to: the depth goes from
    // 2 to 1.
    nav.push([] { return new QWidget; });  // the match selector
    AnalysisScreens screens(nav, {.db = &f.helper(), .rangePicker = &picker});
    // Built through the same factory the program's pages use, inside the push, so the navigator
    // receives the page. The cast then proves that it is the dashboard.
    QWidget* page = nav.push([&] { return screens.makeAnalysisDashboard(player); });
    auto* dashboard = qobject_cast<AnalysisDashboardScreen*>(page);
    ASSERT_NE(dashboard, nullptr);
    EXPECT_EQ(dashboard->matchType(), MatchTypeFilter::all);
    EXPECT_EQ(nav.depth(), 2);
    auto* back = dashboard->findChild<QToolButton*>("backButton");
    ASSERT_NE(back, nullptr);
    back->click();
    EXPECT_EQ(nav.depth(), 1);
}

}  // namespace
}  // namespace korvex
