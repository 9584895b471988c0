/*
 * Turns theme colours and the responsive sizes of a window into the values that widgets, painters
 * and style sheets take. Out-of-range alphas and opacities are clamped on the way.
 */
#include "shadow/ui/shadow_match_look.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "core/theme/readable_colour.h"
#include "ui/responsive.h"

namespace korvex::shadow_match_look {

QColor blueUnderWhite() {
    return QColor::fromRgba(readableOn(kBlue.rgba(), QColor(Qt::white).rgba()));
}

QColor white(double opacity) {
    // Clamping comes before scaling, so the result fits 0 to 255: an opacity of 0.54 gives 137.7,
    // rounded to 138.
    return whiteAlpha(static_cast<int>(std::lround(std::clamp(opacity, 0.0, 1.0) * 255)));
}

QColor whiteAlpha(int alpha) {
    return QColor(255, 255, 255, std::clamp(alpha, 0, 255));
}

QColor withAlpha(QColor colour, int alpha) {
    colour.setAlpha(std::clamp(alpha, 0, 255));
    return colour;
}

QString css(const QColor& colour) {
    // Alpha goes out on QColor's own scale of 0 to 255, not as a fraction.
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
}

Sizes sizesFor(const QWidget* widget) {
    const ResponsiveUtils r = responsiveUtilsFor(widget);
    return Sizes{.subtitle = wholePixels(r.subtitleSize()),
                 .body = wholePixels(r.bodySize()),
                 .caption = wholePixels(r.captionSize()),
                 .small = wholePixels(r.smallSize()),
                 .icon = wholePixels(r.iconSize())};
}

QFont textFont(int pixelSize, bool bold) {
    QFont f = QApplication::font();
    // Qt accepts only pixel sizes above zero, so smaller values become 1.
    f.setPixelSize(std::max(1, pixelSize));
    f.setBold(bold);
    return f;
}

}  // namespace korvex::shadow_match_look
