#pragma once

#include <QRgb>
#include <QString>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/enums.h"
#include "core/network_mode.h"
#include "device/device_info.h"
#include "device/target_model.h"
#include "discovery/saved_devices/saved_device.h"

namespace korvex::device_controls {

// The name the connection panels give an address: "Direct AP" for the access point, "Lane" and
// three digits for a lane address (the lane-name rule of saved devices), any other text
// unchanged. Titles name the target by it; the panels mask an address only where they show it
// as the quick menu's subtitle or in a saved target's options, and show the access point's
// address as it is (it is the same on every target).
std::string panelLaneName(const std::string& address, const AddressPlan& plan = {});

// The model chip of the current connection: "10m" (legacy grey, model 1 blue), "Pro" (green),
// "Rifle" (purple).
struct ModelChip {
    QString text;
    QRgb color;
};
ModelChip modelChip(TargetModel model);

// --- Quick menu ------------------------------------------------------------------------------

enum class QuickAction { connect, disconnect, scan, saved, wifiSetup };

struct QuickButton {
    QuickAction action;
    QString label;
    QRgb color;
};

// The menu's buttons: the first row, then the full-width row under it (either may be empty).
struct QuickButtons {
    std::vector<QuickButton> firstRow;
    std::vector<QuickButton> secondRow;
};
QuickButtons quickMenuButtons(NetworkMode currentMode, bool isConnected, bool hasConnect,
                              bool hasWifiSetup);

// A mode chip is highlighted when it is the selected mode or the mode the link detected.
struct ModeChipState {
    bool selected = false;
    bool detected = false;
};
ModeChipState modeChipState(NetworkMode chip, NetworkMode currentMode, bool isConnected,
                            const std::optional<DeviceInfo>& info, const AddressPlan& plan = {});

// The current connection's title: the target's name, else (no identity or no name) the lane
// name of the address. An empty name stays empty.
std::string currentConnectionTitle(const std::optional<DeviceInfo>& info,
                                   const std::string& currentIp, const AddressPlan& plan = {});

// Where the quick menu opens: above the anchor when there is room, else below it.
int quickMenuTop(int anchorTop, int anchorHeight, int tinyPadding);
inline constexpr int kQuickMenuHeightAllowance = 200;

// --- Incompatible-target dialog ---------------------------------------------------------------

// The dialog's own event labels ("50m Rifle 3P").
QString wrongDeviceEventLabel(EventType event);
QRgb targetModelColor(TargetModel model);

struct WrongDeviceContent {
    TargetModel model = TargetModel::legacy;
    QString targetName;  // "Unknown Target" when the target has none
    QString modelName;
    QString version;
    QString message;  // empty when the event is supported
    std::vector<EventType> supported;
    std::optional<EventType> suggestion;
};
// Runs the detection service's check (which publishes its result and logs it).
WrongDeviceContent wrongDeviceContent(const DeviceInfo& info, EventType currentEvent);

// --- Connection drop-down ---------------------------------------------------------------------

struct DropdownLists {
    std::vector<SavedDevice> favorites;
    std::vector<SavedDevice> recent;
    std::vector<SavedDevice> discovered;
    bool empty() const { return favorites.empty() && recent.empty() && discovered.empty(); }
};

// The three groups of live saved targets: favourites; recent ones that are not favourites; the
// first five of the rest (taken before the live test). Live: in the scan's addresses, or the
// current address while connected.
DropdownLists dropdownLists(const std::vector<SavedDevice>& favorites,
                            const std::vector<SavedDevice>& recent,
                            const std::vector<SavedDevice>& all,
                            const std::set<std::string>& onlineAddresses, bool isConnected,
                            const std::string& currentAddress);
inline constexpr std::size_t kDiscoveredShown = 5;

// --- Wi-Fi station form -----------------------------------------------------------------------

// The station command: {"STA_SSID":..,"STA_PWD":..,"STA_REBOOT":1}, the SSID trimmed, the
// password exactly as typed; none when the trimmed SSID is empty.
std::optional<std::string> wifiStationCommand(const QString& ssidText, const QString& password);

}  // namespace korvex::device_controls
