#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "core/enums.h"
#include "core/models/player.h"
#include "core/models/session.h"
#include "core/models/session_event.h"

// The texts and choices of the session resume screen.
namespace korvex::resume_formats {

// "07 Mar 2025, 09:05" from the local calendar fields.
std::string formatDateTime(const DateTime& t);
// "01:05:09": hours not wrapped at 24, every part at least two digits.
std::string formatRemaining(Duration remaining);
// In the scale the session's report shows (useDecimalScoring): the decimal total with one
// decimal, else the whole total rounded, halves away from zero.
std::string formatScore(const Session& session, const std::optional<Player>& player);
// "Ana • 60 Shot Match • 571 pts ✓ • 07 Mar 2025, 09:05"
std::string formatSessionName(const Session& session, const std::optional<Player>& player);

// Match shots a full session of the mode needs (999 practice, 40, 24 finals modes, else 60).
int requiredShotsFor(MatchMode mode);
// Fired of required, for the card's bar and count: required minus the shots remaining, kept in
// 0..required.
int firedOf(const Session& session, MatchMode screenMode);

// The event a session's report is made under: the session's own (sessionEventFor), as a resumed
// match takes it.
std::optional<EventType> reportEventFor(const Session& session,
                                        const std::optional<Player>& player);
// Whether the report shows decimals: the one rule of a session's scale (sessionUsesDecimals).
bool useDecimalScoring(const Session& session, const std::optional<Player>& player);

// The IN PROGRESS tab holds every status but "complete".
std::vector<Session> inProgress(const std::vector<Session>& sessions);
std::vector<Session> completed(const std::vector<Session>& sessions);

// A session with no shot of any kind, sighting shots included, whatever the include flags say.
bool holdsNoShot(const Session& session);

// Newest start first.
void sortNewestFirst(std::vector<Session>& sessions);

}  // namespace korvex::resume_formats
