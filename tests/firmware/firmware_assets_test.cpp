#include <gtest/gtest.h>

#include "firmware/firmware_assets.h"

namespace korvex {
namespace {

TEST(FirmwareAssets, OnlyPlainNamesNameAFileInTheFolder) {
    struct Case {
        const char* name;
        bool plain;
    };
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
    EXPECT_FALSE(firmware_assets::checksumMatches(expected, QByteArray("abd")));
    EXPECT_FALSE(firmware_assets::checksumMatches(QString(), bytes));
    EXPECT_FALSE(firmware_assets::checksumMatches(QStringLiteral("deadbeef"), bytes));
}

TEST(FirmwareAssets, EnvironmentPointsAtAnotherDataFolder) {
    const QByteArray previous = qgetenv(firmware_assets::kAssetsDirVariable);
    qputenv(firmware_assets::kAssetsDirVariable, "/opt/korvex/data/");
    EXPECT_EQ(firmware_assets::firmwareFolder(), QStringLiteral("/opt/korvex/data/firmware"));
    qunsetenv(firmware_assets::kAssetsDirVariable);
    EXPECT_TRUE(firmware_assets::assetsRoot().endsWith(QStringLiteral("/assets")));
    if (!previous.isNull())
        qputenv(firmware_assets::kAssetsDirVariable, previous);
}

}  // namespace
}  // namespace korvex
