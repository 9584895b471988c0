// Player data files with a long history: 1,000 sessions of 6 series of 10 shots and 5 sighting
// shots. Times export (read + build + write), import (read + check + one transaction) and a
// backup's longest event-loop stall, each beside a bare baseline of the same run.
#include <sys/resource.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

#include "core/clock.h"
#include "core/logging/app_logger.h"
#include "database/database_helper.h"
#include "platform/file_dialogs.h"
#include "platform/player_dialogs.h"
#include "platform/user_folders.h"
#include "players/auto_backup_service.h"
#include "players/player_data_file.h"
#include "players/player_data_service.h"
#include "support/bench_smoke.h"

using namespace korvex;

namespace {

// The value is the process's high-water mark, which never falls, so a later reading minus an
// earlier one is growth, not current use. Linux reports it in KiB, the unit printed at the end.
long peakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Everything derives from n, so ids stay unique and each session starts one hour after the one
// before it: n = 25 starts at 01:00 on 2 January 2024.
Session makeSession(int n, const std::string& playerId) {
    Session s{.id = "bench_s" + std::to_string(n),
              .playerId = playerId,
              .matchType = MatchMode::match60,
              .status = "complete",
              .startTime = DateTime::local(2024, 1, 1).add(std::chrono::hours(n)),
              .currentPhase = MatchPhase::complete};
    for (int r = 0; r < 6; ++r) {
        Series series{.id = s.id + "_" + std::to_string(r), .sessionId = s.id, .index = r};
        for (int i = 0; i < 10; ++i) {
            // Shot times run in seconds from the session's start, a minute per series: r = 2, i =
            // 3 lands at 123 s. The decimal score climbs from 10.1 to 10.45 at i = 7, then starts
            // again at 10.1 for i = 8.
            series.shots.push_back(
                Shot{.x = 0.37 * i,
                     .y = -0.21 * r,
                     .score = 10,
                     .decimalScore = 10.1 + 0.05 * (i % 8),
                     .timestamp = s.startTime.add(std::chrono::seconds(60 * r + i)),
                     .shotIndex = i});
        }
        // Only the first series gets sighting shots. Their indexes 0 to 4 repeat those of match
        // shots, so the type and the separate list tell them apart.
        if (r == 0)
            for (int i = 0; i < 5; ++i)
                series.sightingShots.push_back(Shot{.x = 1.5,
                                                    .y = 2.5,
                                                    .score = 9,
                                                    .decimalScore = 9.4,
                                                    .timestamp = s.startTime,
                                                    .type = ShotType::sighting,
                                                    .shotIndex = i});
        series.totalScore = 100;
        series.decimalTotalScore = 103.0;
        s.series.push_back(series);
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    const QString base = root.path();
    QDir().mkpath(base + "/home/Downloads");
    // The folder overrides come before any helper or service is created, so that paths resolved
    // later fall under the temporary directory. As root is declared first, it is removed after the
    // objects using it are destroyed.
    setUserFolderEnvOverride(UserFolderEnv{base + "/home", std::nullopt});
    setDocumentsFolderOverride(base + "/docs");
    AppLogger::setDocumentsFolder(base + "/docs");
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    // Qt messages are dropped so that printing them does not enter the timings; the results go
    // through printf and still appear.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    DatabaseHelper source(base + "/db1");
    Player player{.id = "1700000000000",
                  .name = "Bench Shooter",
                  .age = 30,
                  .isAirPistol = true,
                  .pin = "1234",
                  .eventType = EventType::airPistol10m};
    source.insertPlayer(player);
    const int sessionCount = bench::workload(1000, 30);
    for (int n = 0; n < sessionCount; ++n)
        source.saveSessionOnce(makeSession(n, player.id));
    // Taken after the store is filled, so the cost of making the sessions is already in the
    // starting figure.
    const long startKb = peakKb();
    const auto settings = [base] { return SettingsService(base + "/s.ini", nullptr); };

    QElapsedTimer t;
    t.start();
    const auto sessions = source.getAllPlayerSessions(player.id);
    const qint64 bareRead = t.elapsed();

    // The export's parts are timed one by one, each result feeding the next step. All of them stay
    // alive to the end of main, so the later memory peaks include them.
    t.restart();
    const PlayerFileContents contents = source.readPlayerFileContents(player.id);
    const qint64 strictRead = t.elapsed();
    t.restart();
    const Json built = player_file::buildObject(player, contents, std::nullopt);
    const qint64 buildMs = t.elapsed();
    t.restart();
    const std::string dumped = json::dump(built);
    const qint64 dumpMs = t.elapsed();
    std::printf("export parts: strict read %lld ms, build %lld ms, dump %lld ms\n", static_cast<long long>(strictRead),
                static_cast<long long>(buildMs), static_cast<long long>(dumpMs));

    PlayerDataService files(source, settings);
    const QString path = base + "/bench.kxplayer";
    t.restart();
    // The player's lookup happens inside the timed span. The returned string is compared with the
    // path at the end to tell whether the export worked.
    const QString written = files.writePlayerFile(*source.getPlayerById(player.id), path);
    const qint64 exportMs = t.elapsed();
    const long exportKb = peakKb();

    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    // The clock restarts after the file is in memory, so loading it counts towards neither
    // baseline, and both work on exactly the exported bytes.
    t.restart();
    writeFileAtomically(base + "/bare_copy", bytes);
    const qint64 bareWrite = t.elapsed();
    t.restart();
    auto parsed = player_file::decodeObject(bytes);
    const qint64 bareParse = t.elapsed();

    DatabaseHelper target(base + "/db2");
    // Touching the second store here keeps the cost of opening it out of the import's time.
    target.database();
    PlayerDataService importer(target, settings);
    t.restart();
    const QString result = importer.importPlayerWithDuplicateHandling(path);
    const qint64 importMs = t.elapsed();
    const long importKb = peakKb();

    // A backup of the same player while a 1 ms timer measures how long the event loop is held.
    AutoBackupService backups(source, settings);
    qint64 longestStall = 0;
    QElapsedTimer gap;
    gap.start();
    QTimer probe;
    probe.setInterval(1);
    // Each tick records the time since the previous one and restarts the gap. If something holds
    // the loop for 40 ms, the next tick comes late and reads about 40 instead of about 1.
    QObject::connect(&probe, &QTimer::timeout,
                     [&] { longestStall = std::max(longestStall, gap.restart()); });
    probe.start();
    bool done = false;
    // Connected before the backup is triggered, so that even a finish signalled during that call
    // is seen.
    QObject::connect(&backups, &AutoBackupService::backupFinished, [&](int) { done = true; });
    t.restart();
    backups.triggerBackupIfNeeded({*source.getPlayerById(player.id)});
    // Waiting sleeps between events instead of spinning, and the probe's ticks keep waking the
    // loop to check done again. Work done inside the trigger call itself also counts as a stall,
    // since no tick can fire until this loop runs.
    while (!done)
        app.processEvents(QEventLoop::WaitForMoreEvents);
    const qint64 backupMs = t.elapsed();
    probe.stop();

    std::printf("sessions read: %zu, file: %.1f MiB, export result ok: %s, import: %s\n",
                sessions.size(), bytes.size() / 1048576.0, written == path ? "yes" : "no",
                result.toStdString().c_str());
    std::printf("bare read of all sessions   %6lld ms\n", static_cast<long long>(bareRead));
    std::printf("bare write of the file      %6lld ms\n", static_cast<long long>(bareWrite));
    std::printf("bare JSON parse             %6lld ms\n", static_cast<long long>(bareParse));
    // The limits are printed for comparison only; the exit code does not depend on them.
    std::printf("export (read+build+write)   %6lld ms  (limit 2000)\n",
                static_cast<long long>(exportMs));
    std::printf("import (read+check+store)   %6lld ms  (limit 3000)\n",
                static_cast<long long>(importMs));
    std::printf("backup of the player        %6lld ms, longest event-loop stall %lld ms\n",
                static_cast<long long>(backupMs), static_cast<long long>(longestStall));
    std::printf("peak RSS: before %ld KiB, after export %ld KiB, after import %ld KiB\n", startKb,
                exportKb, importKb);
    (void)parsed;
    // A bench whose work failed measured nothing: say so through the exit code.
    const bool imported =
        result.contains(QStringLiteral("imported successfully")) &&
        target.getAllPlayerSessions(player.id).size() == static_cast<std::size_t>(sessionCount);
    // The import must both report success and leave every session in the second store, as the
    // message alone would not reveal missing rows. The count follows the chosen workload, so
    // smaller runs are checked too.
    if (written != path || !imported || sessions.size() != static_cast<std::size_t>(sessionCount)) {
        std::fprintf(stderr, "files_bench: the export or the import failed\n");
        return 1;
    }
    return 0;
}
