#pragma once

#include <QColor>
#include <QString>
#include <optional>

#include "device/target_model.h"

class QLabel;
class QWidget;

namespace korvex::mode_style {

// The colours of the network modes, shared by the scan dialog, the device picker and the saved
// device card: direct blue, range green, LAN purple.
inline const QColor kDirect = QColor::fromRgba(0xFF3B82F6);
inline const QColor kRange = QColor::fromRgba(0xFF10B981);
inline const QColor kLan = QColor::fromRgba(0xFF8B5CF6);
inline const QColor kNone = QColor::fromRgba(0xFF9CA3AF);
inline const QColor kAmber = QColor::fromRgba(0xFFF59E0B);
inline const QColor kWarning = QColor::fromRgba(0xFFF97316);
inline const QColor kError = QColor::fromRgba(0xFFEF4444);
inline const QColor kSuccess = QColor::fromRgba(0xFF22C55E);
inline const QColor kGreenAccent = QColor::fromRgba(0xFF00E676);

// The mode's colour; `fallback` when there is no mode.
QColor color(std::optional<NetworkMode> mode, QColor fallback = kNone);
// The mode's icon, a glyph of the icon face (AppFonts::icons): direct Wi-Fi tethering, range a
// router, LAN a wired network, none a device hub.
char16_t glyph(std::optional<NetworkMode> mode);
// A label that shows the mode's icon in `colour` at `pixelSize`, on no ground of its own.
QLabel* glyphLabel(std::optional<NetworkMode> mode, int pixelSize, const QColor& colour,
                   QWidget* parent = nullptr);
// "DIRECT", "RANGE", "LAN", or `none` when there is no mode.
QString labelOr(std::optional<NetworkMode> mode, const QString& none);

}  // namespace korvex::mode_style
