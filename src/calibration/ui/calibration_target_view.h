#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>

#include "calibration/target_pan_zoom.h"
#include "faces/target_faces.h"

namespace korvex {

class CalibrationWizard;

// The event's face with the calibration overlay, in the largest centred square that fits. In
// marking mode a press anywhere in the square marks the current shot there and the drawing stays
// put; in the shooting and review steps the drawing can be dragged, zoomed with the wheel or a
// pinch (apart from the wizard's zoom steps), and a double click puts it back.
class CalibrationTargetView : public QWidget {
    Q_OBJECT
public:
    enum class Mode { shooting, marking, review };

    CalibrationTargetView(CalibrationWizard& wizard, Mode mode, QWidget* parent = nullptr);

    // The square the face is drawn in, in this widget's coordinates.
    QRect square() const;
    const TargetPanZoom& panZoom() const { return panZoom_; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool movable() const { return mode_ != Mode::marking; }
    // A point of this widget in the square's pixels.
    QPointF inSquare(QPointF widgetPoint) const;
    void zoomAt(double factor, QPointF widgetPoint);

    QPointer<CalibrationWizard> wizard_;
    Mode mode_;
    FaceCache cache_;
    TargetPanZoom panZoom_;
    std::optional<QPointF> dragFrom_;
};

}  // namespace korvex
