/*
 * Lays out a title bar over an otherwise empty page and opens the help screen from its button. The
 * click hands the navigator a builder that creates the screen, colours it from the current theme
 * and wires its signals: going back pops the navigator, and a failed link is logged as a warning.
 */
#include "app/app_home_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/logging/app_logger.h"
#include "core/theme/theme_service.h"
#include "ui/navigator.h"
#include "ui/responsive.h"
#include "ui/screens/help_screen.h"

namespace korvex {

AppHomePage::AppHomePage(Navigator& navigator, UrlLauncher& launcher, QWidget* parent)
    : QWidget(parent), navigator_(navigator), launcher_(launcher) {
    setObjectName("appHomePage");
    const ResponsiveUtils sizes = responsiveUtilsFor(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QWidget(this);
    bar->setObjectName("titleBar");
    // A plain child widget does not paint its palette's window colour without this, so the bar's
    // grey would not show.
    bar->setAutoFillBackground(true);
    QPalette barPalette = bar->palette();
    barPalette.setColor(QPalette::Window, QColor(0x42, 0x42, 0x42));
    bar->setPalette(barPalette);
    auto* barLayout = new QHBoxLayout(bar);
    const int pad = static_cast<int>(sizes.mediumPadding());
    barLayout->setContentsMargins(pad, pad / 2, pad, pad / 2);
    auto* title = new QLabel("Korvex", bar);
    QFont titleFont("Times New Roman");
    titleFont.setPixelSize(static_cast<int>(sizes.subtitleSize()));
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    barLayout->addWidget(title);
    barLayout->addStretch();
    auto* help = new QPushButton("Help", bar);
    help->setObjectName("helpButton");
    help->setToolTip("Help and support");
    connect(help, &QPushButton::clicked, this, &AppHomePage::openHelp);
    barLayout->addWidget(help);
    layout->addWidget(bar);
    layout->addStretch();
}

void AppHomePage::openHelp() {
    // The builder captures these two pointers instead of the page, so it does not need the page to
    // exist when it runs.
    Navigator* nav = &navigator_;
    UrlLauncher* launcher = &launcher_;
    nav->push([nav, launcher]() -> QWidget* {
        auto* screen = new HelpScreen(*launcher);
        auto& theme = ThemeService::instance();
        screen->applyColors(HelpScreenColors::fromTheme(theme.homeScreenColors()));
        // With the screen as context the connection ends when the screen is deleted; otherwise the
        // next theme change would call into a dead screen.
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
