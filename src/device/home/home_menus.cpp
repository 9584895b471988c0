// What the connection menus do to the screen's connection state, and the Wi-Fi station set-up
// that moves a target from its own access point onto the range network.
#include <QPointer>

#include "device/console_text.h"
#include "device/debug_log.h"
#include "device/home/home_connection.h"

namespace korvex {

using device::debugLog;

namespace {

// Inner spaces survive: " My Net\n" becomes "My Net". The npos test must come before substr, which
// throws on a start past the end, so a text of whitespace alone gives an empty string, and
// applyWifiSetup takes that as a cancelled set-up.
std::string trimmed(const std::string& text) {
    const char* space = " \t\n\r\f\v";
    const auto first = text.find_first_not_of(space);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// Building the text through Json rather than by joining strings keeps it valid when a network name
// or password holds quotes or backslashes. command("STA_SAVE", 1) yields an object with the single
// key STA_SAVE and the number 1.
std::string command(const char* key, const Json& value) {
    Json object = Json::object();
    object[key] = value;
    return json::dump(object);
}

}  // namespace

// The menu may keep these callbacks longer than the screen lives, so each one holds a QPointer,
// which turns null when the screen is destroyed. Which actions are filled in depends on
// isConnected_ at the time of this call: connect only without a link, wifiSetup only with one.
QuickMenuActions HomeConnection::quickMenuActions(const std::optional<DeviceInfo>& info) {
    QuickMenuActions actions;
    QPointer<HomeConnection> self(this);
    if (!isConnected_) {
        actions.connect = [self] {
            // The menu was built while disconnected, but a link may have come up since, so the
            // state is tested again at the click.
            if (!self || self->disposed_ || self->isConnected_) return;
            self->lastConnectedHost_ = self->accessPoint();
            self->lastConnectedPort_ = self->options_.defaultPort;
            self->chooseTarget(self->accessPoint(), self->options_.defaultPort);
        };
    }
    actions.disconnect = [self] {
        if (self) self->disconnectByUser();
    };
    actions.modeChanged = [self](NetworkMode mode) {
        if (self) self->updateConnectionMode(mode);
    };
    actions.openSavedDevices = [self, info] {
        if (self) self->showConnectionDropdown(info);
    };
    actions.scan = [self] {
        if (self) self->scanAndConnect();
    };
    if (isConnected_) {
        actions.wifiSetup = [self] {
            if (self) self->showWifiSetupDialog();
        };
    }
    return actions;
}

// Works like quickMenuActions: sendWifiConfig stays empty without a link, because its text travels
// over that link.
DropdownActions HomeConnection::dropdownActions() {
    DropdownActions actions;
    QPointer<HomeConnection> self(this);
    actions.connectTo = [self](const std::string& host, int port) {
        if (self) self->chooseTarget(host, port);
    };
    actions.disconnect = [self] {
        if (self) self->disconnectByUser();
    };
    actions.scan = [self] {
        if (self) self->scanAndConnect();
    };
    if (isConnected_) {
        actions.sendWifiConfig = [self](const std::string& text) {
            if (!self || self->disposed_) return false;
            // A text the link did not write must not be reported as sent.
            if (!self->link_->sendRawCommand(text)) return false;
            // The text can carry the Wi-Fi password, so it is masked before it reaches the log.
            self->log("Sent: " + console::maskSecrets(text));
            return true;
        };
    }
    return actions;
}

void HomeConnection::showConnectionDropdown(const std::optional<DeviceInfo>& info) {
    if (disposed_ || !hooks_.showConnectionDropdown) return;
    hooks_.showConnectionDropdown(info, dropdownActions());
}

// The order matters: recovery and poll are stopped and the hold is set before the link drops, so a
// recovery triggered by the drop finds hold_ set and returns. The hold lasts until something
// clears it, as chooseTarget does.
void HomeConnection::disconnectByUser() {
    if (disposed_) return;
    cancelPhasedRecovery();
    stopBackgroundPoll();
    hold_ = Hold::userDisconnect;
    link_->disconnect();
    // Other code may run during the link call, so disposed_ is read again before the state is
    // touched.
    if (disposed_) return;
    isConnected_ = false;
    changed();
}

// Every deliberate choice of a target ends here. It lifts the hold left by an earlier disconnect
// and records the target as the last connected one before the connect succeeds, so a failed first
// attempt still gives recovery an address to retry.
void HomeConnection::chooseTarget(const std::string& host, int port) {
    if (disposed_) return;
    clearHold();
    host_ = host;
    port_ = port;
    lastConnectedHost_ = host;
    lastConnectedPort_ = port;
    changed();
    // A target chosen while another is connected replaces it.
    if (isConnected_) {
        link_->disconnect();
        if (disposed_) return;
        isConnected_ = false;
        changed();
    }
    connect();
}

void HomeConnection::scanAndConnect() {
    if (disposed_ || !hooks_.showScanDialog) return;
    QPointer<HomeConnection> self(this);
    hooks_.showScanDialog([self](std::optional<FoundTarget> chosen) {
        // An empty choice means the dialog closed without a pick, and the present connection is
        // left as it is.
        if (!self || self->disposed_ || !chosen) return;
        self->guarded("Scan choice", [&] { self->chooseTarget(chosen->address, chosen->port); });
    });
}

// Runs in three steps that each wait for a callback: read the stored password, show the dialog,
// apply the entry. The screen may be gone or disposed between them, so each callback tests that
// first.
void HomeConnection::showWifiSetupDialog() {
    if (disposed_) return;
    if (!isConnected_) {
        log("Connect to the target first, then set up WiFi.");
        return;
    }
    const std::string ssid = settings_.getStaSsid();
    QPointer<HomeConnection> self(this);
    settings_.getStaPassword(this, [self, ssid](const SecretResult& stored) {
        if (!self || self->disposed_) return;
        self->guarded("WiFi setup", [&] {
            if (!stored.ok)
                debugLog("[HomeScreen] Could not read the stored WiFi password: " + stored.error);
            WifiSetupRequest request;
            request.ssid = ssid;
            // A failed read does not stop the set-up; the dialog just starts with an empty
            // password.
            request.password = stored.ok ? stored.value : std::string();
            const std::optional<DeviceInfo>& info = self->link_->deviceInfo();
            // The generation is told by whether the device info names a model. With no device info
            // yet, the target counts as the older kind.
            request.currentGeneration = info && info->model.has_value();
            if (!self->hooks_.showWifiSetupDialog) return;
            // Kept by value for the second callback, so the commands sent later match what the
            // dialog was told even if the link's device info changes while it is open.
            const bool currentGeneration = request.currentGeneration;
            self->hooks_.showWifiSetupDialog(
                request, [self, currentGeneration](std::optional<WifiSetupEntry> entry) {
                    if (!self || self->disposed_ || !entry) return;
                    self->guarded("WiFi setup",
                                  [&] { self->applyWifiSetup(*entry, currentGeneration); });
                });
        });
    });
}

// Stores the network, sends it to the target, switches to range mode and then drops the link. Only
// the name is trimmed; the password goes out exactly as entered, since spaces can belong to it.
void HomeConnection::applyWifiSetup(const WifiSetupEntry& entry, bool currentGeneration) {
    const std::string name = trimmed(entry.ssid);
    if (name.empty()) {
        log("WiFi setup cancelled — SSID was empty.");
        return;
    }
    // Failing to store the name or password is only noted on the debug console; the target still
    // gets both.
    if (!settings_.setStaSsid(name)) debugLog("[HomeScreen] Could not store the WiFi name");
    settings_.setStaPassword(entry.password, this, [](const SecretResult& stored) {
        if (!stored.ok) debugLog("[HomeScreen] Could not store the WiFi password: " + stored.error);
    });

    const std::string quoted = "\"" + name + "\"";
    if (currentGeneration) {
        // Name and password precede STA_SAVE, and STA_REBOOT comes last because the reboot ends
        // the link that carries these commands.
        link_->sendRawCommand(command("STA_SSID", name));
        link_->sendRawCommand(command("STA_PWD", entry.password));
        link_->sendRawCommand(command("STA_SAVE", 1));
        link_->sendRawCommand(command("STA_REBOOT", 1));
        log("WiFi sent to ESP32 target — rebooting to join " + quoted + ".");
    } else {
        link_->sendRawCommand(command("WIFI_SSID", name));
        link_->sendRawCommand(command("WIFI_PWD", entry.password));
        log("WiFi saved to Arduino target — power-cycle it to join " + quoted + ".");
    }
    if (disposed_) return;

    // The mode changes before the link drops, so the recovery that follows takes the range phases
    // instead of redialling the access point.
    networkMode_ = NetworkMode::range;
    changed();
    if (!settings_.setConnectionMode(NetworkMode::range))
        debugLog("[HomeScreen] Could not store the connection mode");
    // Ends any poll or recovery begun under the old mode, so that its late answers are recognised
    // as stale.
    stopBackgroundPoll();
    cancelPhasedRecovery();
    // Not the user's "Disconnect": the target is on its way to the range network, and the
    // recovery that follows is how the station finds it there.
    link_->disconnect();
    if (disposed_) return;
    isConnected_ = false;
    changed();
    if (hooks_.showInformation)
        hooks_.showInformation(
            "Target joining WiFi",
            "The target is " +
                std::string(currentGeneration ? "rebooting" : "saving WiFi (power-cycle it now)") +
                " and will join " + quoted + ".\n\nNow connect this tablet to " + quoted +
                ", then it will appear in Range mode automatically.");
}

}  // namespace korvex
