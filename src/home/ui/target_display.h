#pragma once

#include <QWidget>

#include "home/target_display_model.h"
#include "home/target_pages.h"
#include "ui/click_gesture.h"

class QLabel;
class QToolButton;
class QVariantAnimation;
#include <QTimer>

namespace korvex {

class ShotDetailsColumn;
class TargetFaceView;

// The live target view: the page shown (sighting page or a series) on the event's face, the
// title row, and the sliding shot column. The screen and the match engine turn pages through
// pager(); the view reports a newly shown series and a double-tap zoom.
class TargetDisplay : public QWidget {
    Q_OBJECT
public:
    explicit TargetDisplay(QWidget* parent = nullptr);

    void setInputs(TargetDisplayInputs inputs);
    const TargetDisplayModel& model() const { return model_; }
    TargetPager& pager() { return pager_; }
    double zoom() const { return zoom_; }
    QString titleText() const;
    TargetFaceView* faceView() const { return face_; }
    ShotDetailsColumn* shotColumn() const { return column_; }
    // Where the page's own area begins: right of the shot column (and its handle) as shown.
    int pageLeft() const;
    // The area below the title row where the page (the face) is shown, in this view.
    QRect pageArea() const;
    bool pageAvailable() const;

    // Zoom 1 ↔ 5 at once; the screen hears of it 50 ms later.
    void handleDoubleTap();
    // The pulse of the opponent's newest shot (0..1); rebuilds only the face of the page shown.
    void setBreathing(double value);
    // The delayed zoom report: its timer and its handler.
    const QTimer& zoomReportTimer() const { return zoomReport_; }
    void reportZoom();

signals:
    void seriesChanged(int seriesIndex);
    void zoomChanged(double zoom);
    void toggleShotColumn();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setZoom(double zoom);
    void rebuildPage();
    void relayout();
    void startBreathing();

    TargetDisplayModel model_{TargetDisplayInputs{}};
    TargetPager pager_;
    double zoom_ = 1.0;
    double breathing_ = 1.0;
    bool started_ = false;
    QWidget* columnHolder_;
    ShotDetailsColumn* column_;
    QWidget* handle_;
    QToolButton* previous_;
    QToolButton* next_;
    QLabel* title_;
    QWidget* pageArea_;
    TargetFaceView* face_;
    QLabel* unavailable_;
    QVariantAnimation* columnSlide_;
    QVariantAnimation* breathingAnimation_ = nullptr;
    double columnShown_ = 1.0;
    QTimer zoomReport_;
    double pendingZoom_ = 1.0;
    double pressX_ = 0;
    qint64 pressTime_ = 0;
    ClickGesture handleClick_;
};

}  // namespace korvex
