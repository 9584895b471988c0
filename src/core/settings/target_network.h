#pragma once

// The address plan of the targets, in one place. A target running its own Wi-Fi access point
// answers at this fixed private address; it is also the host the link dials when nothing else
// was chosen.
namespace korvex {

inline constexpr const char* kTargetAccessPointAddress = "192.168.4.1";
inline constexpr int kDefaultTargetPort = 10901;

}  // namespace korvex
