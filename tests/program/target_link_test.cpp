// What the scoring screen's target link tells the rest of the program as composed: target
// discovery learns the address it connected to, and a receive buffer that overflowed reaches the
// application log.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>

#include "core/logging/app_logger.h"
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

}  // namespace
}  // namespace korvex::test
