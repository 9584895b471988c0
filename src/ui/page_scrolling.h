#pragma once

class QAbstractScrollArea;
class QScrollBar;

namespace korvex {

// Scroll areas and scroll bars that take the look of the page they lie on, whatever page that
// is. Qt fills a scroll area's view, and draws a scroll bar, from the palette, and under a style
// sheet that palette is Qt's light default, not the page's: a dark page showed a #EFEFEF view
// between its rows and light grey bars. Made once for the whole program by the application's
// theme (applyAppTheme), so that no screen has to remember it.
//
// - A scroll area's view and its content widget that nobody coloured (they still fill with the
//   application's default window colour) fill nothing when the scroll area lies on a page a
//   widget around it paints: that page shows through. A scroll area that is the page itself
//   (a sheet's panel in a modal layer) keeps its fill.
// - Every scroll bar is drawn on a clear groove with a handle of mid grey at 63 % opacity, which
//   stands out from a dark page and from a white one alike, and no arrow buttons.
void installPageScrolling();

// The same for one scroll area and its bars, for a widget shown before the program's theme is
// installed (a screen test without the application root).
void followPage(QAbstractScrollArea* area);
void followPage(QScrollBar* bar);

// The style sheet every scroll bar gets.
const char* pageScrollBarStyle();

}  // namespace korvex
