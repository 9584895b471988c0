/*
 * Picks the name at compile time; anything but Windows or macOS gives "linux".
 */
#include "platform/platform_info.h"

#include <QtGlobal>

namespace korvex {

const char* platformName() {
#if defined(Q_OS_WIN)
    return "windows";
#elif defined(Q_OS_MACOS)
    return "macos";
#else
    return "linux";
#endif
}

}  // namespace korvex
