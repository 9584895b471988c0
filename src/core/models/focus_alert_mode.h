#pragma once

#include "core/enums.h"

namespace korvex {

// How a focus alert of the headband feature is given. Stored by bare name ("voice").
enum class FocusAlertMode { voice, tone, vibrate };

template <>
struct EnumTraits<FocusAlertMode> {
    static constexpr std::string_view setName = "FocusAlertMode";
    static constexpr std::array<std::string_view, 3> names = {"voice", "tone", "vibrate"};
};

}  // namespace korvex
