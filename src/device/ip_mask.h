#pragma once

#include <string>
#include <string_view>

namespace korvex {

// Hides dotted IPv4 addresses in texts the screens show: each run of four groups of one to three
// digits joined by dots, with a word boundary on both ends, becomes "*.*.*.*". A port behind the
// address stays; groups above 255 are masked too, so a mistyped address is hidden as well.
class IpMask {
public:
    static std::string mask(std::string_view text);
};

}  // namespace korvex
