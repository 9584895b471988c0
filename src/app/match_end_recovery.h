#pragma once

namespace korvex {

class DatabaseHelper;
namespace coach {
class RagService;
}

// What the start finished of the matches whose end a crash interrupted.
struct MatchEndRecovery {
    int counted = 0;  // counted in their player's figures
    int races = 0;    // Shadow Finals results stored
    int folded = 0;   // folded into the performance memory
};

// The start-up step after the database is ready: every complete match whose end still owes
// one of its effects gets it, each exactly once (DatabaseHelper::countOwedMatchEnds,
// storeOwedShadowFinalsResults, coach::foldOwedMatchEnds). Never throws; what cannot be done
// now stays owed for the next start.
MatchEndRecovery finishOwedMatchEnds(DatabaseHelper& database, coach::RagService& memory);

}  // namespace korvex
