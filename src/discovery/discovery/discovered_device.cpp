/*
 * Turns scan statuses and found targets into text, and copies a target with another port. The
 * printed form uses the display name, which falls back to the lane name, so both depend on the
 * address plan passed in.
 */
#include "discovery/discovery/discovered_device.h"

#include "discovery/saved_devices/lane_name.h"

namespace korvex {

std::string toString(ScanStatus status) {
    switch (status) {
        case ScanStatus::idle:
            return "ScanStatus.idle";
        case ScanStatus::scanning:
            return "ScanStatus.scanning";
        case ScanStatus::completed:
            return "ScanStatus.completed";
        case ScanStatus::error:
            return "ScanStatus.error";
    }
    // Reached only by a value outside the enumerators, which then reads as idle.
    return "ScanStatus.idle";
}

std::string DiscoveredDevice::laneName(const AddressPlan& plan) const {
    return korvex::laneName(address, plan);
}

std::string DiscoveredDevice::displayName(const AddressPlan& plan) const {
    return name.empty() ? laneName(plan) : name;
}

DiscoveredDevice DiscoveredDevice::copyWith(int newPort) const {
    DiscoveredDevice d = *this;
    d.port = newPort;
    return d;
}

std::string DiscoveredDevice::toString(const AddressPlan& plan) const {
    return "DiscoveredDevice(" + displayName(plan) + " @ " + address + ":" + std::to_string(port) +
           ")";
}

}  // namespace korvex
