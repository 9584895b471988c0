// However a match ends (its clock, its last shot), every flow of the scoring screen leaves the
// match-complete view alone in front: nothing of the flow still asks for a step, no later report,
// shot or button reaches the target or the voice, a reset asked for afterwards clears nothing,
// and the screen leaves without a trace.

#include <QAbstractButton>
#include <QPointer>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <functional>
#include <numeric>

#include "core/scoring/tenths.h"
#include "home/ui/home_views.h"
#include "home/ui/timer_widgets.h"
#include "home_screen_test_support.h"
#include "match/finals_3p_controller.h"
#include "match/range25_flow.h"
#include "match/ui/match_dialogs.h"
#include "match/ui/range25_widgets.h"
#include "target_emulator/range_mode_25m.h"

namespace korvex::test {
namespace {

using namespace std::chrono_literals;

enum class Road { clock, lastShot };

struct FlowCase {
    const char* name;
    EventType event;
    MatchMode mode;
    // The match as stored one shot short of its end ("in_progress"): the last shot's road
    // resumes it and fires that shot.
    std::vector<int> oneShotShort;
};

const FlowCase kFlows[] = {
    {"60-shot match", EventType::airRifle10m, MatchMode::match60, {10, 10, 10, 10, 10, 9}},
    {"three positions 3x20", EventType::rifle3P50m, MatchMode::match60, {10, 10, 10, 10, 10, 9}},
    {"25 m standard pistol, 30 shots", EventType::standardPistol25m, MatchMode::match40,
     {5, 5, 5, 5, 5, 4}},
    {"final of 24 shots", EventType::airRifle10m, MatchMode::finals, {5, 5, 2, 2, 2, 2, 2, 2, 1}},
    {"three-positions final", EventType::rifle3P50m, MatchMode::finals, {10, 10, 5, 5, 4}},
};

Shot ten() {
    return Shot{.x = 1.0,
                .y = 1.0,
                .score = 10,
                .decimalScore = 10.2,
                .timestamp = Clock::nowLocal(),
                .type = ShotType::match};
}

// The three-positions final's commands and prompts run by their handlers until a match shot
// counts. False when none comes.
bool run3PFinalToFire(Finals3PFlow& flow) {
    Finals3PController& c = flow.controller();
    for (int guard = 0; guard < 5000; ++guard) {
        if (c.phase() == Finals3PPhase::completed)
            return false;
        if (c.isCommandPending())
            c.onCommandTimer();
        else if (c.phase() == Finals3PPhase::kneelingSighting)
            c.skipSighting();
        else if (flow.showPositionPrompt() || flow.showStartMatchButton())
            flow.handleStartMatch();
        else if (!c.isSightingState() && !c.isBreak() && !c.isLoadCommand() && !c.isStopped())
            return true;
        else
            c.onTick();
        drainEvents();
    }
    return false;
}

class MatchEnd : public HomeScreenFixture {
protected:
    Player playerFor(const FlowCase& c) {
        Player p = screenPlayer();
        p.id = std::string("player-") + std::string(enumName(c.event));
        p.eventType = c.event;
        const std::vector<Player> all = db->getAllPlayers();
        if (std::none_of(all.begin(), all.end(), [&p](const Player& q) { return q.id == p.id; }))
            db->insertPlayer(p);
        return p;
    }

    // `full`: with the last shot too, yet not marked complete.
    Session storedOneShotShort(const FlowCase& c, const Player& p, bool full = false) {
        Session s{.id = std::string(full ? "full-" : "stored-") + c.name,
                  .playerId = p.id,
                  .matchType = c.mode,
                  .targetType = targetType(c.event),
                  .status = "in_progress"};
        s.eventType = c.event;
        int filed = 0;
        for (std::size_t i = 0; i < c.oneShotShort.size(); ++i) {
            Series series{.id = s.id + "-" + std::to_string(i),
                          .sessionId = s.id,
                          .index = static_cast<int>(i)};
            const bool last = i + 1 == c.oneShotShort.size();
            const int shots = c.oneShotShort[i] + (full && last ? 1 : 0);
            for (int k = 0; k < shots; ++k) {
                Shot shot = ten();
                shot.timestamp = DateTime::local(2024, 5, 17, 9, 30);
                shot.shotIndex = k;
                series.shots.push_back(shot);
                series.totalScore += 10;
                series.decimalTotalScore = tenths::add(series.decimalTotalScore, 10.2);
            }
            filed += shots;
            s.totalScore += series.totalScore;
            s.totalDecimalScore = tenths::add(s.totalDecimalScore, series.decimalTotalScore);
            s.series.push_back(series);
        }
        s.currentPhase = MatchPhase::match;
        s.remainingTime = 600s;
        s.shotsRemaining = full ? 0 : 1;
        s.startTime = DateTime::local(2024, 5, 17, 9);
        db->saveSessionOnce(s);
        return *db->getSessionById(s.id);
    }

    HomeScreen& openFor(const FlowCase& c, Road road) {
        const Player p = playerFor(c);
        if (road == Road::lastShot) {
            const Session stored = storedOneShotShort(c, p);
            open(getMatchConfig(stored, p), stored);
        } else {
            MatchConfig config = MatchConfig::fromMode(c.mode, p);
            config.includePrepTime = false;
            config.includeSightingTime = false;
            open(config);
        }
        if (auto* f = dynamic_cast<Range25Flow*>(&screen->session().flow()))
            f->setCommandSink([this](const std::string& t) { sent.push_back(t); });
        return *screen;
    }

    // The match's clock ends it: the session's one-second ticks for a match, the final's own
    // countdowns and commands, unfired, for a final. A 25 m range runs a series meanwhile.
    void endByClock(HomeScreen& home) {
        MatchSession& session = home.session();
        if (auto* f = dynamic_cast<Range25Flow*>(&session.flow()))
            f->handle25mMessage(R"({"STATE":"GREEN","C":150,"SERIES":1,"SHOTS":0})");
        if (FinalsFlow* f = finalsFlowOf(session)) {
            FinalsController& c = f->controller();
            for (int guard = 0; guard < 20000 && !c.isComplete(); ++guard) {
                if (c.currentPhase() == FinalsPhase::sighting)
                    c.skipCurrentPhase();
                else if (c.isCommandPending())
                    c.onCommandDelay();
                else
                    c.onTick();
            }
        } else if (Finals3PFlow* f = finals3PFlowOf(session)) {
            Finals3PController& c = f->controller();
            for (int guard = 0; guard < 20000 && c.phase() != Finals3PPhase::completed; ++guard) {
                if (c.isCommandPending())
                    c.onCommandTimer();
                else if (c.phase() == Finals3PPhase::kneelingSighting)
                    c.skipSighting();
                else
                    c.onTick();
            }
        } else {
            const auto ticks =
                std::chrono::duration_cast<std::chrono::seconds>(session.remainingTime()).count() +
                2;
            for (long long i = 0; i < ticks && session.currentPhase() != MatchPhase::complete; ++i)
                session.handleTimerTick();
        }
        drainEvents();
    }

    // The stored match's last shot, fired as its flow lets it count.
    void endByLastShot(HomeScreen& home) {
        MatchSession& session = home.session();
        ASSERT_NE(session.currentPhase(), MatchPhase::complete);
        if (FinalsFlow* f = finalsFlowOf(session)) {
            (void)f;
            ASSERT_TRUE(runFinalsToFire(home));
        } else if (Finals3PFlow* f3 = finals3PFlowOf(session)) {
            ASSERT_TRUE(run3PFinalToFire(*f3));
        } else if (Rifle3PFlow* r = rifle3PFlowOf(session); r && r->sighting().isSighting) {
            r->handleStartMatch();
        }
        if (auto* f = dynamic_cast<Range25Flow*>(&session.flow())) {
            const std::string n = std::to_string(f->series25m());
            f->handle25mMessage(R"({"STATE":"GREEN","C":10,"SERIES":)" + n + R"(,"SHOTS":4})");
            f->handle25mMessage(R"({"S":1,"X":1.0,"Y":1.0,"T":2.5})");
            drainEvents();
            f->handle25mMessage(R"({"STATE":"COMPLETE","C":0,"SERIES":)" + n + R"(,"SHOTS":5})");
        } else {
            session.handleShot(ten());
        }
        drainEvents();
    }

    // Whatever the flow showed is gone and the match-complete view answers.
    void expectTheCompleteViewAlone(HomeScreen& home) {
        EXPECT_EQ(home.session().currentPhase(), MatchPhase::complete);
        EXPECT_EQ(home.positionPrompt(), nullptr);
        EXPECT_EQ(home.positionPromptLayer(), nullptr);
        EXPECT_EQ(home.startMatchButton(), nullptr);
        if (Range25TimerStrip* strip = home.range25Strip()) {
            EXPECT_FALSE(strip->isVisible());
            EXPECT_FALSE(strip->startDialog() && strip->startDialog()->isVisible());
            EXPECT_FALSE(strip->transitionDialog() && strip->transitionDialog()->isVisible());
            EXPECT_EQ(dynamic_cast<Range25Flow&>(home.session().flow()).phase25m(),
                      CompetitionPhase25m::matchComplete);
        }
        if (FinalsFlow* f = finalsFlowOf(home.session())) {
            EXPECT_TRUE(f->controller().isComplete());
            EXPECT_FALSE(f->controller().isCountdownActive());
            EXPECT_FALSE(f->controller().isCommandPending());
        }
        if (Finals3PFlow* f = finals3PFlowOf(home.session())) {
            EXPECT_EQ(f->controller().phase(), Finals3PPhase::completed);
            EXPECT_FALSE(f->controller().isCountdownActive());
            EXPECT_FALSE(f->controller().isCommandPending());
        }
        MatchCompleteOverlay* complete = home.matchCompleteOverlay();
        ASSERT_TRUE(complete->isVisible());
        QWidget* centre = home.childAt(home.rect().center());
        EXPECT_TRUE(centre == complete || complete->isAncestorOf(centre))
            << (centre ? centre->metaObject()->className() : "nothing");
    }

    // Everything the voice has said or still holds to say.
    std::size_t voice() const { return engine.spoken.size() + announcer.queue().size(); }

    int count(const std::string& line) const {
        int n = 0;
        for (const std::string& m : screen->session().messages())
            n += m == line;
        return n;
    }

    std::vector<std::string> sent;
};

TEST_F(MatchEnd, EveryFlowEndsAloneWhateverEndsIt) {
    for (const FlowCase& c : kFlows) {
        for (const Road road : {Road::clock, Road::lastShot}) {
            SCOPED_TRACE(std::string(c.name) +
                         (road == Road::clock ? ", by its clock" : ", by its last shot"));
            sent.clear();
            HomeScreen& home = openFor(c, road);
            MatchSession& session = home.session();
            if (road == Road::clock)
                endByClock(home);
            else
                endByLastShot(home);
            expectTheCompleteViewAlone(home);
            // A 25 m series the range still ran is stopped as STOP stops it; one the range
            // ended itself is not.
            if (dynamic_cast<Range25Flow*>(&session.flow())) {
                const std::vector<std::string> stop{R"({"STOP":true})"};
                if (road == Road::clock) {
                    EXPECT_EQ(sent, stop);
                } else {
                    EXPECT_EQ(std::count(sent.begin(), sent.end(), stop[0]), 0);
                }
            }
            const int shots = session.matchShotCount();
            const double total = session.totalDecimalScore();
            if (road == Road::lastShot) {
                EXPECT_EQ(shots, std::accumulate(c.oneShotShort.begin(), c.oneShotShort.end(), 1));
            }

            // Later: a shot, the range's late reports, the flow's own buttons.
            sent.clear();
            const std::size_t said = voice();
            session.handleShot(ten());
            if (auto* f = dynamic_cast<Range25Flow*>(&session.flow())) {
                f->handle25mMessage(R"({"STATE":"STOPPED","C":0,"SERIES":2,"SHOTS":1})");
                f->handle25mMessage(R"({"STATE":"GREEN","C":20,"SERIES":4,"SHOTS":0})");
                f->handle25mMessage(R"({"STATE":"COMPLETE","C":0,"SERIES":4,"SHOTS":5})");
                drainEvents();
                f->start25mSeries();
                f->start25mSighting();
                f->doStart25mSeries();
                f->doStart25mSighting();
                f->stop25m();
                f->sendEventCommandIfNeeded();
                EXPECT_FALSE(f->isEventCommandPending());
            }
            if (Rifle3PFlow* r = rifle3PFlowOf(session)) {
                r->handleStartSighting();
                r->handleStartMatch();
            }
            if (Finals3PFlow* f = finals3PFlowOf(session)) {
                f->handleStartSighting();
                f->handleStartMatch();
            }
            drainEvents();
            EXPECT_EQ(session.matchShotCount(), shots);
            EXPECT_EQ(count("Shot ignored - match is already complete"), 1);
            EXPECT_TRUE(sent.empty()) << ::testing::PrintToString(sent);
            EXPECT_EQ(voice(), said) << ::testing::PrintToString(engine.spoken);
            expectTheCompleteViewAlone(home);

            // A reset asked for now clears nothing of the finished match.
            session.resetMatch();
            drainEvents();
            EXPECT_EQ(session.matchShotCount(), shots);
            EXPECT_EQ(session.totalDecimalScore(), total);
            EXPECT_EQ(session.currentPhase(), MatchPhase::complete);
            EXPECT_EQ(count("Reset ignored - match is already complete"), 1);
            EXPECT_EQ(voice(), said);
            expectTheCompleteViewAlone(home);

            // The screen leaves: nothing of the flow runs on after it.
            const std::string id = session.sessionId();
            screen.reset();
            drainEvents();
            EXPECT_TRUE(sent.empty()) << ::testing::PrintToString(sent);
            EXPECT_EQ(db->getSessionById(id)->status, "complete");
            EXPECT_EQ(db->getSessionById(id)->totalShotsFired(), shots);
        }
    }
}

// The 25 m range when the match clock ends the match: a series it runs is stopped on the target
// as STOP stops it, and the strip's dialogs go unanswered, whichever stands.
TEST_F(MatchEnd, TheTwentyFiveMetreRangeAtTheClocksEnd) {
    enum class Standing { seriesRunning, startUnanswered, startDialog, stageDialog };
    const std::pair<Standing, const char*> cases[] = {
        {Standing::seriesRunning, "a series running"},
        {Standing::startUnanswered, "a START gone out, the range's first report still to come"},
        {Standing::startDialog, "the start dialog open"},
        {Standing::stageDialog, "the stage dialog open"},
    };
    for (const auto& [standing, name] : cases) {
        SCOPED_TRACE(name);
        emu.clearCommands();
        emu.setIdentityField("MODEL", Json(2));
        emu.range25().setEnabled(true);
        const FlowCase c{"25 m standard pistol", EventType::standardPistol25m, MatchMode::match60,
                         {}};
        const Player p = playerFor(c);
        MatchConfig config = MatchConfig::fromMode(c.mode, p);
        config.includePrepTime = false;
        config.includeSightingTime = false;
        HomeScreen& home = open(config);
        connect();
        auto& flow = dynamic_cast<Range25Flow&>(home.session().flow());
        Range25TimerStrip* strip = home.range25Strip();
        ASSERT_NE(strip, nullptr);
        QPointer<QAbstractButton> late;
        if (standing == Standing::stageDialog) {
            // The range reports the stage's last series done.
            flow.handle25mMessage(R"({"STATE":"GREEN","C":10,"SERIES":4,"SHOTS":0})");
            flow.handle25mMessage(R"({"STATE":"COMPLETE","C":0,"SERIES":4,"SHOTS":5})");
            drainEvents();
            ASSERT_TRUE(strip->transitionDialog() && strip->transitionDialog()->isVisible());
            late = strip->transitionDialog()->startButton();
        } else {
            strip->startButton()->click();
            drainEvents();
            ASSERT_TRUE(strip->startDialog() && strip->startDialog()->isVisible());
            late = strip->startDialog()->startButton();
            if (standing == Standing::startUnanswered) {
                // The clock ends the match before the event loop brings the range's answer.
                late->click();
                late = nullptr;
                ASSERT_TRUE(flow.isStartUnanswered());
                ASSERT_EQ(flow.phase25m(), CompetitionPhase25m::idle);
            } else if (standing == Standing::seriesRunning) {
                late->click();
                late = nullptr;
                emulator::RangeMode25m& range = emu.range25();
                ASSERT_TRUE(waitUntil(
                    [&range] { return range.phase() != emulator::RangeMode25m::Phase::idle; }));
                for (int i = 0; i < 60 && range.phase() == emulator::RangeMode25m::Phase::red; ++i)
                    range.tick();
                ASSERT_TRUE(
                    waitUntil([&] { return flow.phase25m() == CompetitionPhase25m::green; }));
            }
        }
        const auto commands = [this](const char* key) {
            int n = 0;
            for (const emulator::ReceivedCommand& r : emu.commands())
                n += r.object() && r.object()->is_object() && r.object()->contains(key);
            return n;
        };
        // The unanswered START is on its way to the range still.
        const int startsBefore = standing == Standing::startUnanswered
                                     ? 1
                                     : commands("START_SERIES") + commands("START_SIGHTING");
        const bool rangeTimes =
            standing == Standing::seriesRunning || standing == Standing::startUnanswered;

        MatchSession& session = home.session();
        const auto ticks =
            std::chrono::duration_cast<std::chrono::seconds>(session.remainingTime()).count() + 2;
        for (long long i = 0; i < ticks && session.currentPhase() != MatchPhase::complete; ++i)
            session.handleTimerTick();
        drainEvents();
        expectTheCompleteViewAlone(home);
        if (rangeTimes) {
            ASSERT_TRUE(waitUntil([&] { return commands("STOP") == 1; }));
            EXPECT_TRUE(waitUntil([this] {
                return emu.range25().phase() == emulator::RangeMode25m::Phase::idle;
            }));
        }
        // A button of a dialog that stood is answered by nothing.
        const std::size_t said = voice();
        if (late)
            late->click();
        drainEvents();
        expectTheCompleteViewAlone(home);
        EXPECT_EQ(commands("START_SERIES") + commands("START_SIGHTING"), startsBefore);
        EXPECT_EQ(commands("STOP"), rangeTimes ? 1 : 0);
        EXPECT_FALSE(flow.isStartUnanswered());
        // The range's STOPPED answer changes nothing: the flow keeps its end.
        EXPECT_EQ(flow.phase25m(), CompetitionPhase25m::matchComplete);
        EXPECT_EQ(voice(), said) << ::testing::PrintToString(engine.spoken);
        screen.reset();
        drainEvents();
    }
}

// A reset asked for in practice when the shot beyond its last comes (it ends the practice): the
// question goes with the match's end, and the finished practice keeps every shot.
TEST_F(MatchEnd, AResetQuestionGoesWithTheMatchsEnd) {
    MatchConfig config = MatchConfig::fromMode(MatchMode::practice, screenPlayer());
    config.totalShots = 3;
    HomeScreen& home = open(config);
    MatchSession& session = home.session();
    for (int i = 0; i < 3; ++i)
        session.handleShot(ten());
    drainEvents();
    ASSERT_EQ(session.currentPhase(), MatchPhase::match);
    // The question as the shooter asks it: the clock's reset button.
    home.matchTimer()->resetButton()->click();
    drainEvents();
    auto* dialog = home.findChild<ResetMatchDialog*>();
    ASSERT_NE(dialog, nullptr);
    QPointer<QPushButton> reset = dialog->resetButton();
    ASSERT_TRUE(reset && reset->isVisible());
    session.handleShot(ten());
    drainEvents();
    ASSERT_EQ(session.currentPhase(), MatchPhase::complete);
    EXPECT_FALSE(reset && reset->isVisible());
    expectTheCompleteViewAlone(home);
    if (reset)
        reset->click();
    drainEvents();
    EXPECT_EQ(session.matchShotCount(), 3);
    EXPECT_EQ(count("Match has been reset"), 0);
}

// A match stored with every shot yet not marked complete ends as its start resumes it: the
// shooter hears its end and nothing of a match about to begin, in every flow.
TEST_F(MatchEnd, AMatchCompleteAtItsStartSpeaksNoWelcome) {
    for (const FlowCase& c : kFlows) {
        SCOPED_TRACE(c.name);
        engine.spoken.clear();
        const Player p = playerFor(c);
        const Session stored = storedOneShotShort(c, p, true);
        HomeScreen& home = open(getMatchConfig(stored, p), stored);
        drainEvents();
        // The voice's own timers, run now: a welcome's settling, then its follow-up.
        if (announcer.isTimerActive(AnnouncementService::Timer::welcomeSettle))
            announcer.onWelcomeSettle();
        if (announcer.isTimerActive(AnnouncementService::Timer::welcome))
            announcer.onWelcomeTimer();
        drainEvents();
        ASSERT_EQ(home.session().currentPhase(), MatchPhase::complete);
        std::vector<std::string> heard = engine.spoken;
        heard.insert(heard.end(), announcer.queue().begin(), announcer.queue().end());
        EXPECT_NE(std::find(heard.begin(), heard.end(), "Match complete. Thank you for shooting."),
                  heard.end())
            << ::testing::PrintToString(heard);
        for (const std::string& line : heard) {
            EXPECT_EQ(line.find("Welcome"), std::string::npos) << line;
            EXPECT_NE(line, "All the best for your match.");
        }
        screen.reset();
        drainEvents();
    }
}

// Once the match is complete nothing pauses or resumes its clock, whichever road asks: the flag,
// the log's clock lines and the stored complete session stay as the end left them.
TEST_F(MatchEnd, NothingPausesOrResumesACompleteMatch) {
    struct PauseRoad {
        const char* name;
        bool lane;         // the target is a range controller's lane display
        bool pausedAtEnd;  // the controller paused the clock before the match ended
        std::function<void(MatchEnd&)> ask;
        const char* answered;  // the line that tells the road has been followed
    };
    const auto relay = [](const char* message) {
        return [message](MatchEnd& t) { t.emu.send(QByteArray(message)); };
    };
    const PauseRoad roads[] = {
        {"the link drops", false, false,
         [](MatchEnd& t) {
             t.emu.setAccepting(false);
             t.emu.close();
         },
         "Disconnected from target system"},
        {"leaving through Change Mode", false, false,
         [](MatchEnd& t) { t.screen->session().handleModeChange(); },
         "Disconnected from target system"},
        {"the controller's TIMER_PAUSE", true, false,
         relay(R"({"type":"TIMER_PAUSE","lane":7,"msgId":"p1","data":{"elapsed":40}})"),
         ">> Competition PAUSED at 40s"},
        {"the controller's SESSION_STOP", true, false,
         relay(R"({"type":"SESSION_STOP","lane":7,"msgId":"e1","data":{}})"),
         ">> Competition Session Ended  -  Reason: COMPLETED"},
        {"the controller's TIMER_RESUME", true, true,
         relay(R"({"type":"TIMER_RESUME","lane":7,"msgId":"r1","data":{}})"),
         ">> Competition RESUMED"},
    };
    for (const PauseRoad& road : roads) {
        SCOPED_TRACE(road.name);
        emu.setAccepting(true);
        // The lanes' roads come last: their identity stays.
        if (road.lane) {
            emu.setIdentityField("NAME", Json("LANE07"));
            emu.setIdentityField("CTRL_LOCKED", Json(1));
        }
        MatchConfig config = MatchConfig::fromMode(MatchMode::practice, screenPlayer());
        config.totalShots = 3;
        HomeScreen& home = open(config);
        connect();
        MatchSession& session = home.session();
        if (road.lane)
            ASSERT_TRUE(waitUntil([&] { return home.connection().competitionState().isActive; }));
        for (int i = 0; i < 3; ++i)
            fire(1.0, 1.0);
        if (road.pausedAtEnd) {
            emu.send(QByteArray(R"({"type":"TIMER_PAUSE","lane":7,"msgId":"p0","data":{"elapsed":30}})"));
            ASSERT_TRUE(waitUntil([&] { return session.isPaused(); }));
        }
        // The shot beyond the practice's last ends it.
        emu.send(QByteArray(R"({"x":1.0,"y":1.0})"));
        ASSERT_TRUE(waitUntil([&] { return session.currentPhase() == MatchPhase::complete; }));
        ASSERT_TRUE(waitUntil([&] {
            const std::optional<Session> s = db->getSessionById(session.sessionId());
            return s && s->status == "complete" && !session.hasUnsavedChanges();
        }));
        drainEvents();
        ASSERT_EQ(session.isPaused(), road.pausedAtEnd);
        const Session atEnd = *db->getSessionById(session.sessionId());
        const std::size_t linesAtEnd = session.messages().size();
        clock.advance(std::chrono::minutes(1));

        road.ask(*this);
        ASSERT_TRUE(waitUntil([&] { return count(road.answered) > 0; }));
        drainEvents();
        session.onAutoSave();
        drainEvents();

        EXPECT_EQ(session.isPaused(), road.pausedAtEnd);
        for (std::size_t i = linesAtEnd; i < session.messages().size(); ++i)
            EXPECT_EQ(session.messages()[i].find("Timer"), std::string::npos)
                << session.messages()[i];
        const Session now = *db->getSessionById(session.sessionId());
        EXPECT_EQ(now.status, "complete");
        EXPECT_EQ(now.isPaused, road.pausedAtEnd);
        EXPECT_EQ(now.lastUpdated, atEnd.lastUpdated) << "the complete session was stored again";
        EXPECT_EQ(now.totalShotsFired(), 3);
        screen.reset();
        drainEvents();
    }
}

}  // namespace
}  // namespace korvex::test
