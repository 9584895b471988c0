#pragma once

#include <functional>
#include <string_view>

namespace korvex::crash_point {

// A named place inside a write that a crash test stops at: between two writes of one step, or
// inside a transaction. The program passes them by without effect; a test installs a handler
// that ends the process there (the crash harness) or throws (a unit test that then reopens the
// database). The names are listed where they are placed, so a test can name each.
using Handler = std::function<void(std::string_view name)>;

// Installs the handler (none: points do nothing again). Not thread-safe: set it before work starts.
void setHandler(Handler handler);

// Runs the handler, if any, with this point's name.
void reach(std::string_view name);

}  // namespace korvex::crash_point
