// The update against the stand-in target over real loopback TCP, through the device link.
#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <memory>

#include "device/connection_handler.h"
#include "device/device_detection_service.h"
#include "device/peer_check.h"
#include "firmware/ota_service.h"
#include "firmware/ota_update_view.h"
#include "firmware_test_support.h"
#include "target_emulator/control_runner.h"
#include "target_emulator/target_emulator.h"

#ifndef KORVEX_STAND_IN_FIRMWARE_DIR
#error "KORVEX_STAND_IN_FIRMWARE_DIR names the stand-in target's firmware folder"
#endif

namespace korvex {
namespace {

using emulator::ControlRunner;
using emulator::FirmwareReceiver;
using emulator::TargetEmulator;
using test::waitUntil;

// Runs the real service, connection handler and link against an emulated target in the same
// process. A test calls connectTo, then startUpdate, and waits for result; the answers travel back
// through the handler to the service. SetUp must have the emulator listening before connectTo asks
// for its port.
class OtaLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        QLoggingCategory::setFilterRules(QStringLiteral("korvex.device.debug=false"));
        // Port 0 lets the system choose a free port, which connectTo later reads from emu.port(),
        // so parallel runs do not collide.
        ASSERT_TRUE(emu.listen(0)) << emu.errorString().toStdString();
        // The marker is worked out when it is asked for, from the identity the emulator has at
        // that moment.
        emu.setMarkerProvider([this](const QString&) {
            return QString::fromStdString(
                peer_check::marker(emu.identity(), peer_check::kDefaultKey));
        });
    }

    // The service over a firmware folder, the link handing it the target's update answers.
    void connectTo(const QString& firmwareFolder) {
        service = std::make_unique<OtaService>(OtaSettings{firmwareFolder, {}});
        QObject::connect(service.get(), &OtaService::statusChanged, [this](const OtaStatus& s) {
            // Each status change adds one entry, an empty string when it has no error. This keeps
            // passing messages that a later status replaces.
            messages.push_back(s.errorMessage.value_or(""));
        });
        // The services are handed over as plain pointers, so the service must exist before the
        // handler is built and stay in place while the handler uses it.
        LinkServices services;
        services.detection = &detection;
        services.ota = service.get();
        handler = std::make_unique<ConnectionHandler>([] {}, [](const DeviceInfo&, EventType) {},
                                                      [](const std::string&) {}, [](const Shot&) {},
                                                      [] {}, LinkSettings{}, services);
        link = std::make_unique<ConnectionFirmwareLink>(*handler);

        // The callback reports success as an empty optional, so a text is needed to tell "not
        // called yet" from "connected without error".
        std::optional<std::string> error = "pending";
        handler->connect("127.0.0.1", emu.port(), TargetType::airRifle, EventType::airRifle10m,
                         [&](const std::optional<std::string>& e) { error = e; });
        ASSERT_TRUE(waitUntil([&] { return error != std::optional<std::string>("pending"); }));
        ASSERT_FALSE(error) << *error;
        // The identity can arrive after the connection is reported. Waiting for it here lets the
        // tests read deviceInfo() without checking it again.
        ASSERT_TRUE(waitUntil([&] { return link->deviceInfo().has_value(); }));
    }

    // A failed assertion leaves only this helper, not the calling test. The result then stays
    // empty and the caller's own wait for it fails.
    void startUpdate() {
        ASSERT_TRUE(service->loadManifest());
        service->startUpdate(*link, [this](bool ok) { result = ok; });
    }

    // Tells whether the target got a command with this key. Without a chunk number any value of
    // the key will do; commands that are not JSON objects are skipped.
    bool received(const std::string& key, std::optional<int> chunk = std::nullopt) const {
        for (const auto& c : emu.commands()) {
            if (!c.object() || !c.object()->contains(key))
                continue;
            if (!chunk || (*c.object())[key] == *chunk)
                return true;
        }
        return false;
    }

    // Members are destroyed in reverse order: the link goes before the handler it refers to, the
    // handler before the service and detection it points at, and the emulator after them all. Keep
    // this order when adding members.
    TargetEmulator emu;
    ControlRunner control{emu};
    DeviceDetectionService detection;
    std::unique_ptr<OtaService> service;
    std::unique_ptr<ConnectionHandler> handler;
    std::unique_ptr<ConnectionFirmwareLink> link;
    std::optional<bool> result;
    std::vector<std::string> messages;
    test::FirmwareFolder files;
    test::DebugLines debug;
};

TEST_F(OtaLoopback, TheStandInsImageReachesTheTargetWhole) {
    const QString folder = QStringLiteral(KORVEX_STAND_IN_FIRMWARE_DIR);
    connectTo(folder);
    startUpdate();
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    ASSERT_EQ(result, std::optional<bool>(true)) << service->status().errorMessage.value_or("");

    const FirmwareManifest manifest = *service->manifest();
    QFile image(folder + '/' + QString::fromStdString(manifest.filename));
    ASSERT_TRUE(image.open(QIODevice::ReadOnly));
    // The bytes are compared with the file on disk, and the target's own checksum with the
    // manifest, so both the transfer and the manifest are covered.
    EXPECT_EQ(emu.firmware().image(), image.readAll());
    EXPECT_EQ(emu.firmware().checksum().toStdString(), manifest.checksum);
    EXPECT_EQ(emu.firmware().state(), FirmwareReceiver::State::Complete);
    EXPECT_EQ(service->status().phase, OtaPhase::complete);
    EXPECT_EQ(service->status().firmwareVersion, manifest.versionString);

    // The target now reports the new version: the panel no longer offers the update.
    EXPECT_EQ(link->deviceInfo()->firmwareNumber, 109);
    // Completing the update does not refresh the identity held by the link, which is still 109.
    // The target has to send its identity again before the new number shows.
    emu.send(emu.identityReply());
    ASSERT_TRUE(waitUntil([&] { return link->deviceInfo()->firmwareNumber == manifest.version; }));
    // The view is built from an idle status, so the finished update must be cleared first.
    service->reset();
    const OtaUpdateView view =
        OtaUpdateView::build(link->deviceInfo(), manifest, service->status(), true);
    EXPECT_TRUE(view.idle.upToDateLine);
    EXPECT_FALSE(view.idle.updateAvailable);
}

TEST_F(OtaLoopback, SeveralChunksOneAtATime) {
    // 12188 bytes make two full chunks of 4096 and a last one of 3996, so the count of 3 includes
    // a short chunk.
    const QByteArray image = test::imageOf(3 * 4096 - 100);
    files.write(image);
    connectTo(files.folder());
    // Every chunk is checked at the target against the order it expects.
    startUpdate();
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    ASSERT_EQ(result, std::optional<bool>(true)) << service->status().errorMessage.value_or("");
    EXPECT_EQ(emu.firmware().image(), image);
    EXPECT_EQ(emu.firmware().chunksReceived(), 3);
    EXPECT_EQ(emu.firmware().announcedSize(), image.size());
    EXPECT_TRUE(debug.has("[OtaService] Chunk 3/3 acknowledged"));
}

TEST_F(OtaLoopback, EachFaultOfTheTargetEndsTheUpdate) {
    struct Case {
        const char* fault;
        // Where the target falls silent: the command it got last; the limit fires there.
        const char* silentAfter;
        // Zero means the command carries no chunk number to compare.
        int silentChunk;
        bool totalLimit;
        const char* message;
    };
    // Rows with a command in silentAfter leave the service waiting, and the test fires a limit by
    // hand. The other rows get a wrong or failing answer, which ends the update by itself.
    const Case cases[] = {
        {"ota silent", "OTA_START", 0, false, "Target did not respond to OTA_START"},
        {"ota silent-chunk 2", "OTA_CHUNK", 2, false, "Chunk 2 not acknowledged"},
        {"ota silent-chunk 3", "OTA_CHUNK", 3, true, "Chunk 3 not acknowledged"},
        {"ota wrong-ack 2", nullptr, 0, false, "Chunk 2 not acknowledged"},
        {"ota fail-start", nullptr, 0, false, "Target did not respond to OTA_START"},
        {"ota fail-chunk 2", nullptr, 0, false, "Chunk 2 not acknowledged"},
        {"ota fail-end", nullptr, 0, false, "OTA_COMPLETE not received"},
    };
    files.write(test::imageOf(3 * 4096));
    connectTo(files.folder());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        service->reset();
        // The recorded commands must go before each case, or received() would find an OTA_CHUNK or
        // OTA_END of an earlier one.
        emu.clearCommands();
        emu.firmware().reset();
        messages.clear();
        result.reset();
        ASSERT_TRUE(control.execute(QString::fromLatin1(c.fault)).ok);

        startUpdate();
        if (c.silentAfter) {
            // The limit is fired only once the target has the command. Fired sooner, it could hit
            // an earlier step and end with that step's message.
            ASSERT_TRUE(waitUntil([&] {
                return received(c.silentAfter,
                                c.silentChunk ? std::optional<int>(c.silentChunk) : std::nullopt);
            }));
            // Silence alone must not end the update; it is still waiting here.
            EXPECT_FALSE(result);
            if (c.totalLimit)
                service->onTotalTimeout();
            else
                service->onChunkTimeout();
        }
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
        EXPECT_EQ(result, std::optional<bool>(false));
        EXPECT_EQ(service->status().errorMessage, c.message);
        EXPECT_FALSE(service->isChunkTimerActive());
        EXPECT_FALSE(service->isTotalTimerActive());
        if (c.totalLimit) {
            // The final message names the waiting step, as with a chunk timeout. That the total
            // limit fired shows only in an earlier status, hence the search through messages.
            EXPECT_NE(std::find(messages.begin(), messages.end(), "Update timed out"),
                      messages.end());
        }
        // In the excluded case OTA_END is itself the step that fails, so it has been sent.
        if (std::string(c.fault) != "ota fail-end") {
            EXPECT_FALSE(received("OTA_END")) << "the update stops at the failing step";
        }
    }
    ASSERT_TRUE(control.execute(QStringLiteral("ota ok")).ok);
    // The same connection has carried all the failed updates and must still be up: a failed update
    // does not close the link.
    EXPECT_TRUE(handler->isConnected());
}

}  // namespace
}  // namespace korvex
