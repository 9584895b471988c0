// The firmware update as a user meets it in the program as composed: the scoring screen linked to
// the stand-in target, the System sheet opened with a tap on the toolbar's System button, its
// firmware section naming the target's version and the stand-in's synthetic image (the program
// ships none), and an update started there running to its end (or to the failure the target
// gives) against the stand-in target's firmware receiver.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "device_controls/ui/system_controls_panel.h"
#include "firmware/firmware_assets.h"
#include "firmware/ota_service.h"
#include "firmware/ui/ota_confirm_dialog.h"
#include "firmware/ui/ota_update_section.h"
#include "home/ui/home_screen.h"
#include "tour/tour_fixture.h"

namespace korvex::test {
namespace {

using Fault = emulator::FirmwareReceiver::Fault;

class FirmwareUpdateTest : public ::testing::Test {
protected:
    // The scoring screen of a practice of `event`, linked to the stand-in target of hardware
    // model `model`.
    void openLinked(int model = 1, EventType event = EventType::airRifle10m) {
        tour.start();
        home = tour.openScoring(tour.addPlayer("Asha Verma", event), MatchMode::practice);
        ASSERT_NE(home, nullptr);
        tour.link(*home, model);
    }

    // The System sheet, opened as a user does: a tap on the toolbar's System button.
    device_controls::SystemControlsPanel* tapSystem() {
        auto* button = home->findChild<QAbstractButton*>(QStringLiteral("toolbarSystem"));
        if (!button || !button->isVisible() || !button->isEnabled())
            return nullptr;
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        drainEvents();
        return tour.shown<device_controls::SystemControlsPanel>();
    }

    OtaUpdateSection* firmwareSection() {
        auto* panel = tapSystem();
        return panel ? panel->findChild<OtaUpdateSection*>() : nullptr;
    }

    // The text of the section's label `name` while it shows; "" when it does not.
    static QString shownText(QWidget* section, const char* name) {
        auto* label = section->findChild<QLabel*>(QString::fromLatin1(name));
        return label && label->isVisibleTo(section) ? label->text() : QString();
    }

    // "UPDATE FIRMWARE", then "Start Update" in the confirmation.
    void startUpdate(OtaUpdateSection& section) {
        tour.click(QStringLiteral("UPDATE FIRMWARE"), &section);
        auto* confirm = tour.shown<OtaConfirmDialog>();
        ASSERT_NE(confirm, nullptr) << "no confirmation";
        tour.click(QStringLiteral("Start Update"), confirm);
    }

    static OtaService& ota() { return OtaService::instance(); }

    Tour tour;
    HomeScreen* home = nullptr;
};

// The program as installed carries no firmware image: a linked target with a model number is
// offered nothing (the fixture's pointer to the stand-in target's synthetic image is taken away,
// leaving the data folder the build copies beside the program).
TEST_F(FirmwareUpdateTest, TheProgramAsInstalledOffersNoUpdate) {
    qunsetenv(firmware_assets::kFirmwareDirVariable);
    openLinked();
    OtaUpdateSection* section = firmwareSection();
    ASSERT_NE(section, nullptr);
    EXPECT_FALSE(ota().manifest().has_value());
    EXPECT_EQ(shownText(section, "otaCurrentVersion"), "Current Version: v1.0.9");
    EXPECT_EQ(shownText(section, "otaNoManifest"), "No firmware manifest available");
    EXPECT_EQ(shownText(section, "otaUpdateAvailable"), "");
    EXPECT_EQ(tour.button(QStringLiteral("UPDATE FIRMWARE"), section, 0), nullptr);
    QDir folder(firmware_assets::firmwareFolder());
    EXPECT_TRUE(folder.entryList({QStringLiteral("*.bin"), QStringLiteral("manifest.json")},
                                 QDir::Files)
                    .isEmpty())
        << folder.path().toStdString();
}

// The stand-in target names its identity (model, firmware 1.0.9); its synthetic image is 1.1.0
// for models 1 to 3. A target without a model number is a legacy device.
struct IdentityCase {
    const char* name;
    std::optional<int> model;
    EventType event;        // one the model shoots
    const char* note;       // the section's line under the version
    bool offersUpdate;      // the update button shows, enabled
};

void PrintTo(const IdentityCase& c, std::ostream* os) {
    *os << c.name;
}

class FirmwareSectionIdentity : public FirmwareUpdateTest,
                                public ::testing::WithParamInterface<IdentityCase> {};

TEST_P(FirmwareSectionIdentity, NamesTheLinkedTargetsVersionAndTheOffer) {
    const IdentityCase& c = GetParam();
    if (c.model) {
        openLinked(*c.model, c.event);
    } else {
        // A legacy target: its identity carries no model number.
        tour.start();
        home = tour.openScoring(tour.addPlayer("Asha Verma", EventType::airRifle10m),
                                MatchMode::practice);
        ASSERT_NE(home, nullptr);
        tour.emu.setIdentityField("MODEL", std::nullopt);
        home->connection().dropdownActions().connectTo("127.0.0.1", tour.emu.port());
        ASSERT_TRUE(waitUntil([&] { return home->connection().link().deviceInfo().has_value(); }));
    }
    OtaUpdateSection* section = firmwareSection();
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(shownText(section, "otaCurrentVersion"), "Current Version: v1.0.9");
    const QString note = c.offersUpdate ? shownText(section, "otaUpdateAvailable")
                                        : shownText(section, "otaLegacyNote");
    EXPECT_EQ(note, QString::fromLatin1(c.note));
    QAbstractButton* update = tour.button(QStringLiteral("UPDATE FIRMWARE"), section, 0);
    EXPECT_EQ(update != nullptr && update->isEnabled(), c.offersUpdate);
}

INSTANTIATE_TEST_SUITE_P(
    Program, FirmwareSectionIdentity,
    ::testing::Values(
        IdentityCase{"model1", 1, EventType::airRifle10m, "Update available: v1.1.0", true},
        IdentityCase{"model2", 2, EventType::standardPistol25m, "Update available: v1.1.0", true},
        IdentityCase{"model3", 3, EventType::rifleProne50m, "Update available: v1.1.0", true},
        IdentityCase{"legacy", std::nullopt, EventType::airRifle10m,
                     "OTA updates not supported on legacy devices", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The System sheet's section titles, the firmware section's among them, as the program shows
// them: one size, one weight, one grey.
TEST_F(FirmwareUpdateTest, TheFirmwareTitleReadsAsTheSheetsOtherSectionTitles) {
    openLinked();
    auto* panel = tapSystem();
    ASSERT_NE(panel, nullptr);
    struct Look {
        int pixelSize;
        bool bold;
        QRgb ink;
        bool operator==(const Look&) const = default;
    };
    const auto lookOf = [panel](const QString& text) -> std::optional<Look> {
        for (QLabel* label : panel->findChildren<QLabel*>())
            if (label->text() == text && label->isVisibleTo(panel))
                return Look{QFontInfo(label->font()).pixelSize(), label->font().bold(),
                            label->palette().color(label->foregroundRole()).rgba()};
        return std::nullopt;
    };
    const std::optional<Look> power = lookOf(QStringLiteral("Power Controls"));
    ASSERT_TRUE(power);
    EXPECT_TRUE(power->bold);
    EXPECT_EQ(power->ink, 0xFF6B7280u);
    for (const char* title : {"Hardware Tests", "System Configuration", "Firmware Update"}) {
        SCOPED_TRACE(title);
        const std::optional<Look> look = lookOf(QString::fromLatin1(title));
        ASSERT_TRUE(look);
        EXPECT_EQ(look->pixelSize, power->pixelSize);
        EXPECT_EQ(look->bold, power->bold);
        EXPECT_EQ(look->ink, power->ink);
    }
}

TEST_F(FirmwareUpdateTest, AnUpdateStartedOnTheSystemSheetRunsToItsEnd) {
    openLinked();
    OtaUpdateSection* section = firmwareSection();
    ASSERT_NE(section, nullptr);
    startUpdate(*section);
    ASSERT_TRUE(waitUntil([] { return ota().status().phase == OtaPhase::complete; }, 10000))
        << ota().status().errorMessage.value_or("");
    drainEvents();
    EXPECT_EQ(shownText(section, "otaCompleteTitle"), "Update Complete!");
    EXPECT_EQ(shownText(section, "otaCompleteVersion"), "Firmware updated to 1.1.0");

    // The target took the synthetic image whole, with the manifest's version and checksum.
    const emulator::FirmwareReceiver& target = tour.emu.firmware();
    EXPECT_EQ(target.state(), emulator::FirmwareReceiver::State::Complete);
    QFile image(ota().firmwareFolder() + QStringLiteral("/synthetic-test-image-v1.1.0.bin"));
    ASSERT_TRUE(image.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.image(), image.readAll());
    EXPECT_EQ(target.version(), "1.1.0");

    // Dismiss returns the section to its idle view; the next identity reply names the new
    // version, which the section then reads as up to date.
    tour.click(QStringLiteral("Dismiss"), section);
    EXPECT_EQ(ota().status().phase, OtaPhase::idle);
    home->connection().link().sendRawCommand(R"({"ECHO":1})");
    ASSERT_TRUE(waitUntil([&] {
        return shownText(section, "otaCurrentVersion") == "Current Version: v1.1.0";
    }));
    EXPECT_EQ(shownText(section, "otaUpToDateText"), "Firmware is up to date");
}

// A failure of the target's side ends the update with the waiting step's message, shown in the
// section's error view with a Retry that asks again.
struct FailureCase {
    const char* name;
    Fault fault;
    int chunk;
    const char* message;
    // The target stays silent in this phase: the 5 s limit runs out (its handler called here).
    std::optional<OtaPhase> silentIn;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class FirmwareUpdateFailure : public FirmwareUpdateTest,
                              public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FirmwareUpdateFailure, ShowsTheTargetsFailure) {
    const FailureCase& c = GetParam();
    openLinked();
    tour.emu.firmware().setFault(c.fault, c.chunk);
    OtaUpdateSection* section = firmwareSection();
    ASSERT_NE(section, nullptr);
    startUpdate(*section);
    if (c.silentIn) {
        const OtaPhase phase = *c.silentIn;
        ASSERT_TRUE(waitUntil([phase] {
            return ota().status().phase == phase && ota().isChunkTimerActive();
        }));
        ota().onChunkTimeout();
    }
    // An OTA_ERROR sets an error at once; the update ends with the waiting step's own.
    ASSERT_TRUE(waitUntil(
        [] { return !ota().isRunning() && ota().status().phase == OtaPhase::error; }, 10000));
    drainEvents();
    EXPECT_EQ(shownText(section, "otaErrorTitle"), "Update Failed");
    EXPECT_EQ(shownText(section, "otaErrorMessage"), QString::fromLatin1(c.message));
    EXPECT_NE(tour.emu.firmware().state(), emulator::FirmwareReceiver::State::Complete);

    // Retry asks for confirmation again before anything is sent.
    QAbstractButton* retry = tour.button(QStringLiteral("Retry"), section);
    ASSERT_NE(retry, nullptr);
    ASSERT_TRUE(retry->isEnabled());
    retry->click();
    drainEvents();
    EXPECT_NE(tour.shown<OtaConfirmDialog>(), nullptr);
    EXPECT_EQ(ota().status().phase, OtaPhase::error);
}

INSTANTIATE_TEST_SUITE_P(
    Program, FirmwareUpdateFailure,
    ::testing::Values(
        FailureCase{"refusedStart", Fault::FailStart, 0, "Target did not respond to OTA_START",
                    std::nullopt},
        FailureCase{"silentStart", Fault::Silent, 0, "Target did not respond to OTA_START",
                    OtaPhase::starting},
        FailureCase{"refusedChunk", Fault::FailChunk, 1, "Chunk 1 not acknowledged", std::nullopt},
        FailureCase{"wrongAck", Fault::WrongAck, 1, "Chunk 1 not acknowledged", std::nullopt},
        FailureCase{"silentChunk", Fault::SilentChunk, 1, "Chunk 1 not acknowledged",
                    OtaPhase::transferring},
        FailureCase{"refusedEnd", Fault::FailEnd, 0, "OTA_COMPLETE not received", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvex::test
