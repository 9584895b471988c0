/*
 * Reads the size of a widget's window for layout metrics, using 0 by 0 for a null widget, and
 * rounds sizes to whole pixels.
 */
#include "ui/responsive.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace korvex {

ResponsiveUtils responsiveUtilsFor(const QWidget* widget) {
    const QWidget* window = widget ? widget->window() : nullptr;
    if (!window)
        return ResponsiveUtils(0, 0);
    return ResponsiveUtils(window->width(), window->height());
}

int wholePixels(double logicalPixels) {
    if (!std::isfinite(logicalPixels))
        return 1;
    // 0.3 rounds to 0 and is raised to 1.
    return std::max(1, static_cast<int>(std::lround(logicalPixels)));
}

}  // namespace korvex
