// The focus headband end to end: the stand-in target and the headband simulator on loopback, the
// real scoring screen with the program's focus hook and toolbar control.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "focus/lumivo_focus_hooks.h"
#include "focus/lumivo_service.h"
#include "focus/simulated_headband_link.h"
#include "focus/ui/floating_focus_widget.h"
#include "focus/ui/lumivo_controls.h"
#include "headband_simulator/headband_simulator.h"
#include "home/ui/target_display.h"
#include "home_screen_test_support.h"

namespace korvex::test {
namespace {

// Both opening phases are switched off, so the shots fired below count as match shots from the
// first one on.
MatchConfig practice() {
    MatchConfig c = MatchConfig::fromMode(MatchMode::practice, screenPlayer());
    c.includePrepTime = false;
    c.includeSightingTime = false;
    return c;
}

// The simulator, link, service and hooks form a chain of bare pointers and references, each built
// on the one before, while the screen that uses them belongs to the base fixture.
class FocusEndToEndTest : public HomeScreenFixture {
public:
    FocusEndToEndTest() {
        // Port 0 lets the system choose a free port, so the simulator must be listening before the
        // link asks for sim.port().
        EXPECT_TRUE(sim.listen(0));
        link = std::make_unique<SimulatedHeadbandLink>(QHostAddress::LocalHost, sim.port());
        DatabaseHelper* database = db.get();
        service = std::make_unique<LumivoService>(LumivoService::Deps{
            .link = link.get(),
            .writeSamples = [database](const sql::Rows& r) { return database->insertFocusSamplesBatch(r); },
            .announcer = nullptr,
            .beep = {}});
        hooks = std::make_unique<LumivoFocusHooks>(*service);
        // This is only stored here and takes effect when open() builds the screen, which is when
        // panelHost and controls stop being null.
        adjustServices = [this](HomeScreenServices& s) {
            s.matchHooks.focus = hooks.get();
            LumivoService* lumivo = service.get();
            s.makeFocusControls = [this, lumivo](HomeScreen& screen) -> QWidget* {
                // The session id is handed over as a function, so it is read when it is needed and
                // not fixed while the screen is still being built.
                panelHost = new FocusPanelHost(
                    *lumivo, &screen, [&screen] { return screen.session().sessionId(); },
                    [&screen] { screen.headbandStateChanged(); });
                controls = panelHost->makeControls(nullptr);
                return controls;
            };
            s.focusHeadbandConnected = [lumivo] { return lumivo->isConnected(); };
        };
    }
    ~FocusEndToEndTest() override {
        // The base fixture would destroy the screen only after this class's members, while it
        // still holds the hooks pointer and lambdas over the service. The screen therefore goes
        // first, then the service, while the link it points to is alive.
        screen.reset();
        service.reset();
    }

    // Ten frames a second for `frames` frames.
    void stream(int frames) {
        for (int i = 0; i < frames; ++i) {
            // The test clock moves before the tick, and each frame is awaited before the next, so
            // frames are stamped exactly 100 ms apart. The count grows only once a test has
            // connected focusChanged to framesSeen; without that the first wait runs into its 5 s
            // limit.
            clock.advance(std::chrono::milliseconds(100));
            sim.tick();
            const int before = framesSeen;
            ASSERT_TRUE(QTest::qWaitFor([&] { return framesSeen > before; }, 5000));
        }
    }

    // With autoFrames off, frames come only from tick(), which lets the test know exactly how many
    // samples to expect.
    headband_sim::HeadbandSimulator sim{{.name = "LumiBand-E2E", .seed = 3, .battery = 70, .autoFrames = false}};
    std::unique_ptr<SimulatedHeadbandLink> link;
    std::unique_ptr<LumivoService> service;
    std::unique_ptr<LumivoFocusHooks> hooks;
    FocusPanelHost* panelHost = nullptr;
    LumivoControls* controls = nullptr;
    int framesSeen = 0;
};

TEST_F(FocusEndToEndTest, ShotsCarryFocusAndSamplesLandUnderTheirSessionAndSeries) {
    HomeScreen& s = open(practice());
    QObject::connect(service.get(), &LumivoService::focusChanged, [this] { ++framesSeen; });
    connect();
    ASSERT_NE(controls, nullptr);
    EXPECT_EQ(controls->boxLabel(), "SCAN");

    // Connect the headband through the toolbar's scan dialog.
    controls->handleTap();
    auto* dialog = qobject_cast<LumivoScanDialog*>(controls->openDialog());
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->deviceButtons().empty(); }, 5000));
    EXPECT_EQ(dialog->deviceButtons().front()->text(), "LumiBand-E2E");
    dialog->deviceButtons().front()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return service->isConnected(); }, 5000));
    // A connected service does not yet mean that the simulator has a streaming client, and
    // stream() needs one to receive its ticks.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.streamingClients() == 1; }, 5000));
    drainEvents();
    EXPECT_TRUE(panelHost->panelShown());  // the on-connected callback showed the panel
    EXPECT_TRUE(service->isRecording());
    EXPECT_EQ(service->recordingSessionId(), s.session().sessionId());
    EXPECT_TRUE(s.targetDisplay()->model().inputs().focusHeadbandConnected);

    sim.handleCommand("focus 82");
    stream(10);
    fire(0.5, 0.5);  // series 1 starts with this shot
    sim.handleCommand("focus 44");
    sim.handleCommand("blink");
    stream(3);
    fire(-0.5, 0.5);
    // Samples are buffered before they are written, so the query below would miss the ones still
    // held without this.
    service->flushBuffer();

    const auto& series = s.session().series();
    ASSERT_FALSE(series.empty());
    const std::vector<Shot>& shots = series[0].shots;
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0].focusLevel, std::optional<double>(82));
    EXPECT_FALSE(shots[0].eyeBlinkDetected);
    EXPECT_EQ(shots[1].focusLevel, std::optional<double>(44));
    EXPECT_TRUE(shots[1].eyeBlinkDetected);  // the blink came 200 ms before it

    const sql::Rows rows = db->getFocusSamplesForSession(s.session().sessionId());
    ASSERT_EQ(rows.size(), 13u);  // ten a second for 1.3 s
    int blinks = 0;
    for (const auto& row : rows) {
        // Ten of the samples came before the first shot opened the series, yet they must carry its
        // id too.
        EXPECT_EQ(row["series_id"], series[0].id);
        blinks += row["blink_detected"].get<int>();
    }
    EXPECT_EQ(blinks, 1);
    // Thirteen samples have twelve gaps of 100 ms between them, hence 1200 and not 1300.
    EXPECT_EQ(rows.back()["timestamp"].get<std::int64_t>() - rows.front()["timestamp"].get<std::int64_t>(), 1200);

    // The connected menu's Disconnect: the panel goes, recording stops, shots carry no focus.
    controls->handleTap();
    ASSERT_NE(controls->connectedMenu(), nullptr);
    // Disconnect is found by its place, the second action, so a new entry above it in the menu
    // would shift this index.
    controls->connectedMenu()->actions().at(1)->trigger();
    EXPECT_FALSE(panelHost->panelShown());
    EXPECT_FALSE(service->isRecording());
    fire(0.2, 0.2);
    EXPECT_FALSE(s.session().series()[0].shots.back().focusLevel);
}

}  // namespace
}  // namespace korvex::test
