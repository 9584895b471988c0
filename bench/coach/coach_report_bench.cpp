// What the session coach costs at every rebuild of the review's Overview page, measured in one
// run: analyzeSession with its report for 60 and for 120 shots with ten recent summaries (p50),
// beside a bare pass that copies the shots and sums their scores. Judged: the 60-shot analysis
// under 5 ms and the 120-shot one within 2.5x of it (nothing grows faster than the shots). Also
// reported: the two coach PDF pages built and serialised, beside an empty one-page document.
//
// Run by hand: build/bench/coach/coach_report_bench. KORVEX_BENCH_SMOKE=1 runs a few repetitions
// once and judges nothing.
#include <QGuiApplication>
#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "support/bench_smoke.h"
#include "coach/pdf/coach_pdf_page.h"
#include "coach/veyra_service.h"
#include "review/pdf/pdf_page_kit.h"

using namespace korvex;
using namespace korvex::coach;

namespace {

// Keeps Qt's log messages off the terminal, where writing them would add to the measured times.
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

const bool kSmoke = korvex::bench::smoke();

// Calls f reps times, timing each call by itself, and returns the median in milliseconds. One slow
// call among many hardly moves it. reps must be at least 1, since the result is read at index size
// / 2.
template <class F>
double p50Ms(int reps, F&& f) {
    std::vector<double> t;
    for (int i = 0; i < reps; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f();
        t.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// Builds n repeatable shots. The radius takes eleven steps from 1.0 to 10.0, every 17th shot loses
// a further 2.5 points, and the gap to the shot before is 25 to 64 seconds. Shot 1 has radius 4.6,
// hence decimal score 9.75 and whole score 9.
std::vector<Shot> shots(int n) {
    std::vector<Shot> out;
    const DateTime start = DateTime::utc(2025, 3, 1, 10);
    double t = 0;
    for (int i = 0; i < n; ++i) {
        Shot s;
        const double a = i * 2.399963;  // spread round the face
        const double r = 1.0 + (i * 37 % 11) * 0.9;
        s.x = r * std::cos(a);
        s.y = r * std::sin(a);
        s.decimalScore = 10.9 - r * 0.25 - ((i % 17 == 0) ? 2.5 : 0);
        s.score = static_cast<int>(s.decimalScore);
        t += 25 + (i * 13 % 40);
        s.timestamp = start.add(std::chrono::microseconds(static_cast<long long>(t * 1e6)));
        out.push_back(s);
    }
    return out;
}

// Expects n to be a multiple of 10: shots beyond the last full ten would be in the input but in no
// series score and not in the total.
SessionAnalysisInput input(int n) {
    SessionAnalysisInput in;
    in.shots = shots(n);
    in.player.name = "Bench";
    in.player.eventType = EventType::airRifle10m;
    in.event = EventType::airRifle10m;
    for (int i = 0; i < n / 10; ++i) {
        double sum = 0;
        for (int k = 0; k < 10; ++k)
            sum += in.shots[static_cast<std::size_t>(i * 10 + k)].decimalScore;
        in.seriesScores.push_back(sum);
        in.decimalTotal += sum;
    }
    in.wholeTotal = std::floor(in.decimalTotal);
    std::vector<SessionSummary> recent;
    // The ten summaries change steadily: scores rise from 600 to 609 while the group size falls
    // from 12 to 9.3 and the mean radius from 3 to 2.1. The analysis thus gets a history with a
    // direction, not ten equal entries.
    for (int i = 0; i < 10; ++i) {
        SessionSummary s;
        s.decimalScore = 600 + i;
        s.groupSize = 12 - 0.3 * i;
        s.mpiX = 0.1 * i;
        s.meanRadius = 3 - 0.1 * i;
        s.avgIntervalSec = 40 + i;
        s.seriesScores = {101, 101, 100, 99, 100, 99};
        recent.push_back(s);
    }
    in.recentSummaries = recent;
    in.averageScore = 600;
    in.bestScore = 620;
    return in;
}

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QGuiApplication is constructed, so the variable has to be
    // set first. The offscreen plugin needs no display, and a value already in the environment is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    qInstallMessageHandler(quiet);
    // KORVEX_SOURCE_DIR must be a string literal for this concatenation to compile. The baselines
    // are read from the source tree, so the working directory does not matter.
    BaselineRepository repo(QStringLiteral(KORVEX_SOURCE_DIR "/assets/coaching/") +
                            QString::fromLatin1(BaselineRepository::kFileName));
    VeyraService veyra(repo);
    veyra.initialize();
    const int reps = kSmoke ? 3 : 300;

    double analysis[2] = {0, 0};
    const int sizes[2] = {60, 120};
    for (int k = 0; k < 2; ++k) {
        const SessionAnalysisInput in = input(sizes[k]);
        double sink = 0;
        // The floor for the same input: touch each shot once. The input itself is built before
        // either timing starts.
        const double bare = p50Ms(reps, [&] {
            std::vector<Shot> copy = in.shots;
            for (const Shot& s : copy)
                sink += s.decimalScore;
        });
        analysis[k] = p50Ms(reps, [&] {
            const CoachingResponse r = veyra.analyzeSession(in);
            sink += r.report.oneLiner.size();
        });
        // The conditional at the end reads sink, so the sums count as used. The added values are
        // not negative here, so it prints nothing extra.
        std::printf(
            "analyzeSession + report, %3d shots, 10 summaries: p50 %.3f ms "
            "(bare copy and sum: %.4f ms)%s\n",
            sizes[k], analysis[k], bare, sink < 0 ? " " : "");
    }

    const CoachingResponse response = veyra.analyzeSession(input(60));
    RagMap rags;
    // The order of this list matters, because the PDF call below picks records by position:
    // rags[0] is COMMON and rags[2] is match60.
    for (const char* mode : {"COMMON", "practice", "match60"}) {
        PlayerRag r = PlayerRag::empty("p", "airRifle10m", mode);
        r.universal.sessionCount = 5;
        r.universal.rhythmAvgSec = 45;
        rags.emplace_back(mode, r);
    }
    const int pdfReps = kSmoke ? 1 : 30;
    std::size_t bytes = 0;
    // Creating the canvas and finishing the document are part of both timings, so the difference
    // between the two figures is the cost of the coach pages.
    const double emptyDoc = p50Ms(pdfReps, [&] {
        pdf::PdfCanvas canvas(QStringLiteral("Bench"));
        canvas.beginPage();
        bytes = canvas.finish().size();
    });
    // Has to run after the empty document: both lambdas write bytes, and the size printed below is
    // the one left by the last call.
    const double pages = p50Ms(pdfReps, [&] {
        pdf::PdfCanvas canvas(QStringLiteral("Bench"));
        CoachPdfPage::generatePages(canvas, rags, rags[0].second, response.context, rags[2].second,
                                    response.report, {true, QStringLiteral("example.org")});
        bytes = canvas.finish().size();
    });
    std::printf(
        "coach PDF pages built and serialised: p50 %.2f ms, %zu bytes "
        "(empty one-page document: %.2f ms)\n",
        pages, bytes, emptyDoc);

    if (kSmoke)
        return 0;
    // Work in proportion to the shots gives a ratio near 2, and quadratic work would approach 4.
    // The limit of 2.5 leaves room for noise and still tells the two apart.
    const double ratio = analysis[1] / analysis[0];
    const bool ok = analysis[0] < 5.0 && ratio <= 2.5;
    std::printf("120/60 ratio %.2f (limit 2.5), 60-shot %.3f ms (limit 5 ms): %s\n", ratio,
                analysis[0], ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
