#pragma once

#include <QObject>
#include <QString>

#include "core/theme/home_screen_theme_colors.h"

namespace korvex {

namespace theme_keys {
inline constexpr const char* kHomeScreenThemeMode = "home_screen_theme_mode";  // true: dark
inline constexpr const char* kDarkModeMigration = "dark_mode_migration_v2_5";
}  // namespace theme_keys

// Which of the scoring screen's two palettes is in force, kept in the preferences store across
// runs. Dark is the default: an installation that has not yet had the one-time migration is
// switched to dark once, whatever it chose before. Views connect to changed() and redraw.
//
// The store is a small local file, so initialize() and toggleTheme() do their work before they
// return; the start-up sequence may still run initialize() after the current event.
class ThemeService : public QObject {
    Q_OBJECT

public:
    // A service over the preferences store at iniPath (empty: the program's store).
    explicit ThemeService(QString iniPath = {}, QObject* parent = nullptr);

    // The program's service: the one installed with setInstance(), else one made on first use
    // over the program's store.
    static ThemeService& instance();
    static void setInstance(ThemeService* service);

    bool isDarkMode() const { return isDarkMode_; }
    bool isInitialized() const { return isInitialized_; }

    // Loads the stored choice and runs the one-time migration to dark; once per run. False when
    // the store failed: the failure is logged here and the service runs dark.
    bool initialize();
    // Switches the palette and stores the choice; a failed store switches it back.
    void toggleTheme();

    // Dark until initialised, then the stored choice.
    const HomeScreenThemeColors& homeScreenColors() const;

signals:
    // Every change, including a switch back after a failed store.
    void changed();

private:
    QString iniPath_;
    bool isDarkMode_ = false;
    bool isInitialized_ = false;
};

}  // namespace korvex
