/*
 * Passes a discovery line to the debug log first and then, if a hook is set, to that hook as a
 * string of its own.
 */
#include "discovery/discovery/discovery_log.h"

#include "device/debug_log.h"

namespace korvex::discovery {

namespace {
std::function<void(const std::string&)>& capture() {
    static std::function<void(const std::string&)> hook;
    return hook;
}
}  // namespace

void debugLine(std::string_view line) {
    device::debugLog(line);
    if (auto& hook = capture()) hook(std::string(line));
}

void setDebugCapture(std::function<void(const std::string&)> hook) { capture() = std::move(hook); }

}  // namespace korvex::discovery
