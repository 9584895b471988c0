#pragma once

#include <string>
#include <string_view>

#include "device/target_model.h"

namespace korvex {

// How a target's address is named to the user: "Direct AP" for the access point (checked first),
// "Lane" and the lane number in three digits ("Lane005") for an address of the lane plan, any
// other dotted address masked ("*.*.*.*"). A text that is not four dot-separated parts comes back
// as it is; a failure while naming gives the masked text.
std::string laneName(std::string_view address, const AddressPlan& plan = {});

}  // namespace korvex
