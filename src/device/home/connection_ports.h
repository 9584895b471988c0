#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/network_mode.h"
#include "device/device_info.h"

namespace korvex {

// A target that a discovery scan found, as the home screen's connection logic needs it. The
// discovery service's own record carries more; its adapter fills this in.
struct FoundTarget {
    std::string address;
    int port = 0;
    std::optional<std::string> name;
    // "Direct AP", "Lane 007" or the masked address: discovery decides lane names.
    std::string laneName;
    std::optional<NetworkMode> networkMode;
    bool reachable = true;

    // The name when there is one, else the lane name.
    std::string displayName() const { return name && !name->empty() ? *name : laneName; }
};

// What the connection logic asks of target discovery.
class TargetScanner {
public:
    virtual ~TargetScanner() = default;

    // The devices of the current (or last) scan, in list order.
    virtual std::vector<FoundTarget> devices() const = 0;
    // Runs one scan (or joins the running one); done runs once when it has ended, whether it
    // found anything or failed.
    virtual void startScan(std::function<void()> done) = 0;
    // Whether the address lies on one of this computer's subnets.
    virtual bool isIpReachableOnCurrentNetwork(const std::string& address) = 0;
    // While a connect opens the link, discovery leaves that address alone.
    virtual void beginHandshake(const std::string& address) = 0;
    virtual void endHandshake() = 0;
};

// A remembered target, as recovery and the background poll need it.
struct SavedTarget {
    std::string name;
    std::string address;
    int port = 0;
};

// What the connection logic asks of the saved devices.
class SavedDeviceStore {
public:
    virtual ~SavedDeviceStore() = default;

    // The devices marked as defaults, newest connection first. May throw; callers treat a
    // failure as no defaults.
    virtual std::vector<SavedTarget> getDefaultDevices() = 0;
    // Records a connection to the target (new row, or one more connection of a known one).
    // May throw.
    virtual void saveFromConnection(const DeviceInfo& info, const std::string& address,
                                    int port) = 0;
};

}  // namespace korvex
