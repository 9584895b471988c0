#include "device_controls/connection_status.h"

#include "core/theme/readable_colour.h"

namespace korvex::device_controls {

StatusBox statusBox(bool isConnecting, bool isConnected, const std::optional<std::string>& name,
                    bool isVerified, bool isReconnecting) {
    const auto box = [](QString text, QRgb background, bool animated) {
        return StatusBox{std::move(text), background, textOn(background), animated};
    };
    if (isConnecting)
        return box(QStringLiteral("CONNECTING..."), kStatusBlue, true);
    if (isConnected) {
        if (!name || name->empty())
            return box(QStringLiteral("AUTHENTICATING..."), kStatusAmber, true);
        return box(QString::fromStdString(*name), isVerified ? kStatusGreen : kStatusOrange, true);
    }
    // Between two attempts of its own the link is neither connected nor connecting; the user
    // should still see that it is coming back, not that it gave up.
    if (isReconnecting)
        return box(QStringLiteral("RECONNECTING..."), kStatusBlue, true);
    return box(QStringLiteral("NOT CONNECTED"), kStatusRed, false);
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
