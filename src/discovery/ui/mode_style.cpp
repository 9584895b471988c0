#include "discovery/ui/mode_style.h"

namespace korvex::mode_style {

QColor color(std::optional<NetworkMode> mode, QColor fallback) {
    if (!mode) return fallback;
    switch (*mode) {
        case NetworkMode::direct:
            return kDirect;
        case NetworkMode::range:
            return kRange;
        case NetworkMode::lan:
            return kLan;
    }
    return fallback;
}

QString symbol(std::optional<NetworkMode> mode) {
    if (!mode) return QStringLiteral("\u2B21");  // hub
    switch (*mode) {
        case NetworkMode::direct:
            return QStringLiteral("\u25CE");  // tethering
        case NetworkMode::range:
            return QStringLiteral("\u2302");  // router
        case NetworkMode::lan:
            return QStringLiteral("\u2261");  // wired
    }
    return QStringLiteral("\u2B21");
}

QString labelOr(std::optional<NetworkMode> mode, const QString& none) {
    if (!mode) return none;
    const auto text = label(*mode);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace korvex::mode_style
