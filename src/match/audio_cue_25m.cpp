/*
 * Plays each cue as a haptic impact and catches a std::exception from the haptics here, so that a
 * cue failing that way ends as a debug console line and not in the match flow.
 */
#include "match/audio_cue_25m.h"

#include <exception>
#include <string>

#include "core/logging/app_logger.h"

namespace korvex {

void AudioCue25m::playStartBeep() {
    try {
        haptics_.impact(Haptics::Impact::medium);
    } catch (const std::exception& e) {
        debugConsole("AudioCue25m", 0,
                     std::string("AudioCue25m: Error playing start beep: ") + e.what());
    }
}

void AudioCue25m::playStopBeep() {
    try {
        haptics_.impact(Haptics::Impact::heavy);
    } catch (const std::exception& e) {
        debugConsole("AudioCue25m", 0,
                     std::string("AudioCue25m: Error playing stop beep: ") + e.what());
    }
}

}  // namespace korvex
