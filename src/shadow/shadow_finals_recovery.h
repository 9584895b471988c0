#pragma once

#include <optional>
#include <string>

#include "core/json.h"
#include "core/models/competition_records.h"
#include "core/models/session.h"
#include "database/database_helper.h"
#include "shadow/shadow_finals_service.h"

namespace korvex {

// The race a Shadow Finals match runs, kept with the save that stores the match complete (see
// GameHooks::matchEndRecord): the recorded opponent (its identity and shot scores), the tier, the
// event and its competition code, and the shooter's name as the race shows it.
Json shadowFinalsRaceRecord(const FinalsEntry& opponent, const ShadowFinalsSession& race,
                            const std::string& eventCode);

// The history's row of a finished race.
ShadowFinalsSessionInput shadowFinalsResultRow(const ShadowFinalsResult& result,
                                               const std::string& sessionId,
                                               const std::string& playerId,
                                               const std::string& eventCode);

// The race of the record run again over the stored match: its match shots in order, each after
// the opponent's shot of the same number is revealed (as each "Start" of the final reveals it),
// then the result as the race's end computes it. None when the record cannot be read or the
// race cannot start (not a recording of 24 shots).
std::optional<ShadowFinalsResult> replayShadowFinalsRace(const Json& record,
                                                         const Session& session);

// The start-up step of Shadow Finals: stores the result of every complete match whose race was
// not stored before a crash, raced again from the stored match against the record its end kept;
// a record that cannot be raced is dropped (printed). A result is never stored twice, nor for a
// match that is not complete. Answers how many were stored; never throws.
int storeOwedShadowFinalsResults(DatabaseHelper& database);

}  // namespace korvex
