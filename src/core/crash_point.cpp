/*
 * Keeps one process-wide handler, which named points call synchronously.
 */
#include "core/crash_point.h"

#include <utility>

namespace korvex::crash_point {

namespace {
Handler& handler() {
    // Built on first use, so static initialisation order does not matter.
    static Handler h;
    return h;
}
}  // namespace

void setHandler(Handler h) {
    handler() = std::move(h);
}

void reach(std::string_view name) {
    if (const Handler& h = handler())
        h(name);
}

}  // namespace korvex::crash_point
