/*
 * Turns a stored session or a ready request into a match report screen, both by way of makeReview,
 * which hands the screen its collaborators, factories and database loaders.
 */
#include "review/ui/review_screens.h"

#include "database/database_helper.h"
#include "review/stored_review.h"

namespace korvex {

ReviewScreens::ReviewScreens(Navigator& navigator, DatabaseHelper* db,
                             ReviewCollaborators collaborators)
    : navigator_(navigator), db_(db), collaborators_(std::move(collaborators)) {}

QWidget* ReviewScreens::makeSessionReview(const SessionReviewRequest& request) {
    return makeReview(loadStoredSessionReview(db_, request.session, request.player,
                                              StoredReviewOpener::resumeList));
}

SessionReviewScreen* ReviewScreens::makeReview(const ReviewRequest& request) {
    ReviewScreenDeps deps;
    deps.collaborators = collaborators_;
    deps.navigator = &navigator_;
    if (coachFactory_)
        deps.coach = coachFactory_();
    deps.makeFocusScreen = focusScreenFactory_;
    // With no database both loaders stay empty and the screen skips loading recent sessions. The
    // lambdas copy the pointer, not `this`, so the database must outlive the screen.
    if (DatabaseHelper* db = db_) {
        deps.loadRecentSummaries = [db](const std::string& playerId) {
            return loadRecentSessionSummaries(*db, playerId);
        };
        deps.loadScoreHistory = [db](const ReviewRequest& r) -> ScoreHistory {
            const std::optional<EventType> event = reviewEventOf(r);
            // Without a player or an event the history is empty and the database is not read.
            if (!r.player || !event)
                return {};
            return loadScoreHistory(*db, r.player->id, *event, r.startTime, r.sessionId);
        };
    }
    // Created without a parent: the caller must give it an owner.
    return new SessionReviewScreen(request, std::move(deps));
}

}  // namespace korvex
