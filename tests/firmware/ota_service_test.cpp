// The update conversation driven answer by answer over a fake link.
#include <gtest/gtest.h>

#include <QDir>
#include <memory>

#include "core/clock.h"
#include "firmware/ota_service.h"
#include "firmware_test_support.h"

namespace korvex {
namespace {

using test::DebugLines;
using test::FakeFirmwareLink;
using test::FirmwareFolder;
using test::imageOf;

// Gives each test a service over its own temporary firmware folder and a fake link. Tests call
// start, feed answers by hand and look at three records: the commands in link.sent, the changes in
// statuses and the outcome in result. The clock is a fake one, so start times can be compared
// exactly.
class OtaServiceTest : public ::testing::Test {
protected:
    void SetUp() override { makeService(); }

    // Can be called again within a test to swap in a service with other time limits. The old
    // service goes away with its signal connection, while the folder, link and recorded statuses
    // stay.
    void makeService(OtaTimings timings = {}) {
        service = std::make_unique<OtaService>(OtaSettings{files.folder(), timings});
        QObject::connect(service.get(), &OtaService::statusChanged,
                         [this](const OtaStatus& s) { statuses.push_back(s); });
    }

    // Loads the manifest and starts an update over the fake link.
    void start() {
        // The return value is left unchecked on purpose: several tests start with a manifest that
        // does not load or is not valid and expect the update itself to report that.
        service->loadManifest();
        // The result must be cleared before startUpdate, because a start that fails early calls
        // back before startUpdate returns.
        result.reset();
        service->startUpdate(link, [this](bool ok) {
            ASSERT_FALSE(result) << "done ran twice";
            result = ok;
        });
    }

    // One answer of the target, then what the service does on the following turns.
    void answer(const char* text) {
        // The service only takes note of the answer here; its next step is queued on the event
        // loop. Without the drain, a test would look at link.sent before the next command is in
        // it.
        service->handleOtaResponse(json::parse(text));
        test::drainEvents();
    }

    // Repeats in a row are folded into one, since a transfer reports the same phase once or more
    // per chunk. Going back to an earlier phase would still show.
    std::vector<OtaPhase> phases() const {
        std::vector<OtaPhase> out;
        for (const OtaStatus& s : statuses)
            if (out.empty() || out.back() != s.phase)
                out.push_back(s.phase);
        return out;
    }

    // What must hold after any failed update: the callback got false, the service is no longer
    // running and both timers are stopped. A timer left active could fire into the next update.
    void expectEndedWith(const std::string& message) {
        EXPECT_EQ(result, std::optional<bool>(false));
        EXPECT_EQ(service->status().phase, OtaPhase::error);
        EXPECT_EQ(service->status().errorMessage, message);
        EXPECT_FALSE(service->isRunning());
        EXPECT_FALSE(service->isChunkTimerActive());
        EXPECT_FALSE(service->isTotalTimerActive());
    }

    FakeClock clock;
    // Declared after the clock it installs and before the service, so the fake time is in place
    // for the service's whole life.
    ScopedClock scopedClock{clock};
    DebugLines debug;
    FirmwareFolder files;
    FakeFirmwareLink link;
    std::unique_ptr<OtaService> service;
    std::vector<OtaStatus> statuses;
    std::optional<bool> result;
};

TEST_F(OtaServiceTest, SendsEachChunkOnlyAfterTheLastOneIsAcknowledged) {
    struct Case {
        qsizetype length;
        int chunks;
        qsizetype lastChunkBytes;
    };
    // The lengths sit around the chunk size of 4096: exactly one chunk, one byte over, and a
    // single byte. 10000 bytes are 2 * 4096 + 1808, so three chunks with 1808 bytes in the last.
    for (const Case c :
         {Case{4096, 1, 4096}, Case{4097, 2, 1}, Case{10000, 3, 1808}, Case{1, 1, 1}}) {
        SCOPED_TRACE(c.length);
        link.sent.clear();
        statuses.clear();
        const QByteArray image = imageOf(c.length);
        files.write(image);
        // There is no reset between the cases, so this also shows that a completed update leaves
        // the service ready to start again.
        start();

        const std::string checksum = firmware_assets::sha256Hex(image).toStdString();
        // OTA_START sits at index 0 of the sent commands, which puts chunk n at index n in the
        // loop below.
        ASSERT_EQ(link.sent.size(), 1u);
        EXPECT_EQ(link.sent[0], R"({"OTA_START":1,"SIZE":)" + std::to_string(c.length) +
                                    R"(,"CHECKSUM":")" + checksum + R"(","VERSION":"1.1.0"})");
        EXPECT_EQ(service->status().phase, OtaPhase::starting);
        EXPECT_EQ(service->status().totalChunks, c.chunks);
        EXPECT_TRUE(service->isChunkTimerActive());
        EXPECT_TRUE(service->isTotalTimerActive());
        test::drainEvents();
        EXPECT_EQ(link.sent.size(), 1u) << "nothing more goes out before the target is ready";

        answer(R"({"OTA_READY":1})");
        QByteArray received;
        for (int n = 1; n <= c.chunks; ++n) {
            ASSERT_EQ(link.sent.size(), std::size_t(n + 1));
            const Json chunk = link.command(std::size_t(n));
            // The command's name must be its first key, ahead of DATA, so the order of the keys is
            // checked and not just their presence.
            EXPECT_EQ(chunk.begin().key(), "OTA_CHUNK");
            EXPECT_EQ(chunk["OTA_CHUNK"], n);
            const QByteArray data =
                QByteArray::fromBase64(QByteArray::fromStdString(chunk["DATA"].get<std::string>()));
            EXPECT_EQ(data.size(), n == c.chunks ? c.lastChunkBytes : 4096);
            received += data;
            EXPECT_EQ(service->status().phase, OtaPhase::transferring);
            EXPECT_EQ(service->status().currentChunk, n);
            // A chunk's bytes count as transferred when it is sent, before its acknowledgement.
            // For 10000 bytes the third chunk gives min(12288, 10000) = 10000.
            EXPECT_EQ(service->status().transferredBytes, std::min<qsizetype>(n * 4096, c.length));
            test::drainEvents();
            EXPECT_EQ(link.sent.size(), std::size_t(n + 1)) << "one chunk unacknowledged at most";
            answer(("{\"OTA_ACK\":" + std::to_string(n) + "}").c_str());
            EXPECT_TRUE(debug.has("[OtaService] Chunk " + std::to_string(n) + "/" +
                                  std::to_string(c.chunks) + " acknowledged"));
        }
        EXPECT_EQ(received, image);
        // One start, the chunks and one end: three chunks make five commands.
        ASSERT_EQ(link.sent.size(), std::size_t(c.chunks + 2));
        EXPECT_EQ(link.sent.back(), R"({"OTA_END":1})");
        EXPECT_EQ(service->status().phase, OtaPhase::finalizing);
        EXPECT_EQ(service->status().transferredBytes, c.length);

        answer(R"({"OTA_COMPLETE":1})");
        EXPECT_EQ(result, std::optional<bool>(true));
        const OtaStatus& done = service->status();
        EXPECT_EQ(done.phase, OtaPhase::complete);
        EXPECT_EQ(done.firmwareVersion, "1.1.0");
        EXPECT_EQ(done.startTime, clock.now());
        // The complete status starts afresh and keeps no counters; the four are added up so that
        // one check covers them.
        EXPECT_EQ(done.totalBytes + done.transferredBytes + done.currentChunk + done.totalChunks,
                  0);
        EXPECT_FALSE(service->isChunkTimerActive());
        EXPECT_FALSE(service->isTotalTimerActive());
        EXPECT_EQ(phases(), (std::vector<OtaPhase>{OtaPhase::preparing, OtaPhase::starting,
                                                   OtaPhase::transferring, OtaPhase::finalizing,
                                                   OtaPhase::complete}));
    }
}

TEST_F(OtaServiceTest, AnAnswerThatRefusesTheWaitingStepEndsTheUpdate) {
    struct Case {
        const char* name;
        std::vector<const char*> before;  // answers that go through
        const char* failing;
        const char* message;
    };
    // Each row lets some answers through and then gives one the waiting step cannot accept. An
    // acknowledgement must carry the awaited number: 2 is refused while 3 is due, and the text "1"
    // is refused for chunk 1. The real number 1.0, used in a later row, does count as 1.
    const Case cases[] = {
        {"error instead of ready",
         {},
         R"({"OTA_ERROR":"busy"})",
         "Target did not respond to OTA_START"},
        {"ack of an earlier chunk",
         {R"({"OTA_READY":1})", R"({"OTA_ACK":1})", R"({"OTA_ACK":2})"},
         R"({"OTA_ACK":2})",
         "Chunk 3 not acknowledged"},
        {"ack as text", {R"({"OTA_READY":1})"}, R"({"OTA_ACK":"1"})", "Chunk 1 not acknowledged"},
        {"error for a chunk",
         {R"({"OTA_READY":1})", R"({"OTA_ACK":1.0})"},
         R"({"OTA_ERROR":"flash write failed"})",
         "Chunk 2 not acknowledged"},
        {"error instead of completion",
         {R"({"OTA_READY":1})", R"({"OTA_ACK":1})", R"({"OTA_ACK":2})", R"({"OTA_ACK":3})"},
         R"({"OTA_ERROR":{"code":7}})",
         "OTA_COMPLETE not received"},
    };
    files.write(imageOf(3 * 4096));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous row ended in an error; the reset brings the service back to idle before the
        // records are cleared, so its status change is not counted in this row.
        service->reset();
        link.sent.clear();
        statuses.clear();
        start();
        for (const char* a : c.before)
            answer(a);
        const std::size_t sentBefore = link.sent.size();
        answer(c.failing);
        expectEndedWith(c.message);
        EXPECT_EQ(link.sent.size(), sentBefore) << "nothing is sent after a refusal";
    }
    // The debug lines build up over all rows, so they can be checked once after the loop.
    EXPECT_TRUE(debug.has("[OtaService] OTA_ACK mismatch: expected 3, got 2"));
    EXPECT_TRUE(debug.has("[OtaService] OTA_ERROR received: flash write failed"));
    // The target's reason shows on the way, before the waiting step's own message.
    EXPECT_TRUE(std::any_of(statuses.begin(), statuses.end(), [](const OtaStatus& s) {
        // The error value may be any JSON. An object is shown as text with its keys unquoted, so
        // {"code":7} reads {code: 7}.
        return s.errorMessage == "Device error: {code: 7}";
    }));
}

TEST_F(OtaServiceTest, EachAnswerIsAwaitedAtMostTheChunkLimit) {
    struct Case {
        std::vector<const char*> before;
        const char* label;
        const char* message;
    };
    const Case cases[] = {
        {{}, "OTA_READY", "Target did not respond to OTA_START"},
        {{R"({"OTA_READY":1})", R"({"OTA_ACK":1})"}, "OTA_ACK 2", "Chunk 2 not acknowledged"},
        {{R"({"OTA_READY":1})", R"({"OTA_ACK":1})", R"({"OTA_ACK":2})"},
         "OTA_COMPLETE",
         "OTA_COMPLETE not received"},
    };
    // 4196 bytes make two chunks, so after two acknowledgements the completion is the answer being
    // awaited.
    files.write(imageOf(4096 + 100));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        service->reset();
        start();
        for (const char* a : c.before)
            answer(a);
        // Shows that the limit runs in each kind of wait, since the next line calls the handler
        // directly and would not notice a timer that was never started.
        ASSERT_TRUE(service->isChunkTimerActive());
        // Calling the handler by hand stands for the limit running out and spares the test the
        // real wait.
        service->onChunkTimeout();
        test::drainEvents();
        expectEndedWith(c.message);
        EXPECT_TRUE(debug.has(std::string("[OtaService] Timeout waiting for ") + c.label));
    }
}

TEST_F(OtaServiceTest, TheTotalLimitEndsTheUpdateWithTheWaitingStepsMessage) {
    files.write(imageOf(3 * 4096));
    start();
    answer(R"({"OTA_READY":1})");
    answer(R"({"OTA_ACK":1})");
    // Two chunks are out and the second is unacknowledged, so the message names chunk 2 although
    // the total limit fired and not the chunk limit.
    service->onTotalTimeout();
    test::drainEvents();
    expectEndedWith("Chunk 2 not acknowledged");
    EXPECT_TRUE(std::any_of(statuses.begin(), statuses.end(), [](const OtaStatus& s) {
        return s.errorMessage == "Update timed out";
    }));
    // The three commands are OTA_START, chunk 1 and chunk 2. The count stays the same after the
    // late answer below.
    EXPECT_EQ(link.sent.size(), 3u);

    // A late acknowledgement finds nothing to go on with.
    answer(R"({"OTA_ACK":2})");
    EXPECT_EQ(link.sent.size(), 3u);
}

TEST_F(OtaServiceTest, AnErrorOrTheTotalLimitRightAfterAnAnswerStillEndsTheUpdate) {
    // Both arrive in the same turn, before the update goes on with the acknowledgement.
    files.write(imageOf(2 * 4096));
    start();
    answer(R"({"OTA_READY":1})");
    // The answers go to the service directly because answer() would drain the events in between,
    // and chunk 2 would be sent before the error arrives.
    service->handleOtaResponse(json::parse(R"({"OTA_ACK":1})"));
    service->handleOtaResponse(json::parse(R"({"OTA_ERROR":"checksum"})"));
    test::drainEvents();
    // Chunk 1 was acknowledged, but the error came before the update had moved on, so chunk 1 is
    // still the waiting step and gives the message.
    expectEndedWith("Chunk 1 not acknowledged");
    // OTA_START and chunk 1; chunk 2 must not follow.
    EXPECT_EQ(link.sent.size(), 2u);

    service->reset();
    link.sent.clear();
    start();
    service->handleOtaResponse(json::parse(R"({"OTA_READY":1})"));
    // The same race with the total limit: the target is ready, but no chunk may go out once the
    // limit has fired.
    service->onTotalTimeout();
    test::drainEvents();
    expectEndedWith("Target did not respond to OTA_START");
    EXPECT_EQ(link.sent.size(), 1u);
}

TEST_F(OtaServiceTest, RealTimersRunWithTheGivenPeriods) {
    EXPECT_EQ(OtaTimings{}.chunkTimeoutMs, 5'000);
    EXPECT_EQ(OtaTimings{}.totalTimeoutMs, 120'000);

    // One limit is 20 ms and the other a minute, so it is clear which one ended the update. The
    // second half swaps them.
    makeService(OtaTimings{20, 60'000});
    files.write(imageOf(100));
    start();
    ASSERT_TRUE(test::waitUntil([&] { return result.has_value(); }, 5000));
    expectEndedWith("Target did not respond to OTA_START");

    makeService(OtaTimings{60'000, 20});
    start();
    ASSERT_TRUE(test::waitUntil([&] { return result.has_value(); }, 5000));
    // The message is the same for both limits because the waiting step is the same; the debug line
    // below tells the total limit apart.
    expectEndedWith("Target did not respond to OTA_START");
    EXPECT_TRUE(debug.has("[OtaService] Total OTA timeout exceeded"));
}

TEST_F(OtaServiceTest, TheImageMustBeTheOneTheManifestDescribes) {
    const QByteArray image = imageOf(4096);
    // The temporary folder that holds the firmware folder. A file placed there really exists, so
    // the path cases are refused for their name and not because nothing is found.
    const QString parent = QDir(files.folder()).absoluteFilePath(QStringLiteral(".."));
    // Files a path could reach: beside the firmware folder and in a folder below it.
    {
        QFile outside(parent + "/outside.bin");
        ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
        outside.write(image);
    }
    QDir(files.folder()).mkpath(QStringLiteral("sub"));
    files.writeFile(QStringLiteral("sub/inner.bin"), image);
    // An empty file is reported as a failed load, not as a size mismatch, although the manifest
    // says 4096 bytes.
    files.writeFile(QStringLiteral("empty.bin"), QByteArray());

    struct Case {
        const char* name;
        std::function<void(Json&)> edit;
        std::string message;
    };
    // A well-formed checksum of other bytes, so that case fails on the comparison and not on the
    // checksum's form.
    const std::string otherChecksum = firmware_assets::sha256Hex(imageOf(4095)).toStdString();
    // The rows follow the checks: a manifest that is not valid is refused first, then a file that
    // cannot be loaded, then a wrong size or checksum. The rows with a wrong size keep the right
    // checksum and the other way round, so each message has a single cause.
    const Case cases[] = {
        {"parent path", [](Json& m) { m["filename"] = "../outside.bin"; },
         "Failed to load firmware file"},
        {"absolute path", [&](Json& m) { m["filename"] = (parent + "/outside.bin").toStdString(); },
         "Failed to load firmware file"},
        {"sub folder", [](Json& m) { m["filename"] = "sub/inner.bin"; },
         "Failed to load firmware file"},
        {"missing file", [](Json& m) { m["filename"] = "absent.bin"; },
         "Failed to load firmware file"},
        {"empty file", [](Json& m) { m["filename"] = "empty.bin"; },
         "Failed to load firmware file"},
        {"size below", [](Json& m) { m["size"] = 4000; },
         "Firmware size mismatch: expected 4000 bytes, got 4096"},
        {"size above", [](Json& m) { m["size"] = 4097; },
         "Firmware size mismatch: expected 4097 bytes, got 4096"},
        {"checksum", [&](Json& m) { m["checksum"] = otherChecksum; }, "Firmware checksum mismatch"},
        {"checksum of another kind", [](Json& m) { m["checksum"] = "1a2b3c4d"; },
         "Firmware checksum mismatch"},
        {"size zero", [](Json& m) { m["size"] = 0; }, "No valid firmware manifest loaded"},
        {"no checksum", [](Json& m) { m.erase("checksum"); }, "No valid firmware manifest loaded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service->reset();
        link.sent.clear();
        files.write(image, c.edit);
        start();
        // No events are drained before this check, so these failures have to be reported within
        // startUpdate itself.
        expectEndedWith(c.message);
        EXPECT_TRUE(link.sent.empty()) << "nothing reaches the target";
    }
    EXPECT_TRUE(debug.has(
        "[OtaService] Error loading firmware file: \"../outside.bin\" is not a plain file name "
        "inside the firmware folder"));
}

TEST_F(OtaServiceTest, AManifestThatCannotBeReadLoadsNothing) {
    struct Case {
        const char* name;
        std::optional<std::string> text;  // none: no manifest file
    };
    const Case cases[] = {
        {"missing", std::nullopt},
        {"malformed", R"({"version": 110, )"},
        {"not an object", "[1,2]"},
        {"version as text", R"({"version":"110","versionString":"1.1.0"})"},
        {"version as real", R"({"version":110.0})"},
        {"size as text", R"({"size":"4096"})"},
        {"filename as number", R"({"filename":7})"},
    };
    const QByteArray image = imageOf(4096);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A good manifest first: a failed load must not leave it in place.
        files.write(image);
        ASSERT_TRUE(service->loadManifest());
        // Removing the good manifest is what makes the "missing" row; the other rows then write
        // their own text.
        QFile::remove(files.folder() + "/manifest.json");
        if (c.text)
            files.writeManifestText(*c.text);

        int changes = 0;
        // The counter is connected after the good load, so it sees only the failed one.
        auto connection =
            QObject::connect(service.get(), &OtaService::manifestChanged, [&] { ++changes; });
        debug.lines.clear();
        EXPECT_FALSE(service->loadManifest());
        // The lambda refers to a counter that lives for one pass of the loop. Left connected, the
        // good load of the next pass would write to a variable that is gone.
        QObject::disconnect(connection);
        EXPECT_FALSE(service->manifest());
        // A failed load still signals one change, because the manifest that was there has been
        // dropped and listeners must stop showing it.
        EXPECT_EQ(changes, 1);
        ASSERT_FALSE(debug.lines.empty());
        // rfind with position 0 can match only at the start, so this tests the prefix and leaves
        // the parser's own wording open.
        EXPECT_EQ(debug.lines.back().rfind("[OtaService] Error loading manifest: ", 0), 0u);

        link.sent.clear();
        result.reset();
        // Not done through start(), which would load the manifest again before starting.
        service->startUpdate(link, [this](bool ok) { result = ok; });
        expectEndedWith("No valid firmware manifest loaded");
        EXPECT_TRUE(link.sent.empty());
    }
}

TEST_F(OtaServiceTest, ASecondStartWhileOneRunsLeavesItAlone) {
    files.write(imageOf(2 * 4096));
    start();
    answer(R"({"OTA_READY":1})");
    const OtaStatus before = service->status();
    const std::size_t sent = link.sent.size();

    // A link of its own shows which of the two updates sends; nothing may reach this one.
    FakeFirmwareLink other;
    std::optional<bool> second;
    service->startUpdate(other, [&](bool ok) { second = ok; });
    // The refused caller is told false at once, without any events being drained, while the first
    // caller's result stays open.
    EXPECT_EQ(second, std::optional<bool>(false));
    EXPECT_TRUE(debug.has("[OtaService] Update already in progress"));
    EXPECT_EQ(service->status(), before);
    EXPECT_TRUE(other.sent.empty());
    EXPECT_EQ(link.sent.size(), sent);

    // The first update carries on to its end, so the refused start has not replaced its link, its
    // callback or its place in the transfer.
    answer(R"({"OTA_ACK":1})");
    answer(R"({"OTA_ACK":2})");
    answer(R"({"OTA_COMPLETE":1})");
    EXPECT_EQ(result, std::optional<bool>(true));
}

TEST_F(OtaServiceTest, ResetEndsARunningUpdateAndANewOneStartsClean) {
    files.write(imageOf(2 * 4096));
    start();
    answer(R"({"OTA_READY":1})");
    service->handleOtaResponse(json::parse(R"({"OTA_ACK":1})"));  // its next step is queued
    service->reset();
    // Reset does not drop the caller silently: it calls back with false before it returns, and
    // then the status is idle and not an error.
    EXPECT_EQ(result, std::optional<bool>(false));
    EXPECT_EQ(service->status(), OtaStatus::idle());
    EXPECT_FALSE(service->isChunkTimerActive());
    EXPECT_FALSE(service->isTotalTimerActive());
    test::drainEvents();
    // OTA_START and chunk 1 had been sent. The queued step would have added chunk 2, and it must
    // notice that its update has ended.
    EXPECT_EQ(link.sent.size(), 2u) << "the queued step of the ended update does not run";

    link.sent.clear();
    start();
    answer(R"({"OTA_READY":1})");
    answer(R"({"OTA_ACK":1})");
    answer(R"({"OTA_ACK":2})");
    answer(R"({"OTA_COMPLETE":1})");
    EXPECT_EQ(result, std::optional<bool>(true));
    // OTA_START, two chunks and OTA_END. A step left over from the ended update would make the
    // count higher.
    EXPECT_EQ(link.sent.size(), 4u);
}

TEST_F(OtaServiceTest, AnErrorOfTheTargetWhileIdleIsShown) {
    // A null reason is shown as "Unknown error". No update has been started, so the message stays
    // as it is and no waiting step replaces it.
    answer(R"({"OTA_ERROR":null})");
    EXPECT_EQ(service->status().phase, OtaPhase::error);
    EXPECT_EQ(service->status().errorMessage, "Device error: Unknown error");
    // Other answers while idle change nothing.
    service->reset();
    // Cleared after the reset, so a status change made by the reset itself is not mistaken for a
    // reaction to the answers.
    statuses.clear();
    answer(R"({"OTA_READY":1})");
    // Chunks are numbered from 1, so 0 is a number no running update waits for, and it must not
    // pass for a match while idle either.
    answer(R"({"OTA_ACK":0})");
    answer(R"({"OTA_COMPLETE":1})");
    EXPECT_TRUE(statuses.empty());
    EXPECT_TRUE(link.sent.empty());
}

}  // namespace
}  // namespace korvex
