#pragma once

#include <chrono>
#include <optional>

#include "core/models/player.h"
#include "core/models/session.h"
#include "core/models/session_event.h"
#include "core/models/session_metadata.h"
#include "review/review_request.h"

// The review of a session read back from the database, as the resume list, the analysis history
// and the certificates open it: the request is built from the stored session and the player
// alone, with the nominal figures a stored session no longer carries.
namespace korvex {

class DatabaseHelper;

// Who opens the review. The two differ only in the match-type text.
enum class StoredReviewOpener {
    analysisHistory,  // the mode's label ("60 Shot Match")
    resumeList,       // the mode's bare name ("match60")
};

// A stored session keeps no preparation or sighting duration; its review shows these.
inline constexpr Duration kStoredReviewPhaseDuration = std::chrono::seconds(900);

// 999 practice, 40 match40, 24 for the finals modes, 60 for every other mode.
int nominalShotsFor(MatchMode mode);
// The review shows the session under its own event (sessionEventFor), on its own face and in
// its own scale (sessionUsesDecimals).
ReviewRequest buildStoredSessionReview(const Session& session, const std::optional<Player>& player,
                                       StoredReviewOpener opener);

// The save record's simulated-shots mark and note into the request (a blank note: none).
void applySessionMetadata(ReviewRequest& request, const SessionMetadata& metadata);

// The one way a stored session's review is opened, from every list (the resume list, the
// analysis history): the request of buildStoredSessionReview with the session's save record
// applied, read from `db`. An unreadable record is logged and shows the session without its
// simulated-shots mark and note rather than no review at all.
ReviewRequest loadStoredSessionReview(DatabaseHelper* db, const Session& session,
                                      const std::optional<Player>& player,
                                      StoredReviewOpener opener);

}  // namespace korvex
