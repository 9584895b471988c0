/*
 * Turns a dotted address into the label shown for it by trying its rules in a fixed order, where
 * the first match wins. The address is cut at its dots once; the count of parts decides whether it
 * is named at all, and the last part, less laneZeroHost, becomes the lane number. Nothing is kept
 * between calls.
 */
#include "discovery/saved_devices/lane_name.h"

#include <charconv>
#include <exception>
#include <vector>

#include "device/ip_mask.h"

namespace korvex {

namespace {

std::vector<std::string_view> splitDots(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find('.', start);
        parts.push_back(text.substr(start, dot == std::string_view::npos ? dot : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return parts;
}

// The fourth part as an integer; 0 when it is not one.
int hostNumber(std::string_view part) {
    int value = 0;
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (ec != std::errc() || end != part.data() + part.size()) return 0;
    return value;
}

std::string withDot(std::string prefix) {
    if (!prefix.empty() && prefix.back() != '.') prefix.push_back('.');
    return prefix;
}

std::string laneText(int lane) {
    std::string digits = std::to_string(lane);
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    return "Lane" + digits;
}

}  // namespace

std::string laneName(std::string_view address, const AddressPlan& plan) {
    try {
        const auto parts = splitDots(address);
        if (parts.size() != 4) return std::string(address);
        if (address == plan.targetAccessPointAddress) return "Direct AP";

        const auto& lanes = plan.laneAddressPlan;
        const int host = hostNumber(parts[3]);
        const std::string wired = withDot(plan.targetWiredNetworkPrefix);
        if (!wired.empty() && address.substr(0, wired.size()) == wired &&
            host >= lanes.laneZeroHost && host <= lanes.wiredUpperHost)
            return laneText(host - lanes.laneZeroHost);

        // The third part plays no role here: with a laneZeroHost of 100, hosts x.y.1.105 and
        // x.y.2.105 both give 105 - 100 = 5, "Lane005", if privateUpperHost reaches that far.
        const std::string firstTwo = std::string(parts[0]) + "." + std::string(parts[1]) + ".";
        if (firstTwo == withDot(lanes.privateNetworkPrefix) && host >= lanes.laneZeroHost &&
            host <= lanes.privateUpperHost)
            return laneText(host - lanes.laneZeroHost);

        return IpMask::mask(address);
    } catch (const std::exception&) {
        return IpMask::mask(address);
    }
}

}  // namespace korvex
