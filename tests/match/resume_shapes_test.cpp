// A stored match resumed from whatever series rows it has: every match shot still to come is
// filed, and the match completes, for each mode's rules.
#include <gtest/gtest.h>

#include <numeric>

#include "match/event_flows.h"
#include "match/finals_controller.h"
#include "match/range25_test_support.h"
#include "support/log_capture.h"

using namespace korvex;
using namespace korvex::test;
using namespace std::chrono_literals;

namespace {

struct ModeCase {
    const char* name;
    MatchMode mode;
    EventType event;
    int totalShots;
    std::vector<int> quotas;  // shots per series, in order; the last repeats
};

int quota(const ModeCase& m, std::size_t i) {
    return i < m.quotas.size() ? m.quotas[i] : m.quotas.back();
}

// The series rows a stored match may come back with.
struct Shape {
    const char* name;
    std::vector<int> (*rows)(const ModeCase&);
};

// Full series covering about half the match, then nothing: the list ends on a full series.
std::vector<int> endsOnAFullSeries(const ModeCase& m) {
    std::vector<int> rows;
    int filed = 0;
    for (std::size_t i = 0; filed + quota(m, i) <= m.totalShots / 2; ++i) {
        rows.push_back(quota(m, i));
        filed += quota(m, i);
    }
    return rows;
}

const Shape kShapes[] = {
    {"no series", [](const ModeCase&) { return std::vector<int>{}; }},
    {"one full series", [](const ModeCase& m) { return std::vector<int>{quota(m, 0)}; }},
    {"ends on a full series", endsOnAFullSeries},
    {"fewer than needed, the last part-filled",
     [](const ModeCase& m) {
         std::vector<int> rows = endsOnAFullSeries(m);
         rows.push_back(quota(m, rows.size()) / 2);
         return rows;
     }},
    {"every series stored, half filled",
     [](const ModeCase& m) {
         std::vector<int> rows = endsOnAFullSeries(m);
         int room = 0;
         for (std::size_t i = 0; i < rows.size(); ++i)
             room += quota(m, i);
         while (room < m.totalShots) {
             room += quota(m, rows.size());
             rows.push_back(0);
         }
         return rows;
     }},
};

const ModeCase kModes[] = {
    // Practice resumed with 30 shots in all, so that its end falls at the end of a series.
    {"practice", MatchMode::practice, EventType::airRifle10m, 30, {10}},
    {"40-shot match", MatchMode::match40, EventType::airRifle10m, 40, {10}},
    {"60-shot match", MatchMode::match60, EventType::airRifle10m, 60, {10}},
    {"final", MatchMode::finals, EventType::airRifle10m, 24, {5, 5, 2}},
    {"three positions, 30 shots", MatchMode::match40, EventType::rifle3P50m, 30, {10}},
    {"three positions, 60 shots", MatchMode::match60, EventType::rifle3P50m, 60, {10}},
    {"25 m sport pistol, 60 shots", MatchMode::match60, EventType::sportsPistol25m, 60, {5}},
};

class ResumeShapes : public Range25Fixture {
protected:
    Session storedSession(const ModeCase& m, const std::vector<int>& rows) {
        Session s{.id = "stored",
                  .playerId = "player-1",
                  .matchType = m.mode,
                  .targetType = targetType(m.event)};
        s.eventType = m.event;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            Series series{
                .id = "s" + std::to_string(i), .sessionId = s.id, .index = static_cast<int>(i)};
            for (int k = 0; k < rows[i]; ++k) {
                series.shots.push_back(Shot{.x = 1,
                                            .y = 1,
                                            .score = 9,
                                            .decimalScore = 9.5,
                                            .timestamp = DateTime::local(2024, 5, 17, 9, 30),
                                            .type = ShotType::match,
                                            .shotIndex = k});
                series.totalScore += 9;
                series.decimalTotalScore += 9.5;
            }
            s.totalScore += series.totalScore;
            s.totalDecimalScore += series.decimalTotalScore;
            s.series.push_back(series);
        }
        const int filed = std::accumulate(rows.begin(), rows.end(), 0);
        s.currentPhase = MatchPhase::match;
        s.remainingTime = 1800s;
        s.shotsRemaining = m.totalShots - filed;
        s.startTime = DateTime::local(2024, 5, 17, 9);
        return s;
    }

    // Lets a final's LOAD, break or sighting and a three-positions sighting pass as the range
    // would, so that the next shot is a match shot.
    void readyForMatchShot() {
        if (FinalsFlow* f = finalsFlowOf(*session)) {
            FinalsController& c = f->controller();
            for (int guard = 0; guard < 2000; ++guard) {
                if (c.currentPhase() == FinalsPhase::sighting)
                    c.skipCurrentPhase();
                else if (c.isLoadCommand())
                    c.onCommandDelay();
                else if (c.isBreak())
                    c.onTick();
                else
                    break;
                drainEvents();
            }
        }
        if (Rifle3PFlow* f = rifle3PFlowOf(*session)) {
            if (f->sighting().isSighting) {
                f->handleStartMatch();
                drainEvents();
            }
        }
    }

    void fireOne() {
        readyForMatchShot();
        session->handleShot(targetShot(0.5, -0.5, 10.0));
        QCoreApplication::sendPostedEvents();
        drainEvents();
    }
};

TEST_F(ResumeShapes, EveryShotIsFiledAndTheMatchCompletes) {
    LogCapture log;
    for (const ModeCase& m : kModes) {
        for (const Shape& shape : kShapes) {
            const std::vector<int> rows = shape.rows(m);
            SCOPED_TRACE(std::string(m.name) + ", " + shape.name + ", stored " +
                         ::testing::PrintToString(rows));
            // deletePlayer takes the player's sessions with it.
            db->deletePlayer("player-1");
            Player p = storedPlayer(m.event);
            db->saveSessionOnce(storedSession(m, rows));
            // Resumed as the resume list does: the stored session and its configuration.
            const std::optional<Session> back = db->getSessionById("stored");
            ASSERT_TRUE(back);
            const int filedBefore = back->totalShotsFired();
            makeSession(getMatchConfig(*back, p), *back).start();
            if (auto* f25 = dynamic_cast<Range25Flow*>(&session->flow())) {
                flow = f25;
                f25->setHaptics(&haptics);
                f25->setCommandSink([this](const std::string& c) { sent.push_back(c); });
            }
            ASSERT_EQ(session->matchTotalShots(), m.totalShots);

            for (int shot = filedBefore; shot < m.totalShots; ++shot) {
                const int before = session->matchShotCount();
                fireOne();
                ASSERT_EQ(session->matchShotCount(), before + 1) << "shot " << shot + 1;
                // The 25 m range reports each series' end itself.
                if (flow && session->matchShotCount() % 5 == 0)
                    complete(flow->series25m());
            }
            EXPECT_EQ(session->currentPhase(), MatchPhase::complete);
            for (std::size_t i = 0; i < session->series().size(); ++i)
                EXPECT_LE(static_cast<int>(session->series()[i].shots.size()), quota(m, i))
                    << "series " << i + 1;
            for (const std::string& line : session->messages())
                EXPECT_EQ(line.rfind("Shot ignored", 0), std::string::npos) << line;
            // Every shot reached the database.
            session->saveSessionState();
            drainEvents();
            EXPECT_EQ(db->getSessionById("stored")->totalShotsFired(), m.totalShots);
            session->dispose();
            flow = nullptr;
            engine.spoken.clear();
        }
    }
    EXPECT_EQ(log.read().find("does not exist"), std::string::npos);
}

// A match stored with every match shot, not marked complete (another tool, a crash between the
// last shot's save and the end's): it is over on resume, for every flow, and no shot goes beyond
// its last series.
TEST_F(ResumeShapes, AStoredMatchWithEveryShotCompletesAtOnce) {
    const ModeCase modes[] = {
        {"60-shot match", MatchMode::match60, EventType::airRifle10m, 60, {10}},
        {"40-shot match", MatchMode::match40, EventType::airRifle10m, 40, {10}},
        {"three positions 3x20", MatchMode::match60, EventType::rifle3P50m, 60, {10}},
        {"three positions 3x10", MatchMode::match40, EventType::rifle3P50m, 30, {10}},
        {"final of 24 shots", MatchMode::finals, EventType::airRifle10m, 24, {5, 5, 2}},
        {"three-positions final", MatchMode::finals, EventType::rifle3P50m, 35, {10, 10, 5}},
        {"25 m sport pistol, 60 shots", MatchMode::match60, EventType::sportsPistol25m, 60, {5}},
    };
    for (const ModeCase& m : modes) {
        SCOPED_TRACE(m.name);
        db->deletePlayer("player-1");
        Player p = storedPlayer(m.event);
        std::vector<int> rows;
        for (int filed = 0; filed < m.totalShots; filed += rows.back())
            rows.push_back(quota(m, rows.size()));
        Session stored = storedSession(m, rows);
        ASSERT_EQ(stored.status, "in_progress");
        db->saveSessionOnce(stored);
        const std::optional<Session> back = db->getSessionById("stored");
        ASSERT_TRUE(back);
        makeSession(getMatchConfig(*back, p), *back).start();
        EXPECT_EQ(session->currentPhase(), MatchPhase::complete);
        // No series beyond the match is made for it.
        EXPECT_EQ(session->series().size(), rows.size());
        fireOne();
        EXPECT_EQ(session->matchShotCount(), m.totalShots);
        EXPECT_EQ(session->totalDecimalScore(), back->totalDecimalScore);
        EXPECT_EQ(count("Shot ignored - match is already complete"), 1);
        drainEvents();
        EXPECT_EQ(db->getSessionById("stored")->status, "complete");
        EXPECT_EQ(db->getSessionById("stored")->totalShotsFired(), m.totalShots);
        session->dispose();
    }
}

}  // namespace
