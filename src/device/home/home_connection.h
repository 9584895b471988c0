#pragma once

#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/network_mode.h"
#include "core/settings/settings_service.h"
#include "device/competition_relay.h"
#include "device/connection_handler.h"
#include "device/home/connection_ports.h"
#include "device/home/home_connection_hooks.h"

namespace korvex {

// The home screen's side of the target link: where the next connect goes and in which network
// mode, whether the screen counts the target as connected, the connect/disconnect actions, the
// handshake after each connection, the reaction to a lost link, auto-connect, the phased
// recovery, the background poll, the identity hooks (compatibility check, saved device,
// hardware settings push), the competition lane of a target that a range controller locked,
// and the connection menus' actions with the Wi-Fi station set-up.
//
// It owns the link. The screen owns it and reaches the rest of itself through the hooks.
// Everything runs on the event loop; every wait is a callback, and each continuation first
// checks that the object is still in use and that the world it left is still the same.
//
// Automatic recovery never undoes a decision: after the user's own disconnect, or after the
// link refused a target (wrong model for the event, failed peer check), nothing reconnects
// by itself until the user connects, changes the mode or the address, or a connect succeeds.
class HomeConnection : public QObject {
    Q_OBJECT
public:
    // Timer periods.
    static constexpr int kAutoConnectRetryMs = 10'000;
    static constexpr int kRecoveryStepDelayMs = 5'000;
    static constexpr int kRecoveryAfterDisconnectMs = 5'000;
    static constexpr int kBackgroundPollIntervalMs = 5'000;
    static constexpr int kQuickTcpCheckTimeoutMs = 2'000;
    static constexpr int kNameFallbackMs = 15'000;
    static constexpr int kTroubleshootCheckMs = 40'000;
    static constexpr int kSettingsPushGapMs = 50;
    static constexpr int kSettingsReconfirmMs = 2'500;
    static constexpr int kActiveTargetAttempts = 3;

    struct Options {
        // The link's settings from the program's settings, the other options at their defaults:
        // what the program's home screen passes.
        static Options fromSettings(const SettingsService& settings);

        LinkSettings link;
        LinkServices services;
        // The protocol's port: the access point's, and that of a target whose port is not
        // known. Tests point it at their stand-in target.
        int defaultPort = kDefaultTargetPort;
        int quickTcpCheckTimeoutMs = kQuickTcpCheckTimeoutMs;
    };

    // Why automatic recovery is held back.
    enum class Hold { none, userDisconnect, refusedTarget };

    HomeConnection(SettingsService settings, TargetScanner& scanner, SavedDeviceStore& savedDevices,
                   HomeConnectionHooks hooks, Options options, QObject* parent = nullptr);
    ~HomeConnection() override;

    ConnectionHandler& link() { return *link_; }
    const ConnectionHandler& link() const { return *link_; }
    // The lane display's view of the range controller: on while the target reports itself
    // locked, reset when the link goes down. Its 30 s state request is its own timer
    // (tests call competition().onStateRequestTick()).
    CompetitionRelay& competition() { return *competition_; }
    const CompetitionState& competitionState() const { return competition_->state(); }

    // --- Start-up and teardown --------------------------------------------------------------
    // Reads host, port, mode and LED brightness from the settings.
    void loadConnectionSettings();
    // Loads the settings, then auto-connects (when on and not connected).
    void start();
    // The application came back to the foreground.
    void onApplicationResumed();
    // Stops every timer and ends the link; nothing runs afterwards.
    void dispose();
    bool isDisposed() const { return disposed_; }

    // --- Connect, handshake, disconnect -----------------------------------------------------
    // Connects to host:port, or, while connected, disconnects (the user's action).
    void connect();
    void performPostConnectionHandshake();
    void updateConnectionMode(NetworkMode mode);
    // A host and port typed by the user: stored, then reconnected through auto-connect.
    void updateConnectionSettings(const std::string& host, int port);
    // The link's disconnect callback.
    void handleDisconnect();

    // --- Auto-connect, recovery, background poll --------------------------------------------
    void startAutoConnect();
    void triggerPhasedRecovery();
    void executePhasedRecovery();
    void cancelPhasedRecovery();
    void startBackgroundPoll();
    void stopBackgroundPoll();
    // Opens a TCP connection with a time limit and closes it at once; done(true) when it
    // opened. Sends nothing.
    void quickTcpCheck(const std::string& host, int port, std::function<void(bool)> done);

    // --- Identity hooks ---------------------------------------------------------------------
    // Pushes the player's hardware settings (once per connection unless re-confirming).
    void pushPlayerSettingsOnConnect(bool isReconfirm = false);

    // --- Menus and Wi-Fi set-up ---------------------------------------------------------------
    QuickMenuActions quickMenuActions(const std::optional<DeviceInfo>& info);
    DropdownActions dropdownActions();
    void showConnectionDropdown(const std::optional<DeviceInfo>& info);
    // The user's disconnect from a menu: recovery and poll stopped, link down, held so.
    void disconnectByUser();
    void scanAndConnect();
    void showWifiSetupDialog();
    void showAutoScanPopup();

    // --- Timer handlers (their timers call them; tests call them directly) ------------------
    void onAutoConnectRetry();
    void onRecoveryTimer();
    void onRecoveryAfterDisconnect();
    void backgroundPollTick();
    void onNameFallback();
    void onTroubleshootCheck();
    void onSettingsPushGap();
    void onSettingsReconfirm();

    enum class Timer {
        autoConnectRetry,
        recovery,
        recoveryAfterDisconnect,
        backgroundPoll,
        nameFallback,
        troubleshoot,
        settingsPushGap,
        settingsReconfirm
    };
    bool isTimerActive(Timer timer) const;

    // --- State --------------------------------------------------------------------------------
    const std::string& host() const { return host_; }
    int port() const { return port_; }
    NetworkMode networkMode() const { return networkMode_; }
    bool isConnected() const { return isConnected_; }
    bool isConnecting() const { return isConnecting_; }
    bool autoConnect() const { return autoConnect_; }
    const std::optional<std::string>& lastConnectedHost() const { return lastConnectedHost_; }
    std::optional<int> lastConnectedPort() const { return lastConnectedPort_; }
    bool responseSeen() const { return responseSeen_; }
    bool isAutoConnecting() const { return isAutoConnecting_; }
    int recoveryPhase() const { return recoveryPhase_; }
    int recoveryAttempt() const { return recoveryAttempt_; }
    bool isPollRunning() const { return isPollRunning_; }
    bool settingsPushed() const { return settingsPushed_; }
    int ledBrightness() const { return ledBrightness_; }
    Hold hold() const { return hold_; }
    bool isDevicePickerOpen() const { return devicePickerOpen_; }
    bool isAutoScanOpen() const { return autoScanOpen_; }
    const AddressPlan& addressPlan() const { return options_.link.addressPlan; }
    const std::string& accessPoint() const { return addressPlan().targetAccessPointAddress; }
    // Whether the address lies in the access point's /24 network.
    bool isInAccessPointSubnet(const std::string& address) const;

private:
    // Link callbacks.
    void handleLinkMessage(const std::string& line);
    void handleIncompatibleDevice(const DeviceInfo& info, EventType event);
    void handleUnauthorizedHardware();
    void onDeviceInfoChanged();
    // Takes over a link that came up by itself (its own reconnection).
    void syncWithLink();
    // The link's name, identity or status changed: taken over when it came up by itself, and
    // reported to the screen once.
    void onLinkChanged();

    // Connect steps.
    void onConnectFinished(const std::string& host, int port, const std::optional<std::string>& error);
    void markConnected();
    void tryLink(const std::string& host, int port, std::function<void(bool)> next);

    // Auto-connect steps.
    std::vector<FoundTarget> candidatesForMode() const;
    void continueAutoConnect(std::vector<FoundTarget> candidates);
    void chooseAutoConnectTarget(const FoundTarget& target);
    void finishAutoConnect();
    void showDevicePicker(std::vector<FoundTarget> devices,
                          std::function<void(std::optional<FoundTarget>)> done);

    // Recovery steps.
    void recoveryStepRange(int run);
    void scheduleRecoveryStep();
    void onRecoverySuccess();
    std::vector<SavedTarget> readDefaults();
    void tryDefaults(std::vector<SavedTarget> defaults, std::size_t index, int run);

    // Background poll steps.
    void pollCandidates(std::vector<std::pair<std::string, int>> candidates, std::size_t index,
                        int run);

    // Identity steps.
    void showWrongDeviceDialogIfNeeded(const DeviceInfo& info);
    // The wrong-target dialog for `event`; the user's choice leaves the target.
    void offerWrongDeviceChoice(const DeviceInfo& info, EventType event);
    void saveConnectedDevice(const DeviceInfo& info);
    void sendNextSetting();

    // Menus.
    void chooseTarget(const std::string& host, int port);
    void applyWifiSetup(const WifiSetupEntry& entry, bool currentGeneration);

    void log(const std::string& line);
    void changed();
    void clearHold();
    std::optional<EventType> playerEvent() const;
    TargetType targetType() const;
    void guarded(const char* what, const std::function<void()>& body);

    SettingsService settings_;
    TargetScanner& scanner_;
    SavedDeviceStore& savedDevices_;
    HomeConnectionHooks hooks_;
    Options options_;
    std::unique_ptr<ConnectionHandler> link_;
    std::unique_ptr<CompetitionRelay> competition_;

    std::string host_;
    int port_ = kDefaultTargetPort;
    NetworkMode networkMode_ = NetworkMode::direct;
    bool isConnected_ = false;
    bool isConnecting_ = false;
    bool attemptPending_ = false;  // one of our own connects waits for the link
    bool autoConnect_ = true;      // nothing turns it off
    std::optional<std::string> lastConnectedHost_;
    std::optional<int> lastConnectedPort_;
    bool responseSeen_ = false;
    int ledBrightness_ = 75;
    Hold hold_ = Hold::none;
    bool disposed_ = false;
    // What the screen can show of the link, as last reported through hooks_.stateChanged.
    struct Shown {
        bool connected = false;
        bool connecting = false;
        bool linkUp = false;
        std::optional<std::string> name;
        bool identified = false;  // the target's identity reply is in
        bool verified = false;    // it passed the peer check
        bool reconnecting = false;
        bool operator==(const Shown&) const = default;
    };
    Shown shown() const;
    Shown reported_;

    bool isAutoConnecting_ = false;
    bool devicePickerOpen_ = false;
    bool autoScanOpen_ = false;
    int recoveryPhase_ = 0;
    int recoveryAttempt_ = 0;
    int recoveryRun_ = 0;  // bumped by every cancellation; stale continuations stop
    bool isPollRunning_ = false;
    int pollRun_ = 0;

    bool settingsPushed_ = false;
    // The commands of the settings push still to go; a null entry ends one push (its log line
    // and, for a first push, the re-confirmation timer). The flag is the push's isReconfirm.
    std::deque<std::pair<std::optional<Json>, bool>> pushSteps_;

    QTimer autoConnectRetryTimer_;
    QTimer recoveryTimer_;
    QTimer recoveryAfterDisconnectTimer_;
    QTimer backgroundPollTimer_;
    QTimer nameFallbackTimer_;
    QTimer troubleshootTimer_;
    QTimer settingsPushGapTimer_;
    QTimer settingsReconfirmTimer_;
};

}  // namespace korvex
