#pragma once

#include <QPointer>
#include <QWidget>

#include "home/target_faces.h"

namespace korvex {

class CalibrationWizard;

// The event's face with the calibration overlay, in the largest centred square that fits. In
// marking mode a press anywhere in the square marks the current shot there.
class CalibrationTargetView : public QWidget {
    Q_OBJECT
public:
    enum class Mode { shooting, marking, review };

    CalibrationTargetView(CalibrationWizard& wizard, Mode mode, QWidget* parent = nullptr);

    // The square the face is drawn in, in this widget's coordinates.
    QRect square() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPointer<CalibrationWizard> wizard_;
    Mode mode_;
    FaceCache cache_;
};

}  // namespace korvex
