#pragma once

// Material Icons glyphs of the paper, LED and troubleshooting panels (font:
// AppFonts::icons); the shared ones are in ui/material_icons.h.
namespace korvex::device_controls::icons {

inline constexpr char16_t kLightbulbOutline = 0xe90f;
inline constexpr char16_t kLockOpen = 0xe898;
inline constexpr char16_t kReceipt = 0xe8b0;
inline constexpr char16_t kBrightness = 0xe3ab;
inline constexpr char16_t kPlayArrow = 0xe037;
inline constexpr char16_t kUndo = 0xe166;
inline constexpr char16_t kAnalytics = 0xef3e;
inline constexpr char16_t kBugReport = 0xe868;
inline constexpr char16_t kInfo = 0xe88e;

}  // namespace korvex::device_controls::icons
