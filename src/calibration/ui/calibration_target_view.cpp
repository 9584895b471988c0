/*
 * Shows the target face with the calibration overlay and turns pointer input into either a mark or
 * a movement of the drawing. The mode given at construction decides which: in marking mode a press
 * goes to the wizard, otherwise presses, wheel and pinches change panZoom_. Input arrives in
 * widget coordinates and is taken relative to square() before it is used as a position.
 * paintEvent() reads the wizard afresh on each call, so a change there needs just an update() to
 * show.
 */
#include "calibration/ui/calibration_target_view.h"

#include <QGestureEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QWheelEvent>
#include <cmath>

#include "calibration/calibration_wizard.h"
#include "calibration/ui/calibration_target_painter.h"

namespace korvex {

CalibrationTargetView::CalibrationTargetView(CalibrationWizard& wizard, Mode mode, QWidget* parent)
    : QWidget(parent), wizard_(&wizard), mode_(mode) {
    setMinimumSize(160, 160);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    if (mode_ == Mode::marking) {
        setCursor(Qt::CrossCursor);
    } else {
        setCursor(Qt::OpenHandCursor);
        // Without this grab Qt sends the widget no pinch gestures. Marking mode leaves it out
        // because the drawing must stay put under the taps.
        grabGesture(Qt::PinchGesture);
    }
}

QRect CalibrationTargetView::square() const {
    // A widget of 500 by 300 gets a square of side 300 at (100, 0).
    const int side = std::min(width(), height());
    return {(width() - side) / 2, (height() - side) / 2, side, side};
}

void CalibrationTargetView::paintEvent(QPaintEvent*) {
    // The view does not own the wizard. The pointer turns null when the wizard is destroyed first,
    // which can happen while the owning screen is torn down.
    if (!wizard_)
        return;
    QPainter painter(this);
    const QRect sq = square();
    // Set before the painter is moved, so it is in widget coordinates and cuts a zoomed drawing
    // off at the square's edge.
    painter.setClipRect(sq);
    painter.translate(sq.topLeft());
    // The true combines this with the translation above. Without it the square's corner would be
    // lost and the drawing would start at the widget's own corner.
    painter.setTransform(panZoom_.transform(), true);
    const QSizeF size(sq.width(), sq.height());
    FaceOptions options;
    options.isConnected = wizard_->isConnected();
    const auto face =
        TargetPainterFactory::createPainter(wizard_->eventType(), {}, wizard_->zoom(), options);
    // The cached face is a picture of the square's pixels; a scaled view draws it afresh so the
    // rings stay sharp.
    face->paint(painter, size, panZoom_.isIdentity() ? &cache_ : nullptr);

    const auto step = wizard_->step();
    std::optional<int> current;
    if (step == CalibrationWizard::Step::marking)
        current = wizard_->markingIndex() + 1;
    // The number of shots received is also the zero-based index of the zone to aim at next, which
    // is why it is passed on as the highlight below.
    const bool highlight = mode_ == Mode::shooting && !wizard_->allShotsIn();
    CalibrationTargetPainter overlay(
        wizard_->shotPairs(), current, wizard_->zoom(), wizard_->eventType(), highlight,
        highlight ? std::optional<int>(wizard_->shotsReceived()) : std::nullopt);
    overlay.paint(painter, size);
}

QPointF CalibrationTargetView::inSquare(QPointF widgetPoint) const {
    return widgetPoint - QPointF(square().topLeft());
}

void CalibrationTargetView::zoomAt(double factor, QPointF widgetPoint) {
    panZoom_.zoomBy(factor, inSquare(widgetPoint));
    update();
}

void CalibrationTargetView::resizeEvent(QResizeEvent*) {
    panZoom_.setSide(square().width());
}

bool CalibrationTargetView::event(QEvent* event) {
    if (movable() && event->type() == QEvent::Gesture) {
        auto* gestures = static_cast<QGestureEvent*>(event);
        if (auto* pinch = static_cast<QPinchGesture*>(gestures->gesture(Qt::PinchGesture))) {
            // The scale factor is relative to the previous gesture event, so it is applied as it
            // comes. One event can report a new scale and a new centre together, hence two
            // separate tests.
            if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)
                zoomAt(pinch->scaleFactor(), mapFromGlobal(pinch->centerPoint()));
            // Both centres are in global coordinates. Their difference is a plain distance and
            // needs no mapping, unlike the zoom's focus.
            if (pinch->changeFlags() & QPinchGesture::CenterPointChanged)
                panZoom_.panBy(pinch->centerPoint() - pinch->lastCenterPoint());
            update();
            gestures->accept(pinch);
            return true;
        }
    }
    if (movable() && event->type() == QEvent::NativeGesture) {
        // Touchpads pinch through native gestures: the value is the change of scale.
        auto* native = static_cast<QNativeGestureEvent*>(event);
        if (native->gestureType() == Qt::ZoomNativeGesture) {
            // A value of 0.05 becomes a factor of 1.05. A value of -1 or less gives a factor that
            // zoomBy() ignores.
            zoomAt(1.0 + native->value(), native->position());
            return true;
        }
    }
    return QWidget::event(event);
}

void CalibrationTargetView::wheelEvent(QWheelEvent* event) {
    if (!movable() || event->angleDelta().y() == 0) {
        QWidget::wheelEvent(event);
        return;
    }
    // One wheel step (120) zooms by the fourth root of two.
    zoomAt(std::pow(2.0, event->angleDelta().y() / 480.0), event->position());
    event->accept();
}

void CalibrationTargetView::mouseMoveEvent(QMouseEvent* event) {
    if (!dragFrom_ || !(event->buttons() & Qt::LeftButton))
        return;
    // The step is measured from the last move, not from the press, so dragFrom_ has to advance
    // each time or the distance would be added repeatedly.
    panZoom_.panBy(event->position() - *dragFrom_);
    dragFrom_ = event->position();
    update();
}

void CalibrationTargetView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && dragFrom_) {
        dragFrom_.reset();
        setCursor(Qt::OpenHandCursor);
    }
}

void CalibrationTargetView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!movable() || event->button() != Qt::LeftButton)
        return;
    panZoom_.reset();
    panZoom_.setSide(square().width());
    update();
}

void CalibrationTargetView::mousePressEvent(QMouseEvent* event) {
    if (movable()) {
        if (event->button() == Qt::LeftButton) {
            dragFrom_ = event->position();
            setCursor(Qt::ClosedHandCursor);
        }
        // Leaving here keeps movable modes from marking. In turn marking mode never sets
        // dragFrom_, so mouse moves do nothing there.
        return;
    }
    // A mark is set where the left button comes down, as a tap sets it; no other button marks.
    if (!wizard_ || event->button() != Qt::LeftButton)
        return;
    const QRect sq = square();
    const QPointF at = event->position() - QPointF(sq.topLeft());
    if (at.x() < 0 || at.y() < 0 || at.x() > sq.width() || at.y() > sq.height())
        return;
    // The width handed over is the one paintEvent() draws with. The pan and zoom need no undoing
    // because marking mode never changes them from identity.
    wizard_->markTap(at.x(), at.y(), sq.width());
}

}  // namespace korvex
