#pragma once

// The look checks of every screen: each character is drawn with a real glyph of a font the
// program ships or the set-up installs (checkGlyphs), each text stands out from the pixels
// actually behind it (checkContrast), no widget paints over a text (checkCovered) and each icon
// stands out from what is around it (checkIconContrast). They look at what a person sees on the
// offscreen platform: the glyph runs the text shaper produces, what each widget paints and the
// window's grab(), not at what a font or a style sheet claims.

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

namespace korvex {
class ThemeService;
}

namespace korvex::test {

// One text found wanting.
struct LookFinding {
    QPointer<QWidget> widget;  // the widget that draws the text
    std::string path;          // widgetPath(widget), kept should the widget go
    QString text;              // the text as shown
    std::string reason;        // why it fails, with the figures measured

    // "'text' reason (path)"
    std::string describe() const;
};

// One line per finding, for a test's failure message.
std::vector<std::string> describe(const std::vector<LookFinding>& findings);

// ---- glyphs ----

// Every character of every shown text under `root` (shownTexts), and of every item an item view
// shows (its display text in the item's font, else the view's; so an icon given as an item's
// text in the icon face is checked in that face), as the text shaper draws it: a character
// drawn with glyph 0 (the empty box) or by a font that is neither shipped in assets/fonts nor
// one of the text fonts scripts/setup.sh installs (Qt falls back to any system font silently,
// so a glyph that shows on one machine is a box on the next) fails.
std::vector<LookFinding> checkGlyphs(QWidget* root);

// The same for one text in one font; empty when every character is drawn. `widget` names the
// findings and gives the screen's resolution.
std::vector<LookFinding> checkGlyphs(const QString& text, const QFont& font,
                                     QWidget* widget = nullptr);

// The font families a glyph may come from: the shipped ones and the installed text faces.
bool isAllowedFontFamily(const QString& family);

// The glyph index `text` is shaped to in `font` when it is one glyph (0 otherwise). The icon
// font turns an icon's name into its glyph by a ligature, so
// `shapedGlyph(u"emoji_events", icons) == shapedGlyph(QChar(0xea23), icons)` proves the code
// point draws the icon of that name, without any outside tool.
quint32 shapedGlyph(const QString& text, const QFont& font);

// ---- contrast ----

// WCAG 2 relative luminance contrast of two opaque colours, 1 to 21.
double contrastRatio(const QColor& a, const QColor& b);

// The least contrast WCAG 2 level AA asks of a text in `font`: 3:1 for large text (24 px, or
// 18.66 px bold) and for an icon of the icon font (a graphic, not text), 4.5:1 otherwise.
double requiredContrast(const QFont& font);

// Pass as `minimum` to ask each text for the contrast its size needs (requiredContrast).
inline constexpr double kContrastBySize = 0;

// Every shown text under `root` whose colour stands out less than `minimum` (kContrastBySize:
// WCAG AA by its size) from the pixels behind it in its window's grab(). Disabled widgets are
// left out (WCAG exempts inactive controls), and so is a text another widget covers (a sheet or
// a scrim over the screen; the clipping check speaks of those). See look_checks.cpp for how the
// text's colour and the pixels behind it are found.
std::vector<LookFinding> checkContrast(QWidget* root, double minimum = kContrastBySize);

// ---- overlaps ----

// Every text under `root` whose glyphs another widget paints over: a widget that is neither the
// text's widget nor its ancestor or descendant, and that is stacked above it (after it among
// the children of their nearest common ancestor, so painted later). Texts are taken from what
// each widget paints (paintedItems), so texts a paintEvent draws itself are checked as labels
// are. See look_checks.cpp for what counts as painting over a text. Covers that inherit one of
// the classes `userPlaced` names (panels the user drags anywhere over the screen, and shrinks
// or closes) are left out: what they hide is where the user put them.
std::vector<LookFinding> checkCovered(QWidget* root,
                                      const std::vector<const char*>& userPlaced = {});

// ---- modal backdrops ----

// Every visible widget under `root` painted above a modal backdrop without being part of its
// modal: a backdrop is a widget over the whole of its parent that takes the mouse and paints
// nearly all of it translucent (the dimming behind a dialog or a sheet; see look_checks.cpp).
// Its descendants are its modal; another modal's backdrop over it, and a clear full-size layer
// (a menu's), are left out, and so are widgets that inherit one of the classes `leftOut` names
// (the window's message bar, which speaks over sheets and dialogs by design).
std::vector<LookFinding> checkAboveBackdrop(QWidget* root,
                                            const std::vector<const char*>& leftOut = {});

// ---- wholly shown ----

// The visible widgets under `root` that inherit the class `kind` or are named `kind` (a target
// face) and are not wholly shown, one line each: cut by an ancestor or the window's edge, or
// covered within the round they span by a widget stacked above them. A modal backdrop over one
// only dims it, and counts as its modal's children cover it; one under a full-size page or layer
// is out of play. When none shows, that is a finding too. Covers that inherit one of the classes
// `leftOut` names are not counted (as checkCovered's `userPlaced`).
std::vector<std::string> notWhollyShown(QWidget* root, const char* kind,
                                        const std::vector<const char*>& leftOut = {});

// ---- icons ----

// Every icon under `root` that stands out less than 3:1 (WCAG's contrast for the graphics a
// control is known by) from the pixels around it in its window's grab(): a button's icon, a
// label's icon picture, and an icon-font glyph a widget paints itself. Icon glyphs that are a
// label's or a button's text are checkContrast's (at the same 3:1); disabled widgets and icons
// another widget covers are left out, as there.
std::vector<LookFinding> checkIconContrast(QWidget* root);

// ---- shortcut marks ----

// Every visible text under `root` in which Qt takes a lone "&" for a keyboard shortcut mark (it
// hides the "&" and underlines the next character: "Save & Apply" reads "Save _Apply"): the
// texts of buttons, check boxes and radio buttons, group box titles, tab texts, menu entries
// and menu titles, and labels that name a buddy field. The program asks for no shortcut that
// way, so every lone "&" is a text shown wrong; "&&" shows one "&" and passes.
std::vector<LookFinding> checkShortcutMarks(QWidget* root);

// ---- figures ----

// Every shown or painted text under `root` with a figure that carries a sum's binary noise
// ("533.0999999999999", "654.0000000000001"): a number written with all the digits a double
// holds instead of the decimals it was measured in.
std::vector<LookFinding> checkNumberNoise(QWidget* root);

// The text as Qt shows it once it has taken the shortcut marks out ("&&" -> "&", a lone "&"
// gone), and whether `text` holds a lone "&".
QString withoutShortcutMarks(const QString& text);
bool hasLoneAmpersand(const QString& text);

// ---- check boxes and radio buttons ----

// Every visible, enabled, unticked check box and radio button under `root` whose box (the
// style's indicator) does not show at 3:1 against what is around it, in its window's grab(). See
// look_checks.cpp for how the box and its surroundings are measured. A box another widget covers
// is left out, as are disabled ones (WCAG exempts inactive controls).
std::vector<LookFinding> checkIndicators(QWidget* root);

// ---- texts a widget paints itself ----

// Every text a visible widget under `root` paints itself (a paintEvent's own drawText: a face's
// numbers, a painted column's header, a chart's axis, an item view's rows) whose colour stands out
// less than WCAG AA asks by its size (requiredContrast, of the size it shows at) from the pixels
// around its glyphs in its window's grab(). Texts checkContrast measures (a label's, a button's,
// a placeholder), icon glyphs (checkIconContrast's), disabled widgets, texts another widget
// covers and texts their own widget paints over afterwards (a shot's number under the next
// shot's disc) are left out. See look_checks.cpp for how the pixels behind a text are read.
std::vector<LookFinding> checkPaintedContrast(QWidget* root);

// ---- themes ----

// Puts `theme` (a service over a temporary store, installed with ThemeService::setInstance) in
// the dark or the light theme, and lets the screens that follow it redraw.
void useTheme(ThemeService& theme, bool dark);

// ---- painted fit ----

// Every text under `root` whose glyphs are cut where they are painted (taken from paintedItems,
// so a label's text and one a paintEvent draws itself alike): ink that falls outside the clip
// the painter had when it drew the text (QPainter::drawText(rect, ...) clips to its rect when
// the text does not fit it; a widget may set clips of its own) or outside what the widget shows
// of itself (its rect less what its ancestors cut off). A pixel of antialiased edge next to the
// limit is allowed. Texts scrolled within a viewport past its edge are the scroll area's (a
// person scrolls to them), a line edit scrolls a long text sideways on purpose, and a text none
// of whose ink shows is out of the picture, not cut; none of these counts. See look_checks.cpp.
std::vector<LookFinding> checkPaintedFit(QWidget* root);

// ---- light defaults on dark pages ----

// The light colours Qt gives a widget nobody coloured, from the light palette every platform
// starts from (the style's standard palette): the window and button grey #EFEFEF and the
// alternate base. The program never paints them on purpose.
std::vector<QColor> lightDefaultColours();

// The side of a square of light default pixels that counts as an area (a text's antialiased
// edge or a thin line is no area of a page).
inline constexpr int kLightDefaultBlock = 8;

// Every area of `root`'s window within `root` painted in a light default colour
// (lightDefaultColours) that stands on a dark page: pixels of exactly that colour covering at
// least one kLightDefaultBlock x kLightDefaultBlock square, outside the pictures widgets draw
// (a photo may hold that grey), whose surroundings (a band of pixels around the area) are
// dark (their median relative luminance is below that of mid grey #777777). One finding per
// widget under the area, with its size in pixels and the largest area's place.
std::vector<LookFinding> checkLightDefaults(QWidget* root);

// ---- scroll bars ----

// Every visible scroll bar under `root` that does not follow the page it scrolls, in its
// window's grab(): its groove (the bar's commonest colour outside its handle) stands out from
// the page (the commonest colour of the scrolled view's strip along the bar) by more than 3:1, a light bar on a dark
// page or a dark one on a light page; or, when it has a range to scroll, its handle is not
// drawn: the inside of the handle (the style's slider rectangle less 2 px) shows the groove's
// own colour (less than 1.05:1 from it), as a bar a bare style sheet rule draws as empty boxes.
std::vector<LookFinding> checkScrollBars(QWidget* root);

// ---- text size ----

// The least cap height, in pixels as drawn, of a text a person is meant to read: 6.5 px. The
// capitals of a 10 px sans face (the smallest fixed text size the screens' descriptions give;
// their caption size is 12 px) stand 6.9 to 7.3 px high and pass; a 9 px one's (6.4 px), and
// the display face's at a caption's 12 px (5.9 px), do not. Capitals rather than the x-height:
// the display face's texts ("SCAN", "LOAD", figures) are mostly capitals and digits.
inline constexpr double kLegibleCapHeight = 6.5;

// Every text under `root` drawn with capitals lower than `minimum` pixels: its font's cap height
// as seen (a painter that scales its run scales it too), taken from what each widget paints
// (paintedItems), so a label's text and one a paintEvent draws itself alike. Icon glyphs and
// texts none of whose ink shows are left out.
std::vector<LookFinding> checkTextSize(QWidget* root, double minimum = kLegibleCapHeight);

// ---- default bevels on themed pages ----

// Every visible push button, tool button and combo box under `root` that paints the style's own
// bevel on a themed page, found from the window's grab(): the style's panel is drawn again for
// the control's state and size, and the control is taken for it when most of the panel's inside
// matches the grab pixel for pixel. Two bevels are looked for:
// - Qt's light bevel (the panel in the light palette every platform starts from), on a page
//   whose surroundings (a band of pixels around it, median) are dark or coloured rather than the
//   light grey or white that bevel was made for;
// - the style's bevel in the themed palette the control took from its page (the dark grey
//   panel of a control nobody styled on a dark-themed page), whatever lies around it: the
//   program draws none of its controls that way.
// A control a style sheet draws otherwise passes, whatever its name; so does a flat button at
// rest.
std::vector<LookFinding> checkDefaultBevels(QWidget* root);

// ---- disabled looks ----

// Every visible, disabled control under `root` (a button, check box, switch, field, combo box,
// spin box or slider) that draws just as it does enabled: its grab() taken as it is and again
// with it (and each ancestor that disables it) enabled differs in no more than one pixel in a
// thousand; or, for a button with an icon, whose icon's ink (the pixels its enabled grab changes
// when a clear icon of the same size stands in) is nine tenths or more the same in both grabs,
// however much its text and frame fade. Each widget's enabled state (and its icon) is put back
// as it was. A control that holds labels of
// its own (a card made a button) is left out: its labels were coloured for its state when it was
// built, so enabling it shows nothing of how it tells that state.
std::vector<LookFinding> checkDisabledLooks(QWidget* root);

// ---- icons beside texts ----

// The least room between a button's icon and the text beside it, in pixels of ink: a glyph
// icon's side bearing and the style's spacing leave the program's buttons three; at two or less
// the icon touches the text.
inline constexpr int kIconTextGap = 3;

// Every visible button under `root` that shows a text beside its icon (a push button, a tool
// button with its text beside the icon) whose text's ink comes nearer the icon's ink than
// `minimum` pixels. The icon's ink is what its grab loses when a clear icon of the same size
// stands in; the text's, what that grab loses when the text goes too (so the frame and the
// places stay as drawn). The icon and text are put back as they were.
std::vector<LookFinding> checkIconTextGaps(QWidget* root, int minimum = kIconTextGap);

// ---- wrapped values ----

// Every visible word-wrapped QLabel under `root` showing plain text on more than one line
// although it fits on one within the width its row could give it: the label's cell in the
// layout that holds it, and, where that layout stands in others, what they could give it
// (a vertical layout its whole width, a row the width its spacers and its neighbours' room
// beyond their size hints take), bounded by the label's maximum width. A paragraph too long
// for that width must wrap and passes.
std::vector<LookFinding> checkWrappedValues(QWidget* root);

// ---- dialogs in the window's layer ----

// Every visible top-level window other than `mainWindow` that stands as a window of its own
// beside it: a dialog or message box (QDialog, also one made a popup) and any other window, but
// for the passing popups Qt opens itself (menus, a combo box's list, tooltips). The window's
// dialogs open in its dimming layer (openDialogInLayer), not beside it.
std::vector<LookFinding> checkDialogsInLayer(QWidget* mainWindow);

// ---- strips that cut their content ----

// Every visible widget in a strip that scrolls sideways only (a QScrollArea with no vertical
// scrolling) that reaches above or below the strip's viewport: the strip is shorter than what it
// holds, and cuts it. The outermost cut widget is named, not each one inside it.
std::vector<LookFinding> checkStripCuts(QWidget* root);

// ---- text characters as icon marks ----

// Whether `c` is a character of the kinds a text borrows as a picture: arrows, geometric shapes
// (circles, triangles), stars, check marks, the information sign and the other pictographs and
// emoji of the symbol blocks, and the single angle quotation marks ("›") used as a forward arrow.
bool isMarkCharacter(char32_t c);
// Whether `c` stands for a picture when it is all a text shows: a mark character, or a sign
// that is a text's own within words ("3 × 20", "S1 • 150s", "+1 mm") and an icon alone ("×" for
// a close cross, "+" and "−" for add and remove, "•" for a status dot, "⋮" for a menu). A lone
// hyphen is the usual stand-in for an empty value, and passes.
bool isLoneMarkCharacter(char32_t c);

// A text the program shows with a mark character because its words are written that way (the
// race panels' "▲ 1.3 ahead"): the widget named `widget` lying in a widget of the class
// `screen` (that class or one built on it); what a scroll area's viewport paints counts as the
// scroll area's. Both are asked for, so that no other screen's widget of the same name passes
// with it.
struct MarkExemption {
    const char* screen;
    const char* widget;
};

// Every text under `root` that uses a text character as an icon mark, wherever it is drawn:
// label and button texts, item views' rows, and the texts widgets paint themselves (a painted
// badge, a chart's caption, a tab, a rich text's lines; a text field's entry is the user's and
// is left out, its placeholder is not). A text counts when it is made of mark
// characters alone ("○", isLoneMarkCharacter), or when one of its lines starts or ends with a
// mark, set apart or glued to its words ("★ Set as Default", "Scan Network  ›", "password  ▼",
// "⟳Rescan"). The character is drawn by whichever text face holds it, at the text's size,
// colour and place, where the program's icons are the icon face's, sized and placed as icons.
// A mark inside a line ("Rest → Fire") is a character of the text and passes; so do the icon
// face's own glyphs. The texts of the widgets `exempt` names are left out.
std::vector<LookFinding> checkTextMarks(QWidget* root,
                                        const std::vector<MarkExemption>& exempt = {});

// ---- platform pictures ----

// Every visible label picture and button icon under `root` that is one of the style's standard
// pictures (QStyle::standardIcon: the platform's "reload", "warning", "play"...), found by
// drawing each of them at the size shown and comparing pixels. Those follow the platform and
// its theme, not the program: its icons come from the shipped icon face.
std::vector<LookFinding> checkPlatformIcons(QWidget* root);

// ---- painted texts over each other ----

// The fewest ink pixels of one text that must touch the other's ink (lie on it, or beside it
// with no clear pixel between) before the two count as drawn on each other; a single pixel of
// antialiased edge does not.
inline constexpr int kFewestTouchingPixels = 2;

// Every text a visible widget under `root` paints whose glyphs meet the glyphs of another text
// the same widget paints (a chart's value label drawn on its axis label, "10.0" on "100%"):
// their ink, drawn again from the recorded runs, touches or overlaps in kFewestTouchingPixels
// pixels or more. Icon glyphs, a run drawn twice at one place (a shadow or an outline under a
// text) and a run its widget paints mostly over afterwards are left out, and so are widgets that
// inherit one of the classes `leftOut` names or are named so (a target face, whose shots'
// numbers stand where the shots fell, close shots' numbers together).
std::vector<LookFinding> checkPaintedOverlaps(QWidget* root,
                                              const std::vector<const char*>& leftOut = {});

// ---- rows of labelled fields ----

// Every row of labelled fields under `root` whose fields do not stand as one line: a
// horizontal layout holding two or more columns (widgets laid out top to bottom) that each
// start with a label and the field under it (an input: a line edit, a drop-down, a spin box,
// or a row of choice buttons), where the fields differ in height, top or bottom edge by more
// than a pixel (a 20 px drop-down beside a 30 px field).
std::vector<LookFinding> checkFieldRows(QWidget* root);

// ---- calendars ----

// How far apart (CIE76 colour difference in CIELAB) a day of the previous or next month must be
// drawn from each day of the month a calendar shows: nearer, a person takes it for one of the
// month's days at a glance (a just noticeable difference is about 2.3; a lighter grey that still
// reads at 4.5:1 on white stands about 20 from the dark grey of the month's days).
inline constexpr double kOtherMonthDayDistance = 12;

// Every visible calendar (QCalendarWidget) under `root` that misleads as it is painted (the texts
// its cells' painter drew, see paintedItems):
// - a cell that shows other than its text: a day name cut ("Wed" drawn as "W..." when its
//   column is too narrow) or left out, and the same for a day's number or a week number;
// - days of the previous and next month whose colour stands within kOtherMonthDayDistance of
//   the colour of a day of the shown month (one finding per calendar, naming the days): a
//   person picks "1" of January thinking it is December. Selected cells (the selection's
//   colours) are left out;
// - days outside the calendar's allowed range (before its minimum or after its maximum date)
//   whose colour stands within kOtherMonthDayDistance of a day of the shown month that can be
//   picked: a person taps a day after the last allowed one and nothing happens.
// - a column of week numbers ("48 49 50"): the program's calendars pick days, and the numbers
//   read as days of another month at a glance.
std::vector<LookFinding> checkCalendars(QWidget* root);

// ---- style sheet radii ----

// Every visible widget under `root` that a style sheet (its own, an ancestor's or the
// application's) gives a box (a background or a border) with corner radii that do not fit it:
// two radii along one side adding up to more than that side (a radius past half the height of a
// button). Qt then draws those corners square, so a button asked to be round at its ends shows
// a plain rectangle. Rules for a sub-control ("::chunk") are left out; pseudo-states count as
// matching (the state comes).
std::vector<LookFinding> checkStyleSheetRadii(QWidget* root);

// ---- labels of switches ----

// Every text beside a switch (a label just left of a check box or another checkable button
// without a text of its own) whose size differs from the other switch labels of its row: the
// labels of a row of switches stand at one size. The row is the switches on one line, each
// within a few of its own widths of the next.
std::vector<LookFinding> checkSwitchLabelSizes(QWidget* root);

// ---- tool buttons' lines ----

// Every visible tool button with its text under its icon that puts its icon or its text off the
// line its siblings in the row (the tool buttons of the same parent side by side, their heights
// overlapping) put theirs on. The text's line is where a capital "H" stands in its place; the icon's, the middle of
// what is drawn where the icon goes (its child widgets included, as a control drawn over the
// icon's place). Each text and icon is put back as it was.
std::vector<LookFinding> checkToolButtonLines(QWidget* root);

// ---- chips in a column ----

// Every chip (a label with a text on a rounded fill of its own style sheet) standing in a
// column of chips of a different width: chips of sibling rows (their parents share a parent)
// that start at one x, each with something of its row starting right after it. What follows
// each chip starts where its chip ends, so chips of different widths start the rows' figures
// at different places. A chip with nothing right after it (a badge in a card's corner) moves
// nothing and is left out.
std::vector<LookFinding> checkChipWidths(QWidget* root);

}  // namespace korvex::test
