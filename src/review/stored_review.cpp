/*
 * Turns a session read from storage back into the request a review is opened with. The request is
 * first filled from the session and the player alone; if a database is given, the session's save
 * record is then read and laid over it. That second step is optional: without a database, with an
 * empty record or after an exception while reading, the caller still gets a request to show.
 */
#include "review/stored_review.h"

#include <exception>

#include "core/logging/app_logger.h"
#include "database/database_helper.h"

namespace korvex {

ReviewRequest buildStoredSessionReview(const Session& session, const std::optional<Player>& player,
                                       StoredReviewOpener opener) {
    ReviewRequest r;
    r.sessionId = session.id;
    r.series = session.series;
    // The event is always one of the session's face, so a session fired under an earlier event
    // keeps its face and scale whoever opens it.
    r.eventType = sessionEventFor(session, player);
    r.targetType = session.targetType;
    // Works on the event assigned above, so eventType has to be set before this line.
    r.useDecimalScoring = sessionUsesDecimals(r.eventType, session.targetType, session.matchType);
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
    // A note of " \t\n" holds no character outside the set, so the search gives npos and the note
    // stays unset after the reset above.
    if (metadata.notes && metadata.notes->find_first_not_of(" \t\r\n") != std::string::npos)
        request.notes = metadata.notes;
}

ReviewRequest loadStoredSessionReview(DatabaseHelper* db, const Session& session,
                                      const std::optional<Player>& player,
                                      StoredReviewOpener opener) {
    ReviewRequest review = buildStoredSessionReview(session, player, opener);
    if (!db)
        return review;
    try {
        const sql::Row row = db->getSessionMetadata(session.id);
        if (!row.empty())
            applySessionMetadata(review, SessionMetadata::fromMap(row));
    } catch (const std::exception& e) {
        // The exception ends here on purpose, and the request built before the try block is
        // returned.
        AppLogger::error(std::string("Review: the session's save record is unreadable: ") +
                         e.what());
    }
    return review;
}

}  // namespace korvex
