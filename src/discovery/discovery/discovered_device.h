#pragma once

#include <optional>
#include <string>

#include "core/date_time.h"
#include "core/json.h"
#include "device/target_model.h"

namespace korvex {

// The state of a discovery scan.
enum class ScanStatus { idle, scanning, completed, error };

// "ScanStatus.scanning".
std::string toString(ScanStatus status);

// A target found by a scan. Immutable.
struct DiscoveredDevice {
    std::string address;  // dotted IPv4; the key of the scan's list
    int port = 10901;
    std::string name;  // may be empty
    std::optional<TargetModel> model;
    std::optional<NetworkMode> networkMode;  // how it was found
    std::optional<long long> versionNumber;  // a*100 + b*10 + c
    DateTime discoveredAt;
    Json rawData = Json::object();  // the parsed discovery reply or the identity reply
    bool isReachable = true;  // false only for a wired entry off the host's subnets

    std::string laneName(const AddressPlan& plan = {}) const;
    // The name, else the lane name.
    std::string displayName(const AddressPlan& plan = {}) const;
    DiscoveredDevice copyWith(int newPort) const;
    // "DiscoveredDevice(<display name> @ <address>:<port>)".
    std::string toString(const AddressPlan& plan = {}) const;
};

}  // namespace korvex
