/*
 * Picks the event a stored session counts under and, from it, whether its totals read in tenths.
 * The forms that take a session unpack it and the optional player, then pass plain values to the
 * forms that decide.
 */
#include "core/models/session_event.h"

namespace korvex {

std::optional<EventType> eventOnFace(TargetType face, std::optional<EventType> stored,
                                     std::optional<EventType> playerCurrent) {
    // A stored event whose face differs from the session's is passed over, not returned, so the
    // player's event is tried next.
    if (stored && targetType(*stored) == face)
        return stored;
    if (playerCurrent && targetType(*playerCurrent) == face)
        return playerCurrent;
    return std::nullopt;
}

std::optional<EventType> sessionEventFor(const Session& session,
                                         const std::optional<Player>& player) {
    // Without a player the second candidate is empty, so just the stored event can match.
    return eventOnFace(session.targetType, session.eventType,
                       player ? std::optional(player->currentEventType()) : std::nullopt);
}

bool sessionUsesDecimals(std::optional<EventType> event, TargetType face, MatchMode mode) {
    const bool final = isFinalsMode(mode);
    if (!event)
        return face != TargetType::airPistol || final;
    switch (*event) {
        case EventType::freePistol50m:
            return false;
        case EventType::rifle3P50m:
        case EventType::airPistol10m:
            return final;
        default:
            return true;
    }
}

bool sessionUsesDecimals(const Session& session, const std::optional<Player>& player) {
    return sessionUsesDecimals(sessionEventFor(session, player), session.targetType,
                               session.matchType);
}

}  // namespace korvex
