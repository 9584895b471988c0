#pragma once

#include <memory>

namespace korvex {

// A short physical cue. Desktops have no vibration motor: the desktop form does nothing (an
// audible beep would talk over the range commands the announcer speaks at the same moments).
class Haptics {
public:
    enum class Impact { light, medium, heavy };
    virtual ~Haptics() = default;
    // May throw std::exception; callers report it and go on.
    virtual void impact(Impact strength) = 0;
};

class DesktopHaptics : public Haptics {
public:
    void impact(Impact) override {}
};

}  // namespace korvex
