#pragma once

#include <string_view>

namespace korvex::database {

// The database layer's diagnostics go to the debug console only, never to the log files.
void debugPrint(std::string_view line);

}  // namespace korvex::database
