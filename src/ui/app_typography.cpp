/*
 * Turns a TextStyle into either a QFont or a style sheet fragment, and builds the program's fixed
 * styles. The builders record the wished face, such as Arial, and the swap to a shipped family
 * happens in font() and styleSheet(), so both forms end up with the same face and the same
 * whole-pixel size. An absent optional argument takes the style's default.
 */
#include "ui/app_typography.h"

#include "ui/app_fonts.h"
#include "ui/responsive.h"

namespace korvex {

QFont TextStyle::font() const {
    QFont f;
    f.setFamilies({AppFonts::shippedFamilyFor(family)});
    f.setPixelSize(wholePixels(size));
    // QFont's weights run on the same scale, so 700 is QFont::Bold.
    f.setWeight(static_cast<QFont::Weight>(weight));
    f.setItalic(italic);
    return f;
}

QString TextStyle::styleSheet() const {
    QString css = QStringLiteral("font-family: \"%1\"; font-size: %2px; font-weight: %3;")
                      .arg(AppFonts::shippedFamilyFor(family))
                      .arg(wholePixels(size))
                      .arg(weight);
    if (italic)
        css += QStringLiteral(" font-style: italic;");
    // An invalid colour is left out, so the widget keeps the colour it has from elsewhere. HexArgb
    // keeps the alpha: the label default 0xFF6B7280 comes out as #ff6b7280.
    if (color.isValid())
        css += QStringLiteral(" color: %1;").arg(color.name(QColor::HexArgb));
    return css;
}

TextStyle AppTypography::getLabelStyle(std::optional<double> fontSize,
                                       std::optional<int> fontWeight, std::optional<QColor> color) {
    return {QStringLiteral("Arial"), fontSize.value_or(12), fontWeight.value_or(kMedium),
            color.value_or(QColor::fromRgba(0xFF6B7280)), false};
}

TextStyle AppTypography::getBodyStyle(std::optional<double> fontSize, std::optional<int> fontWeight,
                                      std::optional<QColor> color) {
    return {QStringLiteral("Arial"), fontSize.value_or(14), fontWeight.value_or(kRegular),
            color.value_or(QColor::fromRgba(0xFF1F2937)), false};
}

TextStyle AppTypography::getTitleStyle(double fontSize, std::optional<QColor> color) {
    return {QStringLiteral("Times New Roman"), fontSize, kBold,
            color.value_or(QColor::fromRgba(0xFF6B7280)), false};
}

TextStyle AppTypography::getButtonStyle(const QColor& color, std::optional<double> fontSize,
                                        std::optional<int> fontWeight) {
    return {QStringLiteral("Impact"), fontSize.value_or(16), fontWeight.value_or(kSemiBold), color,
            false};
}

TextStyle AppTypography::getScoreStyle(double fontSize) {
    return {QStringLiteral("Verdana"), fontSize, kBold, QColor::fromRgba(0xFF374151), false};
}

}  // namespace korvex
