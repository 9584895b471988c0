// Each game's per-shot step, from matchShot to done() with its writes, over a 60-shot match, and
// each game's start-up reads (initializeForPlayer, then the certificate list), against a
// temporary SQLite file that already holds other players' game sessions and certificates.
//
// Beside each figure, in the same run and on the same connection: bare sqlite3 doing the same
// row's work (one prepared UPDATE of the game session row per shot; the same SELECTs for the
// start-up, for a player whose own rows stay the same). Figures are p50/p99 in microseconds for shots 1-10 and 51-60 apart; the store is
// filled twice (a tenth of the rows, then all of them) so that growth with the stored rows shows.
//
// KORVEX_BENCH_SMOKE=1: small sizes, one repetition, no judgement.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support/bench_smoke.h"
#include "core/logging/app_logger.h"
#include "core/match_config.h"
#include "database/database_helper.h"
#include "database/sql.h"
#include "games/catch_me_service.h"
#include "games/home_game_hooks.h"
#include "games/kx_spread_service.h"
#include "games/kx_trainer_service.h"
#include "match/match_session.h"

using namespace korvex;
using Steady = std::chrono::steady_clock;

namespace {

using korvex::bench::smoke;

struct Silent : GameDialogs {
    void showDialog(const GameDialogContent&) override {}
    void openTrainerCertificate(const TrainerCertificateRoute&) override {}
    void openMatchCertificate(const MatchCertificateContent&) override {}
};

double micros(Steady::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t i =
        std::min(v.size() - 1, static_cast<std::size_t>(p * (v.size() - 1) + 0.5));
    return v[i];
}

std::string iso(int i) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "2024-%02d-%02dT10:00:00.000", 1 + i % 12, 1 + i % 28);
    return buf;
}

void exec(sqlite3* db, const std::string& sql) {
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
}

// Other players' rows: `sessions` game sessions of each game (and their match rows) and
// `certificates` certificates.
void fill(DatabaseHelper& helper, int sessions, int certificates, int offset) {
    SQLite::Database& db = helper.database();
    if (offset == 0)
        for (int p = 0; p < 20; ++p) {
            Player other;
            other.id = "other" + std::to_string(p);
            other.name = other.id;
            other.age = 30;
            other.pin = "1234";
            helper.insertPlayer(other);
        }
    sql::Transaction tx(db);
    for (int i = offset; i < offset + sessions; ++i) {
        const std::string player = "other" + std::to_string(i % 20);
        const std::string match = "om" + std::to_string(i);
        sql::execute(db,
                     "INSERT INTO sessions (id, playerId, matchType, eventType, status, "
                     "totalScore, totalDecimalScore, "
                     "startTime, currentPhase, lastUpdated, createdAt, updatedAt) VALUES (?, ?, ?, "
                     "?, ?, 0, 0, ?, ?, ?, ?, ?)",
                     {match, player, "MatchMode.kxAcademy", "airPistol10m", "complete", iso(i),
                      "MatchPhase.complete", iso(i), iso(i), iso(i)});
        KXTrainerSession t = KXTrainerSession::create(player, match, EventType::airPistol10m,
                                                      GameStage::beginner, DateTime::parse(iso(i)));
        t.totalShots = i % 61;
        sql::insert(db, "kx_trainer_sessions", t.toMap());
        sql::insert(db, "kx_spread_sessions",
                    KXSpreadSession::create(EventType::airPistol10m, player, match,
                                            GameStage::beginner, DateTime::parse(iso(i)))
                        .toMap());
        sql::insert(
            db, "catch_me_sessions",
            CatchMeSession::create(EventType::airPistol10m, player, match, GameStage::beginner, {},
                                   470, {7, 7}, DateTime::parse(iso(i)))
                .toMap());
    }
    for (int i = offset / 10; i < offset / 10 + certificates; ++i) {
        KXTrainerCertificate c = KXTrainerCertificate::stageCompletion(
            "other" + std::to_string(i % 20), EventType::airPistol10m, GameStage::beginner, 60, 60,
            std::chrono::seconds(600), 7, std::nullopt, DateTime::parse(iso(i)));
        c.id += "_" + std::to_string(i);
        sql::insert(db, "kx_trainer_certificates", c.toMap());
    }
    tx.commit();
}

struct Figures {
    std::vector<double> first, last, bareFirst, bareLast;
};

void report(const char* what, const Figures& f) {
    std::printf("%-12s shots 1-10  p50 %8.1f p99 %8.1f | bare p50 %6.1f p99 %6.1f\n", what,
                percentile(f.first, 0.5), percentile(f.first, 0.99), percentile(f.bareFirst, 0.5),
                percentile(f.bareFirst, 0.99));
    std::printf("%-12s shots 51-60 p50 %8.1f p99 %8.1f | bare p50 %6.1f p99 %6.1f\n", what,
                percentile(f.last, 0.5), percentile(f.last, 0.99), percentile(f.bareLast, 0.5),
                percentile(f.bareLast, 0.99));
}

struct Player1 {
    Player player;
};

// One 60-shot match of `mode` through the hooks; each shot's step timed from matchShot to done().
void playMatch(DatabaseHelper& helper, MatchMode mode, const Player& player, Figures& f,
               int repetitions) {
    KXTrainerService trainer(helper);
    KXSpreadService spread(helper);
    CatchMeService catchMe(helper);
    Silent dialogs;
    for (int rep = 0; rep < repetitions; ++rep) {
        std::unique_ptr<MatchSession> session;
        HomeGameHooks hooks({&trainer, &spread, &catchMe, &dialogs, {}},
                            [&] { return session.get(); });
        MatchSession::Options o;
        o.config = MatchConfig::fromMode(mode, player);
        o.config.includeSightingTime = false;
        o.config.includePrepTime = false;
        o.database = &helper;
        o.hooks.games = &hooks;
        session = std::make_unique<MatchSession>(std::move(o));
        session->start();
        QCoreApplication::processEvents();
        sqlite3* raw = helper.database().getHandle();
        const char* table = mode == MatchMode::kxAcademy  ? "kx_trainer_sessions"
                            : mode == MatchMode::kxSpread ? "kx_spread_sessions"
                                                          : "catch_me_sessions";
        const std::string rowId =
            session->sessionId() + (mode == MatchMode::kxAcademy  ? "_kx_trainer"
                                    : mode == MatchMode::kxSpread ? "_kx_spread"
                                                                  : "_catch_me");
        std::string scores;
        for (int i = 0; i < 60; ++i) {
            const Shot shot{.x = 0.3 * (i % 3),
                            .y = 0.2 * (i % 2),
                            .score = 10,
                            .decimalScore = 10.4,
                            .timestamp = Clock::nowLocal(),
                            .shotIndex = i + 1};
            bool done = false;
            const auto t0 = Steady::now();
            hooks.matchShot(mode, shot, false, [&] { done = true; });
            const auto t1 = Steady::now();
            if (!done)
                std::fprintf(stderr, "step %d did not finish at once\n", i + 1);
            // The bare baseline: the same row's update, prepared, bound and stepped, with values
            // that differ from the stored ones (an update that changes nothing writes nothing).
            scores += (i ? "," : "") + std::string("10.5");
            const auto b0 = Steady::now();
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(raw,
                               (std::string("UPDATE ") + table +
                                " SET totalShots = ?, shotScores = ? WHERE id = ?")
                                   .c_str(),
                               -1, &st, nullptr);
            sqlite3_bind_int(st, 1, 1000 + i);
            sqlite3_bind_text(st, 2, scores.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, rowId.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(st);
            sqlite3_finalize(st);
            const auto b1 = Steady::now();
            if (i < 10) {
                f.first.push_back(micros(t1 - t0));
                f.bareFirst.push_back(micros(b1 - b0));
            } else if (i >= 50) {
                f.last.push_back(micros(t1 - t0));
                f.bareLast.push_back(micros(b1 - b0));
            }
        }
        hooks.complete(mode);
        session->dispose();
        trainer.clearSession();
        spread.clearSession();
    }
}

// The start-up's player: its own rows are written once and stay the same in both fills (a
// progress row, finished sessions, one unfinished session, a few certificates), so that only
// other players' rows grow between the two figures.
const char* const kStartUpPlayer = "regular";

void addStartUpPlayer(DatabaseHelper& helper) {
    Player regular;
    regular.id = kStartUpPlayer;
    regular.name = "Regular";
    regular.age = 30;
    regular.pin = "1234";
    regular.eventType = EventType::airPistol10m;
    helper.insertPlayer(regular);
    SQLite::Database& db = helper.database();
    sql::Transaction tx(db);
    for (int i = 0; i < 8; ++i) {
        const std::string match = "rm" + std::to_string(i);
        sql::execute(db,
                     "INSERT INTO sessions (id, playerId, matchType, eventType, status, "
                     "totalScore, totalDecimalScore, "
                     "startTime, currentPhase, lastUpdated, createdAt, updatedAt) VALUES (?, ?, ?, "
                     "?, ?, 0, 0, ?, ?, ?, ?, ?)",
                     {match, kStartUpPlayer, "MatchMode.kxAcademy", "airPistol10m", "complete",
                      iso(i), "MatchPhase.complete", iso(i), iso(i), iso(i)});
        KXTrainerSession t = KXTrainerSession::create(kStartUpPlayer, match, EventType::airPistol10m,
                                                      GameStage::beginner, DateTime::parse(iso(i)));
        t.totalShots = i == 7 ? 23 : 60;  // the newest one was left unfinished
        sql::insert(db, "kx_trainer_sessions", t.toMap());
    }
    for (int i = 0; i < 4; ++i) {
        KXTrainerCertificate c = KXTrainerCertificate::stageCompletion(
            kStartUpPlayer, EventType::airPistol10m, GameStage::beginner, 60, 60,
            std::chrono::seconds(600), 7, std::nullopt, DateTime::parse(iso(i)));
        c.id += "_" + std::to_string(i);
        sql::insert(db, "kx_trainer_certificates", c.toMap());
    }
    tx.commit();
}

struct StartUpFigures {
    std::vector<double> service, initialize, certificates, bare;
};

// One start-up on `helper`: initializeForPlayer + getCertificates, then the same SELECTs by bare
// sqlite3.
void startUpOnce(DatabaseHelper& helper, KXTrainerService& trainer, StartUpFigures* f) {
    sqlite3* raw = helper.database().getHandle();
    std::size_t sink = 0;
    const auto t0 = Steady::now();
    trainer.initializeForPlayer(kStartUpPlayer, EventType::airPistol10m);
    const auto t1 = Steady::now();
    sink += trainer.getCertificates().size();
    const auto t2 = Steady::now();
    for (const char* q :
         {"SELECT * FROM kx_trainer_progress WHERE playerId = ? AND eventType = ?",
          "SELECT * FROM kx_trainer_sessions WHERE playerId = ? AND eventType = ? AND "
          "isSuccess = 0 "
          "AND totalShots < 60 ORDER BY startTime DESC LIMIT 1",
          "SELECT * FROM kx_trainer_certificates WHERE playerId = ? AND eventType = ? "
          "ORDER BY achievementDate DESC"}) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw, q, -1, &st, nullptr);
        sqlite3_bind_text(st, 1, kStartUpPlayer, -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, "airPistol10m", -1, SQLITE_STATIC);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                sink += sqlite3_column_bytes(st, c) + (sqlite3_column_text(st, c) != nullptr);
        }
        sqlite3_finalize(st);
    }
    const auto t3 = Steady::now();
    if (sink == 0)
        std::fprintf(stderr, "the start-up read nothing\n");
    if (!f)
        return;
    f->service.push_back(micros(t2 - t0));
    f->initialize.push_back(micros(t1 - t0));
    f->certificates.push_back(micros(t2 - t1));
    f->bare.push_back(micros(t3 - t2));
}

// The start-up on copies of the store at a tenth of the rows and at all of them, taken in turns
// round after round so that the machine's load weighs on both alike, after a few rounds that
// warm the page cache.
void startUp(const std::vector<QString>& folders, int repetitions) {
    std::vector<std::unique_ptr<DatabaseHelper>> helpers;
    std::vector<std::unique_ptr<KXTrainerService>> trainers;
    for (const QString& folder : folders) {
        helpers.push_back(std::make_unique<DatabaseHelper>(folder));
        trainers.push_back(std::make_unique<KXTrainerService>(*helpers.back()));
    }
    std::vector<StartUpFigures> figures(folders.size());
    const int warmUp = std::min(repetitions, 20);
    for (int rep = 0; rep < warmUp + repetitions; ++rep)
        for (std::size_t i = 0; i < folders.size(); ++i)
            startUpOnce(*helpers[i], *trainers[i], rep < warmUp ? nullptr : &figures[i]);
    for (std::size_t i = 0; i < folders.size(); ++i) {
        const StartUpFigures& f = figures[i];
        std::printf("DU start at %s: p50 %6.1f p99 %7.1f | bare p50 %6.1f p99 %6.1f "
                    "(initialize %.1f, certificates %.1f)\n",
                    folders[i].section('/', -1).toUtf8().constData(), percentile(f.service, 0.5),
                    percentile(f.service, 0.99), percentile(f.bare, 0.5),
                    percentile(f.bare, 0.99), percentile(f.initialize, 0.5),
                    percentile(f.certificates, 0.5));
    }
    // It must not grow with other players' rows: all of them against a tenth.
    std::printf("DU start-up growth x%.2f (bare x%.2f)\n",
                percentile(figures.back().service, 0.5) / percentile(figures.front().service, 0.5),
                percentile(figures.back().bare, 0.5) / percentile(figures.front().bare, 0.5));
}

// A compact copy of the store in `folder`, for the start-up figures.
QString copyStore(DatabaseHelper& helper, const QTemporaryDir& dir, const QString& name) {
    const QString folder = dir.filePath(name);
    QDir().mkpath(folder);
    sql::execute(helper.database(), "VACUUM INTO ?", {(folder + "/" + DatabaseHelper::kDatabaseFileName).toStdString()});
    return folder;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QTemporaryDir dir;
    AppLogger::setDocumentsFolder(dir.filePath("documents"));
    const bool quick = smoke();
    const int sessions = quick ? 50 : 5000;
    const int certificates = quick ? 5 : 500;
    const int repetitions = quick ? 1 : 5;

    DatabaseHelper helper(dir.filePath("db"));
    Player player;
    player.id = "bench";
    player.name = "Bench";
    player.age = 30;
    player.pin = "1234";
    player.eventType = EventType::airPistol10m;
    helper.insertPlayer(player);
    addStartUpPlayer(helper);
    std::vector<QString> startUpStores;
    // A tenth of the stored rows first, then all of them: the figures must not grow between.
    int stored = 0;
    for (int fraction : {10, 1}) {
        const int target = sessions / fraction;
        fill(helper, target - stored, certificates / fraction - stored / 10, stored);
        stored = target;
        std::printf("--- %d stored game sessions per game, %d certificates of other players\n",
                    stored,
                    static_cast<int>(sql::queryValue(helper.database(),
                                                     "SELECT COUNT(*) FROM kx_trainer_certificates")
                                         .get<long long>()));
        for (MatchMode mode : {MatchMode::kxAcademy, MatchMode::kxSpread, MatchMode::catchMe}) {
            Figures f;
            playMatch(helper, mode, player, f, repetitions);
            report(std::string(enumName(mode)).c_str(), f);
        }
        startUpStores.push_back(copyStore(helper, dir, QString("%1-sessions").arg(stored)));
    }
    startUp(startUpStores, quick ? 1 : 400);
    AppLogger::waitForIdle();
    return 0;
}
