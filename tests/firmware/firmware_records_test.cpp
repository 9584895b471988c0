// The manifest and status values: reading, derived texts, edge values.
#include <gtest/gtest.h>

#include "core/clock.h"
#include "firmware/firmware_manifest.h"
#include "firmware/ota_status.h"
#include "firmware_test_support.h"

namespace korvex {
namespace {

// The source lists its keys in the opposite order to the expected dump, so the output order must
// come from toJson and not from the input.
TEST(FirmwareManifest, ReadsEveryKeyAndWritesThemBackInOrder) {
    const Json source =
        json::parse(R"({"compatibleModels":[2,"3",3,2.5,null],"releaseDate":"2024-05-01T08:30:00",
        "releaseNotes":"Fixes","checksum":"ab12","size":4097,"filename":"fw.bin",
        "versionString":"1.1.0","version":110})");
    const FirmwareManifest m = FirmwareManifest::fromJson(source);
    EXPECT_EQ(m.version, 110);
    EXPECT_EQ(m.versionString, "1.1.0");
    EXPECT_EQ(m.filename, "fw.bin");
    EXPECT_EQ(m.size, 4097);
    EXPECT_EQ(m.checksum, "ab12");
    EXPECT_EQ(m.releaseNotes, "Fixes");
    EXPECT_EQ(m.releaseDate, DateTime::local(2024, 5, 1, 8, 30));
    // Five entries shrink to two: 2.5 and null are dropped, and the text "3" and the number 3
    // yield a single 3 between them.
    EXPECT_EQ(m.compatibleModels, (std::vector<std::int64_t>{2, 3}));
    // The time of day is read into releaseDate but not written back: 08:30 on 1 May 2024 becomes
    // just "2024-05-01". A manifest that is read and dumped can therefore lose its time.
    EXPECT_EQ(json::dump(m.toJson()),
              R"({"version":110,"versionString":"1.1.0","filename":"fw.bin","size":4097,)"
              R"("checksum":"ab12","releaseNotes":"Fixes","releaseDate":"2024-05-01",)"
              R"("compatibleModels":[2,3]})");
    // 4097 / 1024 is 4.00098, shown with one decimal as 4.0 KB.
    EXPECT_EQ(m.toString(), "FirmwareManifest(version: v1.1.0, size: 4.0 KB, models: [2, 3])");
}

TEST(FirmwareManifest, MissingNullAndOddValuesTakeTheirDefaults) {
    // A missing or unreadable release date falls back to the current time. The fake clock holds
    // that time still, so the comparison below can be exact.
    FakeClock clock(DateTime::local(2024, 6, 2, 9));
    ScopedClock scoped(clock);
    // The three texts cover absent keys, null values, and dates and model lists of an unusable
    // kind. A bad date or model list is tolerated, unlike a wrong kind in the other fields, which
    // makes the read throw.
    for (const char* text : {R"({})", R"({"version":null,"size":null,"filename":null,
             "releaseDate":"yesterday","compatibleModels":{"a":1}})",
                             R"({"releaseDate":20240501,"compatibleModels":"1,2"})"}) {
        SCOPED_TRACE(text);
        const FirmwareManifest m = FirmwareManifest::fromJson(json::parse(text));
        EXPECT_EQ(m.version, 0);
        EXPECT_EQ(m.size, 0);
        EXPECT_EQ(m.filename, "");
        EXPECT_EQ(m.releaseDate, clock.now());
        EXPECT_TRUE(m.compatibleModels.empty());
        EXPECT_FALSE(m.isValid());
    }
}

TEST(FirmwareManifest, AValueOfTheWrongKindFailsTheRead) {
    test::DebugLines debug;
    // Numbers are not converted: "110" as text and 110.0 as a real are both refused for an integer
    // field. The last text is an array, which is not a manifest at all.
    for (const char* text : {R"({"version":"110"})", R"({"version":110.0})", R"({"size":true})",
                             R"({"versionString":1})", R"({"filename":["a"]})",
                             R"({"checksum":12})", R"({"releaseNotes":{}})", R"([1])"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(FirmwareManifest::fromJson(json::parse(text)), std::invalid_argument);
    }
    ASSERT_FALSE(debug.lines.empty());
    // The front line belongs to the first text of the list, so reordering the list changes what is
    // expected here.
    EXPECT_EQ(debug.lines.front(),
              "[FirmwareManifest] Error parsing manifest: \"version\" is not an integer");
}

TEST(FirmwareManifest, ValidityCompatibilityAndSizeTexts) {
    const FirmwareManifest good = FirmwareManifest::fromJson(json::parse(
        R"({"version":1,"versionString":"0.0.1","filename":"f","size":1,"checksum":"c","compatibleModels":[1,3]})"));
    EXPECT_TRUE(good.isValid());
    struct Invalid {
        const char* key;
        Json value;
    };
    // Each case starts from the valid manifest and spoils one key, so a failure points at that key
    // alone. The JSON round trip also shows that an invalid manifest can still be read; being
    // readable and being valid are separate checks.
    for (const Invalid& c :
         {Invalid{"version", 0}, Invalid{"versionString", ""}, Invalid{"filename", ""},
          Invalid{"checksum", ""}, Invalid{"size", 0}, Invalid{"size", -5}}) {
        Json j = good.toJson();
        j[c.key] = c.value;
        EXPECT_FALSE(FirmwareManifest::fromJson(j).isValid()) << c.key;
    }
    EXPECT_TRUE(good.isCompatibleWithModel(3));
    EXPECT_FALSE(good.isCompatibleWithModel(2));
    // An unknown model counts as incompatible.
    EXPECT_FALSE(good.isCompatibleWithModel(std::nullopt));
    EXPECT_EQ(good.formattedVersion(), "v0.0.1");

    struct Size {
        std::int64_t bytes;
        const char* text;
    };
    // The unit is picked from the raw byte count before rounding, so 1048575 stays in KB and reads
    // 1024.0 KB, while one byte more reads 1.00 MB. 1280 bytes are exactly 1.25 KB and the half
    // rounds up to 1.3.
    for (const Size& c :
         {Size{0, "0 B"}, Size{1023, "1023 B"}, Size{1024, "1.0 KB"}, Size{1280, "1.3 KB"},
          Size{1048575, "1024.0 KB"}, Size{1048576, "1.00 MB"}, Size{1572864, "1.50 MB"}}) {
        FirmwareManifest m = good;
        m.size = c.bytes;
        EXPECT_EQ(m.formattedSize(), c.text) << c.bytes;
    }
}

TEST(OtaStatus, DerivedTexts) {
    // The clock must be installed before the status is made, because starting without a given
    // start time takes the current one.
    FakeClock clock;
    ScopedClock scoped(clock);
    OtaStatus s = OtaStatus::starting(std::nullopt, "1.1.0", 8000, 2);
    EXPECT_EQ(s.startTime, clock.now());
    EXPECT_EQ(s.progressText(), "0.0%");
    EXPECT_EQ(s.chunkProgressText(), "0 of 2");
    // Members not passed to copyWith keep their values: the total stays 8000, so 3000 bytes give
    // 3000 / 8000 = 0.375.
    s = s.copyWith(OtaPhase::transferring, 3000, 1);
    EXPECT_DOUBLE_EQ(s.progress(), 0.375);
    EXPECT_EQ(s.progressText(), "37.5%");
    EXPECT_EQ(s.chunkProgressText(), "1 of 2");
    EXPECT_EQ(s.toString(),
              "OtaStatus(phase: Transferring firmware..., progress: 37.5%, chunk: 1 of 2)");
    // 9000 of 8000 bytes would be 1.125; progress is capped at 1.
    EXPECT_EQ(s.copyWith(std::nullopt, 9000).progress(), 1.0);
    // From the byte counts, rounded once: 2300 of 8000 is 28.75 %, which the doubles' quotient
    // puts below the half; bytes beyond the image read as all of it.
    EXPECT_EQ(s.copyWith(std::nullopt, 2300).progressText(), "28.8%");
    EXPECT_EQ(s.copyWith(std::nullopt, 9000).progressText(), "100.0%");

    EXPECT_EQ(OtaStatus::idle().progressText(), "0.0%");
    // With no chunks to count the text is empty, not "0 of 0".
    EXPECT_EQ(OtaStatus::idle().chunkProgressText(), "");
    EXPECT_EQ(OtaStatus::idle().elapsedText(), "--:--");

    struct Elapsed {
        int seconds;
        const char* text;
    };
    const OtaStatus started = OtaStatus::preparing("1.1.0");
    const DateTime t0 = clock.now();
    // Minutes do not roll over into hours, so 3600 seconds read 60:00. A clock set back behind the
    // start gives 00:00 and no negative time.
    for (const Elapsed& c : {Elapsed{0, "00:00"}, Elapsed{59, "00:59"}, Elapsed{125, "02:05"},
                             Elapsed{3600, "60:00"}, Elapsed{-5, "00:00"}}) {
        // Each time is set from the fixed t0, so the cases do not add up. The same status object
        // gives a new text each time because elapsedText reads the clock when called.
        clock.set(t0.add(std::chrono::seconds(c.seconds)));
        EXPECT_EQ(started.elapsedText(), c.text) << c.seconds;
    }
}

TEST(OtaStatus, PhasesLabelsAndConstructors) {
    struct Case {
        OtaPhase phase;
        const char* label;
        const char* text;
        bool inProgress;
    };
    const Case cases[] = {
        {OtaPhase::idle, "Ready", "OtaPhase.idle", false},
        {OtaPhase::preparing, "Preparing...", "OtaPhase.preparing", true},
        {OtaPhase::starting, "Starting update...", "OtaPhase.starting", true},
        {OtaPhase::transferring, "Transferring firmware...", "OtaPhase.transferring", true},
        {OtaPhase::finalizing, "Finalizing...", "OtaPhase.finalizing", true},
        {OtaPhase::complete, "Complete", "OtaPhase.complete", false},
        {OtaPhase::error, "Error", "OtaPhase.error", false},
    };
    // Both ends of an update, complete and error, count as not in progress, just like idle.
    for (const Case& c : cases) {
        EXPECT_EQ(label(c.phase), c.label);
        EXPECT_EQ(enumText(c.phase), c.text);
        OtaStatus s;
        s.phase = c.phase;
        EXPECT_EQ(s.isInProgress(), c.inProgress) << c.text;
    }
    const DateTime t = DateTime::local(2024, 5, 1, 10);
    const OtaStatus error = OtaStatus::error("boom", t);
    EXPECT_EQ(error.errorMessage, "boom");
    EXPECT_EQ(error.startTime, t);
    // An error status made this way carries no firmware version, whereas a complete one names the
    // version installed.
    EXPECT_FALSE(error.firmwareVersion);
    const OtaStatus complete = OtaStatus::complete(t, "1.1.0");
    EXPECT_EQ(complete.firmwareVersion, "1.1.0");
    EXPECT_EQ(complete.totalChunks, 0);
}

}  // namespace
}  // namespace korvex
