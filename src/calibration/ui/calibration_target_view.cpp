#include "calibration/ui/calibration_target_view.h"

#include <QMouseEvent>
#include <QPainter>

#include "calibration/calibration_wizard.h"
#include "calibration/ui/calibration_target_painter.h"

namespace korvex {

CalibrationTargetView::CalibrationTargetView(CalibrationWizard& wizard, Mode mode, QWidget* parent)
    : QWidget(parent), wizard_(&wizard), mode_(mode) {
    setMinimumSize(160, 160);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    if (mode_ == Mode::marking)
        setCursor(Qt::CrossCursor);
}

QRect CalibrationTargetView::square() const {
    const int side = std::min(width(), height());
    return {(width() - side) / 2, (height() - side) / 2, side, side};
}

void CalibrationTargetView::paintEvent(QPaintEvent*) {
    if (!wizard_)
        return;
    QPainter painter(this);
    const QRect sq = square();
    painter.translate(sq.topLeft());
    const QSizeF size(sq.width(), sq.height());
    FaceOptions options;
    options.isConnected = wizard_->isConnected();
    const auto face =
        TargetPainterFactory::createPainter(wizard_->eventType(), {}, wizard_->zoom(), options);
    face->paint(painter, size, &cache_);

    const auto step = wizard_->step();
    std::optional<int> current;
    if (step == CalibrationWizard::Step::marking)
        current = wizard_->markingIndex() + 1;
    const bool highlight = mode_ == Mode::shooting && !wizard_->allShotsIn();
    CalibrationTargetPainter overlay(
        wizard_->shotPairs(), current, wizard_->zoom(), wizard_->eventType(), highlight,
        highlight ? std::optional<int>(wizard_->shotsReceived()) : std::nullopt);
    overlay.paint(painter, size);
}

void CalibrationTargetView::mousePressEvent(QMouseEvent* event) {
    if (mode_ != Mode::marking || !wizard_)
        return;
    const QRect sq = square();
    const QPointF at = event->position() - QPointF(sq.topLeft());
    if (at.x() < 0 || at.y() < 0 || at.x() > sq.width() || at.y() > sq.height())
        return;
    wizard_->markTap(at.x(), at.y(), sq.width());
}

}  // namespace korvex
