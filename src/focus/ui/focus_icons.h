#pragma once

#include <string_view>

// Material Icons codepoints of the focus feature's glyphs (font: AppFonts::icons).
namespace korvex::FocusIcons {

inline constexpr char16_t kPsychology = 0xea4a;  // the brain
inline constexpr char16_t kBluetoothSearching = 0xe1aa;
inline constexpr char16_t kBluetoothDisabled = 0xe1a9;
inline constexpr char16_t kHeadset = 0xe310;
inline constexpr char16_t kVisibility = 0xe8f4;  // the eye
inline constexpr char16_t kRefresh = 0xe5d5;
inline constexpr char16_t kSettings = 0xe8b8;
inline constexpr char16_t kRemove = 0xe15b;  // minimize
inline constexpr char16_t kClose = 0xe5cd;
inline constexpr char16_t kOpenInFull = 0xf1ce;  // the diagonal two-arrow resize handle
inline constexpr char16_t kExpandMore = 0xe5cf;
inline constexpr char16_t kRecordVoiceOver = 0xe91f;
inline constexpr char16_t kMusicNote = 0xe405;
inline constexpr char16_t kVibration = 0xe62d;
// The analysis pages.
inline constexpr char16_t kArrowBack = 0xe5c4;
inline constexpr char16_t kSpeed = 0xe9e4;  // the speedometer
inline constexpr char16_t kTimeline = 0xe922;
inline constexpr char16_t kSearch = 0xe8b6;         // the magnifier
inline constexpr char16_t kVisibilityOff = 0xe8f5;  // the crossed-out eye
inline constexpr char16_t kInsights = 0xf092;
inline constexpr char16_t kBluetooth = 0xe1a7;
inline constexpr char16_t kTrendingUp = 0xe8e5;
inline constexpr char16_t kScatterPlot = 0xe268;
inline constexpr char16_t kLightbulb = 0xe0f0;
inline constexpr char16_t kHistory = 0xe889;
inline constexpr char16_t kScore = 0xe269;
// Stand-ins for the coaching remarks' emoji, which no shipped font draws.
inline constexpr char16_t kBedtime = 0xef44;        // 😴
inline constexpr char16_t kFitnessCenter = 0xeb43;  // 💪
inline constexpr char16_t kTrackChanges = 0xe8e1;   // 🎯
inline constexpr char16_t kBarChart = 0xe26b;       // 📊
inline constexpr char16_t kCheckCircle = 0xe86c;    // ✅
inline constexpr char16_t kInfo = 0xe88e;           // ℹ️

// clang-format off
inline constexpr char16_t kAll[] = {kPsychology, kBluetoothSearching, kBluetoothDisabled, kHeadset,
                                    kVisibility, kRefresh, kSettings, kRemove, kClose, kOpenInFull,
                                    kExpandMore, kRecordVoiceOver, kMusicNote, kVibration, kArrowBack,
                                    kSpeed, kTimeline, kSearch, kVisibilityOff, kInsights, kBluetooth,
                                    kTrendingUp, kScatterPlot, kLightbulb, kHistory, kScore, kBedtime,
                                    kFitnessCenter, kTrackChanges, kBarChart, kCheckCircle, kInfo};
// clang-format on

// The glyph shown for a coaching remark's emoji (the information sign for one not known).
inline char16_t insightGlyph(std::string_view emoji) {
    if (emoji == "\U0001F634")
        return kBedtime;
    if (emoji == "\U0001F4AA")
        return kFitnessCenter;
    if (emoji == "\U0001F3AF")
        return kTrackChanges;
    if (emoji == "\U0001F4CA")
        return kBarChart;
    if (emoji == "\u2705")
        return kCheckCircle;
    if (emoji == "\U0001F4A1")
        return kLightbulb;
    return kInfo;
}

}  // namespace korvex::FocusIcons
