#include "review/ui/review_screens.h"

#include "core/logging/app_logger.h"
#include "database/database_helper.h"
#include "review/stored_review.h"

namespace korvex {

ReviewScreens::ReviewScreens(Navigator& navigator, DatabaseHelper* db,
                             ReviewCollaborators collaborators)
    : navigator_(navigator), db_(db), collaborators_(std::move(collaborators)) {}

QWidget* ReviewScreens::makeSessionReview(const SessionReviewRequest& request) {
    ReviewRequest review =
        buildStoredSessionReview(request.session, request.player, StoredReviewOpener::resumeList);
    // The save record says whether simulated shots are among the session's; an unreadable
    // record shows the session without its mark and note rather than no review at all.
    if (db_) {
        try {
            const sql::Row row = db_->getSessionMetadata(request.session.id);
            if (!row.empty())
                applySessionMetadata(review, SessionMetadata::fromMap(row));
        } catch (const std::exception& e) {
            AppLogger::error(std::string("Review: the session's save record is unreadable: ") +
                             e.what());
        }
    }
    return makeReview(review);
}

SessionReviewScreen* ReviewScreens::makeReview(const ReviewRequest& request) {
    ReviewScreenDeps deps;
    deps.collaborators = collaborators_;
    deps.navigator = &navigator_;
    if (coachFactory_)
        deps.coach = coachFactory_();
    deps.makeFocusScreen = focusScreenFactory_;
    if (DatabaseHelper* db = db_) {
        deps.loadRecentSummaries = [db](const std::string& playerId) {
            return loadRecentSessionSummaries(*db, playerId);
        };
        deps.loadScoreHistory = [db](const ReviewRequest& r) -> ScoreHistory {
            const std::optional<EventType> event = reviewEventOf(r);
            if (!r.player || !event)
                return {};
            return loadScoreHistory(*db, r.player->id, *event, r.startTime, r.sessionId);
        };
    }
    return new SessionReviewScreen(request, std::move(deps));
}

}  // namespace korvex
