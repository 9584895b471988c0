#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace korvex::test {

// Sends a real mouse event to `target` at `pos` (its own coordinates), as the user's hand would.
inline void mouse(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(pos), target->mapToGlobal(QPointF(pos)), Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Presses at `from`, moves in four steps to `to` and releases, on `target`; the points are where
// the hand is, in `target`'s coordinates at the start (a target that moves with a sheet gets
// each event where the hand then is relative to it).
inline void drag(QWidget* target, QPoint from, QPoint to) {
    QWidget* window = target->window();
    const QPoint start = target->mapTo(window, from);
    const QPoint end = target->mapTo(window, to);
    const auto at = [&](QPoint p) { return target->mapFrom(window, p); };
    mouse(target, QEvent::MouseButtonPress, at(start), Qt::LeftButton);
    for (int i = 1; i <= 4; ++i)
        mouse(target, QEvent::MouseMove, at(start + (end - start) * i / 4), Qt::LeftButton);
    mouse(target, QEvent::MouseButtonRelease, at(end), Qt::NoButton);
}

}  // namespace korvex::test
