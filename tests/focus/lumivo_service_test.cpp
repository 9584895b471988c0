/*
 * Drives LumivoService through a fake headband link and a fake clock, so scans, frames, link loss
 * and the passing of time happen exactly when a test says so. ServiceFixture wires the service to
 * the link, to a writer that collects batches and to a beep counter; its connect() and frame() are
 * the usual way into a test. Frames go from the link into the live values, the session metrics,
 * the alerts and, while recording, a buffer that reaches the writer on a flush. ConsoleCapture
 * collects the debug output where the printed lines are part of the behaviour.
 */
#include <gtest/gtest.h>

#include <QtGlobal>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "focus/lumivo_focus_hooks.h"
#include "focus/lumivo_service.h"
#include "support/fake_headband_link.h"

namespace korvex {
namespace {

using test::FakeHeadbandLink;
using State = LumivoConnectionState;

// Collects the debug console while alive.
class ConsoleCapture {
public:
    // Qt takes a plain function as its handler, so the object is reached through the static
    // current_. Hence only one capture may be alive at a time: a second one would take over the
    // lines of the first and clear current_ when it ends. Captured messages are not passed on to
    // the previous handler.
    ConsoleCapture() { previous_ = qInstallMessageHandler(&ConsoleCapture::handler); current_ = this; }
    ~ConsoleCapture() {
        qInstallMessageHandler(previous_);
        current_ = nullptr;
    }
    // Counts lines that contain the fragment, not occurrences: a line with it twice adds one.
    int count(const std::string& fragment) const {
        int n = 0;
        for (const auto& l : lines)
            n += l.find(fragment) != std::string::npos;
        return n;
    }
    std::vector<std::string> lines;

private:
    static void handler(QtMsgType, const QMessageLogContext&, const QString& text) {
        if (current_)
            current_->lines.push_back(text.toStdString());
    }
    static inline ConsoleCapture* current_ = nullptr;
    QtMessageHandler previous_ = nullptr;
};

// A service over the fake link with a writer that keeps every batch and can be told to fail.
struct ServiceFixture {
    // The clock is installed by the member after it, and link, batches and counters come before
    // the service that refers to them, so they outlive it. The callbacks hold this, so a fixture
    // must stay where it was built.
    FakeClock clock{DateTime::fromMillisecondsSinceEpoch(1'700'000'000'000)};
    ScopedClock scoped{clock};
    FakeHeadbandLink link;
    std::vector<sql::Rows> batches;
    // When false, the writer reports failure and keeps nothing, so batches holds only what was
    // accepted.
    bool writerCommits = true;
    int beeps = 0;
    LumivoService service{{.link = &link,
                           .writeSamples =
                               [this](const sql::Rows& rows) {
                                   if (!writerCommits)
                                       return false;
                                   batches.push_back(rows);
                                   return true;
                               },
                           .beep = [this] { ++beeps; }}};

    // Leaves the service connected but without a single frame; tests that need a reading have to
    // call frame() themselves.
    void connect(const QString& name = "LumiBand-A1", int battery = 80) {
        service.startScan();
        link.find("AA:01", name);
        link.endScan();
        service.connectToDevice(service.foundDevices().front());
        link.accept(name, battery);
    }
    // One frame after 100 ms, as the headband sends them.
    void frame(int focus, bool blink = false, int distraction = -1) {
        // Time moves before the frame is sent, so the frame carries the new time and the clock
        // still stands at it afterwards. A negative distraction means the rest to 100.
        clock.advance(std::chrono::milliseconds(100));
        link.send(focus, distraction < 0 ? 100 - focus : distraction, blink);
    }
    std::vector<sql::Row> written() const {
        std::vector<sql::Row> all;
        for (const auto& b : batches)
            all.insert(all.end(), b.begin(), b.end());
        return all;
    }
};

// ---- Link state -------------------------------------------------------------------------------

struct StateCase {
    // steps runs on a fresh fixture; expected and found are the state and the number of known
    // devices once it is done.
    const char* name;
    std::function<void(ServiceFixture&)> steps;
    State expected;
    std::size_t found;
};

TEST(LumivoServiceStateTest, TransitionsFollowTheScanAndTheLink) {
    const std::vector<StateCase> cases = {
        {"scan twice keeps the first scan and its finds",
         [](ServiceFixture& f) {
             // The second startScan must not reach the link or clear the list: one start and one
             // find remain.
             f.service.startScan();
             f.link.find("AA:01", "LumiBand-A1");
             f.service.startScan();
             EXPECT_EQ(f.link.scanStarts, 1);
         },
         State::scanning, 1},
        {"no Bluetooth LE", [](ServiceFixture& f) { f.link.supported = false; f.service.startScan(); },
         State::error, 0},
        {"adapter off keeps the last finds",
         [](ServiceFixture& f) {
             // The second scan fails on the switched-off adapter before it clears anything, so the
             // device found earlier is still listed beside the error.
             f.service.startScan();
             f.link.find("AA:01", "LumiBand-A1");
             f.link.endScan();
             f.link.adapterOn = false;
             f.service.startScan();
         },
         State::error, 1},
        {"scan fails to start", [](ServiceFixture& f) { f.link.failScanStart = true; f.service.startScan(); },
         State::error, 0},
        {"platform ends the scan with finds",
         [](ServiceFixture& f) {
             // Devices are told apart by their id: AA:01 reported twice is one entry, with AA:02
             // it makes two.
             f.service.startScan();
             f.link.find("AA:01", "LumiBand-A1");
             f.link.find("AA:01", "LumiBand-A1");  // the same headband advertises again
             f.link.find("AA:02", "LumiBand-B2");
             f.link.endScan();
         },
         State::deviceFound, 2},
        {"platform ends the scan empty",
         [](ServiceFixture& f) {
             f.service.startScan();
             f.link.endScan();
         },
         State::disconnected, 0},
        {"stopScan with finds",
         [](ServiceFixture& f) {
             f.service.startScan();
             f.link.find("AA:01", "LumiBand-A1");
             f.service.stopScan();
         },
         State::deviceFound, 1},
        {"stopScan without a scan stops the platform and keeps the state",
         [](ServiceFixture& f) {
             // The scan never starts here, so the state is already error. stopScan still passes
             // the stop to the link, but must not turn the error into disconnected.
             f.link.supported = false;
             f.service.startScan();
             f.service.stopScan();
             EXPECT_EQ(f.link.scanStops, 1);
         },
         State::error, 0},
        {"a late scan report after stopScan changes nothing",
         [](ServiceFixture& f) {
             // Reports can still arrive from the platform after a stop. Outside a scan they must
             // neither add a device nor move the state.
             f.service.startScan();
             f.service.stopScan();
             f.link.find("AA:01", "LumiBand-A1");
             f.link.endScan();
         },
         State::disconnected, 0},
        {"connect succeeds", [](ServiceFixture& f) { f.connect(); }, State::connected, 1},
        {"connect refused",
         [](ServiceFixture& f) {
             f.service.startScan();
             f.link.find("AA:01", "LumiBand-A1");
             f.service.connectToDevice(f.service.foundDevices().front());
             // Connecting lasts until the link answers, which with the fake link happens only on
             // accept() or refuse().
             EXPECT_EQ(f.service.connectionState(), State::connecting);
             f.link.refuse("refused");
         },
         State::error, 1},
        {"disconnect", [](ServiceFixture& f) { f.connect(); f.service.disconnect(); },
         State::disconnected, 1},
        {"link lost while connected", [](ServiceFixture& f) { f.connect(); f.link.lose("gone"); },
         State::error, 1},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        ServiceFixture f;
        c.steps(f);
        EXPECT_EQ(f.service.connectionState(), c.expected);
        EXPECT_EQ(f.service.foundDevices().size(), c.found);
        // The flag has to be true in the scanning state and in no other.
        EXPECT_EQ(f.service.isScanning(), c.expected == State::scanning);
    }
}

TEST(LumivoServiceStateTest, ScanAsksForTheHeadbandServiceAndPrintsItsLines) {
    // Declared before the fixtures, so it captures the output of all three. Each count is taken
    // right after the startScan that should have printed the line.
    ConsoleCapture console;
    ServiceFixture f;
    f.service.startScan();
    EXPECT_EQ(f.link.lastServiceUuid, "109face1-babe-109d-eadf-ace109109001");
    EXPECT_EQ(console.count("Lumivo: Starting BLE scan for devices with prefix \"LumiBand\""), 1);
    ServiceFixture g;
    g.link.supported = false;
    g.service.startScan();
    EXPECT_EQ(console.count("Lumivo: Bluetooth not supported on this device"), 1);
    ServiceFixture h;
    h.link.failScanStart = true;
    h.service.startScan();
    EXPECT_EQ(console.count("Lumivo: Scan error: radio busy"), 1);
}

TEST(LumivoServiceStateTest, ConnectedHeadbandGivesNameValueAndLiveValuesThatSurviveDisconnect) {
    ServiceFixture f;
    f.connect("LumiBand-A1", 64);
    EXPECT_EQ(f.service.deviceName(), std::optional<std::string>("LumiBand-A1"));
    EXPECT_EQ(f.service.deviceValue(), 64);
    f.link.battery(63);
    EXPECT_EQ(f.service.deviceValue(), 63);
    // Distraction is given as 20, not the 28 left to 100, to show that it is read from the frame
    // and not derived from focus.
    f.frame(72, true, 20);
    EXPECT_DOUBLE_EQ(f.service.currentFocus(), 72);
    EXPECT_DOUBLE_EQ(f.service.currentDistraction(), 20);
    EXPECT_EQ(f.service.blinkCount(), 1);

    f.service.disconnect();
    EXPECT_EQ(f.link.disconnects, 1);
    // What describes the connection is cleared, with -1 for an unknown battery, while the last
    // live values stay readable.
    EXPECT_FALSE(f.service.deviceName());
    EXPECT_EQ(f.service.deviceValue(), -1);
    EXPECT_DOUBLE_EQ(f.service.currentFocus(), 72);
    EXPECT_EQ(f.service.blinkCount(), 1);
    // A frame that arrives after the disconnect moves nothing.
    f.link.send(10, 90);
    EXPECT_DOUBLE_EQ(f.service.currentFocus(), 72);

    // The hooks answer for the present connection only. The clock has not moved since the blink,
    // so it is the missing link, not the time window, that makes wasBlinkWithin false.
    LumivoFocusHooks hooks(f.service);
    EXPECT_FALSE(hooks.isConnected());
    EXPECT_FALSE(hooks.focusLevel());
    EXPECT_FALSE(hooks.wasBlinkWithin());
}

TEST(LumivoServiceStateTest, AShotHasNoFocusUntilTheHeadbandLinkedNowHasSentOne) {
    ServiceFixture f;
    LumivoFocusHooks hooks(f.service);
    f.connect();
    // Linked, nothing sent yet: the 0 shown is no reading.
    EXPECT_TRUE(hooks.isConnected());
    EXPECT_FALSE(hooks.focusLevel());
    f.frame(64);
    EXPECT_EQ(hooks.focusLevel(), std::optional<double>(64));
    // Linked again: the last connection's value is no reading of this one.
    f.service.disconnect();
    f.connect();
    // The two readers differ on purpose here: currentFocus keeps the last value across
    // connections, focusLevel stays empty until this connection has delivered a frame.
    EXPECT_DOUBLE_EQ(f.service.currentFocus(), 64);
    EXPECT_FALSE(hooks.focusLevel());
    f.frame(81);
    EXPECT_EQ(hooks.focusLevel(), std::optional<double>(81));
}

// ---- Bad frames -------------------------------------------------------------------------------

TEST(LumivoServiceFrameTest, MalformedFramesAreDroppedCountedAndLoggedOnceASecond) {
    struct Bad {
        const char* name;
        QByteArray bytes;
    };
    const std::vector<Bad> bad = {
        {"short", QByteArray::fromHex("014632")},
        {"long", QByteArray::fromHex("0146320000")},
        {"empty", QByteArray()},
        {"version 2", QByteArray::fromHex("02463200")},
        {"version 0", QByteArray::fromHex("00463200")},
        {"focus 101", QByteArray::fromHex("01653200")},
        {"distraction 255", QByteArray::fromHex("0146ff00")},
        {"flag bit 1", QByteArray::fromHex("01463202")},
        {"flag bit 7", QByteArray::fromHex("01463280")},
    };
    ConsoleCapture console;
    ServiceFixture f;
    f.connect();
    // A value of 55 occurs in none of the bad frames, so one that was partly applied would show as
    // a change.
    f.frame(55);
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        // sendRaw does not move the clock, so all nine frames fall into the same instant.
        f.link.sendRaw(b.bytes);
        EXPECT_DOUBLE_EQ(f.service.currentFocus(), 55);
        EXPECT_EQ(f.service.connectionState(), State::connected);
    }
    // The counter takes each dropped frame, whereas the log is limited by time.
    EXPECT_EQ(f.service.droppedFrames(), static_cast<int>(bad.size()));
    EXPECT_EQ(console.count("Lumivo: Dropped malformed frame"), 1);  // all within one second
    // Exactly one second is enough for the next line to be printed.
    f.clock.advance(std::chrono::seconds(1));
    f.link.sendRaw(bad.front().bytes);
    EXPECT_EQ(console.count("Lumivo: Dropped malformed frame"), 2);
    f.frame(100);
    EXPECT_DOUBLE_EQ(f.service.currentFocus(), 100);  // the edge values still pass
}

// ---- Session metrics and blinks ---------------------------------------------------------------

TEST(LumivoServiceMetricsTest, MetricsFromTheValuesSinceTheLastReset) {
    ServiceFixture f;
    // Highest starts at 0 and lowest at 100, the opposite ends of the range, so the first value
    // replaces both.
    EXPECT_EQ(f.service.sessionMetrics().toString(),
              "FocusSessionMetrics(avg: 0.0%, high: 0.0%, low: 100.0%, stability: 0.0%, blinks: 0)");
    f.connect();
    // Twelve values of 80 and then four of 40: mean 70, population sigma 16.97.
    for (int i = 0; i < 12; ++i)
        f.frame(80, i == 3);
    for (int i = 0; i < 4; ++i)
        f.frame(40);
    const FocusSessionMetrics& m = f.service.sessionMetrics();
    EXPECT_DOUBLE_EQ(m.highestFocus, 80);
    EXPECT_DOUBLE_EQ(m.lowestFocus, 40);
    EXPECT_NEAR(m.averageFocus, 70, 1e-9);
    // Twelve values lie 10 from the mean and four lie 30 from it: sigma is sqrt(4800 / 16) =
    // 17.32, and stability e^(-17.32 / 15) is about 31.5%.
    const double sigma = std::sqrt((12 * 100.0 + 4 * 900.0) / 16);
    EXPECT_NEAR(m.stability, std::exp(-sigma / 15) * 100, 1e-9);
    // Twelve frames of 100 ms are 1.2 s, cut to whole seconds.
    EXPECT_EQ(m.highFocusSeconds, 1);  // 12 samples at or above 70
    EXPECT_EQ(m.blinks, 1);
    // Sixteen frames of 100 ms each, not the 1500 ms between the first and the last.
    EXPECT_EQ(m.duration, std::chrono::milliseconds(1600));

    f.service.resetSession();
    EXPECT_EQ(f.service.sessionMetrics(), FocusSessionMetrics::initial());
    EXPECT_EQ(f.service.blinkCount(), 0);
    // After the reset a single value is highest and lowest at once, and without any spread its
    // stability is 100.
    f.frame(50);
    EXPECT_DOUBLE_EQ(f.service.sessionMetrics().highestFocus, 50);
    EXPECT_DOUBLE_EQ(f.service.sessionMetrics().lowestFocus, 50);
    EXPECT_DOUBLE_EQ(f.service.sessionMetrics().stability, 100);
}

TEST(LumivoServiceMetricsTest, BlinkWindowLooksHalfASecondBack) {
    struct Case {
        int afterMs;
        bool expected;
    };
    // The blink is stamped with the time at which frame() leaves the clock, so afterMs is its
    // exact age. The window includes 500 ms and ends before 501.
    for (const Case c : {Case{0, true}, Case{499, true}, Case{500, true}, Case{501, false}, Case{5000, false}}) {
        SCOPED_TRACE(c.afterMs);
        ServiceFixture f;
        f.connect();
        LumivoFocusHooks hooks(f.service);
        f.frame(70, true);
        f.clock.advance(std::chrono::milliseconds(c.afterMs));
        EXPECT_EQ(hooks.wasBlinkWithin(), c.expected);
        // A focus reading does not expire with time: even after five seconds without a frame it is
        // still 70.
        EXPECT_EQ(hooks.focusLevel(), std::optional<double>(70));
    }
    // A reset forgets the blink.
    ServiceFixture f;
    f.connect();
    f.frame(70, true);
    f.service.resetSession();
    EXPECT_FALSE(f.service.wasBlinkWithin());
}

// ---- Recording --------------------------------------------------------------------------------

TEST(LumivoServiceRecordingTest, SamplesOnlyWhileRecordingWithSessionAndSeries) {
    ServiceFixture f;
    f.connect();
    f.frame(60);  // not recording: not kept
    std::optional<std::string> series = "series-1";
    // The provider captures the variable by reference, and the service asks it for each frame.
    // That is why changing series between two frames moves only the later rows to the new series.
    f.service.setSeriesProvider([&] { return series; });
    f.service.startRecording("session-1");
    f.frame(61, true);
    f.frame(62);
    series = "series-2";
    f.frame(63);
    // Without a provider recording goes on and the series is written as null.
    f.service.setSeriesProvider({});
    f.frame(64);
    // Frames only fill the buffer; nothing reaches the writer before a flush.
    EXPECT_TRUE(f.batches.empty());
    f.service.flushBuffer();  // the timer's tick
    ASSERT_EQ(f.batches.size(), 1u);
    const sql::Rows& rows = f.batches[0];
    ASSERT_EQ(rows.size(), 4u);
    // The column names are compared in order, so adding or moving a column in the row has to be
    // matched here.
    std::vector<std::string> keys;
    for (auto it = rows[0].begin(); it != rows[0].end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"session_id", "series_id", "timestamp", "focus",
                                              "distraction", "blink_detected"}));
    EXPECT_EQ(rows[0]["session_id"], "session-1");
    EXPECT_EQ(rows[0]["series_id"], "series-1");
    EXPECT_EQ(rows[0]["blink_detected"], 1);
    EXPECT_EQ(rows[1]["blink_detected"], 0);
    EXPECT_EQ(rows[2]["series_id"], "series-2");
    EXPECT_TRUE(rows[3]["series_id"].is_null());
    // Row 0 and row 3 are three frames of 100 ms apart, which shows that rows carry the time of
    // the frame and not of the flush.
    EXPECT_EQ(rows[3]["timestamp"].get<std::int64_t>() - rows[0]["timestamp"].get<std::int64_t>(), 300);
    EXPECT_EQ(rows[2]["focus"], 63.0);
    EXPECT_EQ(rows[2]["distraction"], 37.0);
    // The writer stores whatever batch it gets, even an empty one, so an unchanged count proves it
    // was not called.
    f.service.flushBuffer();
    EXPECT_EQ(f.batches.size(), 1u);  // nothing twice
}

TEST(LumivoServiceRecordingTest, RestartWritesTheRunningRecordingFirst) {
    ServiceFixture f;
    f.connect();
    f.service.startRecording("s1");
    for (int i = 0; i < 5; ++i)
        f.frame(70);
    // Starting anew first writes the five buffered rows under s1. Were they left in the buffer,
    // they would go out with the samples of the next session.
    f.service.startRecording("s2");
    EXPECT_TRUE(f.service.isRecording());
    ASSERT_EQ(f.batches.size(), 1u);
    EXPECT_EQ(f.batches[0].size(), 5u);
    EXPECT_EQ(f.batches[0][4]["session_id"], "s1");
    f.frame(71);
    f.service.stopRecording();
    EXPECT_FALSE(f.service.isRecording());
    ASSERT_EQ(f.batches.size(), 2u);
    EXPECT_EQ(f.batches[1][0]["session_id"], "s2");
    // Frames after the stop are not kept.
    f.frame(72);
    f.service.flushBuffer();
    // Five rows from s1 and one from s2; the frame sent after the stop is missing, as it should
    // be.
    EXPECT_EQ(f.written().size(), 6u);
}

TEST(LumivoServiceRecordingTest, FailedBatchWaitsInFrontOfTheBufferUpToItsCap) {
    ServiceFixture f;
    f.connect();
    f.service.startRecording("s1");
    f.writerCommits = false;
    f.frame(10);
    f.frame(11);
    // The writer refuses, so both samples go back into the buffer. They have to stay ahead of
    // later ones, which the order 10, 11, 12 in the next batch confirms.
    f.service.flushBuffer();
    EXPECT_EQ(f.service.bufferedSampleCount(), 2u);
    f.frame(12);
    f.writerCommits = true;
    f.service.flushBuffer();
    ASSERT_EQ(f.batches.size(), 1u);
    std::vector<double> focus;
    for (const auto& r : f.batches[0])
        focus.push_back(r["focus"].get<double>());
    EXPECT_EQ(focus, (std::vector<double>{10, 11, 12}));

    // A database that stays away: only the newest 3,000 are kept, with one line per flush.
    ConsoleCapture console;
    f.writerCommits = false;
    // The remainder keeps focus within 0 to 100, as a larger value would be dropped as a malformed
    // frame. Of 3005 samples the oldest five, 0 to 4, have to go, so the kept ones begin with
    // focus 5.
    for (int i = 0; i < 3005; ++i)
        f.frame(i % 101);
    f.service.flushBuffer();
    EXPECT_EQ(f.service.bufferedSampleCount(), LumivoService::kMaxBufferedSamples);
    EXPECT_EQ(console.count("Lumivo: Dropped 5 unwritten focus samples"), 1);
    f.writerCommits = true;
    f.service.flushBuffer();
    // Index 1 is the second accepted batch; the refused flush left no entry.
    EXPECT_EQ(f.batches[1].front()["focus"], 5.0);
    EXPECT_EQ(f.batches[1].size(), 3000u);
}

TEST(LumivoServiceRecordingTest, ThrowingWriterKeepsTheSamplesAndEmptyStopWritesNothing) {
    ConsoleCapture console;
    FakeHeadbandLink link;
    int calls = 0;
    // The return type is spelled out because a body that only throws would be deduced as void and
    // not fit a writer that returns bool.
    LumivoService service({.link = &link, .writeSamples = [&](const sql::Rows&) -> bool {
                               ++calls;
                               throw std::runtime_error("disk full");
                           },
                           .beep = {}});
    // Stopping without a recording still prints its line, but with an empty buffer the writer is
    // not called.
    service.stopRecording();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(console.count("Lumivo: Stopped recording"), 1);

    service.startScan();
    link.find("AA:01", "LumiBand-A1");
    // Connects straight from the running scan, with neither stopScan nor an end reported by the
    // link.
    service.connectToDevice(service.foundDevices().front());
    link.accept("LumiBand-A1", 90);
    service.startRecording("s1");
    link.send(50, 50);
    service.flushBuffer();
    // The exception must not leave flushBuffer. It counts as a failed batch: the sample stays in
    // the buffer and the message is logged.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(service.bufferedSampleCount(), 1u);
    EXPECT_EQ(console.count("Lumivo: Error flushing sample buffer: disk full"), 1);
}

TEST(LumivoServiceRecordingTest, LinkLossEndsTheRecordingAndWritesWhatItHad) {
    ServiceFixture f;
    f.connect();
    f.service.startRecording("s1");
    f.frame(70);
    // Nobody calls flushBuffer here, so the row in written() shows that losing the link writes the
    // buffer by itself.
    f.link.lose("out of range");
    EXPECT_FALSE(f.service.isRecording());
    EXPECT_EQ(f.written().size(), 1u);
    LumivoFocusHooks hooks(f.service);
    EXPECT_FALSE(hooks.focusLevel());
}

// ---- Alerts -----------------------------------------------------------------------------------

TEST(LumivoServiceAlertTest, AlertBelowThresholdOncePerCooldownUntilFocusIsBack) {
    ServiceFixture f;
    f.connect();
    // Arguments are enabled, threshold, mode index and cooldown in milliseconds.
    f.service.configureFocusAlerts(true, 40, 1, 1000);  // tone
    f.frame(40);
    EXPECT_FALSE(f.service.alertActive());  // at the threshold is not below it
    f.frame(39);
    EXPECT_TRUE(f.service.alertActive());
    EXPECT_EQ(f.beeps, 1);
    for (int i = 0; i < 9; ++i)
        f.frame(20);
    EXPECT_EQ(f.beeps, 1);  // up to 900 ms: within the cooldown
    // The beep at focus 39 started the cooldown. Nine frames bring the clock to 900 ms and this
    // tenth one to 1000, which is enough for the second beep.
    f.frame(20);            // 1000 ms
    EXPECT_EQ(f.beeps, 2);
    // Reaching the threshold again ends the alert, since only values below it count as low.
    f.frame(40);
    EXPECT_FALSE(f.service.alertActive());
    f.clock.advance(std::chrono::seconds(2));
    f.frame(30);
    EXPECT_TRUE(f.service.alertActive());
    EXPECT_EQ(f.beeps, 3);

    f.service.configureFocusAlerts(false, 40, 1, 1000);
    f.frame(50);
    // The cooldown has run out by the next frame, so the silence that follows comes from the
    // switch and not from the waiting time.
    f.clock.advance(std::chrono::seconds(2));
    f.frame(10);
    EXPECT_FALSE(f.service.alertActive());
    EXPECT_EQ(f.beeps, 3);
}

TEST(LumivoServiceAlertTest, SettingsAreStoredAsGivenAndAnUnknownModeReadsAsVoice) {
    struct Case {
        int index;
        FocusAlertMode mode;
    };
    for (const Case c : {Case{0, FocusAlertMode::voice}, Case{1, FocusAlertMode::tone},
                         Case{2, FocusAlertMode::vibrate}, Case{7, FocusAlertMode::voice},
                         Case{-1, FocusAlertMode::voice}}) {
        // A new service for each case, so the defaults are read before anything has been
        // configured.
        ServiceFixture f;
        const auto defaults = f.service.alertSettings();
        EXPECT_FALSE(defaults.enabled);
        EXPECT_DOUBLE_EQ(defaults.threshold, 40.0);
        EXPECT_EQ(defaults.mode, FocusAlertMode::voice);
        EXPECT_EQ(defaults.cooldownMs, 5000);
        // Threshold and cooldown are kept even outside a sensible range; only the mode index is
        // mapped, with 7 and -1 falling back to voice.
        f.service.configureFocusAlerts(true, 123.5, c.index, -4);
        const auto s = f.service.alertSettings();
        EXPECT_TRUE(s.enabled);
        EXPECT_DOUBLE_EQ(s.threshold, 123.5);
        EXPECT_EQ(s.mode, c.mode);
        EXPECT_EQ(s.cooldownMs, -4);
    }
    EXPECT_EQ(toString(LumivoConnectionState::deviceFound), "LumivoConnectionState.deviceFound");
}

}  // namespace
}  // namespace korvex
