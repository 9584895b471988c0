#pragma once

#include <string>
#include <string_view>

// The address plan of the targets, in one place. A target running its own Wi-Fi access point
// answers at a private address; it is also the host the link dials when nothing else was chosen.
// Every value here is a default: the settings service reads the ones in use.
namespace korvex {

inline constexpr const char* kTargetAccessPointAddress = "192.168.4.1";
inline constexpr int kDefaultTargetPort = 10901;
// The key of the peer check's marker; targets are configured with the same.
inline constexpr std::string_view kDefaultPeerCheckKey = "korvex-peer-check-v1";

// The address plan of the targets: three settings used wherever addresses are judged or named.
// The values are ours (the maker's devices are configured to match).
struct AddressPlan {
    // The address of a target's own Wi-Fi access point; also the link's default host.
    std::string targetAccessPointAddress = kTargetAccessPointAddress;
    // The first three numbers of the targets' wired network, with the trailing dot.
    std::string targetWiredNetworkPrefix = "10.10.10.";
    // Lanes: host number of lane 0, the upper host number inside the wired network, a private
    // network by its first two numbers and the upper host number inside that network (both
    // bounds inclusive). The lane number of such an address is its host number minus that of
    // lane 0: 10.10.10.105 and 192.168.1.205 are lanes 5 and 105.
    struct Lanes {
        int laneZeroHost = 100;
        int wiredUpperHost = 200;
        std::string privateNetworkPrefix = "192.168.";
        int privateUpperHost = 250;

        bool operator==(const Lanes&) const = default;
    } laneAddressPlan;

    bool operator==(const AddressPlan&) const = default;
};

}  // namespace korvex
