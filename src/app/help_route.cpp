/*
 * Hands the navigator a factory that builds the help page and wires its colours, back control and
 * link failures, so a page is complete when it is returned.
 */
#include "app/help_route.h"

#include "core/logging/app_logger.h"
#include "core/theme/theme_service.h"
#include "ui/navigator.h"
#include "ui/screens/help_screen.h"

namespace korvex {

void openHelpScreen(Navigator& navigator, UrlLauncher& launcher) {
    Navigator* nav = &navigator;
    UrlLauncher* links = &launcher;
    nav->push([nav, links]() -> QWidget* {
        auto* screen = new HelpScreen(*links);
        auto& theme = ThemeService::instance();
        screen->applyColors(HelpScreenColors::fromTheme(theme.homeScreenColors()));
        // With the screen as context object, the connection ends when the page is destroyed, and a
        // later theme change cannot reach a dead page.
        QObject::connect(&theme, &ThemeService::changed, screen, [screen, &theme] {
            screen->applyColors(HelpScreenColors::fromTheme(theme.homeScreenColors()));
        });
        QObject::connect(screen, &HelpScreen::backRequested, nav, [nav] { nav->pop(); });
        QObject::connect(screen, &HelpScreen::linkLaunchFailed, screen, [](const QString& m) {
            AppLogger::log(m.toStdString(), "HELP", LogLevel::warning);
        });
        return screen;
    });
}

}  // namespace korvex
