#pragma once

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

inline constexpr char16_t kAll[] = {kPsychology, kBluetoothSearching, kBluetoothDisabled, kHeadset,
                                    kVisibility, kRefresh, kSettings, kRemove, kClose, kOpenInFull,
                                    kExpandMore, kRecordVoiceOver, kMusicNote, kVibration};

}  // namespace korvex::FocusIcons
