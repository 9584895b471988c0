/*
 * Shows the battery level as a small chip: an upright battery filled by level, with the percentage
 * beside it. The widget owns the BatteryMonitor; a change there renews the tooltip, the size and
 * the picture, and the three low-level alerts are passed on as signals of its own. Painting reads
 * the monitor afresh and stores nothing.
 */
#include "home/ui/battery_status.h"

#include <QPainter>

#include "home/ui/paint_util.h"
#include "ui/responsive.h"

namespace korvex {

BatteryStatus::BatteryStatus(HostBattery& battery, QWidget* parent)
    : QWidget(parent), monitor_(battery) {
    connect(&monitor_, &BatteryMonitor::changed, this, [this] {
        setToolTip(BatteryMonitor::tooltipFor(monitor_.level(), monitor_.state()));
        // The text's width changes with its digits ("9%" against "100%"), so the layout has to ask
        // for the size again.
        updateGeometry();
        update();
    });
    connect(&monitor_, &BatteryMonitor::low20, this, &BatteryStatus::onLow20);
    connect(&monitor_, &BatteryMonitor::critical10, this, &BatteryStatus::onCritical10);
    connect(&monitor_, &BatteryMonitor::critical5, this, &BatteryStatus::onCritical5);
    setToolTip(BatteryMonitor::tooltipFor(monitor_.level(), monitor_.state()));
    // Started last, so that a change in the first reading already finds the connections above.
    monitor_.initBattery();
}

QString BatteryStatus::text() const {
    return QStringLiteral("%1%").arg(monitor_.level());
}

QSize BatteryStatus::sizeHint() const {
    const ResponsiveUtils r = responsiveUtilsFor(this);
    const QFontMetrics m(paint_util::font(r.captionSize(), 500));
    const int icon = wholePixels(0.8 * r.smallIconSize());
    return QSize(icon + m.horizontalAdvance(text()) + 16, std::max(icon, m.height()) + 8);
}

void BatteryStatus::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ResponsiveUtils r = responsiveUtilsFor(this);
    const double radius = 0.4 * r.cardRadius();
    p.setPen(QPen(QColor(255, 255, 255, 77), 1));
    p.setBrush(QColor(255, 255, 255, 26));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);

    // A battery standing upright, filled to its bars.
    const double icon = 0.8 * r.smallIconSize();
    // Body and cap stay inside the icon's square: the cap begins at 0.04 of its height, the body
    // at 0.12 and ends at 0.97.
    const QRectF body(6, (height() - icon) / 2 + icon * 0.12, icon * 0.5, icon * 0.85);
    const QColor colour =
        paint_util::color(BatteryMonitor::colorFor(monitor_.level(), monitor_.state()));
    p.setPen(QPen(colour, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(body, 2, 2);
    p.fillRect(QRectF(body.center().x() - body.width() / 6, body.top() - icon * 0.08,
                      body.width() / 3, icon * 0.08),
               colour);
    const BatteryIcon kind = BatteryMonitor::iconFor(monitor_.level(), monitor_.state());
    // Indexed by BatteryIcon's numeric order, so a new or moved icon value needs its entry here.
    // An entry of 4 fills 4/7 of the inner height, from the bottom up.
    static constexpr int kBars[] = {7, 7, 6, 5, 4, 3, 2, 1, 0};
    const double fraction = kBars[static_cast<int>(kind)] / 7.0;
    const QRectF inner = body.adjusted(2, 2, -2, -2);
    p.fillRect(QRectF(inner.left(), inner.bottom() - inner.height() * fraction, inner.width(),
                      inner.height() * fraction),
               colour);
    paint_util::drawFitted(p, QRectF(body.right() + 4, 0, width() - body.right() - 8, height()),
                           text(), r.captionSize(), 500, Qt::white,
                           Qt::AlignLeft | Qt::AlignVCenter);
}

}  // namespace korvex
