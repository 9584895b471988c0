#pragma once

#include <optional>
#include <string>

namespace korvex {

// Keeps the display from sleeping while the program runs (a shooter may not touch the station
// for the whole of a long match).
class KeepAwake {
public:
    virtual ~KeepAwake() = default;
    // nullopt when done, else why it is not available here.
    virtual std::optional<std::string> enable() = 0;
};

// The operating system's own mechanism where there is one.
class SystemKeepAwake : public KeepAwake {
public:
    std::optional<std::string> enable() override;
};

}  // namespace korvex
