#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/json.h"
#include "device/peer_check.h"
#include "device/target_model.h"

namespace korvex {

class DeviceDetectionService;
class SettingsService;

// What the link tells target discovery: every address it connected to, and the address it is
// connected to now (discovery leaves that one alone). Discovery fills this in later; until
// then the link runs without one.
//
// The link does not own the book and may outlive it (the book's owner can go first when the
// program or a test shuts down): it holds lifetime() and stops calling a book that is gone.
class DiscoveryAddressBook {
public:
    DiscoveryAddressBook() = default;
    // A copy is another book with a lifetime of its own.
    DiscoveryAddressBook(const DiscoveryAddressBook&) {}
    DiscoveryAddressBook& operator=(const DiscoveryAddressBook&) { return *this; }
    virtual ~DiscoveryAddressBook() = default;
    virtual void addKnownDeviceIp(const std::string& address) = 0;
    virtual void setConnectedIp(const std::optional<std::string>& address) = 0;

    // Expires when the book is destroyed.
    std::weak_ptr<const void> lifetime() const { return alive_; }

private:
    std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
};

// The firmware updater's side of the target's update replies (OTA_READY, OTA_ACK, ...).
class OtaResponseHandler {
public:
    virtual ~OtaResponseHandler() = default;
    virtual void handleOtaResponse(const Json& message) = 0;
};

// Keeps the Wi-Fi radio awake while a link is open on mobile platforms; on the desktop there is
// nothing to keep awake, so both calls do nothing.
class WifiLockService {
public:
    static void acquire() {}
    static void release() {}
};

// The periods of the link's timers. The defaults are the target protocol's; tests shorten them
// or call the handlers directly.
struct LinkTimings {
    static constexpr int kConnectTimeoutMs = 5'000;
    static constexpr int kLivenessIntervalMs = 10'000;
    static constexpr int kSilenceLimitMs = 30'000;
    static constexpr int kEchoRetryMs = 5'000;
    static constexpr int kNameRequestMs = 10'000;
    static constexpr int kReconnectDelayMs = 2'000;
    static constexpr int kReconnectAttempts = 30;
    static constexpr int kStatusDebounceMs = 300;
    static constexpr int kPeerCheckDeadlineMs = 12'000;

    int connectTimeoutMs = kConnectTimeoutMs;
    int livenessIntervalMs = kLivenessIntervalMs;
    int silenceLimitMs = kSilenceLimitMs;  // a link silent this long is dead
    int echoRetryMs = kEchoRetryMs;
    int nameRequestMs = kNameRequestMs;
    int reconnectDelayMs = kReconnectDelayMs;
    int reconnectAttempts = kReconnectAttempts;
    int statusDebounceMs = kStatusDebounceMs;
    int peerCheckDeadlineMs = kPeerCheckDeadlineMs;
};

// Settings the link reads. The owner of a link fills them from the settings service
// (fromSettings); a plain value carries the defaults, which tests change freely.
struct LinkSettings {
    // The address plan and peer-check key in the settings, with the default timings.
    static LinkSettings fromSettings(const SettingsService& settings);

    AddressPlan addressPlan;
    // The key of the peer check's marker (a setting; targets are configured with the same).
    std::string peerCheckKey = std::string(peer_check::kDefaultKey);
    LinkTimings timings;
};

// The services the link calls. Null members: the process-wide identity service, no discovery,
// no firmware updater (its replies are only noted on the debug console), and the application
// log's error entries on the debug console.
struct LinkServices {
    DeviceDetectionService* detection = nullptr;
    DiscoveryAddressBook* discovery = nullptr;
    OtaResponseHandler* ota = nullptr;
    std::function<void(const std::string& tag, const std::string& message)> logError;
};

}  // namespace korvex
