#pragma once

// What this build says about itself: the program's name and version. Who to contact for help is
// no part of the build: an installation's own settings say it (core/settings/support_contacts.h).
namespace korvex::build_info {

inline constexpr const char* kApplicationName = "Korvex";

// Keep equal to the VERSION in the top-level CMakeLists.txt (a test compares them).
inline constexpr const char* kVersion = "1.0.0";
inline constexpr const char* kBuildNumber = "1";

}  // namespace korvex::build_info
