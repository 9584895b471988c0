#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "core/json.h"

namespace korvex {

// The small save record beside a running session: how far the match has come, a few carried
// texts and the state of a running final. Its id is the session id followed by "_meta".
struct SessionMetadata {
    std::string id{};
    std::string sessionId{};
    int seriesCompleted = 0;  // index of the series reached at the last save
    int shotsFired = 0;
    int timeElapsed = 0;    // whole seconds
    int timeRemaining = 0;  // whole seconds
    // Free texts nothing fills; carried through.
    std::optional<std::string> targetSettings{};
    std::optional<std::string> lastSavedPosition{};
    std::optional<std::string> notes{};
    std::optional<Json> finalsState{};  // a JSON map (stored as JSON text in the row)
    bool undoSystemActive = false;
    // Shots of the developer tool were fired into the session (column "simulated_shots"). Once
    // set it stays: those shots are part of the session for good.
    bool simulatedShots = false;

    // The four counters replaced; everything else, finalsState and the flags included, kept.
    SessionMetadata copyWith(int seriesCompleted, int shotsFired, int timeElapsed,
                             int timeRemaining) const;

    // Reads a session_metadata row. "finals_state" is read leniently: anything but the text of
    // a JSON map leaves it absent (with a line on the debug console). A counter that is not an
    // integer or a text field holding another kind throws std::invalid_argument.
    static SessionMetadata fromMap(const Json& map);

    // "SessionMetadata(id: .., sessionId: .., seriesCompleted: .., shotsFired: ..,
    //  timeElapsed: .., timeRemaining: ..)"
    std::string toString() const;

    std::size_t hashCode() const;
    // Every field but finalsState and undoSystemActive.
    bool operator==(const SessionMetadata& o) const;
};

}  // namespace korvex

template <>
struct std::hash<korvex::SessionMetadata> {
    std::size_t operator()(const korvex::SessionMetadata& v) const { return v.hashCode(); }
};
