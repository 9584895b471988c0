#pragma once

#include <QString>

namespace korvex {

// The environment variable that points the program at another data folder (the folder that
// holds "firmware/", "fonts/", ...): a packaged layout, or a source tree during development.
inline constexpr const char* kAssetsDirVariable = "KORVEX_ASSETS_DIR";

// The program's shipped data folder: $KORVEX_ASSETS_DIR when it is set, else "assets" beside
// the executable (the build copies the files there).
QString assetsRoot();

}  // namespace korvex
