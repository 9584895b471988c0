#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/match_config.h"
#include "database/database_helper.h"
#include "database/sql.h"
#include "games/catch_me_service.h"
#include "games/game_dialogs.h"
#include "games/home_game_hooks.h"
#include "games/kx_spread_service.h"
#include "games/kx_trainer_service.h"
#include "match/match_session.h"
#include "match/session_writer.h"
#include "support/test_support.h"

namespace korvex::test {

// The games' port: records what would be shown.
struct FakeGameDialogs : GameDialogs {
    // The contents are kept as copies with their callbacks, so a test can press a button later by
    // calling onButton or onBack.
    std::vector<GameDialogContent> dialogs;
    std::vector<TrainerCertificateRoute> certificates;
    std::vector<MatchCertificateContent> matchCertificates;
    void showDialog(const GameDialogContent& c) override { dialogs.push_back(c); }
    void openTrainerCertificate(const TrainerCertificateRoute& r) override {
        certificates.push_back(r);
    }
    void openMatchCertificate(const MatchCertificateContent& c) override {
        matchCertificates.push_back(c);
    }
    bool anyBoxSays(std::size_t i, const std::string& text) const {
        // Matches a whole label or value, not a part of it; at() throws when there is no dialog i.
        for (const FigureBox& b : dialogs.at(i).boxes)
            if (b.label == text || b.value == text)
                return true;
        return false;
    }
};

// The database writer of the match, held back on request (a slow first save).
class HoldingWriter : public SessionWriter {
public:
    explicit HoldingWriter(DatabaseHelper& db) : inner_(db) {}
    bool hold = false;
    void save(const Session& s, const SessionMetadata& m, bool full, Done done) override {
        if (hold) {
            // Session and metadata are captured by value, because the caller's references may be
            // gone by the time of release. Until then done is not called.
            held_.push_back([this, s, m, full, done] { inner_.save(s, m, full, done); });
            return;
        }
        inner_.save(s, m, full, std::move(done));
    }
    void release() {
        hold = false;
        // The list is moved out before it is run, so a save started from a done callback cannot
        // change the vector being looped over. Held saves run in the order they came.
        auto held = std::move(held_);
        held_.clear();
        for (auto& f : held)
            f();
    }

private:
    DatabaseSessionWriter inner_;
    std::vector<std::function<void()>> held_;
};

// A temporary database (foreign keys on) with the three services over an injected clock.
class GamesFixture : public ::testing::Test {
public:
    GamesFixture()
        : db(std::make_unique<DatabaseHelper>(QString::fromStdString(folder.path("db")))),
          trainer(*db, &clock),
          spread(*db, &clock),
          catchMe(*db, &clock, [this] { return nextRandom(); }) {
        DatabaseHelper::setInstance(db.get());
    }
    ~GamesFixture() override {
        // The session goes before the hooks, since it holds a raw pointer to them. The global
        // instance is cleared before the members, and with them the database, are destroyed.
        if (session)
            session->dispose();
        session.reset();
        hooks.reset();
        DatabaseHelper::setInstance(nullptr);
    }

    // The last value is never used up: {0.1, 0.2} gives 0.1, 0.2, 0.2 and so on, and an empty list
    // gives 0.5.
    double nextRandom() {
        if (randoms.empty())
            return 0.5;
        const double u = randoms.front();
        if (randoms.size() > 1)
            randoms.erase(randoms.begin());
        return u;
    }

    Player storedPlayer(EventType event, const std::string& id = "p1") {
        Player p;
        p.id = id;
        p.name = "Asha";
        p.age = 19;
        p.pin = "1234";
        p.eventType = event;
        db->insertPlayer(p);
        return p;
    }

    // A resumed match is configured, as the resume list does, with the shots it has left.
    MatchSession& openMatch(MatchMode mode, const Player& player,
                            std::optional<Session> resume = std::nullopt,
                            std::optional<long long> totalShots = std::nullopt) {
        if (session)
            session->dispose();
        session.reset();
        // The hooks exist before the session does, so they get a function that looks it up at each
        // call; a pointer taken here would be null.
        hooks = std::make_unique<HomeGameHooks>(
            HomeGameHooks::Services{&trainer, &spread, &catchMe, &dialogs, [] { return 0.5; }},
            [this] { return session.get(); });
        MatchSession::Options o;
        o.config = MatchConfig::fromMode(mode, player);
        o.config.includeSightingTime = false;
        o.config.includePrepTime = false;
        if (totalShots)
            o.config.totalShots = *totalShots;
        o.resume = std::move(resume);
        o.database = db.get();
        o.writer = &writer;
        o.hooks.games = hooks.get();
        o.modeChangeStepMs = 0;
        session = std::make_unique<MatchSession>(std::move(o));
        session->start();
        drainEvents();
        return *session;
    }

    // One shot through the intake, filed and judged before it returns.
    void shoot(double decimal, double x = 0.5, double y = -0.5) {
        clock.advance(std::chrono::seconds(20));
        session->handleShot(Shot{.x = x,
                                 .y = y,
                                 .score = static_cast<int>(decimal),
                                 .decimalScore = decimal,
                                 .timestamp = Clock::nowLocal()});
        QCoreApplication::sendPostedEvents();
        drainEvents();
    }
    void shootMany(int n, double decimal) {
        for (int i = 0; i < n; ++i)
            shoot(decimal);
    }

    // Returns the first row only, or an empty Row when the query finds nothing.
    sql::Row row(const std::string& sql, const sql::Params& params = {}) {
        return sql::queryFirst(db->database(), sql, params).value_or(sql::Row());
    }
    long long count(const std::string& table) {
        return sql::queryValue(db->database(), "SELECT COUNT(*) FROM " + table).get<long long>();
    }

    // Members are built in this order and destroyed in reverse: the database needs the folder, and
    // the services and the writer need the database, so moving a line can leave one using an
    // object not yet built.
    TempFolder folder;
    FakeClock clock{DateTime::local(2024, 5, 17, 10)};
    ScopedClock scopedClock{clock};
    std::vector<double> randoms;
    std::unique_ptr<DatabaseHelper> db;
    KXTrainerService trainer;
    KXSpreadService spread;
    CatchMeService catchMe;
    FakeGameDialogs dialogs;
    HoldingWriter writer{*db};
    std::unique_ptr<HomeGameHooks> hooks;
    std::unique_ptr<MatchSession> session;
};

}  // namespace korvex::test
