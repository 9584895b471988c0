#pragma once

#include <QPointF>
#include <QRectF>
#include <functional>
#include <optional>

class QEvent;
class QMouseEvent;
class QWidget;

namespace korvex {

// A click as a push button takes one: a left press, and the left release that follows it with
// the pointer still where the press came down. A right or middle click, a press dragged off and
// released outside, and a release with no press before it are no click. Widgets that are no
// buttons feed it their presses and releases; the second press of a double click counts as a
// press, as it does for a button.
class ClickGesture {
public:
    // A left press (or double-click press) arms the gesture at its point; other buttons' presses
    // and releases change nothing.
    void press(const QMouseEvent& event);
    // True when this release completes a click: the left button, the gesture armed, and both
    // the press and the release inside `area` (the widget's coordinates). Disarms on the left
    // button's release.
    bool release(const QMouseEvent& event, const QRectF& area);
    // Feeds a mouse event a filter sees on the widget (press, double click, release); true when
    // it completes a click inside `area`.
    bool feed(const QEvent& event, const QRectF& area);
    // The same with the points given in the coordinates of `area` (a filter that watches the
    // parts of a row and maps their events onto the row).
    void pressAt(Qt::MouseButton button, QPointF point);
    bool releaseAt(Qt::MouseButton button, QPointF point, const QRectF& area);
    // Where the armed press came down (none when not armed).
    std::optional<QPointF> pressPoint() const { return pressPoint_; }
    void cancel() { pressPoint_.reset(); }

private:
    std::optional<QPointF> pressPoint_;
};

// Makes `widget`, which is no button, act as one on a mouse: `clicked` runs on a click anywhere
// on it (see ClickGesture). The filter that watches it is the widget's own child.
void onClick(QWidget* widget, std::function<void()> clicked);

}  // namespace korvex
