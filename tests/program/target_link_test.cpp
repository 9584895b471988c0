// What the scoring screen's target link tells the rest of the program as composed: target
// discovery learns the address it connected to, a receive buffer that overflowed reaches the
// application log, and the status box tells a target that passed the peer check from one that
// has only named itself.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>

#include "core/logging/app_logger.h"
#include "device_controls/ui/connection_controls.h"
#include "discovery/discovery/network_scan_service.h"
#include "home/ui/home_screen.h"
#include "tour/tour_fixture.h"

namespace korvex::test {
namespace {

class TargetLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        tour.start();
        home = tour.openScoring(tour.addPlayer("Asha Verma", EventType::airRifle10m),
                                MatchMode::practice);
        ASSERT_NE(home, nullptr);
    }

    static bool known(const std::string& address) {
        const auto& ips = NetworkScanService::instance().knownDeviceIps();
        return std::find(ips.begin(), ips.end(), address) != ips.end();
    }

    Tour tour;
    HomeScreen* home = nullptr;
};

TEST_F(TargetLinkTest, DiscoveryLearnsTheConnectedTargetAndLeavesItAlone) {
    NetworkScanService& discovery = NetworkScanService::instance();
    EXPECT_FALSE(known("127.0.0.1"));
    tour.link(*home);
    // Each scan probes it first and sweeps its /24; no probe goes to it while it is linked.
    EXPECT_TRUE(known("127.0.0.1"));
    EXPECT_EQ(discovery.connectedIp(), std::optional<std::string>("127.0.0.1"));

    home->connection().disconnectByUser();
    ASSERT_TRUE(waitUntil([&] { return !home->connection().link().isConnected(); }));
    drainEvents();
    EXPECT_EQ(discovery.connectedIp(), std::nullopt);
    EXPECT_TRUE(known("127.0.0.1"));
}

// The application log in a folder of the test's own while it lives.
struct OwnLogFolder {
    OwnLogFolder() { AppLogger::setDocumentsFolder(folder.path()); }
    ~OwnLogFolder() { AppLogger::setDocumentsFolder(QString()); }
    QTemporaryDir folder;
};

TEST_F(TargetLinkTest, AReceiveBufferOverflowReachesTheApplicationLog) {
    OwnLogFolder logs;
    tour.link(*home);

    // An object that never closes: past the framer's 8192 characters it is thrown away.
    tour.emu.send(R"({"NAME":")" + QByteArray(9000, 'a'));
    ASSERT_TRUE(waitUntil([&] {
        AppLogger::waitForIdle();
        QFile log(AppLogger::appLogPath());
        return log.open(QIODevice::ReadOnly) && log.readAll().contains("Buffer overflow");
    }));
    QFile log(AppLogger::appLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("[CONNECTION] [ERROR] Buffer overflow: "));
    EXPECT_TRUE(text.contains("exceeded 8192 limit. Data discarded."));
    // The link goes on: the next object is read as usual.
    tour.fire(*home, 0.5, 0.5);
}

// How much of the status box is drawn in orange, and how much in green (hues, so the pulse's
// fading does not matter).
std::pair<int, int> orangeAndGreen(QWidget* box) {
    const QImage picture = box->grab().toImage();
    int orange = 0;
    int green = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y).toHsv();
            if (c.hsvSaturationF() < 0.45 || c.valueF() < 0.35)
                continue;
            orange += c.hsvHue() >= 22 && c.hsvHue() <= 45;
            green += c.hsvHue() >= 95 && c.hsvHue() <= 150;
        }
    return {orange, green};
}

TEST_F(TargetLinkTest, TheStatusBoxStaysOrangeUntilTheTargetPassesThePeerCheck) {
    auto* controls = home->findChild<device_controls::ConnectionControls*>();
    ASSERT_NE(controls, nullptr);
    QWidget* box = controls->findChild<QWidget*>(QStringLiteral("statusBox"));
    ASSERT_NE(box, nullptr);
    const QString name = tour.emu.targetName();
    ASSERT_FALSE(name.isEmpty());

    // The target names itself but its identity reply carries no marker yet: named, not verified.
    tour.emu.setMarkerAbsent();
    tour.link(*home);
    ASSERT_FALSE(home->connection().link().hardwareVerified());
    EXPECT_EQ(controls->statusLabel()->text(), name);
    auto [orange, green] = orangeAndGreen(box);
    EXPECT_GT(orange, 20);
    EXPECT_EQ(green, 0);

    // Its next identity reply carries the right marker: the check passes, the box turns green.
    tour.emu.setMarkerMode(emulator::MarkerMode::Computed);
    tour.emulatorControl(QStringLiteral("echo"));
    ASSERT_TRUE(waitUntil([&] { return home->connection().link().hardwareVerified(); }));
    drainEvents();
    EXPECT_EQ(controls->statusLabel()->text(), name);
    std::tie(orange, green) = orangeAndGreen(box);
    EXPECT_GT(green, 20);
    EXPECT_EQ(orange, 0);
}

}  // namespace
}  // namespace korvex::test
