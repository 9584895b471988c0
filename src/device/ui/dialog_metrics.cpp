/*
 * Measures the space a dialog sizes itself by, preferring the parent window over the screen.
 */
#include "device/ui/dialog_metrics.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "ui/responsive.h"

namespace korvex::device_ui {

ResponsiveUtils metricsFor(const QWidget* dialog) {
    if (dialog && dialog->parentWidget()) return responsiveUtilsFor(dialog->parentWidget());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize size = screen->availableSize();
        return ResponsiveUtils(size.width(), size.height());
    }
    // Without a parent or a screen, the sizes rest on 0 by 0.
    return ResponsiveUtils(0, 0);
}

}  // namespace korvex::device_ui
