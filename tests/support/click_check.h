#pragma once

#include <QPoint>
#include <QTest>
#include <QWidget>

// The mouse gestures a push button answers or refuses, sent with real mouse events, so that a
// widget that stands for a button can be held to the same answers.
namespace korvex::test {

enum class Gesture { leftClick, rightClick, middleClick, leftDraggedOff };

inline constexpr Gesture kGestures[] = {Gesture::leftClick, Gesture::rightClick,
                                        Gesture::middleClick, Gesture::leftDraggedOff};

inline const char* gestureName(Gesture g) {
    switch (g) {
        case Gesture::leftClick:
            return "left click";
        case Gesture::rightClick:
            return "right click";
        case Gesture::middleClick:
            return "middle click";
        case Gesture::leftDraggedOff:
            return "left press dragged off, released outside";
    }
    return "?";
}

// A push button acts on the left click alone.
inline bool buttonActsOn(Gesture g) {
    return g == Gesture::leftClick;
}

// Presses at `inside` of `target` and releases there, or, dragged off, beyond its right edge.
inline void perform(Gesture g, QWidget* target, QPoint inside) {
    const Qt::MouseButton button = g == Gesture::rightClick    ? Qt::RightButton
                                   : g == Gesture::middleClick ? Qt::MiddleButton
                                                               : Qt::LeftButton;
    QTest::mousePress(target, button, {}, inside);
    const QPoint at =
        g == Gesture::leftDraggedOff ? QPoint(target->width() + 30, inside.y()) : inside;
    QTest::mouseRelease(target, button, {}, at);
}

}  // namespace korvex::test
