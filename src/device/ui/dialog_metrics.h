#pragma once

#include "core/ui_metrics/responsive_utils.h"

class QWidget;

namespace korvex::device_ui {

// The sizes of the window a dialog opens over (its parent's), else of the primary screen.
ResponsiveUtils metricsFor(const QWidget* dialog);

}  // namespace korvex::device_ui
