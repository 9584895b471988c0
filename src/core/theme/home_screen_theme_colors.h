#pragma once

#include <cstdint>

namespace korvex {

// A colour as 0xAARRGGBB, so that palettes stay plain data outside the widget layer.
using Argb = std::uint32_t;

// The scoring screen's palette.
struct HomeScreenThemeColors {
    Argb background;              // the scoring screen, its fullscreen view, the help screen
    Argb surface;                 // the training games' result dialogs
    Argb textPrimary;             // main text and figures
    Argb textSecondary;           // secondary text and captions
    Argb divider;                 // dividers and card outlines
    Argb shadow;                  // the floating shot-information card's shadow
    Argb targetAreaBackground;    // behind the target face
    Argb accent;                  // highlights: the current series' cell, strong shots' cells
    // The shot-information card while it shows no shot, and once it shows one. Dark enough that
    // its smallest white texts read on the shot count's chip (white at 20 % over the card) with
    // white paper under the translucent card.
    Argb shotCardWaiting;
    Argb shotCard;
    Argb cellBackground;          // series grid cells
    Argb border;                  // grid cells, shot details column, scoring header
    Argb panelBackground;         // the shot details column
    Argb revealedCellBackground;  // grid cells whose score is shown on demand
    Argb fullscreenBackground;    // round the fullscreen target

    static const HomeScreenThemeColors& dark();
    static const HomeScreenThemeColors& light();

    bool operator==(const HomeScreenThemeColors&) const = default;
};

}  // namespace korvex
