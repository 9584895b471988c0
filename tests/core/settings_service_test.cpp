/*
 * Checks the settings service against a real INI file in a temporary folder and a fake credential
 * store. Ordinary preferences live in the file, where missing or unreadable entries fall back to
 * defaults; the station password belongs in the credential store, and a plain copy found in the
 * file is moved there. A new service is built for nearly every step, so what one step leaves for
 * the next must have gone through the file or the store. Password calls answer through callbacks,
 * so the tests run the event loop until the answer is in.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QObject>
#include <QSettings>
#include <memory>
#include <optional>

#include "core/settings/preferences.h"
#include "core/settings/settings_service.h"
#include "support/fake_credential_store.h"
#include "support/log_capture.h"
#include "support/test_support.h"

namespace korvex {
namespace {

using test::FakeCredentialStore;

// Each test gets a folder and a credential store of its own. Both are members, so they outlive the
// services, which hold a plain pointer to the store.
class SettingsServiceTest : public ::testing::Test {
protected:
    QString iniPath() const { return QString::fromStdString(dir_.path("prefs.ini")); }
    // Builds a new service on each call, so a value set through one call and read through the next
    // has really been written out.
    SettingsService service() { return SettingsService(iniPath(), &keyring_); }

    // A preferences file as an older version of the program left it.
    void writeIni(const char* text) {
        // Truncate drops what an earlier call wrote, so a test can replace the file for each case.
        // A failed ASSERT here ends only this helper, not the calling test.
        QFile file(iniPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    // Looks at the raw entry behind the service's back, without defaults or conversions. A missing
    // key gives an invalid QVariant.
    QVariant stored(const char* key) const {
        return QSettings(iniPath(), QSettings::IniFormat).value(key);
    }

    // Runs one password call to completion.
    SecretResult getPassword() {
        // Stays empty until the callback runs, which tells an answer that failed from no answer
        // yet. The service is a temporary that is gone before the wait starts, so the answer must
        // not depend on it.
        std::optional<SecretResult> out;
        service().getStaPassword(nullptr, [&](const SecretResult& r) { out = r; });
        EXPECT_TRUE(test::waitUntil([&] { return out.has_value(); }));
        test::drainEvents();  // lets a migration that follows the answer finish
        return out.value_or(SecretResult{});
    }
    // The store is a parameter so that a test can pass null for a machine without protected
    // storage.
    SecretResult setPassword(const std::string& password, CredentialStore* store) {
        std::optional<SecretResult> out;
        SettingsService(iniPath(), store)
            .setStaPassword(password, nullptr, [&](const SecretResult& r) { out = r; });
        EXPECT_TRUE(test::waitUntil([&] { return out.has_value(); }));
        // After a timeout this returns a default result instead of reading an empty optional; the
        // EXPECT above has already recorded the failure.
        return out.value_or(SecretResult{});
    }

    test::TempFolder dir_;
    FakeCredentialStore keyring_;
};

TEST_F(SettingsServiceTest, FreshInstallationGivesTheDefaults) {
    const auto s = service();
    EXPECT_EQ(s.getConnectionMode(), NetworkMode::direct);
    EXPECT_EQ(s.getIpAddress(), "192.168.4.1");
    EXPECT_EQ(s.getPort(), 10901);
    EXPECT_EQ(s.getLedBrightness(), 75);
    EXPECT_EQ(s.getStaSsid(), "");
    // Positions are optional, so one never saved can be told apart from one saved at the origin.
    EXPECT_FALSE(s.getShotInfoPosition());
    EXPECT_FALSE(s.loadFullscreenShotInfoPosition());
    EXPECT_FALSE(s.getImmersiveTooltipShown());
    EXPECT_TRUE(s.getRequirePin());
    EXPECT_FALSE(s.getSafetyGuidelinesAccepted());
    EXPECT_FALSE(s.wasHandednessAsked("p1"));
    EXPECT_FALSE(s.getLastAutoBackupTime());
    EXPECT_FALSE(QFile::exists(iniPath())) << "reading must not create the store";
}

TEST_F(SettingsServiceTest, WrittenValuesReadBackThroughAFreshService) {
    {
        // The block ends the writing service before the reading one is made.
        auto s = service();
        ASSERT_TRUE(s.setConnectionMode(NetworkMode::lan));
        ASSERT_TRUE(s.saveConnectionSettings("10.0.0.7", 12345));
        // Zero is a real brightness and must not be taken for a missing value, which would give
        // 75.
        ASSERT_TRUE(s.saveLedBrightness(0));
        // The comma and the non-ASCII letter are there because an INI file treats commas as list
        // separators and has its own escapes for such letters.
        ASSERT_TRUE(s.setStaSsid("Range, hall 2 \xC3\xBC"));
        ASSERT_TRUE(s.saveShotInfoPosition(QPointF(12.5, -3.25)));
        // An x of 0 is a coordinate like any other and must not read as missing.
        ASSERT_TRUE(s.saveFullscreenShotInfoPosition(QPointF(0, 640)));
        ASSERT_TRUE(s.setImmersiveTooltipShown());
        ASSERT_TRUE(s.setRequirePin(false));
        ASSERT_TRUE(s.setSafetyGuidelinesAccepted());
        ASSERT_TRUE(s.setHandednessAsked("player-a"));
    }
    const auto s = service();
    EXPECT_EQ(s.getConnectionMode(), NetworkMode::lan);
    EXPECT_EQ(stored("connection_mode").toString(), "lan");
    EXPECT_EQ(s.getIpAddress(), "10.0.0.7");
    EXPECT_EQ(s.getPort(), 12345);
    EXPECT_EQ(s.getLedBrightness(), 0);
    EXPECT_EQ(s.getStaSsid(), "Range, hall 2 \xC3\xBC");
    EXPECT_EQ(s.getShotInfoPosition(), QPointF(12.5, -3.25));
    EXPECT_EQ(s.loadFullscreenShotInfoPosition(), QPointF(0, 640));
    EXPECT_TRUE(s.getImmersiveTooltipShown());
    EXPECT_FALSE(s.getRequirePin());
    EXPECT_TRUE(s.getSafetyGuidelinesAccepted());
    EXPECT_TRUE(s.wasHandednessAsked("player-a"));
    EXPECT_FALSE(s.wasHandednessAsked("player-b")) << "each player has a flag of their own";
}

TEST_F(SettingsServiceTest, AddressPlanAndPeerCheckKeyDefaultAndChange) {
    EXPECT_EQ(service().getAddressPlan(), AddressPlan{});
    EXPECT_EQ(service().getAddressPlan().targetAccessPointAddress, "192.168.4.1");
    EXPECT_EQ(service().getAddressPlan().targetWiredNetworkPrefix, "10.10.10.");
    EXPECT_EQ(service().getPeerCheckKey(), "korvex-peer-check-v1");

    AddressPlan plan;
    plan.targetAccessPointAddress = "192.168.7.1";
    plan.targetWiredNetworkPrefix = "10.20.30";  // stored with its dot
    // The private prefix also lacks its closing dot here and comes back as "172.16.", so a host
    // number can be appended directly.
    plan.laneAddressPlan = {.laneZeroHost = 50,
                            .wiredUpperHost = 90,
                            .privateNetworkPrefix = "172.16",
                            .privateUpperHost = 240};
    ASSERT_TRUE(service().setAddressPlan(plan));
    ASSERT_TRUE(service().setPeerCheckKey("range-7 key"));
    const AddressPlan read = service().getAddressPlan();
    EXPECT_EQ(read.targetAccessPointAddress, "192.168.7.1");
    EXPECT_EQ(read.targetWiredNetworkPrefix, "10.20.30.");
    EXPECT_EQ(read.laneAddressPlan.laneZeroHost, 50);
    EXPECT_EQ(read.laneAddressPlan.wiredUpperHost, 90);
    EXPECT_EQ(read.laneAddressPlan.privateNetworkPrefix, "172.16.");
    EXPECT_EQ(read.laneAddressPlan.privateUpperHost, 240);
    EXPECT_EQ(service().getPeerCheckKey(), "range-7 key");
    // The access point is also the host dialled when none was chosen.
    EXPECT_EQ(service().getIpAddress(), "192.168.7.1");
}

TEST_F(SettingsServiceTest, UnreadableAddressPlanPartsKeepTheirDefaults) {
    // Each part is judged by itself: the one good prefix is kept while its neighbours fall back.
    // Empty text counts as missing, and 300 and -1 lie outside the range accepted for a host
    // number.
    writeIni(
        "[General]\ntarget_access_point_address=\ntarget_wired_network_prefix=10.1.2.\n"
        "lane_zero_host=300\nlane_wired_upper_host=abc\nlane_private_upper_host=-1\n"
        "peer_check_key=\n");
    AddressPlan expected;
    expected.targetWiredNetworkPrefix = "10.1.2.";
    EXPECT_EQ(service().getAddressPlan(), expected);
    EXPECT_EQ(service().getPeerCheckKey(), "korvex-peer-check-v1");
}

TEST_F(SettingsServiceTest, ConnectionModeTexts) {
    // "sta" and "ap" are accepted as other spellings of range and direct. The match is
    // case-sensitive, so "LAN" is unknown and, like other unknown text, gives direct.
    const std::pair<const char*, NetworkMode> cases[] = {
        {"lan", NetworkMode::lan},       {"range", NetworkMode::range},
        {"sta", NetworkMode::range},     {"direct", NetworkMode::direct},
        {"ap", NetworkMode::direct},     {"LAN", NetworkMode::direct},
        {"", NetworkMode::direct},       {"wired", NetworkMode::direct},
    };
    for (const auto& [text, mode] : cases) {
        // The temporary QSettings is destroyed at the end of this statement and writes the file
        // then, before the service below reads it.
        QSettings(iniPath(), QSettings::IniFormat).setValue("connection_mode", text);
        EXPECT_EQ(service().getConnectionMode(), mode) << text;
    }
}

// What older versions (or another platform's typed store) left under the keys.
TEST_F(SettingsServiceTest, ValuesLeftInOtherFormsAreReadOrFallBack) {
    // Numbers, flags and coordinates arrive in various text forms. "60.0" is accepted as 60, TRUE
    // in any case, and quoted blanks around 7.5 are trimmed, but "yes" is no flag. One bad
    // coordinate discards the whole position.
    writeIni(
        "[General]\n"
        "connection_port=10902\n"
        "led_brightness=60.0\n"
        "require_player_pin=0\n"
        "safety_guidelines_accepted=TRUE\n"
        "immersive_mode_tooltip_shown=yes\n"
        "shot_info_position_x=12\n"
        "shot_info_position_y=\" 7.5 \"\n"
        "fullscreen_shot_info_position_x=abc\n"
        "fullscreen_shot_info_position_y=1\n"
        "auto_backup_last_timestamp=1714557600000\n"
        "connection_ip_address=10.1.2.3\n");
    const auto s = service();
    EXPECT_EQ(s.getPort(), 10902);
    EXPECT_EQ(s.getLedBrightness(), 60);
    EXPECT_FALSE(s.getRequirePin());
    EXPECT_TRUE(s.getSafetyGuidelinesAccepted());
    EXPECT_FALSE(s.getImmersiveTooltipShown()) << "an unreadable flag takes its default";
    EXPECT_EQ(s.getShotInfoPosition(), QPointF(12, 7.5));
    EXPECT_FALSE(s.loadFullscreenShotInfoPosition()) << "an unreadable coordinate is missing";
    // An ASSERT, since the next lines dereference the optional.
    ASSERT_TRUE(s.getLastAutoBackupTime());
    EXPECT_EQ(s.getLastAutoBackupTime()->millisecondsSinceEpoch(), 1714557600000);
    EXPECT_FALSE(s.getLastAutoBackupTime()->isUtc());
    EXPECT_EQ(s.getIpAddress(), "10.1.2.3");

    // Out-of-form numbers are replaced by the default, not rounded or clamped: 10901.5 becomes
    // neither 10902 nor an error.
    writeIni("[General]\nconnection_port=10901.5\nled_brightness=99999999999\n");
    EXPECT_EQ(service().getPort(), 10901) << "a fraction is no port";
    EXPECT_EQ(service().getLedBrightness(), 75) << "out of int range";
}

TEST(PreferenceConversions, TypedValuesTable) {
    // One stored value and what each of the four conversions makes of it; nullopt means that the
    // conversion refuses it.
    struct Case {
        QVariant value;
        std::optional<bool> asBool;
        std::optional<long long> asInt;
        std::optional<double> asDouble;
        std::optional<std::string> asString;
    };
    // Only 0, 1 and the words true and false make a bool, and a bool converts to nothing else.
    // Integers accept a fraction of zero, so 75.0 and "3.0" pass while 0.5 and 1e300 do not.
    // Not-a-number and infinity are refused as numbers but keep their text. A list has no single
    // value and is refused throughout.
    const Case cases[] = {
        {QVariant(true), true, std::nullopt, std::nullopt, std::nullopt},
        {QVariant(1), true, 1, 1.0, "1"},
        {QVariant(0), false, 0, 0.0, "0"},
        {QVariant(2), std::nullopt, 2, 2.0, "2"},
        {QVariant(qlonglong(1714557600000)), std::nullopt, 1714557600000, 1714557600000.0,
         "1714557600000"},
        {QVariant(75.0), std::nullopt, 75, 75.0, "75.0"},
        {QVariant(0.5), std::nullopt, std::nullopt, 0.5, "0.5"},
        {QVariant(qQNaN()), std::nullopt, std::nullopt, std::nullopt, "NaN"},
        {QVariant(1e300), std::nullopt, std::nullopt, 1e300, "1e+300"},
        {QVariant(QString("true")), true, std::nullopt, std::nullopt, "true"},
        {QVariant(QString(" False ")), false, std::nullopt, std::nullopt, " False "},
        {QVariant(QString("1")), true, 1, 1.0, "1"},
        {QVariant(QString("-42")), std::nullopt, -42, -42.0, "-42"},
        {QVariant(QString("3.0")), std::nullopt, 3, 3.0, "3.0"},
        {QVariant(QString("inf")), std::nullopt, std::nullopt, std::nullopt, "inf"},
        {QVariant(QString("")), std::nullopt, std::nullopt, std::nullopt, ""},
        {QVariant(QByteArray("10901")), std::nullopt, 10901, 10901.0, "10901"},
        {QVariant(QStringList{"a", "b"}), std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {QVariant(), std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // An invalid QVariant may have no type name, and building a std::string from a null
        // pointer is undefined, hence the fallback below.
        const char* type = c.value.typeName();
        SCOPED_TRACE(c.value.toString().toStdString() + " (" + (type ? type : "invalid") + ")");
        EXPECT_EQ(preferences::toBool(c.value), c.asBool);
        EXPECT_EQ(preferences::toInt(c.value), c.asInt);
        EXPECT_EQ(preferences::toDouble(c.value), c.asDouble);
        EXPECT_EQ(preferences::toString(c.value), c.asString);
    }
}

TEST_F(SettingsServiceTest, OnlyOneCoordinateIsNoPosition) {
    QSettings(iniPath(), QSettings::IniFormat).setValue("shot_info_position_x", 10.0);
    EXPECT_FALSE(service().getShotInfoPosition());
}

TEST_F(SettingsServiceTest, BackupTimeIsStoredAsWholeMilliseconds) {
    // 123 milliseconds and 999 microseconds: the odd microseconds are cut off, not rounded up, so
    // it reads back as 123 and not 124.
    const DateTime time = DateTime::local(2024, 5, 1, 10, 30, 0, 123, 999);
    ASSERT_TRUE(service().setLastAutoBackupTime(time));
    EXPECT_EQ(stored("auto_backup_last_timestamp").toLongLong(), time.millisecondsSinceEpoch());
    EXPECT_EQ(service().getLastAutoBackupTime(), DateTime::local(2024, 5, 1, 10, 30, 0, 123));
}

TEST_F(SettingsServiceTest, AStoreThatCannotBeWrittenReportsFalse) {
    // The store's folder is a plain file, so nothing can be created beneath it.
    QFile blocker(QString::fromStdString(dir_.path("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SettingsService s(blocker.fileName() + "/prefs.ini", &keyring_);
    EXPECT_FALSE(s.setSafetyGuidelinesAccepted());
    EXPECT_FALSE(s.saveConnectionSettings("10.0.0.1", 1));
    // The same service must not go on showing a value it failed to store.
    EXPECT_FALSE(s.getSafetyGuidelinesAccepted());
}

TEST_F(SettingsServiceTest, PasswordLivesInProtectedStorageOnly) {
    // Set up before the first password call so that everything logged during the test is searched
    // at the end.
    test::LogCapture logs;
    const std::string secret = "s3cret-\xE2\x82\xAC";
    EXPECT_TRUE(setPassword(secret, &keyring_).ok);
    EXPECT_EQ(keyring_.secrets["sta_setup_pwd"], secret);
    // The file is checked as well as the store, since a stray second copy in clear would not show
    // in the service's own answer.
    EXPECT_FALSE(stored("sta_setup_pwd").isValid());
    const auto read = getPassword();
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.value, secret);

    EXPECT_TRUE(setPassword("", &keyring_).ok);
    EXPECT_EQ(keyring_.secrets.count("sta_setup_pwd"), 0u) << "an empty password deletes it";
    EXPECT_EQ(getPassword().value, "");
    // Searches for the plain ASCII start only, so a log that escaped the later bytes would still
    // be caught.
    EXPECT_EQ(logs.read().find("s3cret"), std::string::npos);
}

TEST_F(SettingsServiceTest, PlainPasswordOfAnOlderVersionIsReadAndMoved) {
    writeIni("[General]\nsta_setup_pwd=oldpass\n");
    // The answer comes from the file first and the move follows it, which is why the helper runs
    // the event loop once more before the file is inspected.
    const auto read = getPassword();
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.value, "oldpass");
    EXPECT_EQ(keyring_.secrets["sta_setup_pwd"], "oldpass");
    EXPECT_FALSE(stored("sta_setup_pwd").isValid()) << "the clear copy is gone once moved";
    // With the file entry gone, this second read can only be answered by the credential store.
    EXPECT_EQ(getPassword().value, "oldpass");
}

TEST_F(SettingsServiceTest, PlainPasswordStaysWhileProtectedStorageFails) {
    writeIni("[General]\nsta_setup_pwd=oldpass\n");
    // Must be set before the read, because the read itself starts the move.
    keyring_.failing = true;
    const auto read = getPassword();
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.value, "oldpass");
    EXPECT_EQ(stored("sta_setup_pwd").toString(), "oldpass") << "not removed before it is safe";

    // A failed write reports its error and leaves the older plain entry alone, neither replacing
    // nor deleting it.
    const auto written = setPassword("newpass", &keyring_);
    EXPECT_FALSE(written.ok);
    EXPECT_FALSE(written.error.empty());
    EXPECT_EQ(stored("sta_setup_pwd").toString(), "oldpass") << "never written in clear";
}

TEST_F(SettingsServiceTest, FailingProtectedStorageWithoutPlainValueIsAnError) {
    // With no plain copy to fall back on, the empty value alone would look like "no password set";
    // ok and the error text make the difference.
    keyring_.failing = true;
    const auto read = getPassword();
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.value, "");
    EXPECT_FALSE(read.error.empty());
}

TEST_F(SettingsServiceTest, WithoutProtectedStorageAPasswordIsNeverWritten) {
    // Without a store the call fails rather than falling back to the file.
    const auto written = setPassword("newpass", nullptr);
    EXPECT_FALSE(written.ok);
    EXPECT_FALSE(stored("sta_setup_pwd").isValid());
}

TEST_F(SettingsServiceTest, CallbackIsDroppedWhenItsContextIsGone) {
    keyring_.secrets["sta_setup_pwd"] = "x";
    bool called = false;
    // The context is destroyed before the event loop runs. Draining the events afterwards gives a
    // pending answer its chance to arrive; without that the check would pass for want of a
    // delivery.
    auto context = std::make_unique<QObject>();
    service().getStaPassword(context.get(), [&](const SecretResult&) { called = true; });
    context.reset();
    test::drainEvents();
    EXPECT_FALSE(called);
}

TEST_F(SettingsServiceTest, StartUpMovesAPlainPasswordOnlyOnceProtectedStorageHoldsIt) {
    using Move = SettingsService::PlainPasswordMove;
    struct Case {
        const char* name;
        const char* ini;
        bool keyringFails;
        // Null means that there is no such copy, here and in protectedAfter.
        const char* alreadyProtected;  // a copy in protected storage before the start
        Move outcome;
        const char* protectedAfter;
        bool plainLeft;
    };
    // In the third row both places hold a password: the protected one stays as it is, the plain
    // one is removed, and this still counts as moved. When the store fails, the plain copy remains
    // as the only one.
    const Case cases[] = {
        {"moved", "[General]\nsta_setup_pwd=oldpass\n", false, nullptr, Move::moved, "oldpass",
         false},
        {"keyring fails", "[General]\nsta_setup_pwd=oldpass\n", true, nullptr, Move::failed,
         nullptr, true},
        {"protected copy wins", "[General]\nsta_setup_pwd=oldpass\n", false, "newer", Move::moved,
         "newer", false},
        {"nothing to move", "[General]\nsta_setup_ssid=Range\n", false, nullptr,
         Move::nothingToMove, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture logs;
        writeIni(c.ini);
        // The store is shared by all rows, so its contents, write count and failure switch are set
        // again for each.
        keyring_.secrets.clear();
        keyring_.writes = 0;
        keyring_.failing = c.keyringFails;
        if (c.alreadyProtected)
            keyring_.secrets["sta_setup_pwd"] = c.alreadyProtected;

        std::optional<Move> out;
        service().movePlainStaPassword([&](Move m) { out = m; });
        ASSERT_TRUE(test::waitUntil([&] { return out.has_value(); }));
        EXPECT_EQ(*out, c.outcome);
        if (c.protectedAfter) {
            EXPECT_EQ(keyring_.secrets["sta_setup_pwd"], c.protectedAfter);
        } else {
            // Uses count because operator[] would insert an empty entry for a missing key.
            EXPECT_EQ(keyring_.secrets.count("sta_setup_pwd"), 0u);
        }
        EXPECT_EQ(stored("sta_setup_pwd").isValid(), c.plainLeft);
        // With nothing to move the store must not even be written to, which its contents alone
        // would not show.
        if (c.outcome == Move::nothingToMove) {
            EXPECT_EQ(keyring_.writes, 0);
        }
        EXPECT_EQ(logs.read().find("oldpass"), std::string::npos);
    }
}

TEST_F(SettingsServiceTest, AMalformedStoreIsNeverRewritten) {
    // Qt reads the entries it can of a file with a broken section header and reports it
    // malformed; writing it back would keep only those.
    const char* text = "[General\nsta_setup_pwd=oldpass\nconnection_port=10901\n";
    writeIni(text);
    test::LogCapture logs;
    std::optional<SettingsService::PlainPasswordMove> out;
    service().movePlainStaPassword([&](auto m) { out = m; });
    ASSERT_TRUE(test::waitUntil([&] { return out.has_value(); }));
    // Removing the plain entry would mean rewriting the file, so the move gives up and reports
    // failure.
    EXPECT_EQ(*out, SettingsService::PlainPasswordMove::failed);
    // The ordinary setters refuse as well, and say so by returning false.
    EXPECT_FALSE(service().setSafetyGuidelinesAccepted());
    EXPECT_FALSE(service().saveLedBrightness(50));

    QFile file(iniPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compared byte for byte, so a rewrite that merely tidied the broken header would fail too.
    EXPECT_EQ(file.readAll(), QByteArray(text));
    EXPECT_EQ(logs.read().find("oldpass"), std::string::npos);
}

}  // namespace
}  // namespace korvex
