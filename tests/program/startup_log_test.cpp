// The start-up as the program composes it writes the troubleshooting mode's stored state to
// app.log under MAIN, once the mode's service has read it.
#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <string>

#include "app/app_services.h"
#include "core/settings/preferences.h"
#include "database/database_helper.h"
#include "device_controls/advanced_features_service.h"
#include "support/log_capture.h"
#include "support/test_support.h"
#include "tour/tour_fixture.h"

namespace korvex::test {
namespace {

using device_controls::AdvancedFeaturesService;

TEST(StartupLog, TellsWhetherTheTroubleshootingModeIsUnlocked) {
    LogCapture logs;
    auto tour = std::make_unique<Tour>();
    // An unlocked mode stored by an earlier run, in this tour's own store (the program-wide
    // service would keep whichever store it met first in this process).
    TempFolder folder;
    const QString store = QString::fromStdString(folder.path("features.ini"));
    {
        Preferences p(store);
        ASSERT_TRUE(p.write(QString::fromLatin1(AdvancedFeaturesService::kUnlockedKey), true));
    }
    AdvancedFeaturesService features(store, tour->services().database());
    AdvancedFeaturesService::setInstance(&features);
    tour->start();
    // The program's screens keep the service: they go first.
    tour.reset();
    AdvancedFeaturesService::setInstance(nullptr);
    ASSERT_TRUE(features.isUnlocked());
    const std::string log = logs.read();
    const auto at = log.find("Advanced features service initialized - Unlocked: true");
    ASSERT_NE(at, std::string::npos) << log;
    // The start-up's own line, not the service's.
    const auto lineStart = log.rfind('\n', at);
    const std::string line =
        log.substr(lineStart == std::string::npos ? 0 : lineStart + 1, log.find('\n', at) - lineStart);
    EXPECT_NE(line.find("MAIN"), std::string::npos) << line;
}

}  // namespace
}  // namespace korvex::test
