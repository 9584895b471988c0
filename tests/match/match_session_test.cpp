/*
 * Tests a match session from the arrival of a shot to its storage. Shots come either from an
 * emulated target over the real link or straight through handleShot(), and queued work has to be
 * drained before results are read. Clock, save limits and other delays are run by calling their
 * handlers, and a recording writer can hold, refuse or pass on saves. From there the tests follow
 * series and completion, resume, warnings, disposal and the saves, and end by comparing
 * incremental saves with a whole rewrite.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/crash_point.h"
#include "database/sql.h"
#include "match/match_test_support.h"

using namespace korvex;
using namespace korvex::test;
using namespace std::chrono_literals;

namespace {

// A final's flow reduced to what the intake asks: break/LOAD refusals and a "Stop" that makes
// later shots late.
struct StubFinalsFlow : MatchFlow {
    // While a text is set here every shot is refused with it. Empty means shots are accepted.
    std::optional<std::string> drop;
    bool stopped = false;
    // Counts the shots the session reports to its flow, which lets a test show that a zero shot
    // filed by record is not reported.
    int counted = 0;
    std::optional<std::string> dropReason() const override { return drop; }
    bool isLateShot() const override { return stopped; }
    // Same shape as the real final: five shots at indexes 0 and 1, two in each later series.
    int shotsPerSeries(int i) const override { return i <= 1 ? 5 : 2; }
    bool matchShotFiled(const Shot&) override {
        ++counted;
        return true;
    }
    void seriesComplete() override {}
};

// Builds a series whose totals agree with its shots. The whole-ring score is the decimal one cut
// off, so 10.9 would count as 10.
Series seriesWith(int index, int matchShots, double each = 10.0) {
    Series s{.id = "s" + std::to_string(index), .sessionId = "stored", .index = index};
    for (int i = 0; i < matchShots; ++i) {
        s.shots.push_back(Shot{.x = 1,
                               .y = 1,
                               .score = static_cast<int>(each),
                               .decimalScore = each,
                               .type = ShotType::match,
                               .shotIndex = i});
        s.totalScore += static_cast<int>(each);
        s.decimalTotalScore += each;
    }
    return s;
}

// Builds a session as it would come from the database, with totals summed from its series.
// shotsRemaining is given separately and not derived, so a test can store a value that contradicts
// the shots.
Session storedSession(MatchMode mode, const std::vector<int>& shotsPerSeries, int shotsRemaining,
                      MatchPhase phase = MatchPhase::match) {
    Session s{.id = "stored",
              .playerId = "player-1",
              .matchType = mode,
              .targetType = TargetType::airRifle};
    for (std::size_t i = 0; i < shotsPerSeries.size(); ++i) {
        s.series.push_back(seriesWith(static_cast<int>(i), shotsPerSeries[i]));
        s.totalScore += s.series.back().totalScore;
        s.totalDecimalScore += s.series.back().decimalTotalScore;
    }
    s.currentPhase = phase;
    s.remainingTime = 1200s;
    s.shotsRemaining = shotsRemaining;
    s.startTime = DateTime::local(2024, 5, 17, 9);
    return s;
}

}  // namespace

// --- Intake over the real link ------------------------------------------------------------------

TEST(SessionTraining, ModesExcludeEachOther) {
    // Each with... call returns a new state, so the result has to be assigned. Switching a mode on
    // clears the others, and the last one switched on wins.
    SessionTrainingState s;
    s = s.withRhythm(true).withStamina(StaminaMode::pyramid);
    EXPECT_FALSE(s.rhythmOn);
    EXPECT_EQ(s.staminaMode, StaminaMode::pyramid);
    s = s.withFollowThrough(true);
    EXPECT_EQ(s, (SessionTrainingState{true, false, StaminaMode::off}));
    // Switching off a mode that is already off must leave the active one alone.
    s = s.withRhythm(false);
    EXPECT_TRUE(s.followThroughOn);
    EXPECT_EQ(enumQualified(StaminaMode::progressive), "StaminaMode.progressive");
}

class LinkIntake : public SessionFixture {};

// The match has ten shots and nine are fired, so two hits arriving together compete for the last
// place. The tenth ends the match and the eleventh must be refused, with completion run once.
TEST_F(LinkIntake, JoinedChunkEndsTheMatchOnceAndRefusesTheSecondShot) {
    Player p = storedPlayer();
    makeSession(configFor(MatchMode::practice, p, 10)).start();
    connectLink();
    for (int i = 0; i < 9; ++i)
        fire(0.2 * i, -0.1);
    ASSERT_EQ(session->matchShotCount(), 9);
    // Joining is on just for these two hits, so that the second is already on its way when the
    // first ends the match.
    emu.setJoin(true);
    emu.send(R"({"x":0.5,"y":0.5})");
    emu.send(R"({"x":0.6,"y":0.5})");
    emu.setJoin(false);
    // The refusal is the last effect of the pair, so waiting for it means that the tenth shot has
    // been dealt with too.
    waitUntil([&] { return count("Shot ignored - match is already complete") == 1; });
    drainEvents();

    EXPECT_EQ(session->matchShotCount(), 10);
    EXPECT_EQ(session->currentPhase(), MatchPhase::complete);
    EXPECT_EQ(count("Shot ignored - match is already complete"), 1);
    EXPECT_EQ(spokenCount("Match complete. Thank you for shooting."), 1);
    EXPECT_EQ(recorded.count("memory"), 1);
    EXPECT_EQ(recorded.summaries.at(0).shotCount, 10);
    // The stored session holds the ten shots and is complete.
    const auto stored = db->getSessionById(session->sessionId());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->totalShotsFired(), 10);
    EXPECT_EQ(stored->status, "complete");

    // A connect after the end does not start the clock again.
    hc->disconnectByUser();
    connectTo();
    EXPECT_FALSE(session->isTimerActive(MatchSession::Timer::clock));
}

TEST_F(LinkIntake, FilteredShotsLeaveNoTrace) {
    // The match names an event the stand-in (a model-1 target) cannot score; the player shoots
    // another now. The link runs the match's event, so it refuses the target and lets it go: a
    // hit the target reports all the same is never filed.
    Player p = storedPlayer();
    MatchConfig c = configFor(MatchMode::practice, p);
    // Just the configuration changes. The stored player keeps the other event, which shows that
    // the link follows the match and not the player.
    c.eventType = EventType::rapidFire25m;
    makeSession(c).start();
    int closed = 0;
    QObject::connect(&emu, &emulator::TargetEmulator::connectionClosed, [&](int) { ++closed; });
    connectLink();
    auto logged = [this](const std::string& part) {
        for (const std::string& m : session->messages())
            if (m.find(part) != std::string::npos)
                return true;
        return false;
    };
    ASSERT_TRUE(waitUntil([&] { return logged("does not support rapidFire25m"); }));
    // Waits for both ends: the emulator has seen the close and the link itself reports no
    // connection.
    ASSERT_TRUE(waitUntil([&] { return closed == 1 && !hc->link().isConnected(); }));
    EXPECT_TRUE(hc->link().isBlocked());
    // Sent after the link was let go. The count must stay 0 even once the events are drained.
    emu.send(R"({"x":1.0,"y":1.0})");
    drainEvents();
    EXPECT_EQ(session->matchShotCount(), 0);

    // The session's own check, for a hit that reaches it while the link holds such a target: a
    // session of that event over a link opened for another (10 m) one, which the target scores.
    std::unique_ptr<MatchSession> refused = std::move(session);
    makeSession(configFor(MatchMode::practice, p)).start();
    connectLink();
    // The session's own check needs a link that knows its target, so the device info must have
    // arrived before the sessions are exchanged.
    ASSERT_TRUE(hc->link().deviceInfo());
    std::unique_ptr<MatchSession> tenMetre = std::move(session);
    session = std::move(refused);
    // Lends the 10 m link to the 25 m session, a pairing that connecting normally refuses, as the
    // first half showed.
    session->attachConnection(hc.get());
    std::vector<std::string> shown;
    // Connected after the set-up, so it collects the lines of this one shot. The refusal has to be
    // logged once and also signalled once.
    QObject::connect(session.get(), &MatchSession::messageAdded,
                     [&shown](const QString& line) { shown.push_back(line.toStdString()); });
    const int filedBefore = filed;
    const std::string refusal = "Shot ignored - device incompatible with rapidFire25m";
    // Called directly, past the link, so that the session's check is the one that answers.
    session->handleShot(targetShot(1, 1, 9.5));
    drainEvents();
    EXPECT_EQ(count(refusal), 1);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), refusal), 1);
    EXPECT_EQ(session->matchShotCount(), 0);
    EXPECT_EQ(filed, filedBefore);
    EXPECT_DOUBLE_EQ(session->totalDecimalScore(), 0.0);
    // The borrowed link is handed back before the session that opened it is disposed, since
    // disposal closes the link.
    session->attachConnection(nullptr);
    tenMetre->dispose();
}

// One step of the disposal throws. The later steps must still run: the link closes and both the
// clock and the auto-save stop.
TEST_F(LinkIntake, DisposalWithAFailingReleaseStillClosesTheLink) {
    Player p = storedPlayer();
    makeSession(configFor(MatchMode::match60, p)).start();
    connectLink();
    int closed = 0;
    QObject::connect(&emu, &emulator::TargetEmulator::connectionClosed, [&](int) { ++closed; });
    // Set just before disposal, so that the start and the connection run normally.
    recorded.throwInRhythmDispose = true;
    session->dispose();
    EXPECT_TRUE(waitUntil([&] { return closed == 1; }));
    EXPECT_TRUE(hc->isDisposed());
    EXPECT_FALSE(session->isTimerActive(MatchSession::Timer::clock));
    EXPECT_FALSE(session->isTimerActive(MatchSession::Timer::autoSave));
}

// The full path of a mode change: save, close the progress view and the link, then open the
// selector. The shot fired first gives the save something to store.
TEST_F(LinkIntake, ModeChangeWhileConnectedSavesClosesAndOpensTheSelector) {
    Player p = storedPlayer();
    makeSession(configFor(MatchMode::match60, p)).start();
    connectLink();
    fire(0.3, 0.3);
    int closed = 0;
    QObject::connect(&emu, &emulator::TargetEmulator::connectionClosed, [&](int) { ++closed; });
    session->handleModeChange();
    EXPECT_TRUE(waitUntil([&] { return recorded.count("match selector") == 1; }));
    EXPECT_TRUE(waitUntil([&] { return closed == 1; }));
    EXPECT_EQ(recorded.count("progress closed"), 1);
    EXPECT_FALSE(session->hasUnsavedChanges());
    EXPECT_TRUE(db->getSessionById(session->sessionId()));
    EXPECT_FALSE(session->isTimerActive(MatchSession::Timer::clock));
}

// A refused save must not keep the user in the match. The selector opens all the same, and a
// second write is tried in the background.
TEST_F(LinkIntake, ModeChangeWithARefusingDatabaseStillLeaves) {
    Player p = storedPlayer();
    RecordingWriter writer;
    writer.failSession = "CRITICAL: Failed to save session after 3 attempts";
    makeSession(configFor(MatchMode::match60, p), std::nullopt, &writer).start();
    session->handleModeChange();
    EXPECT_TRUE(waitUntil([&] { return recorded.count("match selector") == 1; }));
    // The refused save is followed by a background write of the session as it stood.
    EXPECT_TRUE(waitUntil([&] { return writer.calls.size() == 2; }));
    // The background write stores the whole session, because after a refusal the file cannot be
    // assumed to hold the earlier changes.
    EXPECT_TRUE(writer.calls.back().fullRewrite);
    EXPECT_EQ(recorded.count("progress closed"), 1);
}

TEST_F(SessionFixture, ModeChangeGoesOnWhenTheSaveHangs) {
    Player p = storedPlayer();
    RecordingWriter writer;
    // The writer takes the call but gives no answer until answer() is called, which is how a save
    // hangs here.
    writer.hold = true;
    makeSession(configFor(MatchMode::match60, p), std::nullopt, &writer).start();
    session->handleModeChange();
    drainEvents();
    ASSERT_EQ(writer.calls.size(), 1u);
    // The limit has to be armed, otherwise a hanging save would block the mode change for good.
    // Its handler is then called without waiting.
    ASSERT_TRUE(session->isTimerActive(MatchSession::Timer::modeChangeSaveLimit));
    session->onModeChangeSaveLimit();  // 3 s without an answer
    EXPECT_TRUE(waitUntil([&] { return recorded.count("match selector") == 1; }));
    EXPECT_TRUE(waitUntil([&] { return writer.calls.size() == 2; }))
        << writer.calls.size();  // the background save
    EXPECT_TRUE(writer.calls[1].fullRewrite);
    EXPECT_EQ(recorded.count("progress closed"), 1);
    // Answers the save that was given up. The selector must not open a second time.
    writer.answer(0);  // the first save's late answer is harmless
    EXPECT_EQ(recorded.count("match selector"), 1);
}

// --- Series and completion per mode
// ---------------------------------------------------------------

TEST_F(SessionFixture, SeriesAndCompletionPerMode) {
    struct Case {
        MatchMode mode;
        int shots;
        int seriesAfter;
        bool complete;
        int currentSeries;
    } cases[] = {
        {MatchMode::match60, 59, 6, false, 5},  {MatchMode::match60, 60, 6, true, 5},
        {MatchMode::match40, 40, 4, true, 3},   {MatchMode::practice, 60, 7, false, 5},
        {MatchMode::practice, 61, 7, false, 6},
    };
    for (const Case& c : cases) {
        makeSession(configFor(c.mode, std::nullopt)).start();
        shoot(c.shots);
        EXPECT_EQ(session->series().size(), static_cast<std::size_t>(c.seriesAfter))
            << enumName(c.mode) << c.shots;
        EXPECT_EQ(session->currentPhase() == MatchPhase::complete, c.complete)
            << enumName(c.mode) << c.shots;
        EXPECT_EQ(session->currentSeriesIndex(), c.currentSeries) << enumName(c.mode) << c.shots;
        session->dispose();
    }
    // Practice: the 60th shot appended a series and counted the shots still to come.
    makeSession(configFor(MatchMode::practice, std::nullopt)).start();
    shoot(61);
    EXPECT_EQ(session->series()[6].shots.size(), 1u);
    EXPECT_EQ(session->series()[6].shots[0].shotIndex, 0);
    // 999 - 61 = 938, counted against the practice maximum and not against the six series it began
    // with.
    EXPECT_EQ(session->shotsRemaining(), 938);
}

// The limit is tested twice. A shot already past the entry when the match fills up is refused at
// filing and names the limit; one that comes later is stopped at the entry because the match is
// complete.
TEST_F(SessionFixture, PracticeTakes999AndRefusesThe1000th) {
    makeSession(configFor(MatchMode::practice, std::nullopt)).start();
    shoot(998);
    // The 999th and the 1000th arrive in one chunk: both pass the entry before either is filed.
    session->handleShot(targetShot(1, 1, 9.0));
    session->handleShot(targetShot(1, 1, 9.0));
    drainEvents();
    EXPECT_EQ(session->matchShotCount(), 999);
    EXPECT_EQ(count("Shot ignored - maximum shot count reached (999)"), 1);
    EXPECT_EQ(session->currentPhase(), MatchPhase::complete);
    shoot(1);
    EXPECT_EQ(count("Shot ignored - match is already complete"), 1);
    EXPECT_EQ(session->matchShotCount(), 999);
    EXPECT_EQ(spokenCount("Match complete. Thank you for shooting."), 1);
    // Without a player nothing is stored, and the refusal is logged once for the match.
    EXPECT_EQ(eventCount("SAVE_STATE_ERROR"), 1);
    // The missing player is noticed before a write is tried, so no attempt may be logged.
    EXPECT_EQ(eventCount("SAVE_STATE_ATTEMPT"), 0);
}

TEST_F(SessionFixture, PlaybackAndDeveloperToolHoldBackOtherShots) {
    struct Case {
        const char* what;
        // The first three say what is going on, the next two where the shot comes from, and the
        // last whether it must be filed. Playback lets virtual shots through and the tool lets its
        // own through.
        bool playing, challenge, devTool, isVirtual, isDevTool, filed;
    } cases[] = {
        {"target shot during playback", true, false, false, false, false, false},
        {"virtual shot during playback", true, false, false, true, false, true},
        {"target shot under the challenge overlay", false, true, false, false, false, false},
        {"target shot while the tool fires", false, false, true, false, false, false},
        {"the tool's own shot", false, false, true, false, true, true},
        {"a plain target shot", false, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        // All three are set anew for each case, since the recorder outlives the session and would
        // carry a flag over.
        recorded.playingVirtualShots = c.playing;
        recorded.challengeOverlay = c.challenge;
        recorded.devToolFiring = c.devTool;
        makeSession(configFor(MatchMode::catchMe, std::nullopt)).start();
        // The second and third arguments mark the shot as virtual and as the tool's own.
        session->handleShot(targetShot(1, 1, 9.9), c.isVirtual, c.isDevTool);
        drainEvents();
        EXPECT_EQ(session->matchShotCount(), c.filed ? 1 : 0) << c.what;
        EXPECT_EQ(count("Match: 9.9"), c.filed ? 1 : 0) << c.what;
    }
}

TEST_F(SessionFixture, SimulatedShotsMarkRidesWithEverySaveEvenOneRunningWhenItCame) {
    Player p = storedPlayer();
    RecordingWriter writer;
    writer.hold = true;
    makeSession(configFor(MatchMode::practice, p), std::nullopt, &writer).start();
    shoot(1);
    // The first save has taken its snapshot, without the mark, and is now waiting for its answer.
    ASSERT_EQ(writer.pending.size(), 1u);
    EXPECT_FALSE(writer.calls.back().metadata.simulatedShots);
    // The tool fires while that save is still running: its answer must not take the mark back.
    session->markSimulatedShots();
    // Marking twice has to give the same result as marking once.
    session->markSimulatedShots();
    writer.answer(0);
    drainEvents();
    EXPECT_TRUE(session->sessionMetadata().simulatedShots);
    writer.hold = false;
    shoot(1);
    // The mark came after the first snapshot, so the second save is the one to carry it, together
    // with both shots.
    EXPECT_TRUE(writer.calls.back().metadata.simulatedShots);
    EXPECT_EQ(writer.calls.back().metadata.shotsFired, 2);
    // The mark is not written into the session's note.
    EXPECT_FALSE(writer.calls.back().metadata.notes.has_value());
}

TEST_F(SessionFixture, SimulatedShotsMarkAndNoteAreStoredAndComeBackWithAResume) {
    Player p = storedPlayer();
    makeSession(configFor(MatchMode::match60, p)).start();
    // Copied now, because the resume below replaces the session.
    const std::string id = session->sessionId();
    session->markSimulatedShots();
    shoot(3);
    ASSERT_FALSE(session->hasUnsavedChanges());
    session->dispose();
    SessionMetadata stored = SessionMetadata::fromMap(db->getSessionMetadata(id));
    EXPECT_TRUE(stored.simulatedShots);
    // The note is written to the stored record while no session is open. The resumed session has
    // to read it, or its next save would wipe it out.
    stored.notes = "Wind from the left";
    db->updateSessionMetadata(stored);

    // Resumed from the database: both are read back and written again with the next saves.
    const std::optional<Session> back = db->getSessionById(id);
    ASSERT_TRUE(back);
    makeSession(getMatchConfig(*back, p), *back).start();
    EXPECT_TRUE(session->sessionMetadata().simulatedShots);
    EXPECT_EQ(session->sessionMetadata().notes, "Wind from the left");
    shoot(1);
    ASSERT_FALSE(session->hasUnsavedChanges());
    const SessionMetadata again = SessionMetadata::fromMap(db->getSessionMetadata(id));
    EXPECT_TRUE(again.simulatedShots);
    EXPECT_EQ(again.notes, "Wind from the left");
    // Three shots before the resume and one after it. The count continues from the stored shots.
    EXPECT_EQ(again.shotsFired, 4);

    // A record without the mark (another writer) does not take it back.
    SessionMetadata plain = again;
    // The stored mark can be set but not taken back: an update that carries false leaves it true.
    plain.simulatedShots = false;
    db->updateSessionMetadata(plain);
    EXPECT_TRUE(SessionMetadata::fromMap(db->getSessionMetadata(id)).simulatedShots);
}

// Sighting shots are numbered from 0 in a list of their own and change neither the score nor the
// 60 shots to come. The match shot after the skip starts at the front of the match list.
TEST_F(SessionFixture, FiledShotKeepsMissFlagAndSightingShotsStayApart) {
    MatchConfig c = configFor(MatchMode::match60, std::nullopt);
    c.includeSightingTime = true;
    makeSession(c).start();
    ASSERT_EQ(session->currentPhase(), MatchPhase::sighting);
    session->handleShot(targetShot(1, 1, 9.0));
    session->handleShot(targetShot(2, 2, 8.0));
    drainEvents();
    EXPECT_EQ(session->series()[0].sightingShots.size(), 2u);
    EXPECT_EQ(session->series()[0].sightingShots[1].shotIndex, 1);
    EXPECT_DOUBLE_EQ(session->totalDecimalScore(), 0.0);
    EXPECT_EQ(session->shotsRemaining(), 60);
    session->skipPhase();
    // The last argument marks the shot as a miss. The flag must survive filing, and "Miss" is
    // spoken in place of a score.
    session->handleShot(targetShot(30, 30, 0.0, true));
    drainEvents();
    ASSERT_EQ(session->series()[0].shots.size(), 1u);
    EXPECT_TRUE(session->series()[0].shots[0].miss);
    EXPECT_EQ(engine.spoken.back(), "Miss");
}

TEST_F(SessionFixture, FinalsFlowAnswersDropsLateShotsAndZeroShots) {
    makeSession(configFor(MatchMode::finals, std::nullopt)).start();
    auto flow = std::make_unique<StubFinalsFlow>();
    // Taken before the flow is moved into the session, which then owns it. The reference stays
    // usable while the session keeps this flow.
    StubFinalsFlow& f = *flow;
    session->setFlow(std::move(flow));
    f.drop = "Shot ignored - break period active";
    shoot(1);
    EXPECT_EQ(count("Shot ignored - break period active"), 1);
    f.drop.reset();
    shoot(1, 10.2);
    EXPECT_EQ(f.counted, 1);
    EXPECT_EQ(engine.spoken.back(), "10.2 at 2 o'clock");

    // After "Stop" a shot is filed as zero and heard only as the late-shot text.
    f.stopped = true;
    const std::size_t spokenBefore = engine.spoken.size();
    shoot(1, 10.6);
    EXPECT_EQ(session->series()[0].shots.back().decimalScore, 0.0);
    // Exactly one new text. The 10.6 that was hit must not be spoken, as the shot counts as zero.
    EXPECT_EQ(std::vector<std::string>(engine.spoken.begin() + spokenBefore, engine.spoken.end()),
              std::vector<std::string>{"Late shot, zero"});
    EXPECT_EQ(count("Late shot - scored as zero"), 1);

    // A zero shot goes to the series its record names, even during a break, uncounted by the flow.
    f.drop = "Shot ignored - load command active";
    // Filed by series index without asking for a drop reason, and so accepted although the stub
    // refuses every shot at this point.
    session->fileZeroShot(1, Clock::nowLocal());
    EXPECT_EQ(session->series()[1].shots.size(), 1u);
    // The 10.2 and the late shot were reported to the flow; the zero shot was not.
    EXPECT_EQ(f.counted, 2);
    EXPECT_EQ(engine.spoken.back(), "Miss");
}

// An exception from a game must not cost the shot. It is logged as an error, while the shot stays
// in the session and is still saved.
TEST_F(SessionFixture, FailingGameStepStillSavesTheShot) {
    Player p = storedPlayer();
    recorded.throwInGameStep = true;
    makeSession(configFor(MatchMode::kxSpread, p)).start();
    shoot(1);
    EXPECT_EQ(count("Error recording shot"), 1);
    EXPECT_EQ(eventCount("SHOT_PROCESSING_ERROR"), 1);
    EXPECT_EQ(session->matchShotCount(), 1);
    EXPECT_FALSE(session->hasUnsavedChanges());
    EXPECT_EQ(db->getSessionById(session->sessionId())->totalShotsFired(), 1);
}

// --- Resume
// ------------------------------------------------------------------------------------------

TEST_F(SessionFixture, ResumeFindsTheCurrentSeries) {
    // The current series is the first that is not full, or the last when all are. Full means ten
    // shots in match60 and five in the first final series, so {5, 4, 0} stays at index 1.
    struct Case {
        MatchMode mode;
        std::vector<int> shots;
        int current;
    } cases[] = {
        {MatchMode::match60, {10, 10, 10, 0, 0, 0}, 3},
        {MatchMode::match60, {10, 10, 7, 0, 0, 0}, 2},
        {MatchMode::match60, {10, 10, 10, 10, 10, 10}, 5},
        {MatchMode::finals, {5, 0, 0}, 1},
        {MatchMode::finals, {5, 4, 0}, 1},
    };
    for (const Case& c : cases) {
        makeSession(configFor(c.mode, std::nullopt), storedSession(c.mode, c.shots, 20)).start();
        EXPECT_EQ(session->currentSeriesIndex(), c.current);
        session->dispose();
    }
}

TEST_F(SessionFixture, ResumedTotalsUseTheWholeMatch) {
    // getMatchConfig() gives a resumed match the shots still to fire. The session has to add those
    // already fired, 30 + 30, or the certificate would show half the maximum.
    Player p = storedPlayer();
    // 30 of 60 shots fired: the resumed configuration counts the 30 still to fire.
    MatchConfig c = getMatchConfig(storedSession(MatchMode::match60, {10, 10, 10, 0, 0, 0}, 30), p);
    ASSERT_EQ(c.totalShots, 30);
    makeSession(c, storedSession(MatchMode::match60, {10, 10, 10, 0, 0, 0}, 30)).start();
    EXPECT_EQ(session->matchTotalShots(), 60);
    shoot(1);
    EXPECT_EQ(session->sessionMetadata().shotsFired, 31);
    // Thirty stored tens and one more make 310. The maximum is 60 * 10.9 = 654.0 in decimal
    // scoring and 60 * 10 = 600 in whole rings.
    EXPECT_EQ(session->certificateScoreText(), "310.0/654.0");
    session->setUseDecimalScoring(false);
    EXPECT_EQ(session->certificateScoreText(), "310/600");

    // A resumed practice stops at 999 match shots in all.
    MatchConfig pc = configFor(MatchMode::practice, std::nullopt, 994);
    makeSession(pc, storedSession(MatchMode::practice, {5, 0, 0, 0, 0, 0}, 994)).start();
    EXPECT_EQ(session->matchTotalShots(), 999);
}

TEST_F(SessionFixture, BadStoredValuesResumeWithDefaults) {
    // Negative values cannot be continued from. Time and shots go back to the full 4500 s and 60,
    // although three shots are stored, and the clock runs.
    Session s = storedSession(MatchMode::match60, {3, 0, 0, 0, 0, 0}, -5);
    s.remainingTime = -40s;
    makeSession(configFor(MatchMode::match60, std::nullopt), s).start();
    EXPECT_EQ(session->remainingTime(), 4500s);
    EXPECT_EQ(session->shotsRemaining(), 60);
    EXPECT_TRUE(session->isTimerActive(MatchSession::Timer::clock));

    Session paused = storedSession(MatchMode::match60, {3, 0, 0, 0, 0, 0}, 57);
    // A stored pause is kept: the clock timer stays off until somebody resumes the match.
    paused.isPaused = true;
    makeSession(configFor(MatchMode::match60, std::nullopt), paused).start();
    EXPECT_TRUE(session->isPaused());
    EXPECT_FALSE(session->isTimerActive(MatchSession::Timer::clock));
}

// --- Clock
// -------------------------------------------------------------------------------------------

TEST_F(SessionFixture, PhaseEndsOnTickNPlusOne) {
    MatchConfig c = configFor(MatchMode::match40, std::nullopt);
    c.includeSightingTime = true;
    makeSession(c).start();
    ASSERT_EQ(session->remainingTime(), 900s);
    for (int i = 0; i < 900; ++i)
        session->handleTimerTick();
    EXPECT_EQ(session->currentPhase(), MatchPhase::sighting);
    EXPECT_EQ(session->remainingTime(), 0s);
    session->handleTimerTick();
    EXPECT_EQ(session->currentPhase(), MatchPhase::match);
    EXPECT_EQ(session->remainingTime(), 3000s);
    for (int i = 0; i < 3001; ++i)
        session->handleTimerTick();
    EXPECT_EQ(session->currentPhase(), MatchPhase::complete);

    const std::vector<std::string> expected = {"30 SECONDS",
                                               "END OF PREPARATION AND SIGHTING...STOP",
                                               "MATCH FIRING...START",
                                               "10 minutes",
                                               "5 minutes",
                                               "STOP",
                                               "Match complete. Thank you for shooting."};
    std::vector<std::string> spoken;
    // Keeps just the listed texts, in spoken order. One spoken twice would appear twice and fail
    // the comparison; texts not listed are ignored.
    for (const std::string& t : engine.spoken)
        if (std::find(expected.begin(), expected.end(), t) != expected.end())
            spoken.push_back(t);
    EXPECT_EQ(spoken, expected);
    EXPECT_EQ(count("30 seconds remaining in preparation and sighting time"), 1);
}

TEST_F(SessionFixture, WarningsOncePerKeyPauseAndSkip) {
    makeSession(configFor(MatchMode::kxAcademy, std::nullopt)).start();
    session->skipPhase();  // not in sighting: nothing
    EXPECT_EQ(session->currentPhase(), MatchPhase::match);
    // These ticks bring the clock to the ten minute mark. 570 more take it from 600 s to 30 s,
    // past the five minute mark.
    for (int i = 0; i < 3900; ++i)
        session->handleTimerTick();
    EXPECT_EQ(count("10 minutes remaining in match"), 1);
    EXPECT_EQ(spokenCount("10 minutes remaining in match"), 1);
    for (int i = 0; i < 570; ++i)
        session->handleTimerTick();
    EXPECT_EQ(count("5 minutes remaining in match"), 1);
    EXPECT_EQ(count("30 seconds remaining in match"), 1);
    // One key for each of the three marks. A key that has been entered keeps its warning from
    // being given again.
    EXPECT_EQ(session->announcedWarnings().size(), 3u);
    EXPECT_EQ(session->announcedWarnings().count("30sec_17"), 1u);  // keyed by the day of the month

    const Duration before = session->remainingTime();
    session->togglePause();
    // Ticks during a pause are dropped, not saved up: after resuming, a single tick takes off a
    // single second.
    for (int i = 0; i < 5; ++i)
        session->handleTimerTick();
    EXPECT_EQ(session->remainingTime(), before);
    session->togglePause();
    session->handleTimerTick();
    EXPECT_EQ(session->remainingTime(), before - 1s);
    EXPECT_EQ(count("Timer paused"), 1);
    EXPECT_EQ(count("Timer resumed"), 1);
}

TEST_F(SessionFixture, SkipSightingStartsMatchFiring) {
    MatchConfig c = configFor(MatchMode::championshipSim, std::nullopt);
    c.includeSightingTime = true;
    makeSession(c).start();
    session->skipPhase();
    EXPECT_EQ(session->currentPhase(), MatchPhase::match);
    EXPECT_EQ(session->remainingTime(), 4500s);
    // This mode has its own sentence for the start of the match. In match60 the same skip says
    // "MATCH FIRING...START".
    EXPECT_EQ(engine.spoken.back(), "Sighting time complete. Match time begins now.");
}

TEST_F(SessionFixture, DisabledAnnouncementsComeBackOffAfterMatchStart) {
    // What the user chose during the wait stands; without a choice the voice goes off again.
    struct Case {
        const char* name;
        // Empty means that the user left the setting alone, which is not the same as choosing off.
        std::optional<bool> chosenDuringTheWait;
        bool enabledAfter;
    };
    const Case cases[] = {{"nothing chosen", std::nullopt, false},
                          {"switched on", true, true},
                          {"switched off", false, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        MatchConfig c = configFor(MatchMode::match60, std::nullopt);
        c.includeSightingTime = true;
        makeSession(c).start();
        announcer.setEnabled(false);
        // The start command has to be heard even with announcements off, so the skip switches the
        // voice on for it and arms a timer to switch it back.
        session->skipPhase();
        EXPECT_EQ(engine.spoken.back(), "MATCH FIRING...START");
        EXPECT_TRUE(announcer.isEnabled());
        if (k.chosenDuringTheWait) {
            // Changes the setting through the preferences, as a user's choice during the wait. The
            // restore must then leave it alone, whichever way it went.
            AnnouncementPreferences p = announcer.getCurrentPreferences();
            p.isEnabled = *k.chosenDuringTheWait;
            announcer.applyPreferences(p);
        }
        // Runs the restore without waiting. With nothing chosen the voice returns to off, and no
        // timer may be left running.
        session->onAnnouncementRestore();
        EXPECT_EQ(announcer.isEnabled(), k.enabledAfter);
        EXPECT_FALSE(session->isTimerActive(MatchSession::Timer::announcementRestore));
        session->dispose();
    }
}

// --- Saves
// ---------------------------------------------------------------------------------------------

TEST_F(SessionFixture, SavesRunOneAtATimeAndKeepLaterChanges) {
    Player p = storedPlayer();
    RecordingWriter writer;
    writer.hold = true;
    MatchConfig c = configFor(MatchMode::match60, p);
    c.includeSightingTime = true;
    makeSession(c, std::nullopt, &writer).start();
    session->saveSessionState();
    session->saveSessionState();  // waits for the first
    // The second request must not have reached the writer yet.
    ASSERT_EQ(writer.calls.size(), 1u);
    session->togglePause();  // a change while the first save runs
    writer.answer(0);
    // An answer clears the changed flag only for what its snapshot held. Clearing it here would
    // lose the pause if the program stopped now.
    EXPECT_TRUE(session->hasUnsavedChanges());  // the pause was not in the first snapshot
    ASSERT_EQ(writer.calls.size(), 2u);
    EXPECT_TRUE(writer.calls[1].session.isPaused);
    writer.answer(1);
    EXPECT_FALSE(session->hasUnsavedChanges());
    // The auto-save acts on the changed flag, so with everything stored it writes nothing.
    session->onAutoSave();  // nothing changed: nothing written
    EXPECT_EQ(writer.calls.size(), 2u);
    EXPECT_EQ(eventCount("SAVE_STATE_ATTEMPT"), 2);
    EXPECT_EQ(eventCount("SAVE_STATE_SUCCESS"), 2);
}

TEST_F(SessionFixture, SaveTimeLimitKeepsTheFlag) {
    Player p = storedPlayer();
    RecordingWriter writer;
    writer.hold = true;
    makeSession(configFor(MatchMode::match60, p), std::nullopt, &writer).start();
    session->saveSessionState();
    ASSERT_TRUE(session->isTimerActive(MatchSession::Timer::save));
    // After the limit the save counts as failed and the session stays marked as changed, so that a
    // later save tries again.
    session->onSaveTimeout();
    EXPECT_EQ(eventCount("SAVE_STATE_ERROR"), 1);
    EXPECT_TRUE(session->hasUnsavedChanges());
    // The answer to a save already given up is ignored. Taking it as a success would clear a flag
    // that may cover newer changes.
    writer.answer(0);  // the late answer changes nothing
    EXPECT_EQ(eventCount("SAVE_STATE_SUCCESS"), 0);
    EXPECT_TRUE(session->hasUnsavedChanges());
}

TEST_F(SessionFixture, LostLinkPauseAndResetMarkTheSessionChanged) {
    Player p = storedPlayer();
    RecordingWriter writer;
    makeSession(configFor(MatchMode::match60, p), std::nullopt, &writer).start();
    // The hooks the connection uses when the link is lost. The test calls them itself, in the
    // order pause, then save.
    HomeConnectionHooks hooks = session->connectionHooks();
    session->saveSessionState();
    ASSERT_FALSE(session->hasUnsavedChanges());
    hooks.pauseClock();
    // The pause itself must mark the session as changed, so that the stored session comes back
    // paused.
    EXPECT_TRUE(session->hasUnsavedChanges());
    hooks.saveSessionState();
    EXPECT_TRUE(writer.calls.back().session.isPaused);
    EXPECT_FALSE(writer.calls.back().fullRewrite);

    shoot(3);
    session->resetMatch();
    EXPECT_TRUE(session->hasUnsavedChanges());
    session->saveSessionState();
    // A reset takes shots away, and adding the new ones to the file would leave the old ones in
    // it. The next save therefore rewrites everything, and later ones are incremental again.
    EXPECT_TRUE(writer.calls.back().fullRewrite);
    EXPECT_EQ(writer.calls.back().session.totalShotsFired(), 0);
    shoot(1);
    EXPECT_FALSE(writer.calls.back().fullRewrite);
}

TEST_F(SessionFixture, ResumedSessionIsRewrittenWholeFirst) {
    Player p = storedPlayer();
    RecordingWriter writer;
    // Passes the calls on to the real database as well as recording them, because the stored shots
    // are read back below.
    writer.inner = dbWriter.get();
    makeSession(configFor(MatchMode::match60, p, 57),
                storedSession(MatchMode::match60, {3, 0, 0, 0, 0, 0}, 57), &writer)
        .start();
    session->saveSessionState();
    ASSERT_EQ(writer.calls.size(), 1u);
    // The resumed session exists only in memory here. Just a whole rewrite can put its three
    // earlier shots into the file, which then holds 3 + 1 = 4.
    EXPECT_TRUE(writer.calls[0].fullRewrite);
    shoot(1);
    EXPECT_FALSE(writer.calls.back().fullRewrite);
    EXPECT_EQ(db->getSessionById("stored")->totalShotsFired(), 4);
    EXPECT_EQ(writer.calls.back().metadata.shotsFired, 4);
}

// --- Completion
// ---------------------------------------------------------------------------------------------

TEST_F(SessionFixture, CompletionOnceWithHookOrderAndCertificate) {
    Player p = storedPlayer();
    makeSession(configFor(MatchMode::match60, p)).start();
    // 60 * 10.2 = 612.0, the score expected on the certificate.
    shoot(60, 10.2);
    ASSERT_EQ(session->currentPhase(), MatchPhase::complete);
    session->handleMatchComplete();  // the clock or a game ending it again changes nothing
    EXPECT_EQ(spokenCount("Match complete. Thank you for shooting."), 1);
    EXPECT_EQ(recorded.count("memory"), 1);
    EXPECT_EQ(recorded.count("overlay on"), 1);
    // The certificate follows the overlay after a delay. Calling the handler shows the certificate
    // and takes the overlay away.
    ASSERT_TRUE(session->isTimerActive(MatchSession::Timer::certificate));
    session->onCertificateTimer();
    ASSERT_EQ(recorded.certificates.size(), 1u);
    // Player name, match title and score text, in the order the recorder joins them.
    EXPECT_EQ(recorded.certificates[0], "Asha|60 Shot Match|612.0/654.0");
    EXPECT_FALSE(session->showMatchCompleteOverlay());
}

// The end of a match is stored after its last shot: wherever the program stops once the session
// is marked complete (a complete match is never offered for resuming) or once the performance
// memory has folded the match, the last shot is in the file.
TEST_F(SessionFixture, AMatchIsStoredCompleteOnlyWithItsLastShot) {
    Player p = storedPlayer();
    for (const auto& [mode, shots] :
         {std::pair{MatchMode::practice, 10}, {MatchMode::match60, 60}}) {
        std::vector<std::string> seen;
        // Reads the database at the moment it is called and notes the status and the number of
        // stored shots, which is what a restart at that point would find.
        auto look = [&](const std::string& when) {
            const std::optional<Session> stored = db->getSessionById(session->sessionId());
            seen.push_back(when + " " + (stored ? stored->status : "none") + " " +
                           std::to_string(stored ? stored->totalShotsFired() : 0));
        };
        recorded.onMemory = [&] { look("memory"); };
        crash_point::setHandler([&](std::string_view at) {
            // The handler may hear of other points too; just the one after the session is marked
            // complete matters here.
            if (at == "match.marked_complete")
                look("marked");
        });
        makeSession(configFor(mode, p, shots)).start();
        shoot(shots);
        // The handler refers to locals of this loop pass, so it is removed before they go out of
        // scope, and the memory callback with it.
        crash_point::setHandler({});
        recorded.onMemory = nullptr;
        ASSERT_EQ(session->currentPhase(), MatchPhase::complete) << enumName(mode);
        const std::string stored = " complete " + std::to_string(shots);
        // Both looks must find all the shots and the complete status, and the marking has to come
        // before the memory.
        EXPECT_EQ(seen, (std::vector<std::string>{"marked" + stored, "memory" + stored}))
            << enumName(mode);
    }
}

TEST_F(SessionFixture, CertificateTexts) {
    makeSession(configFor(MatchMode::match60, std::nullopt),
                storedSession(MatchMode::match60, {}, 60))
        .start();
    struct Case {
        bool decimal;
        // The first pair is the whole-ring and the decimal total of the session; no single shots
        // are built from it.
        std::vector<std::pair<int, double>> shots;
        const char* text;
    } cases[] = {{false, {{571, 571.0}}, "571/600"}, {true, {{600, 612.4}}, "612.4/654.0"}};
    for (const Case& c : cases) {
        Session s = storedSession(MatchMode::match60, {}, 60);
        // The totals are set directly on a session without shots. The text must use these sums and
        // choose between them by the scoring setting.
        s.totalScore = c.shots[0].first;
        s.totalDecimalScore = c.shots[0].second;
        makeSession(configFor(MatchMode::match60, std::nullopt), s).start();
        session->setUseDecimalScoring(c.decimal);
        EXPECT_EQ(session->certificateScoreText(), c.text);
    }
}

TEST_F(SessionFixture, GameCompletionWaitsForTheLastShotsStep) {
    Player p = storedPlayer();
    for (MatchMode mode : {MatchMode::kxAcademy, MatchMode::catchMe}) {
        const std::string complete = "complete " + std::string(enumName(mode));
        recorded.calls.clear();
        // Emptied for each mode, so that back() below is a step of this session and not one held
        // for the previous game.
        recorded.heldSteps.clear();
        recorded.holdGameSteps = true;
        makeSession(configFor(mode, p, 10)).start();
        shoot(10);
        ASSERT_EQ(session->currentPhase(), MatchPhase::complete);
        // The match is over for the session, but the game still has to work on the tenth shot.
        // Completing it now would leave that shot out of its result.
        EXPECT_EQ(recorded.count(complete), 0) << complete;
        EXPECT_FALSE(session->isTimerActive(MatchSession::Timer::certificate));
        // Makes sure the game completes even if the last step does not end.
        EXPECT_TRUE(session->isTimerActive(MatchSession::Timer::completionFallback));
        recorded.heldSteps.back()();  // the last shot's game step ends: the game completes
        EXPECT_EQ(recorded.count(complete), 1) << complete;
        // The fallback comes after the game has completed and must not complete it again.
        session->onCompletionFallback();
        EXPECT_EQ(recorded.count(complete), 1) << complete;
    }
}

TEST_F(SessionFixture, AGameHidesTheMatchCompleteViewAndResumesTheClockQuietly) {
    makeSession(configFor(MatchMode::match60, std::nullopt)).start();
    session->handleMatchComplete();
    ASSERT_TRUE(session->showMatchCompleteOverlay());
    ASSERT_TRUE(session->isTimerActive(MatchSession::Timer::certificate));
    // Hiding the view also stops the certificate timer. The handler called below stands for a
    // timer event that still gets through, and it must show nothing.
    session->hideMatchComplete();
    EXPECT_FALSE(session->showMatchCompleteOverlay());
    EXPECT_FALSE(session->isTimerActive(MatchSession::Timer::certificate));
    EXPECT_EQ(recorded.calls.back(), "overlay off");
    session->onCertificateTimer();
    EXPECT_TRUE(recorded.certificates.empty());

    makeSession(configFor(MatchMode::catchMe, std::nullopt)).start();
    session->togglePause();
    // Counted after the pause has written its line. resumeClock() adds none, while resuming with
    // togglePause() logs "Timer resumed".
    const std::size_t lines = session->messages().size();
    session->resumeClock();
    EXPECT_FALSE(session->isPaused());
    EXPECT_EQ(session->messages().size(), lines);
}

// --- Log, welcome
// ------------------------------------------------------------------------------------------

TEST_F(SessionFixture, MessageLogMasksAddressesAndKeepsTheLast1000) {
    makeSession(configFor(MatchMode::practice, std::nullopt)).start();
    std::vector<QString> streamed;
    QObject::connect(session.get(), &MatchSession::messageAdded,
                     [&](const QString& l) { streamed.push_back(l); });
    // The address is masked before the line is stored or signalled, so neither the log nor a
    // listener sees it. The port stays readable.
    session->addMessage("Connected to 192.168.4.1:10901");
    EXPECT_EQ(session->messages().back(), "Connected to *.*.*.*:10901");
    EXPECT_EQ(streamed.back().toStdString(), "Connected to *.*.*.*:10901");
    for (int i = 0; i < 1000; ++i)
        session->addMessage("line " + std::to_string(i));
    EXPECT_EQ(session->messages().size(), 1000u);
    EXPECT_EQ(session->messages().front(), "line 0");
}

TEST_F(SessionFixture, WelcomeNamesTheMode) {
    struct Case {
        MatchMode mode;
        const char* start;
    } cases[] = {{MatchMode::catchMe, "Welcome Shooter to Darir Ed match."},
                 {MatchMode::kxAcademy, "Welcome Shooter to DU Ruzezuredo match."},
                 {MatchMode::match60, "Welcome Shooter to Match 60 match."}};
    for (const Case& c : cases) {
        makeSession(configFor(c.mode, std::nullopt)).start();
        session->announceWelcome();
        // rfind() with position 0 finds the text at the very beginning or not at all, so this
        // checks the opening and leaves the rest of the welcome free.
        EXPECT_EQ(engine.spoken.back().rfind(c.start, 0), 0u) << engine.spoken.back();
    }
    announcer.setEnabled(false);
    const std::size_t n = engine.spoken.size();
    session->announceWelcome();
    EXPECT_EQ(engine.spoken.size(), n);
}

TEST_F(SessionFixture, ThePlayerReadAgainLoadsItsSettingsOnceThroughTheOwnersLoader) {
    Player p = storedPlayer();
    Player changed = p;
    // The match is opened with the older copy, so any sign of the new name or setting must come
    // from reading the player again.
    changed.name = "Asha K";  // the stored row differs from the player the match was opened with
    changed.announcementPreferences.isEnabled = false;
    db->updatePlayer(changed);

    // Without a loader the session applies the announcements itself.
    makeSession(configFor(MatchMode::practice, p)).start();
    // The player is read again after start(), as queued work, so the effects are there only once
    // the events are drained.
    drainEvents();
    EXPECT_FALSE(announcer.isEnabled());
    EXPECT_EQ(std::count(session->messages().begin(), session->messages().end(),
                         ">> Player profile loaded: Asha K"),
              1);

    // With one, the owner loads the player read again, once, and the session adds nothing.
    announcer.setEnabled(true);
    std::vector<std::string> loaded;
    // Passes the owner's loader to sessions made from here on. It collects names, so a second call
    // would show as a second entry.
    adjustOptions = [&](MatchSession::Options& o) {
        o.loadProfileSettings = [&](const Player& player) { loaded.push_back(player.name); };
    };
    makeSession(configFor(MatchMode::practice, p)).start();
    drainEvents();
    EXPECT_EQ(loaded, std::vector<std::string>{"Asha K"});
    EXPECT_TRUE(announcer.isEnabled());
    for (const std::string& line : session->messages())
        EXPECT_EQ(line.rfind(">> Player profile loaded", 0), std::string::npos) << line;
}

TEST_F(SessionFixture, DelayedStepsDoNothingAfterDisposal) {
    Player p = storedPlayer();
    makeSession(configFor(MatchMode::shadowMatch, p, 10)).start();
    shoot(10);
    ASSERT_EQ(session->currentPhase(), MatchPhase::complete);
    // The handlers are then called by hand, like timer events that arrive too late. None may act
    // on the disposed session, and the recorded calls must not grow.
    session->dispose();
    session->onCompletionFallback();
    session->onCertificateTimer();
    session->onVirtualShotStart();
    session->handleTimerTick();
    EXPECT_EQ(recorded.count("complete shadowMatch"), 1);  // completed by the last shot's step
    EXPECT_TRUE(recorded.certificates.empty());
}

// --- Incremental saves store what a whole rewrite stores
// ------------------------------------------------

namespace {

// The session's rows in a stable order, without the numbers SQLite gives the shot rows.
Json sessionRows(DatabaseHelper& db, const std::string& sessionId) {
    Json out = Json::object();
    SQLite::Database& d = db.database();
    out["sessions"] = sql::query(d, "SELECT * FROM sessions WHERE id = ?", {sessionId});
    out["series"] =
        sql::query(d, "SELECT * FROM series WHERE sessionId = ? ORDER BY seriesIndex", {sessionId});
    for (const char* table : {"shots", "sighting_shots"}) {
        sql::Rows rows =
            sql::query(d,
                       std::string("SELECT t.* FROM ") + table +
                           " t JOIN series s ON s.id = t.seriesId WHERE s.sessionId = ? "
                           "ORDER BY s.seriesIndex, t.shotIndex",
                       {sessionId});
        for (Json& r : rows)
            r.erase("id");
        out[table] = rows;
    }
    out["session_metadata"] =
        sql::query(d, "SELECT * FROM session_metadata WHERE sessionId = ?", {sessionId});
    return out;
}

}  // namespace

// Takes a session through a full series, a reset and a pause, saving along the way, then writes
// its last state into an empty database. Any difference is something the incremental saves missed
// or left behind.
TEST_F(SessionFixture, IncrementalSavesStoreWhatAWholeRewriteStores) {
    Player p = storedPlayer();
    RecordingWriter writer;
    writer.inner = dbWriter.get();
    MatchConfig c = configFor(MatchMode::practice, p);
    makeSession(c, std::nullopt, &writer).start();
    shoot(14, 9.7);  // series 0 full, four in series 1
    session->resetMatch();
    shoot(3, 10.1);
    session->togglePause();
    shoot(12, 8.4);  // one series full again, two in the next
    ASSERT_FALSE(session->hasUnsavedChanges());
    // Copied, as it supplies both the session and the metadata for the second database. The check
    // below makes sure that the last save really was an incremental one.
    const RecordingWriter::Call last = writer.calls.back();
    EXPECT_FALSE(last.fullRewrite);

    // The same final state written whole into a fresh file.
    TempFolder other;
    DatabaseHelper fresh(QString::fromStdString(other.path("db")));
    fresh.insertPlayer(p);
    // Calls the save directly with a forced rewrite, without the session or the writer, so the
    // result does not depend on what was tracked as changed.
    fresh.saveSessionOnce(last.session,
                          SessionSaveOptions{.metadata = last.metadata, .forceFullRewrite = true});

    const Json incremental = sessionRows(*db, session->sessionId());
    const Json whole = sessionRows(fresh, session->sessionId());
    // 3 + 12 shots since the reset. The 14 fired before it must have left the file.
    EXPECT_EQ(incremental["shots"].size(), 15u);
    for (const char* table : {"sessions", "series", "shots", "sighting_shots", "session_metadata"})
        EXPECT_EQ(incremental[table], whole[table]) << table;
}
