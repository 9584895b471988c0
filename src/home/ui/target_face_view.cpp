/*
 * Holds one face painter with its cache and draws it, or plain grey while there is none.
 */
#include "home/ui/target_face_view.h"

#include <QPainter>

namespace korvex {

TargetFaceView::TargetFaceView(QWidget* parent) : QWidget(parent) {
    // Qt does not clear the background with this set, so paintEvent has to cover the whole widget
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TargetFaceView::setFace(std::unique_ptr<TargetFacePainter> face, bool showGroupAnalysis) {
    const bool changed =
        !face_ || !face || face->shouldRepaint(*face_) || showGroupAnalysis != groupAnalysis_;
    // Moved only after the comparison, which needs the old face. The new one is kept even when no
    // repaint follows.
    face_ = std::move(face);
    groupAnalysis_ = showGroupAnalysis;
    if (changed)
        update();
}

void TargetFaceView::paintEvent(QPaintEvent*) {
    ++paints_;
    QPainter painter(this);
    if (!face_) {
        painter.fillRect(rect(), QColor(0xFFEEEEEE));
        return;
    }
    const QSizeF size(width(), height());
    face_->paint(painter, size, &cache_);
    if (groupAnalysis_)
        GroupAnalysisPainter(face_->shots(), *face_).paint(painter, size);
}

}  // namespace korvex
