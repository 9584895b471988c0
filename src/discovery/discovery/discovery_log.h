#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace korvex::discovery {

// A diagnostic line of discovery and the saved-device store: the debug console only (category
// "korvex.device", like the link's own lines), never the log files or the message log.
void debugLine(std::string_view line);

// Tests read the lines back through this hook; an empty function removes it. Not thread-safe:
// everything here runs on the event loop.
void setDebugCapture(std::function<void(const std::string&)> capture);

}  // namespace korvex::discovery
