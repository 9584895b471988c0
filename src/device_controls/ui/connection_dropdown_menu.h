#pragma once

#include <QFrame>
#include <QPointer>
#include <optional>
#include <set>
#include <string>

#include "device/device_info.h"
#include "device/home/home_connection_hooks.h"
#include "device_controls/connection_menus.h"
#include "ui/modal_overlay.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace korvex {
class BottomSheet;

class NetworkScanService;
class SavedDeviceCard;
class SavedDeviceRepository;
}  // namespace korvex

namespace korvex::device_controls {

// The drop-down of the connection chrome: the link's state, the access point, the Wi-Fi station
// form, the live saved targets in three groups, their options and the network scan. It never
// touches the link: it reads the saved devices and the scan's list and calls back.
class ConnectionDropdownMenu : public QFrame {
    Q_OBJECT

public:
    struct Opening {
        std::string currentAddress;
        int currentPort = 0;
        std::optional<DeviceInfo> deviceInfo;
        bool isConnected = false;
        AddressPlan plan;
    };

    ConnectionDropdownMenu(Opening opening, DropdownActions actions,
                           SavedDeviceRepository& repository, NetworkScanService& scan,
                           QWidget* parent = nullptr);

    // Opens the panel under `anchor` (its right edge on the anchor's); with no anchor, at the
    // top right of host's window.
    static ConnectionDropdownMenu* showFor(QWidget* host, QWidget* anchor, Opening opening,
                                           DropdownActions actions,
                                           SavedDeviceRepository& repository,
                                           NetworkScanService& scan);

    void loadSavedDevices();
    void loadOnlineDevices();
    const DropdownLists& lists() const { return lists_; }
    const std::set<std::string>& onlineAddresses() const { return online_; }
    QList<SavedDeviceCard*> cards() const;

    // The Wi-Fi station form.
    bool isWifiEnabled() const { return bool(actions_.sendWifiConfig) && opening_.isConnected; }
    void setWifiExpanded(bool expanded);
    QLineEdit* ssidField() const { return ssid_; }
    QLineEdit* wifiPasswordField() const { return wifiPassword_; }
    void sendWifiConfig();

    // The options of one saved target (a bottom sheet), and its two actions.
    BottomSheet* showDeviceOptions(const SavedDevice& device);
    void toggleDefault(const SavedDevice& device);
    void deleteDevice(const SavedDevice& device, bool confirmed);

    void closePanel();

signals:
    void closed();

private:
    void rebuild();
    QWidget* buildHeader();
    QWidget* buildCurrentConnection();
    QWidget* buildDirectAp();
    QWidget* buildWifiSection();
    QWidget* buildSavedSection();
    // The caller's callbacks, run after the panel has closed.
    void afterClose(std::function<void()> action);

    Opening opening_;
    DropdownActions actions_;
    SavedDeviceRepository& repository_;
    NetworkScanService& scan_;
    DropdownLists lists_;
    std::set<std::string> online_;
    bool loading_ = true;
    bool wifiExpanded_ = false;
    bool sending_ = false;
    QString ssidText_;
    QString passwordText_;
    QVBoxLayout* body_ = nullptr;
    QLineEdit* ssid_ = nullptr;
    QLineEdit* wifiPassword_ = nullptr;
    QPointer<ModalOverlay> overlay_;
};

}  // namespace korvex::device_controls
