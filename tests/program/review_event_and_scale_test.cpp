// A session's review, whoever opens it, tells the session in one scale and under one event: the
// live scoring screen's review, the resume list's and the analysis history's read its totals in
// the scale the match was shot in (every finals mode in tenths, the air pistol's other matches
// in whole rings), on the screen and in the report; and every text of the review (the band, the
// share message, the CSV's name and category, the shared capture's name, the report's header)
// names the session's event, not the one the shooter has moved on to.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <map>
#include <memory>

#include "analysis/ui/analysis_dashboard_screen.h"
#include "app/app_services.h"
#include "core/format.h"
#include "database/database_helper.h"
#include "home/ui/home_screen.h"
#include "platform/file_dialogs.h"
#include "players/ui/match_selector_screen.h"
#include "players/ui/session_resume_screen.h"
#include "review/ui/session_review_screen.h"
#include "support/background_jobs.h"
#include "support/fake_file_dialogs.h"
#include "tour/tour_data.h"
#include "tour/tour_fixture.h"

namespace korvex::test {
namespace {

QString pdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000)) << path.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The share sheet of the desktop, as a user's choice of it: the files and the message handed.
struct RecordingSheet : ShareSheet {
    QStringList paths;
    QString subject;
    void shareFiles(QWidget*, const QStringList& p, const QString& s,
                    std::function<void(ShareResult)> done) override {
        paths << p;
        subject = s;
        done({ShareStatus::success, {}, {}});
    }
};

// The save dialogs answered into a folder of the test's own, the share sheet recorded.
class Exports {
public:
    Exports() {
        dialogs_->saveIntoFolder = dir_.path();
        setFileDialogsOverride(dialogs_);
        setShareSheetOverride(sheet_);
    }
    ~Exports() {
        setShareSheetOverride(nullptr);
        setFileDialogsOverride(nullptr);
    }
    Exports(const Exports&) = delete;
    Exports& operator=(const Exports&) = delete;

    // Taps the review's action `name`, waits for the file the save dialog was answered with and
    // returns its path (empty when none was written).
    QString save(Tour& t, SessionReviewScreen& review, const QString& name) {
        const std::size_t asked = dialogs_->requests.size();
        if (!t.tap(review.actionButton(name), name))
            return {};
        if (!waitUntil([&] { return dialogs_->requests.size() > asked; }, 60000)) {
            ADD_FAILURE() << name.toStdString() << " asked for no place to save";
            return {};
        }
        const QString path = dir_.filePath(dialogs_->requests.back().suggestedName);
        const bool written = waitUntil([&] { return QFileInfo(path).size() > 0; }, 60000);
        EXPECT_TRUE(waitForBackgroundJobs());
        EXPECT_TRUE(written) << path.toStdString() << " was not written";
        drainEvents();
        return written ? path : QString();
    }

    // "Share Report", "General Share": the shared capture's file name and the message. The
    // capture is removed from the temporary folder it was written to.
    std::pair<QString, QString> share(Tour& t, SessionReviewScreen& review) {
        sheet_->paths.clear();
        if (!t.tap(review.actionButton(QStringLiteral("share")), QStringLiteral("Share")))
            return {};
        auto* list = qobject_cast<QListWidget*>(t.control(QStringLiteral("shareChoices")));
        if (!list)
            return {};
        QListWidgetItem* general =
            list->findItems(QStringLiteral("General Share"), Qt::MatchExactly).value(0);
        if (!general ||
            !t.tap(list->viewport(), QStringLiteral("General Share"),
                   list->visualItemRect(general).center()) ||
            !waitUntil([&] { return !sheet_->paths.isEmpty(); }, 60000))
            return {};
        const QString path = sheet_->paths.front();
        QFile::remove(path);
        return {QFileInfo(path).fileName(), sheet_->subject};
    }

private:
    QTemporaryDir dir_;
    std::shared_ptr<FakeFileDialogs> dialogs_ = std::make_shared<FakeFileDialogs>();
    std::shared_ptr<RecordingSheet> sheet_ = std::make_shared<RecordingSheet>();
};

// The total as the review shows it, on its Overview and in the single-page report.
void expectScale(Tour& t, Exports& exports, SessionReviewScreen* review, const Session& stored,
                 bool decimal, const std::string& where) {
    SCOPED_TRACE(where);
    ASSERT_NE(review, nullptr);
    EXPECT_EQ(review->request().useDecimalScoring, decimal);
    const std::string total =
        decimal ? format::fixed(stored.totalDecimalScore, 1)
                : format::integer(static_cast<long long>(stored.totalScore));
    auto* shown = review->pageWidget(0)->findChild<QLabel*>(QStringLiteral("value:Total Score"));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text().toStdString(), total);
    const QString report = pdfText(exports.save(t, *review, QStringLiteral("exportSinglePage")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("(?<![\\d.])") +
                                   QRegularExpression::escape(QString::fromStdString(total)) +
                                   QStringLiteral(" - \\d+x"))
                    .match(report)
                    .hasMatch())
        << total << " not in\n"
        << report.toStdString();
}

// Six shots whose decimal total keeps its tenth (59.2 against 56 whole rings).
const std::vector<std::vector<double>> kShots{{9.6, 10.2, 8.9, 10.4, 9.8}, {10.3}};

TEST(ReviewScale, EveryOpenerReadsASessionInTheScaleItWasShotIn) {
    struct ModeCase {
        const char* id;
        MatchMode mode;
    };
    const ModeCase modes[] = {{"final", MatchMode::finals},
                              {"kx-finals", MatchMode::kxFinalsComp},
                              {"shadow-finals", MatchMode::shadowFinals},
                              {"shadow-match", MatchMode::shadowMatch}};
    for (EventType event : {EventType::airPistol10m, EventType::airRifle10m}) {
        SCOPED_TRACE(std::string(enumName(event)));
        Tour t;
        Exports exports;
        const Player p = t.addPlayer("Noor Haddad", event);
        std::map<std::string, Session> stored;
        for (const ModeCase& m : modes) {
            stored[m.id] = tour_data::storedSession(m.id, p, m.mode, event, kShots);
            t.storeSession(stored[m.id]);
        }
        const Session live =
            tour_data::storedSession("final-live", p, MatchMode::finals, event, kShots, "in_progress");
        t.storeSession(live);
        t.start();
        // Whole rings only for the air pistol outside the finals.
        auto decimalIn = [&](MatchMode mode) {
            return event != EventType::airPistol10m || isFinalsMode(mode);
        };

        // The analysis history: every mode.
        MatchSelectorScreen* selector = t.selectPlayer(p);
        ASSERT_NE(selector, nullptr);
        ASSERT_TRUE(t.tap(QStringLiteral("analysisButton"), selector));
        auto* dashboard = t.top<AnalysisDashboardScreen>();
        ASSERT_NE(dashboard, nullptr);
        ASSERT_TRUE(waitUntil([dashboard] { return !dashboard->isLoading(); }));
        for (const ModeCase& m : modes) {
            dashboard->openSessionReview(m.id);
            expectScale(t, exports, t.top<SessionReviewScreen>(), stored[m.id], decimalIn(m.mode),
                        std::string("the analysis history's ") + m.id);
            ASSERT_TRUE(t.nav().pop());
        }
        ASSERT_TRUE(t.tap(QStringLiteral("backButton"), dashboard));

        // The resume list of the finals: the finished final's review, then the one under way
        // resumed and reviewed from its scoring screen.
        selector = t.top<MatchSelectorScreen>(15000);
        ASSERT_NE(selector, nullptr);
        ASSERT_TRUE(t.tap(QStringLiteral("modeCard_finals"), selector));
        SessionResumeScreen* list = openSessionList(t, selector);
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(tapSessionCard(t, *list, 1, "final"));
        expectScale(t, exports, t.top<SessionReviewScreen>(), stored["final"], true,
                    "the resume list's final");
        ASSERT_TRUE(t.nav().pop());
        list = t.top<SessionResumeScreen>();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(tapTab(t, list, QStringLiteral("IN PROGRESS")));
        ASSERT_TRUE(tapSessionCard(t, *list, 0, "final-live"));
        HomeScreen* home = t.top<HomeScreen>();
        ASSERT_NE(home, nullptr);
        home->finishAnimations();
        EXPECT_TRUE(home->session().useDecimalScoring());
        ASSERT_TRUE(t.tap(QStringLiteral("toolbarReview"), home));
        expectScale(t, exports, t.top<SessionReviewScreen>(), live, true,
                    "the scoring screen's review of the final");
    }
}

TEST(ReviewEvent, EveryTextOfAReviewNamesTheSessionsEvent) {
    Tour t;
    Exports exports;
    // An air pistol shooter who has since moved to the air rifle.
    const Player p = t.addPlayer("Asha Rao", EventType::airRifle10m);
    t.storeSession(tour_data::storedSession("pistol", p, MatchMode::match60, EventType::airPistol10m,
                                            kShots));
    t.start();
    const std::string sex = p.isMale ? "M" : "W";
    const QString category = QString::fromStdString(std::string(p.isMale ? "Men" : "Women") +
                                                    " 10m Air Pistol");
    const QString label = QStringLiteral("AP 10m") + QString::fromStdString(sex);

    MatchSelectorScreen* selector = t.selectPlayer(p);
    ASSERT_NE(selector, nullptr);
    ASSERT_TRUE(t.tap(QStringLiteral("analysisButton"), selector));
    auto* dashboard = t.top<AnalysisDashboardScreen>();
    ASSERT_NE(dashboard, nullptr);
    ASSERT_TRUE(waitUntil([dashboard] { return !dashboard->isLoading(); }));
    dashboard->openSessionReview("pistol");
    SessionReviewScreen* review = t.top<SessionReviewScreen>();
    ASSERT_NE(review, nullptr);
    ASSERT_EQ(review->request().eventType, EventType::airPistol10m);

    // The band under the shooter's name.
    auto* band = review->pageWidget(0)->findChild<QLabel*>(QStringLiteral("playerCategory"));
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->text(), category + QStringLiteral(" | ") + label);

    // The CSV: its suggested name and its category line.
    const QString csv = exports.save(t, *review, QStringLiteral("exportCsv"));
    ASSERT_FALSE(csv.isEmpty());
    EXPECT_TRUE(QFileInfo(csv).fileName().startsWith(QStringLiteral("Asha_Rao-AP_10m") +
                                                     QString::fromStdString(sex) +
                                                     QStringLiteral("-60_Shot_Match-")))
        << QFileInfo(csv).fileName().toStdString();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString content = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(content.contains(QStringLiteral("Player Category,") + category)) << content.toStdString();
    EXPECT_FALSE(content.contains(QStringLiteral("Air Rifle")));
    if (QWidget* ok = t.shownNamed("csvSuccess"))
        t.click(QStringLiteral("OK"), ok);

    // The shared capture's name and the message beside it.
    const auto [captureName, message] = exports.share(t, *review);
    EXPECT_TRUE(captureName.startsWith(QStringLiteral("Asha_Rao-AP_10m") +
                                       QString::fromStdString(sex) + QStringLiteral("-")))
        << captureName.toStdString();
    EXPECT_TRUE(message.startsWith(QStringLiteral("Asha Rao's ") + label + QStringLiteral(" 60 Shot Match session on ")))
        << message.toStdString();

    // The report's header.
    const QString report = pdfText(exports.save(t, *review, QStringLiteral("exportPdf")));
    EXPECT_TRUE(report.contains(QStringLiteral("10m Air Pistol"))) << report.toStdString();
    EXPECT_FALSE(report.contains(QStringLiteral("10m Air Rifle"))) << report.toStdString();
}

}  // namespace
}  // namespace korvex::test
