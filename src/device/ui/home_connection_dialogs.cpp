/*
 * Ties four hooks of the connection logic to this folder's dialogs and the message bar. The hooks
 * share one guarded pointer to the parent, copied into each, and installing again replaces the
 * earlier ones.
 */
#include "device/ui/home_connection_dialogs.h"

#include <QPointer>
#include <QWidget>

#include "device/ui/connection_troubleshooting_dialog.h"
#include "device/ui/wifi_setup_dialog.h"
#include "ui/transient_message.h"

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
    // Orange, for the standard 4 s.
    hooks.showWarning = [over](const std::string& text) {
        // The message bar needs a widget to appear in, so a warning raised after the parent is
        // gone is dropped.
        if (over)
            showTransientMessage(over, QString::fromStdString(text),
                                 QColor::fromRgba(TransientMessage::kWarningBackground));
    };
}

}  // namespace korvex
