#pragma once

#include "core/ui_metrics/responsive_utils.h"

class QWidget;

namespace korvex {

// The sizes for the window that holds this widget, from the window's logical size. Build it
// afresh on every layout; it keeps nothing.
ResponsiveUtils responsiveUtilsFor(const QWidget* widget);

// A size in logical pixels rounded to a whole pixel, at least 1 (for fonts and fixed heights).
int wholePixels(double logicalPixels);

}  // namespace korvex
