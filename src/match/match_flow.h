#pragma once

#include <optional>
#include <string>

#include "core/json.h"
#include "core/models/session.h"
#include "core/models/shot.h"

namespace korvex {

class MatchSession;

// The running flow of a match as the shot intake asks it: the plain flow of qualification,
// practice and training matches here; the finals, three-positions and 25 m flows answer the same
// questions their own way. Zero shots of a final do not come through these questions: the flow
// files them with MatchSession::fileZeroShot before its own next state change.
class MatchFlow {
public:
    virtual ~MatchFlow() = default;

    // Whether the flow's own state makes the next shot a sighting shot (beyond the match's
    // sighting phase).
    struct Sighting {
        bool isSighting = false;
    };
    virtual Sighting sighting() const { return {}; }
    // The series this flow keeps every sighting shot with, whatever its phase (the finals keep
    // them with the first); none: each with the series being shot. MatchSession asks it through
    // sightingSeriesFor, for filing a sighting shot and for finding the ones filed.
    virtual std::optional<int> sightingSeries() const { return std::nullopt; }
    // Why a target shot is refused now (a break, a LOAD period); none when it is taken.
    virtual std::optional<std::string> dropReason() const { return std::nullopt; }
    // A match shot fired after the flow's "Stop": filed as a zero.
    virtual bool isLateShot() const { return false; }
    // Match shots that fill the series at this index.
    virtual int shotsPerSeries(int seriesIndex) const = 0;
    // A target match shot was filed into the series. Answers true when the flow counted it
    // itself (it then decides series changes); false leaves the series rule to the session.
    virtual bool matchShotFiled(const Shot&) { return false; }
    // The current series is full (only asked when matchShotFiled answered false).
    virtual void seriesComplete() = 0;
    // The match was reset / resumed from a stored session.
    virtual void reset() {}
    virtual void resume(const Session&) {}
    // A new match has been set up (series, phase, clock): the flow starts its own course.
    virtual void begin() {}
    // The clock's sighting period ended (ran out or was skipped).
    virtual void sightingEnded() {}
    // The match is complete, whatever ended it (its clock, its last shot, the flow's own end):
    // a flow withdraws whatever still asks the shooter for a step of the match.
    virtual void matchCompleted() {}
    // The series hold every match shot of the match: a resumed match not marked complete then
    // ends on resume instead of taking one more. The finals flows end themselves on resume.
    virtual bool holdsWholeMatch() const { return false; }
    // The state a final stores with the session's save record; none outside finals.
    virtual std::optional<Json> finalsState() const { return std::nullopt; }
    // The 25 m flow's EVENT command after a connect; nothing in the others.
    virtual void sendEventCommandIfNeeded() {}
    // A 25 m message from the link.
    virtual void handle25mMessage(const std::string&) {}
    // Released with the session (timers, subscriptions).
    virtual void dispose() {}
    // The match's shot count when the flow fixes it itself (none: the configuration's).
    virtual std::optional<long long> matchShotTotal() const { return std::nullopt; }
    // The match clock of a flow that times itself stops at zero instead of counting below it.
    virtual bool keepsClockAtZero() const { return false; }
};

// Practice, qualification matches and the training games and competitions that are no finals.
class PlainFlow : public MatchFlow {
public:
    explicit PlainFlow(MatchSession& session) : session_(session) {}
    int shotsPerSeries(int seriesIndex) const override;
    void seriesComplete() override;
    bool holdsWholeMatch() const override;

private:
    MatchSession& session_;
};

}  // namespace korvex
