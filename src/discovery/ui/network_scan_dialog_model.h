#pragma once

#include <QMetaObject>
#include <QObject>
#include <QSize>
#include <QTimer>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "device/connection_handler.h"
#include "discovery/discovery/discovered_device.h"
#include "discovery/saved_devices/saved_device.h"

namespace korvex {

class NetworkScanService;
class SavedDeviceRepository;

// The decisions of the network scan dialog, without widgets: what it shows in each scan state,
// which target it returns, the automatic pick and close of its auto-scan form, and the default
// marks. The dialog widget renders it and forwards input; tests drive it directly.
class NetworkScanDialogModel : public QObject {
public:
    // The auto-scan form picks the only reachable target after this wait, shorter once the scan
    // has ended; after a reconnection it closes after kReconnectedCloseDelayMs unless the user
    // has been working with the list for kKeepOpenAfterMs.
    static constexpr int kAutoPickWhileScanningMs = 1500;
    static constexpr int kAutoPickAfterScanMs = 800;
    static constexpr int kReconnectedCloseDelayMs = 1500;
    static constexpr int kKeepOpenAfterMs = 3000;
    static constexpr const char* kAutoScanContext =
        "Could not reach saved target. Scanning for devices...";

    enum class Content { scanningIndicator, errorState, emptyState, deviceList };
    enum class MessageKind { success, removed, failure };

    struct Options {
        bool autoScan = false;
        std::optional<std::string> contextMessage;
        AddressPlan addressPlan;
    };

    // What one row shows.
    struct Row {
        DiscoveredDevice device;
        std::string displayName;
        bool isDefault = false;
        bool isReachable = true;
        std::optional<std::string> modeLabel;   // "DIRECT", "RANGE", "LAN" when known
        std::optional<std::string> modelLabel;  // "10m", "Pro", "Rifle" when known
        bool hasStar = false;                   // reachable rows only
        std::string starTooltip;                // "Remove Default" / "Set as Default"
    };

    // The warning before a target on another network is chosen; every address in it is masked.
    struct UnreachableWarning {
        std::string title;  // "Not Reachable"
        std::string text;
        std::string stepsHeading;
        std::vector<std::string> steps;
    };

    NetworkScanDialogModel(NetworkScanService& scan, SavedDeviceRepository& repository,
                           Options options, QObject* parent = nullptr);
    ~NetworkScanDialogModel() override;

    // What the dialog hears from its model.
    std::function<void()> onChanged;
    std::function<void(const std::optional<DiscoveredDevice>&)> onClose;  // once
    std::function<void(const std::string& text, MessageKind kind)> onMessage;
    std::function<void(const DiscoveredDevice&)> onShowUnreachableWarning;

    // --- Lifecycle ------------------------------------------------------------------------
    // Opening: remembers the time, loads the saved marks and, in the auto-scan form, starts
    // watching the list. The scan itself starts with startScan, after the first frame.
    void initialize();
    // Watches the link's published status (the auto-scan form's reconnection).
    void watchConnection(ConnectionHandler* link);
    // Closing, whatever the way: timers and listeners go, a running scan is stopped.
    void dispose();
    bool isShown() const { return shown_; }

    // --- Actions --------------------------------------------------------------------------
    void startScan();
    void rescan();  // Rescan and Retry
    void stopScan();
    void close();   // without a result
    void tapDevice(const DiscoveredDevice& device);
    void selectDevice(const DiscoveredDevice& device);
    void tryAnyway(const DiscoveredDevice& device);
    void toggleDefault(const DiscoveredDevice& device);
    void noteUserTouch();
    void loadSavedDevicesInfo();

    // --- Handlers (timers and listeners call them; tests may too) -------------------------
    void checkAutoConnect();
    void onAutoPickTimer();
    void onConnectionStatus(const ConnectionStatus& status);
    void handleAutoReconnected();
    void onReconnectedCloseTimer();

    // --- What the view shows --------------------------------------------------------------
    ScanStatus status() const;
    const std::vector<DiscoveredDevice>& devices() const;
    Content content() const;
    std::string headerStatusText() const;
    bool showsContextBanner() const;
    bool showsReconnectedBanner() const { return showReconnected_; }
    std::string errorText() const;  // the scan's error, else "Unknown error occurred"
    bool showsQuickFixSteps() const { return options_.autoScan; }
    std::vector<Row> rows() const;  // reachable first, each group in the order found
    bool isDefaultAddress(const std::string& address) const;
    static UnreachableWarning unreachableWarning(const DiscoveredDevice& device,
                                                 const AddressPlan& plan = {});

    const Options& options() const { return options_; }
    bool scanStarted() const { return scanStarted_; }
    bool userTouched() const { return userTouched_; }
    bool autoSelected() const { return autoSelected_; }
    bool reconnectHandled() const { return reconnectHandled_; }
    bool hasAutoPickTimer() const { return hasAutoPickTimer_; }
    bool isAutoPickTimerActive() const { return autoPickTimer_.isActive(); }
    int autoPickTimerInterval() const { return autoPickTimer_.interval(); }
    bool isReconnectedCloseTimerActive() const { return reconnectTimer_.isActive(); }
    const std::map<std::string, SavedDevice>& savedByAddress() const { return savedByAddress_; }
    const std::set<std::string>& defaultAddresses() const { return defaultAddresses_; }

    // The dialog's size for a window: wide screens (shortest side 600 or more) half the width
    // within 300..480 and at most three quarters of the height within 300..700; small screens
    // 55 % of the width within 260..380 and at most 85 % of the height within 200..400. The
    // height is the largest the dialog may take.
    static QSize dialogSize(QSize window);

private:
    int reachableCount() const;
    void changed();
    void finish(const std::optional<DiscoveredDevice>& result);

    NetworkScanService& scan_;
    SavedDeviceRepository& repository_;
    Options options_;

    bool shown_ = false;
    bool finished_ = false;
    bool scanStarted_ = false;
    std::map<std::string, SavedDevice> savedByAddress_;
    std::set<std::string> defaultAddresses_;
    bool reconnectHandled_ = false;
    bool showReconnected_ = false;
    DateTime openedAt_;
    bool userTouched_ = false;
    bool autoSelected_ = false;
    bool hasAutoPickTimer_ = false;
    QTimer autoPickTimer_;
    QTimer reconnectTimer_;
    QMetaObject::Connection devicesListener_;
    QMetaObject::Connection statusListener_;
    QMetaObject::Connection scanStatusListener_;
};

}  // namespace korvex
