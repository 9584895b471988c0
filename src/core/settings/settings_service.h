#pragma once

#include <QPointF>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/date_time.h"
#include "core/network_mode.h"
#include "core/settings/credential_store.h"
#include "core/settings/target_network.h"

class QObject;

namespace korvex {

// The keys of the program-wide settings in the preferences store.
namespace settings_keys {
inline constexpr const char* kConnectionMode = "connection_mode";
inline constexpr const char* kConnectionIpAddress = "connection_ip_address";
inline constexpr const char* kConnectionPort = "connection_port";
inline constexpr const char* kLedBrightness = "led_brightness";
inline constexpr const char* kStaSetupSsid = "sta_setup_ssid";
inline constexpr const char* kStaSetupPassword = "sta_setup_pwd";
inline constexpr const char* kShotInfoPositionX = "shot_info_position_x";
inline constexpr const char* kShotInfoPositionY = "shot_info_position_y";
inline constexpr const char* kFullscreenShotInfoPositionX = "fullscreen_shot_info_position_x";
inline constexpr const char* kFullscreenShotInfoPositionY = "fullscreen_shot_info_position_y";
inline constexpr const char* kImmersiveTooltipShown = "immersive_mode_tooltip_shown";
inline constexpr const char* kRequirePlayerPin = "require_player_pin";
inline constexpr const char* kSafetyGuidelinesAccepted = "safety_guidelines_accepted";
inline constexpr const char* kHandednessAskedPrefix = "handedness_asked_";
inline constexpr const char* kAutoBackupLastTimestamp = "auto_backup_last_timestamp";
inline constexpr const char* kConsolePassword = "console_password";
inline constexpr const char* kAdminPassword = "system_admin_password";
inline constexpr const char* kFactoryResetGuard = "factory_reset_guard";
inline constexpr const char* kAccessPointAddress = "target_access_point_address";
inline constexpr const char* kWiredNetworkPrefix = "target_wired_network_prefix";
inline constexpr const char* kLaneZeroHost = "lane_zero_host";
inline constexpr const char* kLaneWiredUpperHost = "lane_wired_upper_host";
inline constexpr const char* kLanePrivateNetworkPrefix = "lane_private_network_prefix";
inline constexpr const char* kLanePrivateUpperHost = "lane_private_upper_host";
inline constexpr const char* kPeerCheckKey = "peer_check_key";
inline constexpr const char* kDevToolPassword = "dev_tool_password";
inline constexpr const char* kImportPlayerPin = "import_player_pin";
inline constexpr const char* kConsoleAdminPassword = "console_admin_password";
}  // namespace settings_keys

// The program-wide settings: how the target is reached, the Wi-Fi network it is to join, where
// the floating shot card sits, one-time hints, the PIN requirement and the last automatic
// backup. It keeps no state: any part of the program makes one where it needs it, and every call
// opens the store afresh.
//
// Reads and writes of the preferences store are synchronous (the store is a small local file
// or registry key). A missing or unreadable value gives the default; a write returns false when
// the store could not be written. The Wi-Fi station password is the exception: it lives in the
// platform's protected storage, which answers asynchronously, so its two calls complete through
// a callback.
class SettingsService {
public:
    using PasswordDone = std::function<void(const SecretResult&)>;

    // The program's store (Preferences::defaultLocation()) and protected storage.
    SettingsService();
    // An INI file (empty: the platform's own store) and a protected storage (may be null: the
    // password can then only be read from a plain value an older version left, never written).
    SettingsService(QString iniPath, CredentialStore* credentials);

    // The protected storage the default constructor uses; installed once by the application
    // root, which owns it.
    static void setProgramCredentialStore(CredentialStore* store);
    static CredentialStore* programCredentialStore();

    NetworkMode getConnectionMode() const;
    bool setConnectionMode(NetworkMode mode);
    // "lan" -> lan; "range" or "sta" -> range; anything else -> direct.
    static NetworkMode connectionModeFromText(std::string_view text);

    std::string getIpAddress() const;  // default: the target's access-point address
    int getPort() const;               // default: 10901
    bool saveConnectionSettings(const std::string& address, int port);

    int getLedBrightness() const;  // default: 75
    bool saveLedBrightness(int value);

    std::string getStaSsid() const;
    bool setStaSsid(const std::string& ssid);

    // The station Wi-Fi password from protected storage. A plain value that an older version
    // left in the preferences is still read (and moved into protected storage). Completes with
    // ok and the password ("" when none); with ok false and the error when the protected storage
    // failed and no plain value exists. The callback is dropped when context (if given) is gone.
    void getStaPassword(QObject* context, PasswordDone done) const;
    // Moves a password an older version left in clear in the preferences into protected storage,
    // as the start-up does once: the plain value is removed only once protected storage holds
    // the password (a protected copy already stored wins). Without a plain value nothing is
    // asked of protected storage. The outcome is logged (never the password) and passed to
    // done, which may be empty.
    enum class PlainPasswordMove { nothingToMove, moved, failed };
    void movePlainStaPassword(std::function<void(PlainPasswordMove)> done = {}) const;
    // Stores the password in protected storage and removes any plain value; an empty password
    // deletes it. Never falls back to plain text: without protected storage it fails.
    void setStaPassword(const std::string& password, QObject* context, PasswordDone done);

    std::optional<QPointF> getShotInfoPosition() const;  // only when both coordinates exist
    bool saveShotInfoPosition(QPointF position);
    std::optional<QPointF> loadFullscreenShotInfoPosition() const;
    bool saveFullscreenShotInfoPosition(QPointF position);

    // One-time flags: they can be set, never cleared, through this service.
    bool getImmersiveTooltipShown() const;
    bool setImmersiveTooltipShown();
    bool getSafetyGuidelinesAccepted() const;
    bool setSafetyGuidelinesAccepted();
    bool wasHandednessAsked(const std::string& playerId) const;
    bool setHandednessAsked(const std::string& playerId);

    bool getRequirePin() const;  // default: true
    bool setRequirePin(bool required);

    // The station's passwords (station_codes.h gives the defaults). An entry is accepted only
    // when it equals the password exactly: case, blanks and length count. A changed password is
    // kept as a salted hash, never as its text, and neither call logs the entry.
    bool checkConsolePassword(const std::string& entry) const;
    bool setConsolePassword(const std::string& password);
    bool checkAdminPassword(const std::string& entry) const;
    bool setAdminPassword(const std::string& password);
    bool checkDevToolPassword(const std::string& entry) const;
    bool setDevToolPassword(const std::string& password);
    // The command console's administration panel.
    bool checkConsoleAdminPassword(const std::string& entry) const;
    bool setConsoleAdminPassword(const std::string& password);
    // The value INIT carries to confirm a factory reset; a stored value outside 1000..9999 is
    // unreadable and gives the default.
    int getFactoryResetGuard() const;
    bool setFactoryResetGuard(int guard);
    // The targets' address plan; each missing, empty or unreadable part (a host number outside
    // 0..255) keeps its default. A wired or private prefix is stored with its trailing dot.
    AddressPlan getAddressPlan() const;
    bool setAddressPlan(const AddressPlan& plan);

    // The key of the peer check's marker; an empty value keeps the default.
    std::string getPeerCheckKey() const;
    bool setPeerCheckKey(const std::string& key);

    // The PIN given to players made from athlete-results files, kept only as the hash text the
    // players store writes (the caller hashes it); nullopt when none is stored. Never logged.
    std::optional<std::string> getImportPinHash() const;
    bool setImportPinHash(const std::string& hash);

    std::optional<DateTime> getLastAutoBackupTime() const;  // local time
    bool setLastAutoBackupTime(const DateTime& time);       // stored as whole milliseconds

private:
    std::optional<QPointF> readPoint(const char* xKey, const char* yKey) const;
    bool writePoint(const char* xKey, const char* yKey, QPointF position);
    bool readFlag(const QString& key, bool fallback) const;
    bool writeValue(const QString& key, const QVariant& value);
    bool checkPassword(const char* key, const char* fallback, const std::string& entry) const;
    bool setPassword(const char* key, const std::string& password);

    QString iniPath_;
    CredentialStore* credentials_;
};

}  // namespace korvex
