#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;

// The dark look shared by the Vovivi Rurad picker and its opponent browser.
namespace korvex::shadow_match_look {

// Material Icons glyphs these screens draw besides the shared ones (all in the shipped font).
inline constexpr char16_t kDirectionsWalk = 0xe536;
inline constexpr char16_t kShuffle = 0xe043;
inline constexpr char16_t kPeopleOutline = 0xe7fc;
inline constexpr char16_t kSearchOff = 0xea76;
inline constexpr char16_t kClear = 0xe14c;

inline const QColor kBackground{0x12, 0x12, 0x12};
inline const QColor kPanel{0x1E, 0x1E, 0x1E};
inline const QColor kField{0x2A, 0x2A, 0x2A};
inline const QColor kBlue{0x21, 0x96, 0xF3};
inline const QColor kGrey{0x61, 0x61, 0x61};
inline const QColor kLightGreen{0x8B, 0xC3, 0x4A};
inline const QColor kAmber{0xFF, 0xC1, 0x07};
inline const QColor kRed{0xF4, 0x43, 0x36};

// kBlue as a fill under white text: the shade of it that white reads on.
QColor blueUnderWhite();

// White at an opacity from 0 to 1.
QColor white(double opacity);
// White at an alpha from 0 to 255.
QColor whiteAlpha(int alpha);
QColor withAlpha(QColor colour, int alpha);
// "rgba(r, g, b, a)" for style sheets.
QString css(const QColor& colour);

// The text sizes of the window that holds `widget`, in whole pixels.
struct Sizes {
    int subtitle = 22;
    int body = 18;
    int caption = 12;
    int small = 16;
    int icon = 32;
};
Sizes sizesFor(const QWidget* widget);

QFont textFont(int pixelSize, bool bold = false);

}  // namespace korvex::shadow_match_look
