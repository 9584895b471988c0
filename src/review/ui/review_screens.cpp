#include "review/ui/review_screens.h"

#include "database/database_helper.h"
#include "review/stored_review.h"

namespace korvex {

ReviewScreens::ReviewScreens(Navigator& navigator, DatabaseHelper* db,
                             ReviewCollaborators collaborators)
    : navigator_(navigator), db_(db), collaborators_(std::move(collaborators)) {}

QWidget* ReviewScreens::makeSessionReview(const SessionReviewRequest& request) {
    return makeReview(
        buildStoredSessionReview(request.session, request.player, StoredReviewOpener::resumeList));
}

SessionReviewScreen* ReviewScreens::makeReview(const ReviewRequest& request) {
    ReviewScreenDeps deps;
    deps.collaborators = collaborators_;
    deps.navigator = &navigator_;
    if (coachFactory_)
        deps.coach = coachFactory_();
    if (DatabaseHelper* db = db_) {
        deps.loadRecentSummaries = [db](const std::string& playerId) {
            return loadRecentSessionSummaries(*db, playerId);
        };
    }
    return new SessionReviewScreen(request, std::move(deps));
}

}  // namespace korvex
