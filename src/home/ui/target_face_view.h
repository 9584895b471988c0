#pragma once

#include <memory>
#include <optional>

#include <QWidget>

#include "faces/target_faces.h"
#include "faces/target_overlays.h"

namespace korvex {

// Shows one face (and, on request, the group marks over it) on a square canvas, keeping the
// face's static part cached between repaints.
class TargetFaceView : public QWidget {
    Q_OBJECT
public:
    explicit TargetFaceView(QWidget* parent = nullptr);

    // Repaints only when the new face draws something else than the one shown.
    void setFace(std::unique_ptr<TargetFacePainter> face, bool showGroupAnalysis = false);
    const TargetFacePainter* face() const { return face_.get(); }
    int paintCount() const { return paints_; }
    // How many overlay marks (the live group's circles) were drawn afresh.
    int markRenders() const { return cache_.marks().renders(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<TargetFacePainter> face_;
    bool groupAnalysis_ = false;
    FaceCache cache_;
    int paints_ = 0;
};

}  // namespace korvex
