#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/models/player.h"
#include "core/models/shot.h"
#include "review/review_request.h"
#include "review/session_summary.h"

class QWidget;

namespace korvex {

namespace pdf {
class PdfCanvas;
}

// The coach's pages of the multi-page report: appends them at the end of the document. Empty
// when the review kept no coach answer.
struct CoachPdfSeam {
    std::function<void(pdf::PdfCanvas&)> appendPages;
    explicit operator bool() const { return static_cast<bool>(appendPages); }
};

// What the coach card is built from, as the review collects it.
struct ReviewCoachInputs {
    std::vector<Shot> shots;  // the match shots of all series, in order
    Player player;
    std::optional<std::vector<SessionSummary>> recentSummaries;  // none until loaded
    std::vector<double> seriesScores;
    // The player's history of the event before the reviewed session, on the 60-shot scale
    // (0: none, so no comparison is made and no new best claimed).
    double averageScore = 0;
    double bestScore = 0;
    double decimalTotal = 0;
    double wholeTotal = 0;
    std::optional<EventType> sessionEvent;
};

// Whose performance memory a review's export reads: the review's player's, of the reviewed
// session's own event. None without a player or without an event: no memory belongs to it.
struct CoachMemoryKey {
    std::string playerId;
    std::string eventName;
};

// The performance records found for the export, as their session counts (none: no record).
struct CoachMemoryState {
    std::optional<int> modeSessions;
    std::optional<int> commonSessions;
};

// The coach as the review sees it. The review does not link the coach: the program gives it one
// of these per review screen; without one the review shows no card and prints no coach pages.
class ReviewCoach {
public:
    virtual ~ReviewCoach() = default;
    // The baselines are loaded.
    virtual bool isReady() const = 0;
    // Analyses the session and returns its card (the last answer is kept for the report); none
    // when the analysis failed, which is printed. The card keeps its open or closed state from
    // one build to the next.
    virtual QWidget* buildCard(const ReviewCoachInputs& inputs, bool dark, QWidget* parent) = 0;
    // Loads the performance memory of the player and event before an export.
    virtual CoachMemoryState loadMemory(const std::string& playerId, const std::string& eventName,
                                        const std::string& matchMode) = 0;
    // The pages of the kept answer (empty when none was kept). Their memory blocks read the
    // records of `memory` only; without a key, or when what is loaded is another player's or
    // event's, the pages go without those blocks.
    virtual CoachPdfSeam pages(const std::optional<CoachMemoryKey>& memory,
                               const std::string& matchMode) = 0;
};

// The event a reviewed session is judged by: its own, never the player's current one, which
// may be shot on another face. None: no event's history, memory or baselines belong to it, so
// the coach has no card and the report no coach pages.
inline std::optional<EventType> reviewEventOf(const ReviewRequest& r) {
    return r.eventType;
}

std::optional<CoachMemoryKey> coachMemoryKeyOf(const ReviewRequest& r);

// The coach's inputs for the review of `r`: series sums of decimal scores for the 10 m air rifle
// (without an event: on the air-rifle face), else of whole scores. `history` is what the player
// had before this session (none: unknown or none), never the stored figures: raw totals of every
// length, which the end of this very session may have changed.
ReviewCoachInputs reviewCoachInputs(const ReviewRequest& r,
                                    const std::optional<std::vector<SessionSummary>>& recent,
                                    const ScoreHistory& history = {});

}  // namespace korvex
