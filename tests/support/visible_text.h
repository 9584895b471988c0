#pragma once

#include <QAbstractAnimation>
#include <QFont>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

namespace korvex::test {

// One text a person sees on screen: the widget that draws it, the text as drawn, the font it is
// drawn with, the rectangle the widget gives it and the part of that rectangle its ancestors
// leave visible (both in the widget's coordinates).
struct ShownText {
    QPointer<QWidget> widget;
    QString kind;  // "label", "button", "placeholder", "title"
    QString text;
    QFont font;
    QRect box;      // where the widget lays the text out; empty for a window title
    QRect visible;  // `box` less what the ancestors cut off (scrolled content counts as visible)
    QSize needed;   // the size the text takes in `font`
    int alignment = 0;
};

// Every text of the visible widgets under `root` (root included): label texts (plain ones; rich
// text is left out), button texts, line edit placeholders, and the titles of visible dialogs.
std::vector<ShownText> shownTexts(QWidget* root);

// The characters of the shown texts that are not drawn with a real glyph of a shipped or
// installed font, one line each: checkGlyphs (look_checks.h) described.
std::vector<std::string> missingGlyphs(QWidget* root);

// The shown texts that do not fit their box, or that an ancestor cuts, one line each. A text a
// widget shortens with an ellipsis on purpose fits, and passes. With `pictureName`, a finding
// also saves the window's picture under the temp folder and names it in a last line.
std::vector<std::string> clippedTexts(QWidget* root, const QString& pictureName = {});

// The part of `w`'s rectangle its ancestors leave visible, in `w`'s coordinates; content
// scrolled out of a scroll area's viewport counts as visible (a person scrolls to it).
QRect visiblePart(const QWidget* w);

// A widget's place in the tree, for messages: "HomeScreen/toolbarSystem".
std::string widgetPath(const QWidget* w);

// Resizes the window of `root` to each size in turn and collects `check(root)`'s findings, each
// prefixed with the size.
std::vector<std::string> atEachSize(QWidget* window, const std::vector<QSize>& sizes,
                                    const std::function<std::vector<std::string>()>& check);

// The three window sizes the program is laid out for: small laptop, common laptop, full HD.
const std::vector<QSize>& screenSizes();

// The visible widgets under `root` that inherit the class `kind` or are named `kind`, and are not
// square (a target face squeezed into a narrow box cuts its rings), one line each. `tolerance`
// pixels of difference are allowed for odd layout remainders.
std::vector<std::string> notSquare(QWidget* root, const char* kind, int tolerance = 1);

// Lets every animation under `root` that ends run to its end, as if its time had passed
// (looping ones are left alone: HeldAnimations stills them).
void finishRunningAnimations(QObject* root);

// While it lives, every animation under `root` that loops without end (the breathing of the
// opponent's newest shot, the status box's pulse, a turning ring) stands still at its start, and
// runs on from there afterwards. The look checks paint the screen more than once (the texts from
// one paint, the pixels from another); held, every paint shows the same picture.
// The program may start one of them again while it is held (the status box pulses again with
// each line the target sends): it is held again at its start. Holding runs no timer and reads
// nothing from the network, so nothing the program does on its own comes between the hold and
// the first picture.
class HeldAnimations {
public:
    explicit HeldAnimations(QObject* root);
    ~HeldAnimations();
    HeldAnimations(const HeldAnimations&) = delete;
    HeldAnimations& operator=(const HeldAnimations&) = delete;
    // How many animations it holds.
    int count() const { return static_cast<int>(held_.size()); }

private:
    void hold(QAbstractAnimation* a);

    std::vector<QPointer<QAbstractAnimation>> held_;
    std::vector<QMetaObject::Connection> watched_;
};

// Points the program's data folder at the source tree's assets, so the shipped fonts load as they
// do in the installed program. Call before the first screen is made.
void useSourceAssets();

// Saves `w`'s picture under /tmp (for a person looking into a failure); the file's path.
QString saveGrab(QWidget* w, const QString& name);

}  // namespace korvex::test
