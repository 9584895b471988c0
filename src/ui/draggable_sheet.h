#pragma once

#include <QVariant>

#include "ui/bottom_sheet.h"

class QAbstractScrollArea;

namespace korvex {

// Heights of a draggable sheet as fractions of its window's height.
struct SheetExtent {
    double initial = 0.7;
    double minimum = 0.4;
    double maximum = 0.9;
};

// A bottom sheet whose height the user drags: by the grab handle on top of it, or by pulling an
// attached list past its top (downwards) or while the sheet is below its largest height
// (upwards). Released below its smallest height it closes (when dismissible) or springs back.
// It closes with a value (`finish`) or without one (dismissed, dragged away); `finished` reports
// either once.
class DraggableSheet : public BottomSheet {
    Q_OBJECT

public:
    // Opens `content` under a grab handle at `extent.initial` of `host`'s window height.
    static DraggableSheet* open(QWidget* host, QWidget* content, SheetExtent extent,
                                bool dismissible = true);
    // The draggable sheet that holds `widget`, or null.
    static DraggableSheet* containing(QWidget* widget);

    const SheetExtent& extent() const { return extent_; }
    double fraction() const { return fraction_; }
    // Clamped to the extent.
    void setFraction(double fraction);
    QWidget* handle() const { return handle_; }

    // Lets a drag on `list` resize the sheet as described above; clicks still reach the list.
    void attachList(QAbstractScrollArea* list);

    // Closes the sheet with `value` as its result.
    void finish(const QVariant& value);
    const QVariant& result() const { return result_; }

    // A drag in the sheet's coordinates (y grows downwards): what the handle and attached lists
    // do with the mouse.
    void beginDrag(double y);
    void dragTo(double y);
    void endDrag();
    bool isDragging() const { return dragging_; }

signals:
    // Once, when the sheet closes: the value given to finish(), or an invalid value.
    void finished(const QVariant& value);

protected:
    QRect panelGeometry() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DraggableSheet(QWidget* host, SheetExtent extent, bool dismissible);
    bool listEvent(QAbstractScrollArea* list, QEvent* event);

    SheetExtent extent_;
    double fraction_;
    QWidget* handle_ = nullptr;
    QVariant result_;
    bool dragging_ = false;
    double dragStartY_ = 0;
    double dragStartFraction_ = 0;
    // A press on an attached list that may still turn into a drag of the sheet.
    QAbstractScrollArea* pressedList_ = nullptr;
    double pressY_ = 0;
    double lastListY_ = 0;
};

}  // namespace korvex
