#include "platform/keep_awake.h"

#include <QtGlobal>
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace korvex {

std::optional<std::string> SystemKeepAwake::enable() {
#ifdef Q_OS_WIN
    if (SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED) == 0)
        return std::string("SetThreadExecutionState failed");
    return std::nullopt;
#else
    // Desktop sessions here have no portable request without a session bus service; the
    // screen saver settings of the machine decide.
    return std::string("no keep-screen-on service on this platform");
#endif
}

}  // namespace korvex
