#pragma once

#include <QScrollArea>

namespace korvex {

// A page or form that scrolls what does not fit: every scrolling form of the program is one.
//
// Its size hint is its whole content, so a dialog or sheet that holds it grows with the content
// up to what its window allows, and only the rest scrolls (a plain QScrollArea asks for a fixed
// few hundred pixels, leaving a short box with a scroll bar in a tall window).
//
// The wheel turns the page, not the drop-downs, spin boxes and sliders it passes over on the
// way: those take the wheel only once they have the focus (a click or Tab gives it, the wheel
// does not). Scrolling a form must never change what the user chose.
class ScrollPage : public QScrollArea {
    Q_OBJECT
public:
    explicit ScrollPage(QWidget* content = nullptr, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
};

// Gives every drop-down, spin box and slider inside `root`, now and added later, the rule above:
// without the focus the wheel goes on to the page that holds it. ScrollPage applies it to its
// own content; a scrolling view built otherwise applies it to its viewport.
void guardWheelWithin(QWidget* root);

}  // namespace korvex
