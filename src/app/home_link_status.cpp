#include "app/home_link_status.h"

#include <QPointer>

#include "core/settings/settings_service.h"
#include "device/home/home_connection.h"
#include "device_controls/ui/connection_controls.h"
#include "home/ui/home_screen.h"
#include "match/match_session.h"

namespace korvex {

QWidget* makeHomeConnectionControls(HomeScreen& screen) {
    HomeConnection* c = &screen.connection();
    MatchSession* session = &screen.session();
    auto inputs = [c, session] {
        return device_controls::ConnectionControls::Inputs{
            .isConnected = c->isConnected(),
            .host = c->host(),
            .port = c->port(),
            .targetName = c->link().targetNameValue(),
            // Green only once the target passed the peer check: an identity reply alone names
            // it, and a foreign target names itself too before it is refused.
            .isVerified = c->link().hardwareVerified(),
            .isConnecting = c->isConnecting(),
            .isReceivingData = session->dataIndicatorOn(),
            .isReconnecting = c->link().isReconnecting()};
    };
    const SettingsService settings;
    auto* box =
        new device_controls::ConnectionControls(settings, settings.getAddressPlan(), inputs());
    box->setPanelBelow(screen.barsBlock());
    box->onSettingsChanged = [c](const std::string& host, int port) {
        c->updateConnectionSettings(host, port);
    };
    // The tap is the screen's: it opens the same connection menu as the app bar's badge.
    QPointer<HomeScreen> home(&screen);
    box->onTap = [home] {
        if (home)
            home->showConnectionQuickMenu();
    };
    // Every change the box shows reaches the screen through this one signal.
    QObject::connect(&screen, &HomeScreen::linkStateChanged, box,
                     [box, inputs] { box->setInputs(inputs()); });
    return box;
}

}  // namespace korvex
