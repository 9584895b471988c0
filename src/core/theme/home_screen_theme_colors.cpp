/*
 * Holds the scoring screen's dark and light palettes as constants. Each is built once, on the
 * first call of its accessor, and returned by reference, so a caller may hold on to it without
 * copying.
 */
#include "core/theme/home_screen_theme_colors.h"

namespace korvex {

const HomeScreenThemeColors& HomeScreenThemeColors::dark() {
    // Designated initialisers must follow the struct's declaration order, and a field left out
    // would become 0, a fully transparent black.
    static const HomeScreenThemeColors colors{
        .background = 0xFF1F1F1F,
        .surface = 0xFF2D2D2D,
        .textPrimary = 0xFFFFFFFF,
        .textSecondary = 0xFFB0B0B0,
        .divider = 0xFF404040,
        .shadow = 0x3A000000,
        .targetAreaBackground = 0xFF2D2D2D,
        .accent = 0xFF4A5568,
        .shotCardWaiting = 0xFF363E4D,
        .shotCard = 0xFF2B313C,
        .cellBackground = 0xFF2A2A2A,
        .border = 0xFF404040,
        .panelBackground = 0xFF2A2A2A,
        .revealedCellBackground = 0xFF333333,
        .fullscreenBackground = 0xFF2A2A2A,
    };
    return colors;
}

const HomeScreenThemeColors& HomeScreenThemeColors::light() {
    // As in the dark palette, only the shadow is translucent: 0x1A is about 10 % alpha here,
    // against 0x3A, about 23 %, there.
    static const HomeScreenThemeColors colors{
        .background = 0xFFF5F5F5,
        .surface = 0xFFFFFFFF,
        .textPrimary = 0xFF1F2937,
        .textSecondary = 0xFF6B7280,
        .divider = 0xFFE5E7EB,
        .shadow = 0x1A000000,
        .targetAreaBackground = 0xFFFFFFFF,
        .accent = 0xFF374151,
        .shotCardWaiting = 0xFF353E4C,
        .shotCard = 0xFF1F2937,
        .cellBackground = 0xFFFFFFFF,
        .border = 0xFFE5E7EB,
        .panelBackground = 0xFFFFFFFF,
        .revealedCellBackground = 0xFFF8F9FA,
        .fullscreenBackground = 0xFFFAFAFA,
    };
    return colors;
}

}  // namespace korvex
