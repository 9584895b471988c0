/*
 * Keeps the dark or light choice in memory and in the settings store, and signals `changed` so
 * that views fetch their palette again. initialize loads the choice and toggleTheme flips and
 * saves it. initialize belongs first: until it has run, homeScreenColors returns the dark palette
 * whatever toggleTheme has set.
 */
#include "core/theme/theme_service.h"

#include <stdexcept>

#include "core/logging/app_logger.h"
#include "core/settings/preferences.h"

namespace korvex {

namespace {

constexpr const char* kTag = "THEME_SERVICE";

// Returns a reference to the pointer, so instance() reads and setInstance() replaces the same
// slot.
ThemeService*& installed() {
    static ThemeService* service = nullptr;
    return service;
}

const char* boolText(bool value) { return value ? "true" : "false"; }

// Turns a failed write into an exception, so that each caller handles it in its one catch block.
void writeOrThrow(Preferences& prefs, const char* key, bool value) {
    if (!prefs.write(key, value)) throw std::runtime_error(prefs.errorText().toStdString());
}

}  // namespace

ThemeService::ThemeService(QString iniPath, QObject* parent)
    : QObject(parent), iniPath_(std::move(iniPath)) {}

ThemeService& ThemeService::instance() {
    if (installed() != nullptr) return *installed();
    static ThemeService fallback;
    return fallback;
}

// Stores the pointer without taking ownership; null makes instance() return its fallback again.
void ThemeService::setInstance(ThemeService* service) { installed() = service; }

bool ThemeService::initialize() {
    if (isInitialized_)
        return true;
    bool ok = true;
    try {
        Preferences prefs(iniPath_);
        if (!prefs.isReadable()) throw std::runtime_error(prefs.errorText().toStdString());
        const bool migrated = prefs.readBool(theme_keys::kDarkModeMigration).value_or(false);
        if (migrated) {
            isDarkMode_ = prefs.readBool(theme_keys::kHomeScreenThemeMode).value_or(true);
        } else {
            // The first run stores dark over any earlier choice. The marker is written last, so if
            // the theme's write fails, the next start repeats the step.
            writeOrThrow(prefs, theme_keys::kHomeScreenThemeMode, true);
            writeOrThrow(prefs, theme_keys::kDarkModeMigration, true);
            isDarkMode_ = true;
        }
        isInitialized_ = true;
        AppLogger::log(std::string("Theme service initialized - Dark mode: ") +
                           boolText(isDarkMode_) + " (migrated: " + boolText(migrated) + ")",
                       kTag);
    } catch (const std::exception& e) {
        AppLogger::log(std::string("Failed to initialize theme service: ") + e.what(), kTag,
                       LogLevel::error);
        // A failure still leaves a usable dark theme. Being marked initialised, the service does
        // not try again on later calls, which return true.
        isDarkMode_ = true;
        isInitialized_ = true;
        ok = false;
    }
    emit changed();
    return ok;
}

void ThemeService::toggleTheme() {
    isDarkMode_ = !isDarkMode_;
    try {
        Preferences prefs(iniPath_);
        writeOrThrow(prefs, theme_keys::kHomeScreenThemeMode, isDarkMode_);
        AppLogger::log(std::string("Theme toggled to: ") + (isDarkMode_ ? "Dark" : "Light") +
                           " mode",
                       kTag);
    } catch (const std::exception& e) {
        AppLogger::log(std::string("Failed to toggle theme: ") + e.what(), kTag, LogLevel::error);
        // Undoes the flip so that memory does not keep a choice the store refused; `changed` is
        // emitted even then.
        isDarkMode_ = !isDarkMode_;
    }
    emit changed();
}

const HomeScreenThemeColors& ThemeService::homeScreenColors() const {
    if (!isInitialized_ || isDarkMode_) return HomeScreenThemeColors::dark();
    return HomeScreenThemeColors::light();
}

}  // namespace korvex
