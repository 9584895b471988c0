/*
 * Clicks a theme toggle button wired to a ThemeService and checks its tooltip, icon turn,
 * messages, log and the stored preference. Each test gets its own service on an INI file in a
 * temporary folder, and they differ in when they call initialize(): never, before the button is
 * built, or after. Until that call a press is refused with a message; afterwards the button
 * follows the service.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include "core/theme/theme_service.h"
#include "support/log_capture.h"
#include "ui/theme/theme_toggle_button.h"
#include "ui/transient_message.h"

namespace korvex {
namespace {

class ThemeToggleButtonTest : public ::testing::Test {
protected:
    QString iniPath() const { return QString::fromStdString(dir_.path("prefs.ini")); }

    test::TempFolder dir_;
    test::LogCapture logs_;
    // Members are built in declaration order and this initialiser reads dir_ through iniPath(), so
    // dir_ must stay above it.
    ThemeService service_{iniPath()};
};

TEST_F(ThemeToggleButtonTest, RefusesUntilTheServiceIsReady) {
    ThemeToggleButton button(24, 8, Qt::white, &service_);
    button.show();
    EXPECT_EQ(button.toolTip(), "Switch to Dark Mode");
    QSignalSpy messages(&button, &ThemeToggleButton::transientMessage);
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages[0][0].toString(), "Theme service is loading...");
    EXPECT_EQ(messages[0][1].toInt(), 1000);
    // Said in the window's message bar, for the second the message lasts.
    TransientMessage* bar = TransientMessage::shownIn(&button);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), "Theme service is loading...");
    EXPECT_EQ(bar->durationMs(), 1000);
    EXPECT_FALSE(bar->isError());
    EXPECT_FALSE(service_.isDarkMode());
    // A second QSettings on the same file sees what was stored; the refused press must leave no
    // key behind.
    EXPECT_FALSE(QSettings(iniPath(), QSettings::IniFormat).contains("home_screen_theme_mode"));
}

TEST_F(ThemeToggleButtonTest, TapSwitchesStoresAndTurnsTheIcon) {
    // With nothing stored, initialize() puts the service in dark mode, so the button starts fully
    // turned at 1.0.
    service_.initialize();
    ThemeToggleButton button(24, 8, Qt::white, &service_);
    button.show();
    EXPECT_EQ(button.toolTip(), "Switch to Light Mode");
    EXPECT_EQ(button.turn(), 1.0);
    // The padding counts on both sides: 24 + 2 * 8 = 40.
    EXPECT_EQ(button.sizeHint(), QSize(40, 40));

    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_FALSE(service_.isDarkMode());
    EXPECT_EQ(button.toolTip(), "Switch to Dark Mode");
    EXPECT_EQ(QSettings(iniPath(), QSettings::IniFormat).value("home_screen_theme_mode").toString(),
              "false");
    EXPECT_EQ(button.turnAnimation().state(), QAbstractAnimation::Running);
    EXPECT_EQ(button.turnAnimation().direction(), QAbstractAnimation::Backward);
    EXPECT_NE(logs_.read().find(
                  "[THEME_TOGGLE] [INFO] Theme toggle button pressed - New mode: Light\n"),
              std::string::npos);

    // The second press reverses the turn, whether or not the first has run out.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(service_.isDarkMode());
    EXPECT_EQ(button.turnAnimation().direction(), QAbstractAnimation::Forward);
}

TEST_F(ThemeToggleButtonTest, FollowsChangesItDidNotMake) {
    ThemeToggleButton button(24, 8, {}, &service_);
    service_.initialize();  // start-up switches the service to dark after the button exists
    EXPECT_EQ(button.toolTip(), "Switch to Light Mode");
    EXPECT_EQ(button.turnAnimation().direction(), QAbstractAnimation::Forward);
    QImage image(button.sizeHint(), QImage::Format_ARGB32);
    button.resize(button.sizeHint());
    button.render(&image);  // paints without a valid colour of its own
}

}  // namespace
}  // namespace korvex
