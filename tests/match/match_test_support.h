#pragma once

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/match_config.h"
#include "database/database_helper.h"
#include "device_home/home_test_support.h"
#include "match/announcement_service.h"
#include "match/fake_speech_engine.h"
#include "match/match_session.h"
#include "match/session_writer.h"

namespace korvex::test {

// Every hook of the later subsystems, recording its calls in one ordered list.
struct RecordedHooks : ScoringScreenHooks,
                       GameHooks,
                       RhythmTimerHooks,
                       PerformanceMemoryHooks,
                       MatchSelectorHooks {
    // Entries are plain texts in call order, such as "overlay on" or "complete " plus the mode's
    // name, so tests can compare order as well as number.
    std::vector<std::string> calls;
    bool holdGameSteps = false;  // matchShot keeps done() for the test
    bool throwInGameStep = false;
    bool throwInRhythmDispose = false;
    bool playingVirtualShots = false;
    bool challengeOverlay = false;
    bool devToolFiring = false;
    // Holds the done callbacks taken while holdGameSteps is set, in arrival order. The step stays
    // open until the test calls its entry.
    std::vector<std::function<void()>> heldSteps;
    std::vector<SessionSummaryInput> summaries;
    std::vector<std::string> certificates;

    // Screen
    void showMatchCompleteOverlay(bool on) override {
        calls.push_back(on ? "overlay on" : "overlay off");
    }
    void showModeChangeProgress() override { calls.push_back("progress shown"); }
    void closeModeChangeProgress() override { calls.push_back("progress closed"); }
    // The screen's developer tool.
    bool isDevToolFiring() const override { return devToolFiring; }
    // Games
    void start(MatchMode m) override { calls.push_back("start " + std::string(enumName(m))); }
    void matchShot(MatchMode, const Shot&, bool, std::function<void()> done) override {
        calls.push_back("game shot");
        // The call is already in the list when this throws, and done() is neither run nor kept.
        if (throwInGameStep)
            throw std::runtime_error("game step failed");
        if (holdGameSteps)
            heldSteps.push_back(std::move(done));
        else
            done();
    }
    bool isPlayingVirtualShots() const override { return playingVirtualShots; }
    bool isChallengeOverlayShown() const override { return challengeOverlay; }
    void complete(MatchMode m) override { calls.push_back("complete " + std::string(enumName(m))); }
    void showKXFinalsStandings() override { calls.push_back("standings"); }
    void revealNextShadowFinalsShot() override { calls.push_back("reveal"); }
    void openCertificate(const std::string& name, int, const std::string& mode,
                         const std::string& score, const DateTime&) override {
        // Joined as name|mode|score, without the number and the date. Certificates don't appear in
        // calls, so count() can't find them.
        certificates.push_back(name + "|" + mode + "|" + score);
    }
    // Rhythm
    void dispose() override {
        calls.push_back("rhythm dispose");
        if (throwInRhythmDispose)
            throw std::runtime_error("rhythm timer release failed");
    }
    // Memory
    void updateAfterSession(const SessionSummaryInput& in) override {
        calls.push_back("memory");
        // Stored before onMemory runs, so that the callback can already read the summary it was
        // called for.
        summaries.push_back(in);
        if (onMemory)
            onMemory();
    }
    // Runs when the performance memory is asked to fold the match (a test looks at the file).
    std::function<void()> onMemory;
    // Selector
    void openMatchSelector(const std::optional<Player>&) override {
        calls.push_back("match selector");
    }

    int count(const std::string& call) const {
        // Compares whole entries: "overlay" finds neither "overlay on" nor "overlay off".
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }

    // The same object serves as all five hook sets through raw pointers, so it must outlive the
    // session that receives them.
    MatchHooks hooks() {
        MatchHooks h;
        h.screen = this;
        h.games = this;
        h.rhythm = this;
        h.memory = this;
        h.selector = this;
        return h;
    }
};

// A writer that records what it is asked and answers when the test says so (or at once).
class RecordingWriter : public SessionWriter {
public:
    // Holds copies, so the session's later changes don't alter what a test reads about an earlier
    // save.
    struct Call {
        Session session;
        SessionMetadata metadata;
        bool fullRewrite;
    };
    std::vector<Call> calls;
    std::vector<Done> pending;
    bool hold = false;
    // Goes into the immediate answer alone; forwarded and held saves ignore it.
    std::optional<std::string> failSession;
    SessionWriter* inner = nullptr;  // when set, the real write happens too

    void save(const Session& s, const SessionMetadata& m, bool full, Done done) override {
        calls.push_back({s, m, full});
        // The inner writer wins over hold and failSession, and it takes over the callback, so
        // nothing is added to pending.
        if (inner) {
            inner->save(s, m, full, std::move(done));
            return;
        }
        if (hold) {
            pending.push_back(std::move(done));
            return;
        }
        done({failSession});
    }
    // The entry stays in the list, which keeps the indexes steady. An index past the end throws
    // std::out_of_range.
    void answer(std::size_t i, const Result& r = {}) { pending.at(i)(r); }
};

inline Player makePlayer(EventType event = EventType::airRifle10m) {
    Player p;
    p.id = "player-1";
    p.name = "Asha";
    p.age = 19;
    p.pin = "1234";
    p.eventType = event;
    return p;
}

// A negative count keeps the mode's own number of shots. Zero is taken as a real count, since the
// test below is >= 0.
inline MatchConfig configFor(MatchMode mode, std::optional<Player> player, long long shots = -1) {
    MatchConfig c = MatchConfig::fromMode(mode, player);
    // Straight into match firing unless a test asks for the sighting time.
    c.includeSightingTime = false;
    c.includePrepTime = false;
    if (shots >= 0)
        c.totalShots = shots;
    return c;
}

// The whole score is the decimal one cut down, not rounded: 10.9 gives 10. The inner ten starts at
// 10.3 here, so 10.2 is none.
inline Shot targetShot(double x, double y, double d, bool miss = false) {
    return Shot{.x = x,
                .y = y,
                .score = static_cast<int>(d),
                .decimalScore = d,
                .isInnerTen = d >= 10.3,
                .timestamp = Clock::nowLocal(),
                .miss = miss};
}

// A match session over a temporary database, the fake speech engine and recorded hooks; with
// connectLink() a real home connection to the stand-in target on loopback.
class SessionFixture : public ::testing::Test, public HomeConnectionFixture {
public:
    SessionFixture() {
        // The database comes first because the shared instance pointer and the writer both refer
        // to it.
        db = std::make_unique<DatabaseHelper>(QString::fromStdString(folder.path("db")));
        DatabaseHelper::setInstance(db.get());
        dbWriter = std::make_unique<DatabaseSessionWriter>(*db);
    }
    ~SessionFixture() override {
        // The session is disposed while its connection and database still exist. The connection
        // goes next, as it was built with the session's hooks, and the shared pointer is cleared
        // before the database member is destroyed.
        if (session)
            session->dispose();
        hc.reset();
        session.reset();
        DatabaseHelper::setInstance(nullptr);
    }

    Player storedPlayer(EventType event = EventType::airRifle10m) {
        Player p = makePlayer(event);
        db->insertPlayer(p);
        return p;
    }

    // Changes the next sessions' options after the fixture filled them.
    std::function<void(MatchSession::Options&)> adjustOptions;

    // Replaces the fixture's session, so a reference from an earlier call dangles afterwards. The
    // session isn't started here; the caller does that.
    MatchSession& makeSession(MatchConfig config, std::optional<Session> resume = std::nullopt,
                              SessionWriter* writer = nullptr) {
        MatchSession::Options o;
        o.config = std::move(config);
        o.resume = std::move(resume);
        o.database = db.get();
        o.writer = writer ? writer : dbWriter.get();
        o.announcer = &announcer;
        o.hooks = recorded.hooks();
        o.modeChangeStepMs = 0;
        // Runs last, so a test can override whatever was filled in above.
        if (adjustOptions)
            adjustOptions(o);
        session = std::make_unique<MatchSession>(std::move(o));
        // Connected after construction but before the caller's start(), so events of the start are
        // recorded. The second argument is dropped.
        QObject::connect(
            session.get(), &MatchSession::sessionEvent,
            [this](const QString& e, const QString&) { events.push_back(e.toStdString()); });
        QObject::connect(session.get(), &MatchSession::shotFiled,
                         [this](const Shot&, int) { ++filed; });
        return *session;
    }

    // The home connection over the session's hooks, connected to the stand-in target.
    void connectLink() {
        LinkServices services;
        services.detection = &detection;
        options.services = services;
        hc = std::make_unique<HomeConnection>(settings(), scanner, savedDevices,
                                              session->connectionHooks(screen.hooks()), options);
        // Attached before connecting, so the session already knows the connection when the first
        // traffic arrives.
        session->attachConnection(hc.get());
        connectTo();
    }

    // Sends one shot from the stand-in target and waits until the session has handled it.
    void fire(double x, double y) {
        // Both counts are taken before sending; taken later, they could already include this shot
        // and the wait would not end on it.
        const int before = filed;
        const std::size_t lines = session->messages().size();
        emu.send(QByteArray::fromStdString(R"({"x":)" + std::to_string(x) + R"(,"y":)" +
                                           std::to_string(y) + "}"));
        // A new message line also ends the wait, for a shot that is answered with a line but not
        // filed.
        waitUntil([&] { return filed > before || session->messages().size() > lines; });
        drainEvents();
    }
    // Hands shots straight to the intake and lets the filing run.
    void shoot(int n, double d = 10.0) {
        // Posted events are delivered after each shot, so shots are filed one by one and not as a
        // batch.
        for (int i = 0; i < n; ++i) {
            session->handleShot(targetShot(0.5, -0.5, d));
            QCoreApplication::sendPostedEvents();
        }
        drainEvents();
    }
    int count(const std::string& line) const {
        const auto& m = session->messages();
        return static_cast<int>(std::count(m.begin(), m.end(), line));
    }
    int spokenCount(const std::string& text) const {
        return static_cast<int>(std::count(engine.spoken.begin(), engine.spoken.end(), text));
    }
    int eventCount(const std::string& e) const {
        return static_cast<int>(std::count(events.begin(), events.end(), e));
    }

    // Declared ahead of the scoped clock that refers to it. Members are destroyed in reverse
    // order, so the session further down goes before the hooks, announcer, engine and database it
    // uses.
    FakeClock clock{DateTime::local(2024, 5, 17, 10)};
    ScopedClock scopedClock{clock};
    std::unique_ptr<DatabaseHelper> db;
    std::unique_ptr<DatabaseSessionWriter> dbWriter;
    FakeSpeechEngine engine;
    AnnouncementService announcer{engine};
    RecordedHooks recorded;
    std::unique_ptr<MatchSession> session;
    std::vector<std::string> events;
    // Counts over the fixture's whole life; makeSession() doesn't set it back.
    int filed = 0;
};

}  // namespace korvex::test
