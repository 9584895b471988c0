// A long practice's match report through the program: the report builds its pages as they are
// first shown, so its multi-page PDF and its shared capture are made straight after opening, while
// only the first pages exist. Both must hold every page, and be what they are once every page has
// been shown.
#include <gtest/gtest.h>

#include <QImage>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <cmath>
#include <memory>
#include <vector>

#include "app/app_services.h"
#include "database/database_helper.h"
#include "platform/file_dialogs.h"
#include "players/screen_hooks.h"
#include "review/ui/review_screens.h"
#include "review/ui/session_review_screen.h"
#include "support/background_jobs.h"
#include "support/fake_file_dialogs.h"
#include "support/image_diff.h"
#include "support/test_support.h"
#include "tour/tour_fixture.h"

namespace korvex::test {
namespace {

constexpr int kSeries = 20;  // 200 shots: 10 series pages, 13 in all
// Two series share a page, so the division is exact only while kSeries is even; an odd count would
// round down and make the expected page count one short.
constexpr int kPages = kSeries / 2 + 3;

// Builds the whole session in memory from arithmetic on the shot number alone, with no clock or
// random source, so each run stores the same figures. Totals are summed upwards from shot to
// series to session, which keeps the three levels consistent.
Session longPractice(const std::string& playerId) {
    const DateTime start = DateTime::local(2025, 3, 5, 9, 0);
    Session s{.id = "long-practice",
              .playerId = playerId,
              .matchType = MatchMode::practice,
              .targetType = TargetType::airRifle,
              .status = "complete",
              .startTime = start};
    s.eventType = EventType::airRifle10m;
    // Runs on across series instead of restarting, so neighbouring series differ: the first sums
    // to 91 whole rings, the second, starting at shot 10, to 90.
    int n = 0;
    for (int i = 0; i < kSeries; ++i) {
        Series series{.id = s.id + "-s" + std::to_string(i), .sessionId = s.id, .index = i};
        for (int k = 0; k < 10; ++k, ++n) {
            // Scores cycle through 10, 9 and 8. Shot 13, for example, scores 9, has a decimal
            // score of 9.4 because 13 % 9 is 4, and lies 4 units from the centre.
            const int score = 10 - n % 3;
            Shot shot{.x = std::cos(n * 0.9) * (1 + n % 5),
                      .y = std::sin(n * 0.9) * (1 + n % 5),
                      .score = score,
                      .decimalScore = score + 0.1 * (n % 9),
                      .isInnerTen = n % 4 == 0,
                      .timestamp = start.add(std::chrono::seconds(60 + 30 * n))};
            shot.shotIndex = k;
            series.totalScore += shot.score;
            series.decimalTotalScore += shot.decimalScore;
            series.shots.push_back(shot);
        }
        // Added only once the inner loop has filled the series; the series is then copied into the
        // session, so later changes to the local one would be lost.
        s.totalScore += series.totalScore;
        s.totalDecimalScore += series.decimalTotalScore;
        s.series.push_back(series);
    }
    // After the loops n is 200, giving 6060 seconds, 30 more than the last shot's offset of 6030.
    s.elapsedTime = std::chrono::seconds(60 + 30 * n);
    return s;
}

// Blocks until the tool ends, for at most a minute. A tool that is absent or too slow fails the
// test here, yet the caller still gets whatever was printed, possibly nothing. Error output is not
// returned.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPages(const QString& path) {
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                       .match(run(QStringLiteral("pdfinfo"), {path}));
    // -1 can never equal a real page count, so unreadable output fails the caller's comparison.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Stands in for the system's share sheet: it keeps the paths it is handed and reports success at
// once, before shareFiles returns.
struct FakeSheet : ShareSheet {
    QStringList paths;
    void shareFiles(QWidget*, const QStringList& p, const QString&,
                    std::function<void(ShareResult)> done) override {
        paths << p;
        done({ShareStatus::success, {}, {}});
    }
};

class LongReviewInTheProgram : public ::testing::Test {
protected:
    void SetUp() override {
        // Both overrides are in place before the program starts and are taken out again in
        // TearDown, since they are set outside the fixture and would otherwise carry over to later
        // tests.
        setFileDialogsOverride(dialogs);
        setShareSheetOverride(sheet);
        t.start();
        player = t.addPlayer("Long Practice", EventType::airRifle10m);
        // Needs the player added first, because the session is filed under that player's id.
        t.storeSession(longPractice(player.id));
    }
    void TearDown() override {
        setShareSheetOverride(nullptr);
        setFileDialogsOverride(nullptr);
    }

    // The report as the session list's "View Details" opens it.
    SessionReviewScreen* open() {
        ReviewScreens* reviews = t.services().reviewScreens(t.nav());
        SessionReviewRequest request{.session = *t.services().database().getSessionById(
                                         "long-practice"),
                                     .player = t.stored(player),
                                     .useDecimalScoring = true,
                                     .eventType = EventType::airRifle10m,
                                     .requiredShots = 999};
        // The request is captured by value, so the page factory does not depend on this function's
        // locals.
        t.nav().push([reviews, request] { return reviews->makeSessionReview(request); });
        return t.top<SessionReviewScreen>();
    }

    // "Export Multi-Page PDF" tapped and answered: the report's text.
    QString exportPdf(SessionReviewScreen* review, const QString& name) {
        const QString path = saves.filePath(name);
        // The answer is queued before the tap, so it is ready when the export asks where to save.
        dialogs->saveAnswers.push_back(path);
        if (!t.tap(review->actionButton(QStringLiteral("exportPdf")), QStringLiteral("Export PDF")))
            return {};
        // A fresh QFileInfo on each poll, as one object may cache the size it first read. A
        // non-empty file can still be half written, hence the wait for the background jobs before
        // the text is read.
        const bool written = waitUntil([&] { return QFileInfo(path).size() > 0; }, 60000);
        EXPECT_TRUE(waitForBackgroundJobs());
        EXPECT_TRUE(written) << name.toStdString() << " was not written";
        drainEvents();
        // The final dash makes pdftotext print to standard output, which run() collects.
        return written ? run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path,
                                                           QStringLiteral("-")})
                       : QString();
    }

    // "Share Report", "General Share": the pages of the shared PDF, and each page's picture at
    // the screen's scale.
    std::pair<int, std::vector<QImage>> share(SessionReviewScreen* review) {
        // The sheet outlives a single call; without clearing, the second share would stop waiting
        // at once and count the pages of the first one's file.
        sheet->paths.clear();
        if (!t.tap(review->actionButton(QStringLiteral("share")), QStringLiteral("Share")))
            return {-1, std::vector<QImage>{}};
        auto* list = qobject_cast<QListWidget*>(t.control(QStringLiteral("shareChoices")));
        if (!list)
            return {-1, std::vector<QImage>{}};
        // A list item is no widget of its own, so the tap goes to the viewport at the centre of
        // the item's rectangle. If there is no match, value(0) yields null and the share is given
        // up with -1.
        QListWidgetItem* general = list->findItems(QStringLiteral("General Share"), Qt::MatchExactly)
                                       .value(0);
        if (!general ||
            !t.tap(list->viewport(), QStringLiteral("General Share"),
                   list->visualItemRect(general).center()) ||
            !waitUntil([&] { return !sheet->paths.isEmpty(); }, 60000))
            return {-1, std::vector<QImage>{}};
        std::vector<QImage> prints;
        // Shrunk to a third with smooth scaling, so the later comparison works on averaged pixels,
        // not on the full capture.
        for (const QImage& page : review->pageCapture()->lastImages())
            prints.push_back(page.scaled(page.size() / 3, Qt::IgnoreAspectRatio,
                                         Qt::SmoothTransformation));
        // Counted before the file is removed on the next line.
        const int pages = pdfPages(sheet->paths.front());
        QFile::remove(sheet->paths.front());
        return {pages, prints};
    }

    Tour t;
    Player player;
    std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
    std::shared_ptr<FakeSheet> sheet = std::make_shared<FakeSheet>();
    QTemporaryDir saves;
};

TEST_F(LongReviewInTheProgram, ExportAndShareStraightAfterOpeningHoldEveryPage) {
    SessionReviewScreen* review = open();
    ASSERT_NE(review, nullptr);
    ASSERT_EQ(review->totalPages(), kPages);
    ASSERT_FALSE(review->isPageBuilt(kPages - 1));  // the report is not built ahead

    // Export and share must both come before any goToPage call, or the pages would already exist
    // and the lazy case would go untested.
    const QString early = exportPdf(review, QStringLiteral("early.pdf"));
    // The word boundary keeps "Series 1" from being satisfied by "Series 10".
    for (int n = 1; n <= kSeries; ++n)
        EXPECT_TRUE(early.contains(QRegularExpression(QStringLiteral("Series %1\\b").arg(n))))
            << "series " << n << " is missing from the report";
    const auto [earlyPages, earlyPrints] = share(review);
    EXPECT_EQ(earlyPages, kPages);
    ASSERT_EQ(earlyPrints.size(), static_cast<std::size_t>(kPages));
    EXPECT_EQ(review->currentPage(), 0);  // the view is left where it was
    EXPECT_FALSE(review->isPageBuilt(kPages - 1));

    // Every page shown once, by its dot: the same report and the same capture.
    for (int i = 1; i < kPages; ++i)
        review->goToPage(i);
    drainEvents();
    for (int i = 0; i < kPages; ++i)
        EXPECT_TRUE(review->isPageBuilt(i)) << i;
    // Back to the first page, so the second export and share start from the same view as the
    // first.
    review->goToPage(0);
    drainEvents();
    // This compares extracted text only; differences in drawing are left to the pixel comparison
    // below.
    EXPECT_EQ(exportPdf(review, QStringLiteral("late.pdf")), early);
    const auto [latePages, latePrints] = share(review);
    EXPECT_EQ(latePages, kPages);
    // Fatal on purpose: the loop indexes both lists with one counter.
    ASSERT_EQ(latePrints.size(), earlyPrints.size());
    for (std::size_t i = 0; i < latePrints.size(); ++i)
        EXPECT_EQ(differingPixels(latePrints[i], earlyPrints[i]), 0) << "page " << i + 1;
}

}  // namespace
}  // namespace korvex::test
