#include "device/ui/home_connection_dialogs.h"

#include <QPointer>
#include <QWidget>

#include "device/ui/connection_troubleshooting_dialog.h"
#include "device/ui/wifi_setup_dialog.h"

namespace korvex {

void installConnectionDialogs(HomeConnectionHooks& hooks, QWidget* parent) {
    QPointer<QWidget> over(parent);
    hooks.showTroubleshootingDialog = [over] { ConnectionTroubleshootingDialog::showFor(over); };
    hooks.showWifiSetupDialog = [over](const WifiSetupRequest& request,
                                       HomeConnectionHooks::Reply<WifiSetupEntry> done) {
        WifiSetupDialog::showFor(over, request, std::move(done));
    };
    hooks.showInformation = [over](const std::string& title, const std::string& text) {
        showInformationDialog(over, QString::fromStdString(title), QString::fromStdString(text));
    };
}

}  // namespace korvex
