#pragma once

#include "players/screen_hooks.h"
#include "review/review_actions.h"
#include "review/ui/session_review_screen.h"

namespace korvex {

class DatabaseHelper;
class Navigator;

// Opens the match report on a navigator: for a stored session from the resume list (and later
// the analysis history), or for a request another screen built (the scoring screen after a
// match). Reads only; the recent-session summaries come from the given database.
class ReviewScreens : public SessionReviewHook {
public:
    ReviewScreens(Navigator& navigator, DatabaseHelper* db, ReviewCollaborators collaborators = {});

    QWidget* makeSessionReview(const SessionReviewRequest& request) override;
    SessionReviewScreen* makeReview(const ReviewRequest& request);
    // Makes the coach of each review opened from here (none: reviews without a coach).
    void setCoachFactory(std::function<std::shared_ptr<ReviewCoach>()> make) {
        coachFactory_ = std::move(make);
    }

    // Makes the session focus analysis each review opened from here pushes (none: its focus
    // card and headband button open nothing).
    void setFocusScreenFactory(std::function<QWidget*(const FocusScreenRequest&)> make) {
        focusScreenFactory_ = std::move(make);
    }

private:
    Navigator& navigator_;
    DatabaseHelper* db_;
    ReviewCollaborators collaborators_;
    std::function<std::shared_ptr<ReviewCoach>()> coachFactory_;
    std::function<QWidget*(const FocusScreenRequest&)> focusScreenFactory_;
};

}  // namespace korvex
