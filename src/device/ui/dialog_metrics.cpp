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
    return ResponsiveUtils(0, 0);
}

void centreOverParent(QWidget* dialog) {
    if (!dialog) return;
    dialog->adjustSize();
    QRect area;
    if (dialog->parentWidget()) {
        const QWidget* window = dialog->parentWidget()->window();
        area = QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    if (area.isValid()) dialog->move(area.center() - dialog->rect().center());
}

}  // namespace korvex::device_ui
