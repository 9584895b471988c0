#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"

namespace korvex::emulator {

// The range controller behind a locked target, as far as the emulator plays it: it answers a
// lane display's DISPLAY_PING with DISPLAY_PONG and its STATE_REQUEST with STATE_RESPONSE, and
// keeps the controller's session as the messages sent in its name left it (SESSION_START,
// PHASE_CHANGE, TIMER_PAUSE, TIMER_RESUME, SESSION_STOP, whoever typed them). It also keeps the
// messages the display must acknowledge until their DISPLAY_ACK comes.
class RangeController {
public:
    struct State {
        bool isSessionActive = false;
        std::optional<std::string> phase;
        bool isPaused = false;
        long long elapsed = 0;  // seconds, at the last pause
        bool operator==(const State&) const = default;
    };
    // A message the display must acknowledge and has not.
    struct Awaited {
        std::string type;
        Json msgId;  // null when the message carried none
    };

    // A message written to the station: a controller's relay message moves the session.
    void noteSent(const Json& message);
    // A relay message from the station: the controller's answer (none when it gives none).
    // A DISPLAY_ACK settles the message it names.
    std::optional<QByteArray> receive(const Json& message);

    const State& state() const { return state_; }
    const std::vector<Awaited>& awaited() const { return awaited_; }
    // "session on, phase MATCH, paused at 42 s; awaiting DISPLAY_ACK for s1 (SESSION_START)".
    QString describe() const;
    void reset();

private:
    State state_;
    std::vector<Awaited> awaited_;
};

}  // namespace korvex::emulator
