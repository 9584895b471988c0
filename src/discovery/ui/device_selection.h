#pragma once

#include <QObject>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "device/device_info.h"
#include "discovery/discovery/discovered_device.h"

namespace korvex {

class ConnectionHandler;

// What the three ways of choosing a target need of the home screen's connection state.
class DeviceSelectionHost {
public:
    virtual ~DeviceSelectionHost() = default;
    virtual bool isScreenShown() const = 0;
    virtual bool isConnected() const = 0;
    virtual NetworkMode networkMode() const = 0;
    virtual std::string currentHost() const = 0;
    // The next connect's host and port, and the active target, all at once.
    virtual void setActiveTarget(const std::string& host, int port) = 0;
    // The screen's connect (never fails to its caller).
    virtual void connectToTarget() = 0;
    virtual void cancelPhasedRecovery() = 0;
    virtual void stopBackgroundPoll() = 0;
    // The link's user disconnect, finished when it returns.
    virtual void disconnectLink() = 0;
    virtual void markDisconnected() = 0;
    virtual void updateConnectionMode(NetworkMode mode) = 0;
    virtual void showConnectionDropdown(const std::optional<DeviceInfo>& info) = 0;
    virtual void showWifiSetupDialog() = 0;
    virtual void startBackgroundPoll() = 0;
};

// The six actions of the quick connection menu with what it shows; connect is offered only while
// disconnected and Wi-Fi set-up only while connected (an empty function is not offered).
struct ConnectionQuickMenuActions {
    std::string host;
    std::optional<DeviceInfo> deviceInfo;
    bool isConnected = false;
    NetworkMode networkMode = NetworkMode::direct;
    std::function<void()> connect;
    std::function<void()> disconnect;
    std::function<void(NetworkMode)> changeMode;
    std::function<void()> openSavedDevices;
    std::function<void()> scan;
    std::function<void()> wifiSetup;
};

// Opens the choosing dialogs. The widget form opens the real ones over a window; tests answer
// with their own.
class DeviceDialogs {
public:
    using Done = std::function<void(const std::optional<DiscoveredDevice>&)>;
    virtual ~DeviceDialogs() = default;
    virtual void showDevicePicker(const std::vector<DiscoveredDevice>& devices, Done done) = 0;
    virtual void showScanDialog(Done done) = 0;
    virtual void showAutoScanDialog(Done done) = 0;
    // The quick menu belongs to the device controls; until they exist nothing is shown.
    virtual void showConnectionQuickMenu(const ConnectionQuickMenuActions&) {}
};

// The real dialogs over `host`'s window, with the program's scan service and saved devices; the
// auto-scan dialog watches `link` for a reconnection.
class WidgetDeviceDialogs : public DeviceDialogs {
public:
    WidgetDeviceDialogs(QWidget* host, ConnectionHandler* link, AddressPlan plan = {});
    void showDevicePicker(const std::vector<DiscoveredDevice>& devices, Done done) override;
    void showScanDialog(Done done) override;
    void showAutoScanDialog(Done done) override;

private:
    QWidget* host_;
    ConnectionHandler* link_;
    AddressPlan plan_;
};

// The home screen's three ways of choosing a target: the quick menu's actions, the "Select
// Target" picker of auto-connect and the auto-scan popup of recovery. Each choice ends in the
// screen's connect with the chosen target as host and port. Neither dialog opens twice.
class DeviceSelection : public QObject {
public:
    DeviceSelection(DeviceSelectionHost& host, DeviceDialogs& dialogs, AddressPlan plan = {},
                    QObject* parent = nullptr);

    ConnectionQuickMenuActions quickMenuActions(const std::optional<DeviceInfo>& info);
    void showConnectionQuickMenu(const std::optional<DeviceInfo>& info);
    // done gets none at once while a picker is open.
    void showDiscoveredDevicePicker(const std::vector<DiscoveredDevice>& devices,
                                    DeviceDialogs::Done done);
    void showAutoScanPopup();

    bool isDevicePickerOpen() const { return isDevicePickerOpen_; }
    bool isAutoScanOpen() const { return isAutoScanOpen_; }

private:
    void takeTarget(const DiscoveredDevice& device);

    DeviceSelectionHost& host_;
    DeviceDialogs& dialogs_;
    AddressPlan plan_;
    bool isDevicePickerOpen_ = false;
    bool isAutoScanOpen_ = false;
};

}  // namespace korvex
