#include "review/stored_review.h"

namespace korvex {

bool storedReviewUsesDecimals(std::optional<EventType> event, MatchMode mode) {
    if (!event)
        return true;
    switch (*event) {
        case EventType::freePistol50m:
            return false;
        case EventType::rifle3P50m:
        case EventType::airPistol10m:
            return mode == MatchMode::finals;
        default:
            return true;
    }
}

std::optional<EventType> storedReviewEvent(const Session& session,
                                           const std::optional<Player>& player) {
    if (session.eventType && targetType(*session.eventType) == session.targetType)
        return session.eventType;
    if (player)
        return player->currentEventType();
    return std::nullopt;
}

ReviewRequest buildStoredSessionReview(const Session& session, const std::optional<Player>& player,
                                       StoredReviewOpener opener) {
    ReviewRequest r;
    r.sessionId = session.id;
    r.series = session.series;
    r.eventType = storedReviewEvent(session, player);
    // The analysis history shows the face of the event it chose (the stored one when that is
    // the session's face), so a session fired under an earlier event keeps its face and scale.
    if (opener == StoredReviewOpener::resumeList || !player || !r.eventType) {
        r.targetType = session.targetType;
    } else {
        r.targetType = targetType(*r.eventType);
    }
    r.useDecimalScoring = storedReviewUsesDecimals(r.eventType, session.matchType);
    r.totalScore = session.totalScore;
    r.totalDecimalScore = session.totalDecimalScore;
    r.startTime = session.startTime;
    r.player = player;
    r.matchType = opener == StoredReviewOpener::resumeList
                      ? std::string(enumName(session.matchType))
                      : std::string(label(session.matchType));
    r.elapsedTime = session.elapsedTime;
    r.includedPrepTime = session.includedPrepTime;
    r.includedSightingTime = session.includedSightingTime;
    r.matchMode = session.matchType;
    r.totalShots = session.requiredShots();
    r.prepDuration = kStoredReviewPhaseDuration;
    r.sightingDuration = kStoredReviewPhaseDuration;
    return r;
}

void applySessionMetadata(ReviewRequest& request, const SessionMetadata& metadata) {
    request.simulatedShots = metadata.simulatedShots;
    request.notes.reset();
    if (metadata.notes && metadata.notes->find_first_not_of(" \t\r\n") != std::string::npos)
        request.notes = metadata.notes;
}

}  // namespace korvex
