/*
 * Draws a turning arc, driven by a timer that the show and hide events start and stop. A tick
 * moves angle_ and asks for a repaint, and paintEvent draws the arc from there.
 */
#include "ui/busy_spinner.h"

#include <QPainter>
#include <algorithm>

namespace korvex {

BusySpinner::BusySpinner(int side, QColor color, QWidget* parent)
    : QWidget(parent), side_(side), color_(color) {
    setFixedSize(side, side);
    timer_.setInterval(kStepMs);
    connect(&timer_, &QTimer::timeout, this, &BusySpinner::tick);
}

void BusySpinner::setColor(const QColor& color) {
    if (color_ == color)
        return;
    color_ = color;
    update();
}

// Adding 360 before the remainder keeps the angle from going negative: from 0 a step gives 330,
// not -30.
void BusySpinner::tick() {
    // Clockwise, as a busy wheel turns.
    angle_ = (angle_ - kStepDegrees + 360) % 360;
    update();
}

QSize BusySpinner::sizeHint() const {
    return QSize(side_, side_);
}

void BusySpinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double stroke = std::max(2.0, side_ / 8.0);
    // Half a pen width in, so the stroke stays inside the widget: at side 18 the pen is 2.25 wide.
    const QRectF ring = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    // A faint full track under three quarters of the ring in the colour.
    QColor track = color_;
    track.setAlphaF(0.2f);
    p.setPen(QPen(track, stroke));
    p.drawEllipse(ring);
    p.setPen(QPen(color_, stroke, Qt::SolidLine, Qt::RoundCap));
    // drawArc counts in sixteenths of a degree.
    p.drawArc(ring, angle_ * 16, 270 * 16);
}

void BusySpinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    timer_.start();
}

void BusySpinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    timer_.stop();
}

}  // namespace korvex
