// Starts the program repeatedly on the offscreen platform with a fresh home folder each time and
// reports the time from launching the process to its first painted frame.
//   cold_start_bench [runs=10]    (one run in smoke mode)
#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "support/bench_smoke.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A count below 1, or text that atoi reads as 0, becomes 1, so there is a figure to take the
    // minimum and median from.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : korvex::bench::workload(10, 1);
    std::vector<qint64> times;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("KORVEX_EXIT_AFTER_FIRST_PAINT", "1");
        env.insert("HOME", home.path());
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        // Wall-clock time, since the stamp printed by the other process is subtracted from it.
        const qint64 start = QDateTime::currentMSecsSinceEpoch();
        process.start(KORVEX_EXE, {});
        // This waits for the process to exit, so shutdown counts toward the 30 s but not toward
        // the figure. It is also false when the program could not be started.
        if (!process.waitForFinished(30000)) {
            std::fprintf(stderr, "run %d: no first paint within 30 s\n", i);
            process.kill();
            return 1;
        }
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        const qsizetype at = out.indexOf("first-paint ");
        if (at < 0) {
            std::fprintf(stderr, "run %d: the program printed no first-paint line\n", i);
            return 1;
        }
        // The 12 skips "first-paint " with its space, and the number ends at the line break: a
        // stamp of 1500 with a start of 1200 gives 300 ms.
        const qint64 painted = out.mid(at + 12).section('\n', 0, 0).toLongLong();
        times.push_back(painted - start);
    }
    // Sorting puts the minimum first and the maximum last; with 10 runs the median is element 5,
    // the upper of the middle two.
    std::sort(times.begin(), times.end());
    std::printf("cold start to first paint over %d runs: min %lld ms, median %lld ms, max %lld ms\n",
                runs, static_cast<long long>(times.front()),
                static_cast<long long>(times[times.size() / 2]),
                static_cast<long long>(times.back()));
    return 0;
}
