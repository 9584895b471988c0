/*
 * Maps an optional network mode to the colour, icon and text that show it, so that the dialogs
 * present a mode alike. The functions keep no state; a missing mode gives the caller's fallback or
 * a neutral icon, and glyphLabel() builds a ready label from glyph().
 */
#include "discovery/ui/mode_style.h"

#include <QLabel>

#include "ui/app_fonts.h"
#include "ui/material_icons.h"

namespace korvex::mode_style {

QColor color(std::optional<NetworkMode> mode, QColor fallback) {
    if (!mode)
        return fallback;
    switch (*mode) {
        case NetworkMode::direct:
            return kDirect;
        case NetworkMode::range:
            return kRange;
        case NetworkMode::lan:
            return kLan;
    }
    // Reached when the value is none of the three listed modes. The switch has no default, so a
    // compiler can warn when a mode is added to the enum but not here.
    return fallback;
}

char16_t glyph(std::optional<NetworkMode> mode) {
    if (!mode)
        return MaterialIcons::kDeviceHub;
    switch (*mode) {
        case NetworkMode::direct:
            return MaterialIcons::kWifiTethering;
        case NetworkMode::range:
            return MaterialIcons::kRouter;
        case NetworkMode::lan:
            return MaterialIcons::kLan;
    }
    return MaterialIcons::kDeviceHub;
}

QLabel* glyphLabel(std::optional<NetworkMode> mode, int pixelSize, const QColor& colour,
                   QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    // The face by the label's own font and only the colour by its sheet: a sheet's font size
    // would take the text face's family with it.
    label->setFont(AppFonts::icons(pixelSize));
    label->setText(QString(QChar(glyph(mode))));
    label->setAlignment(Qt::AlignCenter);
    // The colour's own alpha goes into the sheet with three decimals, so a half transparent colour
    // ends in about 0.500.
    label->setStyleSheet(QStringLiteral("color: rgba(%1, %2, %3, %4); background: transparent;")
                             .arg(colour.red())
                             .arg(colour.green())
                             .arg(colour.blue())
                             .arg(colour.alphaF(), 0, 'f', 3));
    return label;
}

QString labelOr(std::optional<NetworkMode> mode, const QString& none) {
    if (!mode)
        return none;
    const auto text = label(*mode);
    // The length is passed along with the data, so the conversion does not rely on a terminating
    // zero.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace korvex::mode_style
