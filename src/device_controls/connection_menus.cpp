/*
 * Works out what the connection menus and panels show from the state handed in, and builds the
 * Wi-Fi command text. Nothing is kept here between calls: the functions turn a network mode, link
 * flags, device info and saved devices into labels, colours, positions and lists for the caller to
 * draw. Names pass through the saved devices' lane rule first, and the incompatible-target content
 * asks the shared detection service for its verdict. The drop-down lists are built by id, so the
 * order of the groups decides where a target lands.
 */
#include "device_controls/connection_menus.h"

#include <algorithm>

#include "core/json.h"
#include "device/device_detection_service.h"
#include "device/ip_mask.h"
#include "discovery/saved_devices/lane_name.h"

namespace korvex::device_controls {

namespace {
constexpr QRgb kBlue = 0xFF3B82F6;
constexpr QRgb kGreen = 0xFF10B981;
constexpr QRgb kRed = 0xFFEF4444;
constexpr QRgb kGrey = 0xFF9E9E9E;
constexpr QRgb kMaterialBlue = 0xFF2196F3;
constexpr QRgb kMaterialGreen = 0xFF4CAF50;
constexpr QRgb kPurple = 0xFF9C27B0;
}  // namespace

std::string panelLaneName(const std::string& address, const AddressPlan& plan) {
    // The saved devices' rule names lanes and masks everything else; the panels keep the
    // address as it is where the rule finds no lane.
    const std::string named = laneName(address, plan);
    // laneName may hand back the address itself or its masked form, and both mean that no lane was
    // found. Without the second test a plain address would reach the titles masked.
    if (named == address || named == IpMask::mask(address))
        return address;
    return named;
}

ModelChip modelChip(TargetModel model) {
    switch (model) {
        case TargetModel::model1:
            return {QStringLiteral("10m"), kMaterialBlue};
        case TargetModel::model2:
            return {QStringLiteral("Pro"), kMaterialGreen};
        case TargetModel::model3:
            return {QStringLiteral("Rifle"), kPurple};
        // Legacy leaves the switch and takes the grey chip below. Its text is the same as model
        // 1's, so only the colour tells the two apart.
        case TargetModel::legacy:
            break;
    }
    return {QStringLiteral("10m"), kGrey};
}

QuickButtons quickMenuButtons(NetworkMode currentMode, bool isConnected, bool hasConnect,
                              bool hasWifiSetup) {
    const QuickButton connect{QuickAction::connect, QStringLiteral("Connect"), kGreen};
    const QuickButton disconnect{QuickAction::disconnect, QStringLiteral("Disconnect"), kRed};
    const QuickButton scan{QuickAction::scan, QStringLiteral("Scan"), kBlue};
    const QuickButton saved{QuickAction::saved, QStringLiteral("Saved"), kBlue};
    const QuickButton wifi{QuickAction::wifiSetup, QStringLiteral("WiFi Setup"), kGreen};
    QuickButtons buttons;
    // Direct mode offers at most one link button: Connect while the link is down, Disconnect while
    // it is up. If the link is down and hasConnect is false, the first row stays empty.
    if (currentMode == NetworkMode::direct) {
        if (!isConnected && hasConnect)
            buttons.firstRow.push_back(connect);
        if (isConnected)
            buttons.firstRow.push_back(disconnect);
    } else {
        // Outside direct mode there is no Connect button. Scan and Saved are offered whether or
        // not the link is up, and Disconnect joins them as a third while connected.
        buttons.firstRow = {scan, saved};
        if (isConnected)
            buttons.firstRow.push_back(disconnect);
    }
    if (isConnected && hasWifiSetup)
        buttons.secondRow.push_back(wifi);
    return buttons;
}

ModeChipState modeChipState(NetworkMode chip, NetworkMode currentMode, bool isConnected,
                            const std::optional<DeviceInfo>& info, const AddressPlan& plan) {
    // The two flags are independent, so one chip can be selected while another is detected. The
    // info test must come before the dereference, because a link can be up before the target has
    // identified itself.
    return {chip == currentMode, isConnected && info && info->networkMode(plan) == chip};
}

std::string currentConnectionTitle(const std::optional<DeviceInfo>& info,
                                   const std::string& currentIp, const AddressPlan& plan) {
    if (info && info->name)
        return *info->name;
    return panelLaneName(currentIp, plan);
}

int quickMenuTop(int anchorTop, int anchorHeight, int tinyPadding) {
    // With a top padding of 4, an anchor at 300 gives 300 - 200 - 4 = 96, so the menu opens above.
    // An anchor at 150 with height 40 gives -54, so it opens at 150 + 40 + 4 = 194. A result of
    // exactly 0 also goes below.
    const int above = anchorTop - kQuickMenuHeightAllowance - tinyPadding;
    return above > 0 ? above : anchorTop + anchorHeight + tinyPadding;
}

QString wrongDeviceEventLabel(EventType event) {
    switch (event) {
        case EventType::airPistol10m:
            return QStringLiteral("10m Air Pistol");
        case EventType::airRifle10m:
            return QStringLiteral("10m Air Rifle");
        case EventType::sportsPistol25m:
            return QStringLiteral("25m Sports Pistol");
        case EventType::standardPistol25m:
            return QStringLiteral("25m Standard Pistol");
        case EventType::centreFire25m:
            return QStringLiteral("25m Centre Fire");
        case EventType::rapidFire25m:
            return QStringLiteral("25m Rapid Fire");
        case EventType::rifleProne50m:
            return QStringLiteral("50m Rifle Prone");
        case EventType::rifle3P50m:
            return QStringLiteral("50m Rifle 3P");
        case EventType::freePistol50m:
            return QStringLiteral("50m Free Pistol");
    }
    // Reached only by a value outside the cases above; the caller then gets a null QString, which
    // shows as no text.
    return {};
}

QRgb targetModelColor(TargetModel model) {
    switch (model) {
        case TargetModel::model1:
            return kMaterialBlue;
        case TargetModel::model2:
            return kMaterialGreen;
        case TargetModel::model3:
            return kPurple;
        case TargetModel::legacy:
            break;
    }
    return kGrey;
}

WrongDeviceContent wrongDeviceContent(const DeviceInfo& info, EventType currentEvent) {
    WrongDeviceContent content;
    content.model = info.targetModel();
    content.targetName =
        info.name ? QString::fromStdString(*info.name) : QStringLiteral("Unknown Target");
    const std::string_view modelName = displayName(content.model);
    // The length is passed along because a string_view need not end in a null character.
    content.modelName = QString::fromUtf8(modelName.data(), qsizetype(modelName.size()));
    content.version = QString::fromStdString(info.formattedVersion());
    content.supported = supportedEvents(content.model);
    const DeviceValidationResult result =
        DeviceDetectionService::instance().validateModelForEvent(content.model, currentEvent);
    content.message = QString::fromStdString(result.incompatibilityMessage());
    // The suggestion is copied only for a mismatch, so a compatible target leaves it unset
    // whatever the result holds.
    if (!result.isCompatible)
        content.suggestion = result.suggestedEvent;
    return content;
}

DropdownLists dropdownLists(const std::vector<SavedDevice>& favorites,
                            const std::vector<SavedDevice>& recent,
                            const std::vector<SavedDevice>& all,
                            const std::set<std::string>& onlineAddresses, bool isConnected,
                            const std::string& currentAddress) {
    // The ids come from the full lists, before the live test. A recent target that is offline is
    // therefore still kept out of the discovered group.
    std::set<std::string> favoriteIds, recentIds;
    for (const SavedDevice& d : favorites)
        favoriteIds.insert(d.id);
    for (const SavedDevice& d : recent)
        recentIds.insert(d.id);
    const auto isLive = [&](const SavedDevice& d) {
        // The second test keeps the connected target in the lists even when the scan did not
        // report its address.
        return onlineAddresses.count(d.ipAddress) > 0 ||
               (isConnected && d.ipAddress == currentAddress);
    };

    DropdownLists lists;
    for (const SavedDevice& d : favorites)
        if (isLive(d))
            lists.favorites.push_back(d);
    for (const SavedDevice& d : recent)
        if (!favoriteIds.count(d.id) && isLive(d))
            lists.recent.push_back(d);
    std::size_t others = 0;
    for (const SavedDevice& d : all) {
        if (favoriteIds.count(d.id) || recentIds.count(d.id))
            continue;
        // The count goes up before the live test, so an offline target uses one of the five
        // places. If the first five others include two offline ones, three are listed and the
        // sixth is never looked at.
        if (others++ >= kDiscoveredShown)
            break;
        if (isLive(d))
            lists.discovered.push_back(d);
    }
    return lists;
}

std::optional<std::string> wifiStationCommand(const QString& ssidText, const QString& password) {
    const QString ssid = ssidText.trimmed();
    if (ssid.isEmpty())
        return std::nullopt;
    Json command = Json::object();
    command["STA_SSID"] = ssid.toStdString();
    // An empty password is still sent, as an empty string; only an empty SSID stops the command.
    command["STA_PWD"] = password.toStdString();
    command["STA_REBOOT"] = 1;
    return json::dump(command);
}

}  // namespace korvex::device_controls
