#pragma once

#include "core/enums.h"

namespace korvex {

// How the station reaches the target: on the target's own access point, on the range's Wi-Fi
// network, or on a wired network. Stored by its bare name ("direct", "range", "lan").
enum class NetworkMode { direct, range, lan };

template <>
struct EnumTraits<NetworkMode> {
    static constexpr std::string_view setName = "NetworkMode";
    static constexpr std::array<std::string_view, 3> names = {"direct", "range", "lan"};
};

}  // namespace korvex
