// Run by hand: QT_QPA_PLATFORM=offscreen KORVEX_ASSETS_DIR=<source>/assets ./review_bench
#include <QBuffer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "platform/file_dialogs.h"
#include "platform/user_folders.h"
#include "review/pdf/pdf_saver.h"
#include "review/pdf/session_reports.h"
#include "support/bench_smoke.h"

namespace {

using namespace korvex;

// Always answers with the next path in the folder.
class FakeDialog : public FileDialogs {
public:
    explicit FakeDialog(QString folder) : folder_(std::move(folder)) {}
    // The path handed out by the latest save; measure() reads it to find the file it has just
    // timed.
    QString last;
    void saveFile(QWidget*, const FileDialogRequest& request,
                  std::function<void(std::optional<QString>)> done) override {
        // The running number gives repeated saves under one name separate files: the first two
        // saves of bare.pdf become 1-bare.pdf and 2-bare.pdf, so no run overwrites an earlier one.
        last = folder_ + "/" + QString::number(++n_) + "-" + request.suggestedName;
        done(last);
    }
    void openFiles(QWidget*, const FileDialogRequest&,
                   std::function<void(QStringList)> done) override {
        done({});
    }
    void pickFolder(QWidget*, const FileDialogRequest&,
                    std::function<void(std::optional<QString>)> done) override {
        done(std::nullopt);
    }

private:
    QString folder_;
    int n_ = 0;
};

// Builds the same session on every run, so figures can be compared. Shots come in whole series of
// ten, so the count should be a multiple of ten: 65 would give six series with 60 shots, while
// totalShots still said 65.
ReviewRequest session(int shots) {
    ReviewRequest r;
    r.useDecimalScoring = true;
    r.eventType = EventType::airRifle10m;
    r.matchType = "60 Shot Match";
    r.matchMode = MatchMode::match60;
    r.totalShots = shots;
    r.startTime = DateTime::local(2025, 3, 5, 9, 0);
    r.player = Player{.id = "p", .name = "First Last"};
    const DateTime start = r.startTime;
    for (int s = 0; s < shots / 10; ++s) {
        Series series{.id = "s" + std::to_string(s), .sessionId = "x", .index = s};
        for (int i = 0; i < 10; ++i) {
            const int n = s * 10 + i;
            // The remainder runs from 0 to 18, so scores stay between 9.0 and 10.8. Shot 5 gives
            // 35 % 19 = 16, hence 10.6.
            const double decimal = 9.0 + (n * 7 % 19) / 10.0;
            const double a = n * 0.7;
            // The distance from the centre shrinks as the score rises: 3.8 at 9.0, 0.2 at 10.8.
            // The angle grows by 0.7 radians a shot, which spreads the shots around the centre.
            series.shots.push_back(Shot{.x = std::cos(a) * (10.9 - decimal) * 2,
                                        .y = std::sin(a) * (10.9 - decimal) * 2,
                                        .score = static_cast<int>(decimal),
                                        .decimalScore = decimal,
                                        .isInnerTen = decimal >= 10.3,
                                        .timestamp = start.add(std::chrono::seconds(40 * n))});
            // Each shot is cut to its whole score before adding, so a 10.6 adds 10 here and 10.6
            // to the decimal total.
            series.totalScore += static_cast<int>(decimal);
            series.decimalTotalScore += decimal;
        }
        r.totalScore += series.totalScore;
        r.totalDecimalScore += series.decimalTotalScore;
        r.series.push_back(series);
    }
    return r;
}

QByteArray barePdf() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    QPainter painter(&writer);
    painter.drawText(QPointF(30, 30), QStringLiteral("x"));
    // Ending the painter completes the PDF in the buffer; without it the bytes could be returned
    // before the document's closing part is written.
    painter.end();
    return bytes;
}

// Set when a report could not be saved: the run then fails.
bool saveFailed = false;

// The time is a median over the runs, while the size is that of the last run's file.
struct Result {
    double p50ms;
    qint64 bytes;
};

// The dialog must be the one installed as the override, since the size is read from its last path.
// Building and saving are timed together.
Result measure(const std::function<QByteArray()>& build, const QString& name, FakeDialog& dialog) {
    std::vector<double> times;
    qint64 size = 0;
    for (int run = 0; run < bench::workload(10, 1); ++run) {
        const auto t0 = std::chrono::steady_clock::now();
        const QByteArray bytes = build();
        // The file is written on a worker: the run ends when the save has told its outcome.
        bool told = false;
        PdfSaver::save(bytes, name, [&told](PdfSaveResult result) {
            told = true;
            if (result.failed()) {
                std::fprintf(stderr, "save failed: %s\n", qPrintable(result.error));
                saveFailed = true;
            }
        });
        // The callback holds a reference to the local flag, so this wait also keeps the flag alive
        // until the callback has run. If the outcome is already told, the loop is skipped.
        while (!told)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const auto t1 = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        // Read after the clock has stopped, so looking up the file does not count.
        size = QFileInfo(dialog.last).size();
    }
    if (size <= 0)
        saveFailed = true;  // nothing was written
    std::sort(times.begin(), times.end());
    // With ten runs this picks index 5, the sixth smallest time; with one run, that run.
    return {times[times.size() / 2], size};
}

}  // namespace

int main(int argc, char** argv) {
    // The platform plugin is chosen when the application object is built, so this must come first.
    // A value set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The saver's and the zoom's debug lines would drown the table.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    QTemporaryDir dir;
    setUserFolderEnvOverride(UserFolderEnv{dir.path(), std::nullopt});
    auto dialog = std::make_shared<FakeDialog>(dir.path());
    setFileDialogsOverride(dialog);

    // Goes through the same save as the reports, so this row shows the cost of saving a nearly
    // empty document.
    const Result bare = measure(barePdf, "bare.pdf", *dialog);
    std::printf("%-24s %10s %12s\n", "report", "p50 (ms)", "size (bytes)");
    std::printf("%-24s %10.1f %12lld\n", "baseline: bare page", bare.p50ms,
                static_cast<long long>(bare.bytes));
    for (int shots : {60, 120}) {
        // The build functions below hold this by reference, so it must outlive the inner loop.
        const ReviewRequest r = session(shots);
        const struct {
            const char* name;
            std::function<QByteArray()> build;
            QString file;
        } reports[] = {
            {"multi-page", [&] { return buildSessionReviewPdf(r); }, sessionReviewPdfFileName(r)},
            {"single-page", [&] { return buildSinglePagePdf(r); }, singlePagePdfFileName(r)},
            {"pie-chart", [&] { return buildPieChartPdf(r); }, pieChartPdfFileName(r)},
        };
        for (const auto& report : reports) {
            const Result result = measure(report.build, report.file, *dialog);
            std::printf("%-13s %3d shots %10.1f %12lld\n", report.name, shots, result.p50ms,
                        static_cast<long long>(result.bytes));
        }
    }
    setFileDialogsOverride(nullptr);
    setUserFolderEnvOverride(std::nullopt);
    // Only a failed save changes the exit code; no time or size is judged.
    return saveFailed ? 1 : 0;
}
