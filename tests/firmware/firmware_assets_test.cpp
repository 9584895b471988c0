/*
 * Checks how firmware assets are named, verified and located. The name and checksum tests call
 * pure functions on fixed inputs, while the folder tests steer the lookup through two environment
 * variables. Those variables are state shared by the whole process, so the folder tests change
 * them through a scoped object that puts the old value back when its block ends, which keeps one
 * test from leaking into the next.
 */
#include <gtest/gtest.h>

#include "firmware/firmware_assets.h"

namespace korvex {
namespace {

TEST(FirmwareAssets, OnlyPlainNamesNameAFileInTheFolder) {
    struct Case {
        const char* name;
        bool plain;
    };
    // Two dots are refused as a whole name or as a path step, but "..image.bin" is an ordinary
    // name. Backslash and colon are refused as well as the slash, whatever the platform.
    const Case cases[] = {
        {"image.bin", true},
        {"image v1.1.0.bin", true},
        {"..image.bin", true},
        {"", false},
        {".", false},
        {"..", false},
        {"../image.bin", false},
        {"sub/image.bin", false},
        {"/etc/passwd", false},
        {"..\\image.bin", false},
        {"C:image.bin", false},
        {"image.bin:stream", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(firmware_assets::isPlainFileName(QString::fromUtf8(c.name)), c.plain) << c.name;
}

TEST(FirmwareAssets, ChecksumIsSha256HexInEitherCase) {
    const QByteArray bytes("abc");
    const QString expected =
        QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(firmware_assets::sha256Hex(bytes), expected);
    EXPECT_TRUE(firmware_assets::checksumMatches(expected, bytes));
    EXPECT_TRUE(firmware_assets::checksumMatches(expected.toUpper(), bytes));
    // One changed byte, an empty checksum and a checksum of the wrong length must all fail to
    // match.
    EXPECT_FALSE(firmware_assets::checksumMatches(expected, QByteArray("abd")));
    EXPECT_FALSE(firmware_assets::checksumMatches(QString(), bytes));
    EXPECT_FALSE(firmware_assets::checksumMatches(QStringLiteral("deadbeef"), bytes));
}

// Sets (or, for nullptr, unsets) an environment variable for the life of the object.
class ScopedVariable {
public:
    // The old value is read in the initialiser list, before the body overwrites it. The name
    // pointer is kept, not copied, so it must outlive the object.
    ScopedVariable(const char* name, const char* value) : name_(name), previous_(qgetenv(name)) {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~ScopedVariable() {
        // A null array means the variable was not set before, so it is removed again and not left
        // behind as an empty one.
        if (previous_.isNull())
            qunsetenv(name_);
        else
            qputenv(name_, previous_);
    }

private:
    const char* name_;
    QByteArray previous_;
};

TEST(FirmwareAssets, EnvironmentPointsAtAnotherDataFolder) {
    // The firmware variable takes precedence over the data folder, so it has to be unset for the
    // data folder to show in the result.
    const ScopedVariable noFirmwareFolder(firmware_assets::kFirmwareDirVariable, nullptr);
    {
        const ScopedVariable assets(firmware_assets::kAssetsDirVariable, "/opt/korvex/data/");
        EXPECT_EQ(firmware_assets::firmwareFolder(), QStringLiteral("/opt/korvex/data/firmware"));
    }
    const ScopedVariable noAssets(firmware_assets::kAssetsDirVariable, nullptr);
    EXPECT_TRUE(firmware_assets::assetsRoot().endsWith(QStringLiteral("/assets")));
    EXPECT_EQ(firmware_assets::firmwareFolder(), firmware_assets::assetsRoot() + "/firmware");
}

// The firmware folder moves on its own (the stand-in target's synthetic image), whatever the data
// folder; the data folder stays where it was.
TEST(FirmwareAssets, FirmwareVariablePointsAtAFirmwareFolderOfItsOwn) {
    const ScopedVariable assets(firmware_assets::kAssetsDirVariable, "/opt/korvex/data");
    const ScopedVariable firmware(firmware_assets::kFirmwareDirVariable, "/src/stand-in/firmware/");
    EXPECT_EQ(firmware_assets::firmwareFolder(), QStringLiteral("/src/stand-in/firmware"));
    EXPECT_EQ(firmware_assets::assetsRoot(), QStringLiteral("/opt/korvex/data"));
}

}  // namespace
}  // namespace korvex
