#pragma once

#include "platform/haptics.h"

namespace korvex {

// The two physical cues of the 25 m flow: a medium impact at the green light, a heavy one at the
// end of a series. A failing cue is reported on the debug console only.
class AudioCue25m {
public:
    explicit AudioCue25m(Haptics& haptics) : haptics_(haptics) {}
    void playStartBeep();
    void playStopBeep();

private:
    Haptics& haptics_;
};

}  // namespace korvex
