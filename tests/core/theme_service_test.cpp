/*
 * Checks how ThemeService keeps the dark mode choice in an ini file: dark is forced on a store
 * without the migration mark, a marked choice is kept, and a store that cannot be written still
 * leaves a usable mode. The fixture gives a test its own folder, so seeded keys never reach
 * another test. Results are read from the service's getters, the count of changed signals, the
 * stored keys and the captured log.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>

#include "core/theme/theme_service.h"
#include "support/log_capture.h"

namespace korvex {
namespace {

class ThemeServiceTest : public ::testing::Test {
protected:
    QString iniPath() const { return QString::fromStdString(dir_.path("prefs.ini")); }
    // The temporary QSettings is destroyed at the end of the statement, which writes the value out
    // before a service opens the same path.
    void store(const char* key, bool value) {
        QSettings(iniPath(), QSettings::IniFormat).setValue(key, value);
    }
    // A missing key gives an invalid QVariant, whose toString() is empty and so fails a comparison
    // with "true".
    QVariant stored(const char* key) const {
        return QSettings(iniPath(), QSettings::IniFormat).value(key);
    }

    test::TempFolder dir_;
    test::LogCapture logs_;
};

TEST_F(ThemeServiceTest, BeforeInitialisationThePaletteIsDarkButTheModeReadsLight) {
    ThemeService service(iniPath());
    EXPECT_FALSE(service.isInitialized());
    EXPECT_FALSE(service.isDarkMode());
    EXPECT_EQ(service.homeScreenColors(), HomeScreenThemeColors::dark());
}

TEST_F(ThemeServiceTest, FirstRunIsMigratedToDark) {
    ThemeService service(iniPath());
    QSignalSpy changed(&service, &ThemeService::changed);
    service.initialize();
    EXPECT_TRUE(service.isInitialized());
    EXPECT_TRUE(service.isDarkMode());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(stored("home_screen_theme_mode").toString(), "true");
    EXPECT_EQ(stored("dark_mode_migration_v2_5").toString(), "true");
    // The logged flag is the mark as found at the start, so it reads false although the mark is
    // stored as true by now.
    EXPECT_NE(logs_.read().find("[THEME_SERVICE] [INFO] Theme service initialized - Dark mode: "
                                "true (migrated: false)\n"),
              std::string::npos);
}

TEST_F(ThemeServiceTest, AMigratedLightChoiceStays) {
    // Without this mark the stored light choice would be replaced by dark.
    store("dark_mode_migration_v2_5", true);
    store("home_screen_theme_mode", false);
    ThemeService service(iniPath());
    service.initialize();
    EXPECT_FALSE(service.isDarkMode());
    EXPECT_EQ(service.homeScreenColors(), HomeScreenThemeColors::light());
    EXPECT_NE(logs_.read().find("Dark mode: false (migrated: true)"), std::string::npos);
}

TEST_F(ThemeServiceTest, AnUnmigratedLightChoiceBecomesDarkOnceThenALaterChoiceStays) {
    store("home_screen_theme_mode", false);
    {
        ThemeService first(iniPath());
        first.initialize();
        EXPECT_TRUE(first.isDarkMode());
        first.toggleTheme();
        EXPECT_FALSE(first.isDarkMode());
    }
    // The first service is gone by now, so the light mode can only come from the store.
    ThemeService nextRun(iniPath());
    nextRun.initialize();
    EXPECT_FALSE(nextRun.isDarkMode());
    const std::string log = logs_.read();
    EXPECT_NE(log.find("[THEME_SERVICE] [INFO] Theme toggled to: Light mode\n"),
              std::string::npos);
}

TEST_F(ThemeServiceTest, InitialisingTwiceChangesNothing) {
    ThemeService service(iniPath());
    QSignalSpy changed(&service, &ThemeService::changed);
    service.initialize();
    service.toggleTheme();
    service.initialize();
    EXPECT_FALSE(service.isDarkMode());
    // One signal from the first initialize() and one from the toggle; the second initialize() adds
    // none.
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(ThemeServiceTest, AnUnwritableStoreStillGivesTheDarkPalette) {
    // A plain file stands where the folder would have to be, so prefs.ini cannot be created
    // beneath it.
    QFile blocker(QString::fromStdString(dir_.path("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ThemeService service(blocker.fileName() + "/prefs.ini");
    QSignalSpy changed(&service, &ThemeService::changed);
    service.initialize();
    EXPECT_TRUE(service.isInitialized());
    EXPECT_TRUE(service.isDarkMode());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_NE(logs_.read().find("[THEME_SERVICE] [ERROR] Failed to initialize theme service: "),
              std::string::npos);
}

TEST_F(ThemeServiceTest, AFailedToggleSwitchesBack) {
    ThemeService service(iniPath());
    service.initialize();
    // The store turns into something that cannot be written.
    ASSERT_TRUE(QFile::remove(iniPath()));
    // A folder now occupies the ini file's own path.
    ASSERT_TRUE(QDir().mkpath(iniPath()));
    // Attached after initialize(), so the one signal counted comes from the failed toggle alone.
    QSignalSpy changed(&service, &ThemeService::changed);
    service.toggleTheme();
    EXPECT_TRUE(service.isDarkMode());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_NE(logs_.read().find("[THEME_SERVICE] [ERROR] Failed to toggle theme: "),
              std::string::npos);
}

}  // namespace
}  // namespace korvex
