#pragma once

#include "ui/modal_overlay.h"

namespace korvex {

// A panel standing at the bottom of a window, full width up to a limit, over a dimmed layer that
// blocks the window. A press on the dimmed area or Escape closes a dismissible sheet. The sheet
// owns its content and deletes itself once closed. It is as tall as its content at the sheet's
// width, and follows the content as it grows or shrinks (a section opened, a part shown); what
// is taller than the window less a strip at the top scrolls.
// Content with no window colour of its own is filled with the surface colour (fillAsSurface).
class BottomSheet : public ModalOverlay {
    Q_OBJECT

public:
    static constexpr int kMaximumWidth = 900;
    // The strip of the dimmed window left above the tallest sheet, so that there is always
    // somewhere to tap it away.
    static constexpr int kTopStrip = 48;

    // Opens `content` in a sheet over `host`'s window (null host: a window of its own).
    static BottomSheet* open(QWidget* host, QWidget* content, bool dismissible = true);

    // The sheet that holds `widget` (the content or anything inside it), or null.
    static BottomSheet* containing(QWidget* widget);

    QWidget* content() const { return content_; }
    // Closes the sheet (emits closed once; see ModalOverlay::closed).
    void closeSheet();

protected:
    BottomSheet(QWidget* host, bool dismissible);
    QRect panelGeometry() const override;
    void setContent(QWidget* content) { content_ = content; }

private:
    QWidget* content_ = nullptr;
};

}  // namespace korvex
