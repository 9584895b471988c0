/*
 * Passes the match's calls on to the headband service, keeping no state of its own and answering
 * without focus or blinks while no headband is connected.
 */
#include "focus/lumivo_focus_hooks.h"

#include "focus/lumivo_service.h"

namespace korvex {

bool LumivoFocusHooks::isConnected() const { return service_.isConnected(); }

std::optional<double> LumivoFocusHooks::focusLevel() const {
    // The service drops its last reading only at the next connect, so without this check a shot
    // after a disconnect would get stale focus.
    if (!service_.isConnected())
        return std::nullopt;
    // A shot before the headband's first reading has no focus: 0 % would pull its averages down.
    return service_.focusReading();
}

bool LumivoFocusHooks::wasBlinkWithin() const {
    return service_.isConnected() && service_.wasBlinkWithin();
}

void LumivoFocusHooks::startRecording(const std::string& sessionId) { service_.startRecording(sessionId); }

void LumivoFocusHooks::stopRecording() { service_.stopRecording(); }

void LumivoFocusHooks::writeHeldSamples() { service_.flushBuffer(); }

void LumivoFocusHooks::setSeriesSource(std::function<std::optional<std::string>()> currentSeriesId) {
    service_.setSeriesProvider(std::move(currentSeriesId));
}

}  // namespace korvex
