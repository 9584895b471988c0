#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/enums.h"
#include "core/models/hardware_preferences.h"
#include "core/models/shot.h"
#include "device/device_info.h"
#include "device/home/connection_ports.h"

namespace korvex {

// The choice made in the wrong-target dialog.
enum class WrongDeviceAction { disconnect, changeEvent };

// What the Wi-Fi station dialog starts with.
struct WifiSetupRequest {
    std::string ssid;             // the network name entered last time
    std::string password;         // the password entered last time (from protected storage)
    bool currentGeneration = false;  // the target reports a model number: it reboots by itself
};

// What the user confirmed with "Save & Apply" (the texts exactly as typed).
struct WifiSetupEntry {
    std::string ssid;
    std::string password;
};

// The actions of the connection drop-down with the saved devices.
struct DropdownActions {
    std::function<void(const std::string& host, int port)> connectTo;
    std::function<void()> disconnect;
    std::function<void()> scan;
    // Absent while no link is up. True when the link wrote the text.
    std::function<bool(const std::string& text)> sendWifiConfig;
};

// The actions of the quick connection menu, in the menu's order.
struct QuickMenuActions {
    std::function<void()> connect;  // absent while a link is up
    std::function<void()> disconnect;
    std::function<void(NetworkMode)> modeChanged;
    std::function<void()> openSavedDevices;
    std::function<void()> scan;
    std::function<void()> wifiSetup;  // absent while no link is up
};

// What the connection logic needs of the home screen that owns it. Every member may be left
// empty: queries then answer "nothing" (clock running, no event, no player), notices go nowhere
// and dialogs complete at once with no choice. Tests fill in what they watch.
struct HomeConnectionHooks {
    template <class T>
    using Reply = std::function<void(std::optional<T>)>;

    // The message log; the screen masks addresses before it keeps or shows a line.
    std::function<void(const std::string&)> addMessage;
    // A console line of the link; the screen logs it and flashes its data indicator. When
    // empty, the line goes to addMessage.
    std::function<void(const std::string&)> linkLine;
    std::function<void(const Shot&)> handleShot;
    // The connection state changed (the screen redraws).
    std::function<void()> stateChanged;

    // The match the screen runs.
    std::function<TargetType()> targetType;  // default: air rifle
    // The event the link is told: the player's current event; none without a player.
    std::function<std::optional<EventType>()> playerEvent;
    // The event the compatibility check uses: the match's event, else the player's.
    std::function<std::optional<EventType>()> matchEvent;
    // The current player's hardware settings; none without a player.
    std::function<std::optional<HardwarePreferences>()> hardwarePreferences;

    // The match clock and the rest of the screen a lost link touches.
    std::function<bool()> isClockPaused;
    // Pauses the running clock; false when nothing was paused (the match is complete).
    std::function<bool()> pauseClock;
    std::function<void()> startClockIfIdle;  // starts the 1 s clock when it has no timer
    std::function<void()> saveSessionState;
    std::function<void()> leaveImmersiveView;  // cancels auto-hide, shows the bars at once
    std::function<void()> send25mEventCommandIfNeeded;
    // A range controller's timer moves the match clock's pause flag (competition lanes).
    std::function<void(bool paused)> setClockPaused;

    // Dialogs and notices.
    std::function<void()> showTroubleshootingDialog;
    std::function<void(const std::vector<FoundTarget>&, Reply<FoundTarget>)> showDevicePicker;
    std::function<void(Reply<FoundTarget>)> showAutoScan;  // the scan dialog, auto-pick form
    std::function<void(Reply<FoundTarget>)> showScanDialog;
    std::function<void(const DeviceInfo&, EventType, Reply<WrongDeviceAction>)>
        showWrongDeviceDialog;
    // The link refused a target that cannot run the event (it has disconnected already).
    std::function<void(const DeviceInfo&, EventType)> handleIncompatibleDevice;
    // The link refused a target that failed the peer check (it has disconnected already).
    std::function<void()> showUnauthorizedHardwareDialog;
    std::function<void(const std::string&)> showWarning;  // a short orange notice
    std::function<void(const WifiSetupRequest&, Reply<WifiSetupEntry>)> showWifiSetupDialog;
    std::function<void(const std::string& title, const std::string& text)> showInformation;
    std::function<void(const std::optional<DeviceInfo>&, const DropdownActions&)>
        showConnectionDropdown;
};

}  // namespace korvex
