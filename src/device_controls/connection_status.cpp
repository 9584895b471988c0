#include "device_controls/connection_status.h"

namespace korvex::device_controls {

StatusBox statusBox(bool isConnecting, bool isConnected, const std::optional<std::string>& name,
                    bool isVerified) {
    if (isConnecting)
        return {QStringLiteral("CONNECTING..."), kStatusBlue, 0xFFFFFFFF, true};
    if (isConnected) {
        if (!name || name->empty())
            return {QStringLiteral("AUTHENTICATING..."), kStatusAmber, 0xFF000000, true};
        return {QString::fromStdString(*name), isVerified ? kStatusGreen : kStatusOrange,
                0xFFFFFFFF, true};
    }
    return {QStringLiteral("NOT CONNECTED"), kStatusRed, 0xFFFFFFFF, false};
}

int portFromText(const QString& text) {
    bool ok = false;
    const int port = text.toInt(&ok);
    // A port outside the valid range would dial another port (or none): it counts as unreadable.
    if (!ok || port < 1 || port > 65535)
        return kDefaultTargetPort;
    return port;
}

std::optional<ConnectionEntry> entryToApply(const QString& addressText, const QString& portText) {
    // Blanks around an address break every later connect once stored.
    const QString address = addressText.trimmed();
    if (address.isEmpty())
        return std::nullopt;
    return ConnectionEntry{address.toStdString(), portFromText(portText)};
}

}  // namespace korvex::device_controls
