#pragma once

#include <QRgb>
#include <QString>
#include <optional>
#include <string>

#include "core/settings/target_network.h"

namespace korvex::device_controls {

// What the status bar's box says about the link.
struct StatusBox {
    QString text;
    QRgb background;
    QRgb textColor;
    bool animated;  // the connecting and connected boxes pulse while active
};

inline constexpr QRgb kStatusBlue = 0xFF2196F3;
inline constexpr QRgb kStatusAmber = 0xFFFFC107;
inline constexpr QRgb kStatusGreen = 0xFF4CAF50;
inline constexpr QRgb kStatusOrange = 0xFFFF9800;
inline constexpr QRgb kStatusRed = 0xFFF44336;

// The first matching row decides: connecting, connected without a name, connected and verified,
// connected and not verified, reconnecting by itself (the link was lost and is being brought
// back), else not connected. The text is dark or white, whichever reads on the box's colour.
StatusBox statusBox(bool isConnecting, bool isConnected, const std::optional<std::string>& name,
                    bool isVerified, bool isReconnecting = false);

// An animated box pulses while a connection attempt runs or data arrives.
inline bool isBoxActive(bool isConnecting, bool isReceivingData) {
    return isConnecting || isReceivingData;
}

// How long the box must be held before the password dialog opens.
inline constexpr long long kAdminHoldMs = 10'000;

// Measures a long press from the moment it was recognised (not from the first touch).
class LongPressGate {
public:
    void pressRecognised(long long nowMs) { startMs_ = nowMs; }
    // The held time in milliseconds.
    long long heldMs(long long nowMs) const { return nowMs - startMs_; }
    bool opens(long long nowMs) const { return heldMs(nowMs) >= kAdminHoldMs; }
    long long startMs() const { return startMs_; }

private:
    long long startMs_ = 0;
};

// An address and port typed into the connection settings panel, ready to apply.
struct ConnectionEntry {
    std::string address;
    int port = kDefaultTargetPort;
};

// The port text as a port: a whole number 1..65535, anything else the default port.
int portFromText(const QString& text);
// What Apply applies: the address without surrounding blanks and the port; none when the
// address is empty (or only blanks).
std::optional<ConnectionEntry> entryToApply(const QString& addressText, const QString& portText);

}  // namespace korvex::device_controls
