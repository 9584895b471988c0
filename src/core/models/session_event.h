#pragma once

#include <optional>

#include "core/enums.h"
#include "core/models/player.h"
#include "core/models/session.h"

// Which event a session is scored, drawn and filed under. The live match, the resume list, the
// reviews, the analysis history, the coach's records and the stored row all ask here rather than
// the player, whose current event may have changed since the session was shot.
namespace korvex {

// 1. the event the session carries, when its face is the session's face;
// 2. else the player's current event, when its face is the session's face;
// 3. else none, and the session is shown and counted on its own face alone.
std::optional<EventType> eventOnFace(TargetType face, std::optional<EventType> stored,
                                     std::optional<EventType> playerCurrent);
std::optional<EventType> sessionEventFor(const Session& session,
                                         const std::optional<Player>& player);

// Whether a session's totals are read in tenths: never for the 50 m free pistol; for the 50 m
// three positions and the 10 m air pistol (without an event: on the air-pistol face) only in the
// finals modes (the final, KX Finals, Shadow Finals); always for the rest. The live match starts
// by it and every stored opener, list and view of a session asks it, so a session reads in one
// scale wherever it is shown.
bool sessionUsesDecimals(std::optional<EventType> event, TargetType face, MatchMode mode);
// The same of a stored session, under its own event (sessionEventFor).
bool sessionUsesDecimals(const Session& session, const std::optional<Player>& player);

}  // namespace korvex
