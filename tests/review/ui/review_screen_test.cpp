/*
 * Opens the match review on sessions stored in a test database and checks its pages, turns,
 * captures, exports and dialogs through the real widgets. A test takes a request from stored(),
 * may alter its copy, and hands it to open(), which pushes the screen on the navigator and runs
 * the event loop so that layout is done before anything is measured. Fakes go in through
 * ReviewScreenDeps. Some of them answer within the call, while report building runs on a worker
 * and needs both the event loop and waitForBackgroundJobs() before its results are read.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <atomic>
#include <optional>

#include "core/safe_file_name.h"
#include "database/sql.h"
#include "review/review_layout.h"
#include "review/stored_review.h"
#include "review/ui/review_pages.h"
#include "review/ui/review_screens.h"
#include "review/ui/session_review_screen.h"
#include "review_fixtures.h"
#include "support/background_jobs.h"
#include "support/image_diff.h"
#include "ui/modal_overlay.h"
#include "ui/navigator.h"
#include "ui/round_photo.h"
#include "ui/transient_message.h"

namespace korvex {
namespace {

using test::fixturePlayer;
using test::fixtureSession;

// Hidden and empty labels are included, so a page can be read without turning to it. The tests
// above the non-const overload further down use this one.
QStringList labelTexts(const QWidget* w) {
    QStringList out;
    for (const QLabel* l : w->findChildren<QLabel*>())
        out << l->text();
    return out;
}

// A page drawn by a capture of its own, so nothing of an earlier page can linger in it.
QImage alonePage(const ReviewRequest& r, int index, QSize size = QSize(400, 300),
                 int totalPages = 6) {
    // The default of 6 pages fits the sixty-shot match: six series at two a page make three pages,
    // with two pages before them and one after.
    ReviewPageCapture fresh(r, totalPages, QDir::tempPath());
    fresh.setView(size, index);
    return fresh.renderPage(index);
}

using test::differingPixels;

// The smallest of a pixel's three channels: how near to white it is.
int whiteness(QRgb c) {
    // Pure white gives 255, while a saturated colour counts as dark: full red (255, 0, 0) gives 0.
    // A coloured bar behind a white icon therefore does not pass for the icon.
    return std::min({qRed(c), qGreen(c), qBlue(c)});
}

// Each test starts with one blank page on the navigator, so an open review stands at depth 2 and
// popping it leaves that page for the next case.
class ReviewScreen : public ::testing::Test, public test::DatabaseFixture {
protected:
    void SetUp() override {
        helper().setPinHashIterations(1);
        ar = fixturePlayer("p-ar", "First Last", EventType::airRifle10m);
        sp = fixturePlayer("p-sp", "Pistol Shooter", EventType::sportsPistol25m, true);
        tp = fixturePlayer("p-3p", "Three Pos", EventType::rifle3P50m);
        for (const Player& p : {ar, sp, tp})
            helper().insertPlayer(p);
        // Six series of ten shots, two series a page: 6 / 2 + 3 = 6 pages.
        helper().saveSessionOnce(fixtureSession("ar60", "p-ar", MatchMode::match60,
                                                TargetType::airRifle, EventType::airRifle10m,
                                                {10, 10, 10, 10, 10, 10}, 5));
        // Twelve series of five shots: 12 / 2 + 3 = 9 pages.
        helper().saveSessionOnce(fixtureSession("sp25", "p-sp", MatchMode::match60,
                                                TargetType::custom, EventType::sportsPistol25m,
                                                std::vector<int>(12, 5)));
        // Five series holding 10 + 10 + 5 + 5 + 5 = 35 shots.
        helper().saveSessionOnce(fixtureSession("3pfinal", "p-3p", MatchMode::finals,
                                                TargetType::smallbore, EventType::rifle3P50m,
                                                {10, 10, 5, 5, 5}));
        // A session without a single series, for the divisions and pages that have nothing to
        // show.
        helper().saveSessionOnce(fixtureSession("empty", "p-ar", MatchMode::match60,
                                                TargetType::airRifle, EventType::airRifle10m, {}));
        nav.resize(1000, 700);
        nav.push([] { return new QWidget; });  // the page the review is opened from
    }
    ReviewRequest stored(const std::string& id, const Player& p) {
        // The session is dereferenced unchecked, so the id must be one that SetUp saved. Only the
        // id of `p` is used: the player is read back from the database, and a change to a local
        // Player does not reach the request.
        return buildStoredSessionReview(*helper().getSessionById(id), helper().getPlayerById(p.id),
                                        StoredReviewOpener::analysisHistory);
    }
    SessionReviewScreen* open(const ReviewRequest& r, ReviewScreenDeps deps = {}) {
        // Replaces whatever navigator the caller put in, so a test fills in only the collaborators
        // it cares about.
        deps.navigator = &nav;
        auto* screen = static_cast<SessionReviewScreen*>(
            nav.push([&] { return new SessionReviewScreen(r, deps); }));
        nav.show();
        QApplication::processEvents();
        return screen;
    }
    // A running count, of use only as a difference: equal readings before and after an action show
    // that it changed no row.
    long long changes() { return db().getTotalChanges(); }
    // As a member it is destroyed before the DatabaseFixture base, so the screens it still holds
    // go while the database helper exists.
    Navigator nav;
    Player ar, sp, tp;
};

TEST_F(ReviewScreen, EverySeriesOfA25mMatchIsOnAPage) {
    auto* screen = open(stored("sp25", sp));
    ASSERT_EQ(screen->totalPages(), 9);
    ASSERT_EQ(screen->pager()->count(), 9);
    QStringList titles;
    // Indexes 2 to 7 are the six series pages. None has been turned to yet, so this also relies on
    // pageWidget() giving a page with its content in place.
    for (int i = 2; i < 8; ++i)
        for (QLabel* l : screen->pageWidget(i)->findChildren<QLabel*>())
            if (l->text().startsWith("Series "))
                titles << l->text();
    EXPECT_EQ(titles.size(), 12);
    EXPECT_TRUE(titles.contains("Series 12"));
    // 25 m: the shot-time column, 5 rows per card.
    EXPECT_TRUE(labelTexts(screen->pageWidget(2)).contains("Shot T"));
    // Two cards of five rows each.
    EXPECT_EQ(screen->pageWidget(2)->findChildren<QLabel*>("scoreCell").size(), 10);
}

TEST_F(ReviewScreen, ThreePositionFinalShowsEveryShotAndTheBreakdown) {
    auto* screen = open(stored("3pfinal", tp));
    EXPECT_EQ(screen->totalPages(), 8);
    // Rows without a shot show "--.-" and are skipped, which leaves the count of real shots, 35,
    // whatever the number of rows in a card.
    int cells = 0;
    for (int i = 2; i < screen->totalPages() - 1; ++i)
        for (QLabel* l : screen->pageWidget(i)->findChildren<QLabel*>("scoreCell"))
            if (l->text() != "--.-")
                ++cells;
    EXPECT_EQ(cells, 35);
    const QStringList overview = labelTexts(screen->pageWidget(0));
    EXPECT_TRUE(overview.contains("Position Breakdown"));
    EXPECT_TRUE(overview.contains("15 shots"));  // standing: three series of five
    EXPECT_TRUE(overview.contains("Three Pos"));
    // Each row's average and inner tens stand well apart, in columns the rows share; the
    // positions' chips share one width, so the totals after them start on one line.
    QApplication::processEvents();
    // Filled from the first position's row; the later rows are held against these values, so a
    // column that drifts in one row is caught.
    std::optional<int> averageColumn, tensColumn, chipWidth, totalLeft;
    for (const char* name : {"position_Kneeling", "position_Prone", "position_Standing"}) {
        SCOPED_TRACE(name);
        auto* box = screen->pageWidget(0)->findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(box, nullptr);
        auto* average = box->findChild<QLabel*>("positionAverage");
        auto* tens = box->findChild<QLabel*>("positionInnerTens");
        ASSERT_NE(average, nullptr);
        ASSERT_NE(tens, nullptr);
        const QFontMetrics fa(average->font()), ft(tens->font());
        // The gap is measured between the texts, not the labels, whose boxes may touch while the
        // texts stand apart. It takes the texts to be centred: with centres at 100 and 150 and
        // widths of 40 and 30, the texts end at 120 and start at 135, a gap of 15, which passes
        // the 12 asked for.
        const int averageInkRight = average->geometry().center().x() +
                                    fa.horizontalAdvance(average->text()) / 2;
        const int tensInkLeft =
            tens->geometry().center().x() - ft.horizontalAdvance(tens->text()) / 2;
        EXPECT_GE(tensInkLeft - averageInkRight, 12) << average->text().toStdString() << " "
                                                     << tens->text().toStdString();
        auto* chip = box->findChild<QLabel*>("positionChip");
        auto* total = box->findChild<QLabel*>("positionTotal");
        ASSERT_TRUE(chip && total);
        if (!averageColumn) {
            averageColumn = average->geometry().center().x();
            tensColumn = tens->geometry().center().x();
            chipWidth = chip->width();
            totalLeft = total->geometry().left();
        }
        EXPECT_EQ(chip->width(), *chipWidth) << chip->text().toStdString();
        EXPECT_EQ(total->geometry().left(), *totalLeft) << total->text().toStdString();
        EXPECT_EQ(average->geometry().center().x(), *averageColumn);
        EXPECT_EQ(tens->geometry().center().x(), *tensColumn);
    }
}

TEST_F(ReviewScreen, ArrowKeysDownOnlyAndNeverFromTextFieldsOrDialogs) {
    auto* screen = open(stored("ar60", ar));
    QTest::keyClick(screen, Qt::Key_Right);
    EXPECT_EQ(screen->currentPage(), 1);
    // The turn is a picture sliding over the pager; the new page is current at once.
    EXPECT_EQ(screen->pager()->currentIndex(), 1);
    // While a turn runs, the pager's direct children are its pages and the sliding picture, here 6
    // + 1 = 7. This has to be counted before the slide ends.
    EXPECT_EQ(screen->pager()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(),
              screen->totalPages() + 1);
    // The last argument marks the press as an auto-repeat, which a held key sends. It is left
    // unhandled, so holding the key does not race through the pages.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
    EXPECT_FALSE(screen->handleKeyEvent(screen, &repeat));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
    EXPECT_FALSE(screen->handleKeyEvent(screen, &release));
    EXPECT_EQ(screen->currentPage(), 1);
    QTest::keyClick(screen, Qt::Key_Left);
    // The first press goes from page 1 to 0; this one finds no page before it and must leave the
    // index at 0.
    QTest::keyClick(screen, Qt::Key_Left);
    EXPECT_EQ(screen->currentPage(), 0);

    screen->goToPage(screen->totalPages() - 1);
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    EXPECT_TRUE(screen->handleKeyEvent(screen, &right));  // handled, nothing moves
    EXPECT_EQ(screen->currentPage(), screen->totalPages() - 1);

    auto* field = new QLineEdit(screen);
    // Left is used because the last page is current: had the key been taken, the page would drop
    // by one, and the check at the end of the test would show it.
    QKeyEvent inField(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    EXPECT_FALSE(screen->handleKeyEvent(field, &inField));

    // The dialog is a child of the screen, so being a descendant of the screen is not enough for a
    // key to turn the page.
    QDialog dialog(screen);
    // A button rather than a text field, so that the refusal can only come from the dialog around
    // it.
    auto* dialogField = new QPushButton("x", &dialog);
    QKeyEvent inDialog(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    EXPECT_FALSE(screen->handleKeyEvent(dialogField, &inDialog));
    EXPECT_EQ(screen->currentPage(), screen->totalPages() - 1);
}

TEST_F(ReviewScreen, RecentSessionsLoadAfterTheFirstPaintAndNothingIsWritten) {
    int loads = 0;
    ReviewScreenDeps deps;
    deps.loadRecentSummaries = [&](const std::string& id) {
        ++loads;
        return loadRecentSessionSummaries(helper(), id);
    };
    const long long before = changes();
    const ReviewRequest r = stored("ar60", ar);
    SessionReviewScreen* screen = nullptr;
    // Pushed by hand instead of with open(), which would run the event loop and hide when the load
    // happens. The count is checked inside the factory, after the push and after the first paint.
    nav.push([&] {
        screen = new SessionReviewScreen(r, deps);
        EXPECT_EQ(loads, 0);
        return screen;
    });
    EXPECT_EQ(loads, 0);
    nav.show();
    // Grabbing draws the screen, which stands for its first paint; the event loop then runs what
    // that paint left to do.
    screen->grab();
    QApplication::processEvents();
    EXPECT_EQ(loads, 1);
    ASSERT_TRUE(screen->recentSummaries().has_value());
    EXPECT_EQ(screen->recentSummaries()->size(), 1u);  // the 60-shot match itself
    // The screen's own capture writes to the temporary folder; what it wrote goes again.
    QString written;
    screen->pageCapture()->captureAllPages("x.pdf", [&written](ActionOutcome o) {
        // A failed outcome carries a message in `value`, not a path, and must not be handed to the
        // removal below.
        if (o.kind != ActionOutcome::Kind::failed)
            written = o.value;
    });
    if (!written.isEmpty())
        QFile::remove(written);
    // Covers all of the above together: opening, loading the recent sessions and capturing the
    // pages.
    EXPECT_EQ(changes(), before);

    // A guest loads nothing.
    ReviewRequest guest = r;
    guest.player.reset();
    // The loader in `deps` still counts into this variable, so it is reset before the same
    // collaborators are used for the guest.
    loads = 0;
    auto* g = open(guest, deps);
    g->grab();
    QApplication::processEvents();
    EXPECT_EQ(loads, 0);
    EXPECT_TRUE(labelTexts(g->pageWidget(0)).contains("Guest Player"));
}

TEST_F(ReviewScreen, CaptureTakesEveryPageOnceInOrderAsRenderedAlone) {
    QTemporaryDir temp;
    const ReviewRequest r = stored("ar60", ar);
    const SessionStats stats(r.series, r.useDecimalScoring, r.elapsedTime);
    ReviewPageCapture capture(r, 6, temp.path());
    // Page 3 is the current one for captureCurrentPage() further down; captureAllPages() takes all
    // six regardless.
    capture.setView(QSize(400, 300), 3);
    QString path;
    capture.captureAllPages("First_Last-x.pdf", [&](ActionOutcome o) { path = o.value; });
    ASSERT_EQ(capture.lastImages().size(), 6u);
    for (int i = 0; i < 6; ++i) {
        // Each expected picture comes from a new capture that has drawn nothing else, so leftovers
        // of an earlier page in the shared capture show up as differing pixels.
        const QImage alone = alonePage(r, i);
        EXPECT_EQ(differingPixels(capture.lastImages()[static_cast<std::size_t>(i)], alone), 0)
            << "page " << i;
    }
    // Neighbouring pages differ, so a repeated page would show.
    EXPECT_NE(capture.lastImages()[2], capture.lastImages()[3]);
    ASSERT_TRUE(path.startsWith(temp.path()));
    QProcess info;
    // Needs the pdfinfo tool on the path; without it the wait fails and the test with it.
    info.start("pdfinfo", {path});
    ASSERT_TRUE(info.waitForFinished(20000));
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput())
                    .contains(QRegularExpression("Pages:\\s+6")));

    QString png;
    // Taking every page has not moved the view, so this captures page 3.
    capture.captureCurrentPage([&](ActionOutcome o) { png = o.value; });
    EXPECT_EQ(QFileInfo(png).fileName(), "review_session_page.png");
    // The 400 by 300 view is drawn at three pixels to the unit: 1200 by 900.
    EXPECT_EQ(QImage(png).size(), QSize(1200, 900));
    // A capture replaces the earlier pictures, so index 0 now holds page 3 and not the first page.
    EXPECT_EQ(differingPixels(capture.lastImages()[0], alonePage(r, 3)), 0);
}

// The capture draws each page once it is laid out as on screen: a page drawn before its layout
// settled showed its shot tables with scroll bars and its cards with a window's wider margins.
TEST_F(ReviewScreen, TheCaptureDrawsEveryPageAsTheScreenShowsIt) {
    struct Case {
        const char* session;
        QSize window;
    };
    const Case cases[] = {
        {"ar60", {1280, 800}},
        {"ar60", {1024, 768}},
        // Tall enough for the overview's sections side by side, though its pager alone is not.
        {"ar60", {1024, 700}},
        {"sp25", {1920, 1080}},  // 25 m: the shot-time column
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.session) + " " + std::to_string(c.window.width()));
        nav.resize(c.window);
        const Player& p = std::string(c.session) == "sp25" ? sp : ar;
        auto* screen = open(stored(c.session, p));
        for (int i = 0; i < screen->totalPages(); ++i) {
            screen->goToPage(i);
            QApplication::processEvents();
            // Grabs the page itself and not the pager, so the slide of the turn lying over the
            // pager stays out of the picture.
            const QImage shown = screen->pageWidget(i)->grab().toImage();
            ReviewPageCapture* capture = screen->pageCapture();
            // The window's size goes in beside the pager's because the overview picks its
            // arrangement by the window. At 1024 by 700 the pager's height alone would give the
            // stacked form, and the pictures would differ.
            capture->setView(screen->pager()->size(), i, screen->window()->size());
            // Drawn at the screen's pixel ratio, the two pictures match pixel for pixel.
            EXPECT_EQ(differingPixels(capture->renderPage(i, 1.0), shown), 0) << "page " << i;
        }
        // Takes this report off before the next size, so that each case opens on the blank page
        // again.
        nav.pop();
        QApplication::processEvents();
    }
}

TEST_F(ReviewScreen, SightingShotsDrawNothing) {
    ReviewRequest with = stored("ar60", ar);
    ReviewRequest without = with;
    // One request loses its sighting shots and the other gets them moved far out. If a page drew
    // them, or scaled itself to fit them, its two pictures could not be equal.
    for (Series& s : without.series)
        s.sightingShots.clear();
    for (Series& s : with.series)
        for (Shot& shot : s.sightingShots)
            shot.x = 30;  // far from every match shot
    const SessionStats a(with.series, true, {});
    const SessionStats b(without.series, true, {});
    // Neither capture is given a view, so both draw at the same default size and can be compared
    // directly.
    for (int page : {1, 2, 5}) {
        ReviewPageCapture ca(with, 6, QDir::tempPath());
        ReviewPageCapture cb(without, 6, QDir::tempPath());
        EXPECT_EQ(ca.renderPage(page), cb.renderPage(page)) << page;
    }
}

// A report generator that notes what the window showed when it was asked to build. It is run
// on a worker, so it asks the window's thread for the text.
struct WatchingReports : ReviewReports {
    // Turns null when the screen is deleted, so a build that runs after closing notes an empty
    // text instead of reaching a dead widget. It is read only on the window's thread, where
    // widgets are deleted.
    QPointer<QWidget> screen;
    // Written by the worker without a lock; read it only after waitForBackgroundJobs() has
    // returned.
    QStringList shownAtBuild;
    // Counted on the worker and read by the test while work may still be running, hence atomic.
    std::atomic<int> built{0};
    ReportDocument note() {
        ++built;
        QString shown;
        // The worker blocks until the window's thread has run the lambda, so that thread must keep
        // its event loop turning while it waits for the job. Calling note() from the window's own
        // thread would deadlock.
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                auto* bar = screen ? TransientMessage::shownIn(screen) : nullptr;
                shown = bar ? bar->text() : QString();
            },
            Qt::BlockingQueuedConnection);
        shownAtBuild << shown;
        // A few bytes are enough, since the saver used with this never looks at them.
        return {QByteArray("%PDF"), "r.pdf"};
    }
    ReportDocument multiPage(const ReportInputs&) override { return note(); }
    ReportDocument singlePage(const ReportInputs&) override { return note(); }
    ReportDocument pieChart(const ReportInputs&) override { return note(); }
};
// Answers cancelled at once, so no dialog opens and no file is written, and the run ends with the
// cancel message.
struct CancelSaver : PdfSaving {
    void save(const QByteArray&, const QString&, OutcomeHandler done) override {
        done(ActionOutcome::cancelled());
    }
};

TEST_F(ReviewScreen, PleaseWaitIsShownBeforeTheWorkAndAClosedScreenGetsNoMessage) {
    auto reports = std::make_shared<WatchingReports>();
    ReviewScreenDeps deps;
    deps.collaborators.reports = reports;
    deps.collaborators.pdfSaver = std::make_shared<CancelSaver>();
    auto* screen = open(stored("ar60", ar), deps);
    // Can only be set after open(), as the screen does not exist before. It must be set before the
    // click, or the build would note an empty text.
    reports->screen = screen;
    screen->actionButton("exportSinglePage")->click();
    EXPECT_EQ(reports->built, 0);  // not before the message is on screen
    // Lets the message be drawn and the work behind it start.
    QApplication::processEvents();
    ASSERT_TRUE(test::waitForBackgroundJobs());
    ASSERT_EQ(reports->built, 1);
    EXPECT_EQ(reports->shownAtBuild[0], "Generating single-page PDF, please wait...");
    EXPECT_EQ(TransientMessage::shownIn(screen)->text(), "PDF export cancelled");

    // Closed before the work ran: the work ends without touching the screen or its window.
    screen->actionButton("exportPdf")->click();
    // Clears the "please wait" message first, so that a bar still visible at the end could only
    // come from the work that finished after the close.
    TransientMessage::shownIn(&nav)->expire();
    nav.popWithResult({}, screen);
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_TRUE(test::waitForBackgroundJobs());
    // One build from the first export and one from this one: closing the screen does not call off
    // work already asked for.
    EXPECT_EQ(reports->built, 2);
    auto* bar = TransientMessage::shownIn(&nav);
    EXPECT_TRUE(bar == nullptr || !bar->isVisible());
}

TEST_F(ReviewScreen, AppBarAndOverviewLayout) {
    auto* screen = open(stored("ar60", ar));
    EXPECT_EQ(screen->findChild<QLabel*>("reviewTitle")->text(), "Match Report");
    const QStringList tips{"Lumivo EEG Headband",       "Share Report",
                           "Export Multi-Page PDF",     "Export Single-Page PDF",
                           "Export Pie Chart Analysis", "Export CSV"};
    QStringList seen;
    for (const char* name :
         {"lumivo", "share", "exportPdf", "exportSinglePage", "exportPieChart", "exportCsv"})
        seen << screen->actionButton(name)->toolTip();
    EXPECT_EQ(seen, tips);

    nav.resize(1200, 800);
    // The arrangement follows the resize through events, so the property is stale until they have
    // run.
    QApplication::processEvents();
    EXPECT_TRUE(screen->pageWidget(0)->property("sideBySide").toBool());
    nav.resize(500, 900);
    QApplication::processEvents();
    EXPECT_FALSE(screen->pageWidget(0)->property("sideBySide").toBool());

    // Without a focus screen to open, the headband button opens nothing.
    screen->actionButton("lumivo")->click();
    // The blank page and the review, with nothing pushed on top.
    EXPECT_EQ(nav.depth(), 2);
}

// The headband's button opens the focus screen with focus data and without (its introduction
// of the headband), so both are drawn at full strength: the filled head with data, its outline
// without. A faded one read as a button that does nothing.
TEST_F(ReviewScreen, TheHeadbandButtonIsFilledWithFocusDataAndOutlinedWithoutBothInFullWhite) {
    const ReviewRequest plain = stored("ar60", ar);
    ReviewRequest withFocus = plain;
    // One match shot with a focus level is enough for the session to count as having focus data.
    withFocus.series[3].shots[2].focusLevel = 64.0;
    const struct {
        const char* name;
        const ReviewRequest* request;
    } cases[] = {{"with focus data", &withFocus}, {"without focus data", &plain}};
    std::vector<QImage> drawn;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SessionReviewScreen* screen = open(*c.request);
        // Grabbed from the bar and cut to the button, so the icon has the bar's colour behind it
        // rather than the button's own empty background.
        QToolButton* button = screen->actionButton("lumivo");
        // Drawn on the app bar, as it shows.
        const QImage img = button->parentWidget()->grab(button->geometry()).toImage();
        // The brightest pixel decides, since edges blend with the bar at full strength too. White
        // at half strength over a channel value of 40 would peak near 147, far below the 245 asked
        // for.
        int peak = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                peak = std::max(peak, whiteness(img.pixel(x, y)));
        EXPECT_GT(peak, 245) << "the icon is faded";
        drawn.push_back(img);
        nav.pop();
    }
    // The loops below take their bounds from the filled picture and read both at the same points,
    // so the sizes must agree first.
    ASSERT_EQ(drawn[0].size(), drawn[1].size());
    // One head in two forms: the outline runs round where the filled head is drawn, and the
    // inside of the filled head is clear in the outlined one.
    const QImage& filled = drawn[0];
    const QImage& outlined = drawn[1];
    // A point outside the picture counts as not drawn, which lets the neighbour test below run up
    // to the border without reading past it.
    auto ink = [](const QImage& img, int x, int y) {
        return x >= 0 && y >= 0 && x < img.width() && y < img.height() &&
               whiteness(img.pixel(x, y)) > 160;
    };
    QRect filledBox, outlinedBox;
    int inside = 0, clearInside = 0;
    for (int y = 0; y < filled.height(); ++y)
        for (int x = 0; x < filled.width(); ++x) {
            if (ink(filled, x, y))
                filledBox |= QRect(x, y, 1, 1);
            if (ink(outlined, x, y))
                outlinedBox |= QRect(x, y, 1, 1);
            // A pixel is deep when it and its eight neighbours are all drawn. This drops the outer
            // rim, where the outlined head is drawn as well and would count against it.
            bool deep = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    deep = deep && ink(filled, x + dx, y + dy);
            if (deep) {
                ++inside;
                // Below 120 is clear and above 160 is drawn; a blended pixel in between counts as
                // neither.
                clearInside += whiteness(outlined.pixel(x, y)) < 120;
            }
        }
    ASSERT_FALSE(outlinedBox.isEmpty()) << "no icon without focus data";
    EXPECT_LE((filledBox.center() - outlinedBox.center()).manhattanLength(), 2);
    EXPECT_LE(std::abs(filledBox.width() - outlinedBox.width()), 3);
    // With only a handful of deep pixels, the share checked next would mean little.
    ASSERT_GT(inside, 20);
    // More than half of the inside must be clear: of 100 deep pixels, at least 51.
    EXPECT_GT(clearInside * 2, inside) << clearInside << " of " << inside << "the icon without focus data is not outlined";
}

TEST_F(ReviewScreen, FocusAnalysisOpensWithTheReviewedSessionFromEachPlace) {
    std::vector<FocusScreenRequest> opened;
    ReviewScreenDeps deps;
    // Stands in for the focus screen: it keeps the request for the checks and returns a page that
    // can be recognised by name on top of the navigator.
    deps.makeFocusScreen = [&](const FocusScreenRequest& r) {
        opened.push_back(r);
        auto* page = new QWidget;
        page->setObjectName("focusAnalysis");
        return page;
    };
    const ReviewRequest plain = stored("ar60", ar);
    ReviewRequest withFocus = plain;
    withFocus.series[3].shots[2].focusLevel = 64.0;  // one match shot is enough
    struct Case {
        const char* place;
        const ReviewRequest* request;
        bool hasFocusData;
        QString tooltip;
    };
    const Case cases[] = {
        {"focus card without focus levels", &plain, false, "Lumivo EEG Headband"},
        {"focus card with a focus level", &withFocus, true, "Lumivo Analysis"},
        {"app bar without focus levels", &plain, false, "Lumivo EEG Headband"},
        {"app bar with a focus level", &withFocus, true, "Lumivo Analysis"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        opened.clear();
        SessionReviewScreen* screen = open(*c.request, deps);
        EXPECT_EQ(screen->actionButton("lumivo")->toolTip(), c.tooltip);
        // The place's text chooses the route: the card on the last page, or else the button in the
        // app bar. Both must hand over the same request.
        if (QString(c.place).startsWith("focus card")) {
            screen->goToPage(screen->totalPages() - 1);
            QWidget* card = screen->pageWidget(screen->totalPages() - 1)->findChild<QWidget*>("focusCard");
            ASSERT_NE(card, nullptr);
            QTest::mouseClick(card, Qt::LeftButton);
        } else {
            screen->actionButton("lumivo")->click();
        }
        ASSERT_EQ(opened.size(), 1u);
        ASSERT_EQ(nav.top()->objectName(), "focusAnalysis");
        const FocusScreenRequest& r = opened.front();
        EXPECT_EQ(r.sessionId, "ar60");
        EXPECT_EQ(r.hasFocusData, c.hasFocusData);
        ASSERT_EQ(r.series.size(), c.request->series.size());
        for (std::size_t i = 0; i < r.series.size(); ++i) {
            EXPECT_EQ(r.series[i].id, c.request->series[i].id);
            EXPECT_EQ(r.series[i].shots.size(), c.request->series[i].shots.size());
        }
        // Holds in both kinds of case: 64 arrives as 64, and a shot without a level arrives
        // without one.
        EXPECT_EQ(r.series[3].shots[2].focusLevel, c.request->series[3].shots[2].focusLevel);
        ASSERT_TRUE(r.player);
        EXPECT_EQ(r.player->id, "p-ar");
        // Two pops, the focus page and then the review under it, bring back the blank page.
        nav.pop();
        nav.pop();
    }

    // A guest's session opens it without a player.
    ReviewRequest guest = withFocus;
    guest.player.reset();
    opened.clear();
    open(guest, deps)->actionButton("lumivo")->click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_FALSE(opened.front().player);
}

TEST_F(ReviewScreen, OverviewBandShowsThePlayersPhotoOrTheDefaultAvatar) {
    QTemporaryDir temp;
    const QString photo = temp.filePath("photo.png");
    // One solid colour, so that a single pixel is enough to tell the photo from the default
    // avatar.
    QImage red(64, 64, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(photo));
    // Exists and is named like a picture but cannot be decoded, a different failure from the
    // missing file.
    QFile junk(temp.filePath("junk.png"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();

    const ReviewRequest base = stored("ar60", ar);
    struct Case {
        const char* name;
        std::optional<std::string> path;
        bool guest;
        bool photoShown;
    };
    const Case cases[] = {
        {"photo", photo.toStdString(), false, true},
        {"no photo", std::nullopt, false, false},
        {"unreadable file", temp.filePath("junk.png").toStdString(), false, false},
        {"missing file", temp.filePath("gone.png").toStdString(), false, false},
        {"guest", std::nullopt, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReviewRequest r = base;
        // A guest has no player to hold a photo path, so the path is set only in the other branch.
        if (c.guest)
            r.player.reset();
        else
            r.player->photoPath = c.path;
        auto* screen = open(r);
        auto* avatar = screen->pageWidget(0)->findChild<RoundPhoto*>("avatar");
        ASSERT_NE(avatar, nullptr);
        EXPECT_EQ(avatar->showsDefaultAvatar(), !c.photoShown);
        // Sampled inside the circle, since a corner lies outside the round picture and would not
        // show the photo.
        const QColor centre = avatar->grab().toImage().pixelColor(24, 24);
        EXPECT_EQ(centre == QColor(Qt::red), c.photoShown);
        nav.pop();
    }
}

TEST_F(ReviewScreen, TheResumeListOpensTheReport) {
    ReviewScreens screens(nav, &helper());
    SessionReviewRequest request{*helper().getSessionById("ar60"), helper().getPlayerById("p-ar"),
                                 true, EventType::airRifle10m, 60};
    auto* page = nav.push([&] { return screens.makeSessionReview(request); });
    auto* screen = qobject_cast<SessionReviewScreen*>(page);
    ASSERT_NE(screen, nullptr);
    // Opened by this route, the request carries the mode's own name as its match type, and the
    // overview shows that text.
    EXPECT_EQ(screen->request().matchType, "match60");
    EXPECT_EQ(screen->totalPages(), 6);
    EXPECT_TRUE(labelTexts(screen->pageWidget(0)).contains("match60"));
}

TEST_F(ReviewScreen, EmptySessionStillOpens) {
    auto* screen = open(stored("empty", ar));
    EXPECT_EQ(screen->totalPages(), 6);
    const QStringList analysis = labelTexts(screen->pageWidget(5));
    // With no shots a share is 0 of 0; it must come out as zero and not as the result of the
    // division.
    EXPECT_TRUE(analysis.contains("0.0%"));
    EXPECT_FALSE(analysis.contains("nan%"));
    EXPECT_TRUE(screen->pageWidget(2)->findChildren<QLabel*>("scoreCell").isEmpty());
}

TEST_F(ReviewScreen, ShareFromTheScreenCapturesEveryPageIntoTheTempFolder) {
    struct Sheet : ShareSheet {
        QStringList paths;
        void shareFiles(QWidget*, const QStringList& p, const QString&,
                        std::function<void(ShareResult)> done) override {
            paths << p;
            // Answers success within the call, so no system sheet is needed.
            done({ShareStatus::success, {}, {}});
        }
    };
    auto sheet = std::make_shared<Sheet>();
    ReviewScreenDeps deps;
    deps.collaborators.shareSheet = sheet;
    QStringList offered;
    deps.chooseShare = [&](QWidget*, std::function<void(std::optional<QString>)> chosen) {
        // Picks the plain share at once in place of the dialog, so choice, capture and sharing all
        // run inside the click below.
        chosen(QStringLiteral("general"));
    };
    ReviewRequest r = stored("sp25", sp);
    // The player's name goes into the file name. Taken as it is, "../" would lead out of the
    // temporary folder, so the path is checked to lie directly inside it.
    r.player->name = "../Bad:Name";
    auto* screen = open(r, deps);
    screen->goToPage(4);
    screen->actionButton("share")->click();
    ASSERT_EQ(sheet->paths.size(), 1);
    const QString path = sheet->paths[0];
    EXPECT_TRUE(isDirectlyInside(QDir::tempPath(), path)) << path.toStdString();
    EXPECT_EQ(screen->pageCapture()->lastImages().size(), 9u);
    EXPECT_EQ(screen->currentPage(), 4);  // the view is left where it was
    QProcess info;
    info.start("pdfinfo", {path});
    ASSERT_TRUE(info.waitForFinished(20000));
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput())
                    .contains(QRegularExpression("Pages:\\s+9")));
    // The file was written to the system's temporary folder and not to one that is removed with
    // the test.
    QFile::remove(path);
    // Only with this variable set are the pictures kept, for looking at by eye; no check depends
    // on them.
    if (qEnvironmentVariableIsSet("KORVEX_REVIEW_SHOTS")) {
        for (int i = 0; i < 9; ++i)
            screen->pageCapture()->lastImages()[static_cast<std::size_t>(i)].save(
                QStringLiteral("/tmp/review_page_%1.png").arg(i));
        screen->goToPage(2);
        screen->grab().save("/tmp/review_screen.png");
    }
}

TEST_F(ReviewScreen, HostileAndLongNamesArePlainTextInTheirBox) {
    ReviewRequest r = stored("ar60", ar);
    // Three troubles in one name: markup that must not be interpreted, 300 letters with no place
    // to break, and letters outside Latin.
    r.player->name = "<b>Bold</b> " + std::string(300, 'W') + " \u0416\u0435\u043d\u044f";
    auto* screen = open(r);
    auto* name = screen->pageWidget(0)->findChild<QLabel*>("playerName");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    // The tags must still be in the text, and the name is not shortened in the label itself.
    EXPECT_EQ(name->text(), QString::fromStdString(r.player->name));
    // The long name does not widen the page beyond the window.
    EXPECT_LE(screen->pageWidget(0)->width(), nav.width());
    EXPECT_LE(name->width(), nav.width());
}

// The texts of the shown labels under `w`.
QStringList labelTexts(QWidget* w) {
    // Unlike the const overload above, this skips hidden and empty labels. A call with a non-const
    // pointer picks it from here on, so it finds nothing in a widget that is not on screen.
    QStringList out;
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->isVisible() && !l->text().isEmpty())
            out << l->text();
    return out;
}

TEST_F(ReviewScreen, ShareDialogOffersNoInstagramAndCsvSuccessNamesTheFile) {
    struct Csv : CsvExporting {
        void exportSession(const CsvExportInput&, OutcomeHandler done) override {
            // Reports a path without writing anything; the success box only shows the text it is
            // given.
            done(ActionOutcome::done("/home/u/Downloads/First_Last.csv"));
        }
    };
    ReviewScreenDeps deps;
    deps.collaborators.csv = std::make_shared<Csv>();
    auto* screen = open(stored("ar60", ar), deps);
    screen->actionButton("share")->click();
    // Both open in the window's dimming layer, not as windows of their own, with their titles
    // inside the card.
    auto* dialog = screen->window()->findChild<QDialog*>("shareDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isWindow());
    EXPECT_NE(qobject_cast<ModalOverlay*>(dialog->parentWidget()), nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Share to");
    EXPECT_TRUE(labelTexts(dialog).contains("Share to"));
    auto* list = dialog->findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    QStringList entries;
    for (int i = 0; i < list->count(); ++i) {
        entries << list->item(i)->text();
        // The icon beside the entry, drawn from the shipped icon face.
        EXPECT_FALSE(list->item(i)->icon().isNull()) << entries.back().toStdString();
    }
    EXPECT_EQ(entries, QStringList({"General Share", "WhatsApp", "Facebook", "Share as Image"}));
    EXPECT_FALSE(entries.join(" ").contains("Instagram"));
    // Closes the share dialog before the next action, so its layer is not left over the window
    // when the CSV box opens.
    dialog->reject();  // dismissed: nothing more happens
    QApplication::processEvents();
    EXPECT_EQ(TransientMessage::shownIn(screen)->text(), "Preparing to share, please wait...");

    screen->actionButton("exportCsv")->click();
    QApplication::processEvents();
    auto* box = screen->window()->findChild<QDialog*>("csvSuccess");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isWindow());
    EXPECT_NE(qobject_cast<ModalOverlay*>(box->parentWidget()), nullptr);
    EXPECT_EQ(box->windowTitle(), "CSV Export Successful");
    const QStringList texts = labelTexts(box);
    EXPECT_TRUE(texts.contains("CSV Export Successful")) << texts.join(" | ").toStdString();
    // The path as plain text (its break opportunities draw nothing).
    auto* text = box->findChild<QLabel*>("layerMessageText");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->textFormat(), Qt::PlainText);
    // Zero-width spaces let the long path wrap. They are taken out of the copy that text()
    // returns, so the label keeps its own.
    EXPECT_EQ(text->text().remove(QChar(0x200B)),
              "CSV file has been exported successfully.\n\nFile: "
              "/home/u/Downloads/First_Last.csv");
    // Not selectable: a copied path would carry the invisible break points and name no file.
    EXPECT_FALSE(text->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(TransientMessage::shownIn(screen)->text(), "CSV exported successfully!");
    box->reject();
}

}  // namespace
}  // namespace korvex
