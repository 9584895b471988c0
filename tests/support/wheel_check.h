#pragma once

#include <QPoint>
#include <QString>
#include <vector>

class QWidget;

namespace korvex::test {

// Turns the mouse wheel over `target` at `at` (its coordinates) by `angleDelta` (120 is one
// notch; negative scrolls down), as the mouse does: an event that a widget ignores goes on to
// its parents.
void turnWheel(QWidget* target, QPoint at, int angleDelta);

struct WheelCheck {
    int controls = 0;             // drop-downs, spin boxes and sliders turned over
    std::vector<QString> faults;  // one line per fault
};

// Turns the wheel over every visible drop-down, spin box and slider under `root` that sits in a
// scrolling page and has no focus, one notch towards where the page can still go. A fault is a
// value the wheel changed, or a page that did not scroll although it could.
WheelCheck wheelOverChoicesScrollsThePage(QWidget* root);

}  // namespace korvex::test
