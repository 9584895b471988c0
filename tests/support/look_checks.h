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

// Every character of every shown text under `root` (shownTexts) as the text shaper draws it in
// the widget's font: a character drawn with glyph 0 (the empty box) or by a font that is neither
// shipped in assets/fonts nor one of the text fonts scripts/setup.sh installs (Qt falls back to
// any system font silently, so a glyph that shows on one machine is a box on the next) fails.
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

// ---- icons ----

// Every icon under `root` that stands out less than 3:1 (WCAG's contrast for the graphics a
// control is known by) from the pixels around it in its window's grab(): a button's icon, a
// label's icon picture, and an icon-font glyph a widget paints itself. Icon glyphs that are a
// label's or a button's text are checkContrast's (at the same 3:1); disabled widgets and icons
// another widget covers are left out, as there.
std::vector<LookFinding> checkIconContrast(QWidget* root);

// ---- themes ----

// Puts `theme` (a service over a temporary store, installed with ThemeService::setInstance) in
// the dark or the light theme, and lets the screens that follow it redraw.
void useTheme(ThemeService& theme, bool dark);

}  // namespace korvex::test
