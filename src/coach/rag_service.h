#pragma once

#include <QObject>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "coach/rag_models.h"
#include "core/models/shot.h"
#include "match/match_hooks.h"

namespace korvex {
class DatabaseHelper;
}

namespace korvex::coach {

// Keeps the performance memory of one player and event at a time: loads it (rebuilding it once
// from stored sessions when there is none), folds each finished session into the record of its
// mode and into COMMON with the cross-mode analysis, and stores every changed record at once.
// All calls are synchronous on the UI thread.
class RagService {
public:
    explicit RagService(DatabaseHelper& database);
    ~RagService();
    RagService(const RagService&) = delete;
    RagService& operator=(const RagService&) = delete;

    // The program's instance (registered by the application root), else one over the database
    // helper's instance, made on first use.
    static RagService& instance();
    static void setInstance(RagService* service);  // not owned; nullptr unregisters

    // Loads the pair unless it is loaded already. A failed read or an unreadable row is printed
    // and leaves no pair loaded and no record, so that no update folds into an empty record and
    // overwrites what is stored; the next load tries again. Answers whether the pair is loaded.
    bool loadForPlayer(const std::string& playerId, const std::string& eventName);
    // Folds the summary into the loaded pair's record of the mode and into COMMON, storing both
    // with the mark that the session is folded. Skips (printed) when no pair is loaded or the
    // session is folded already; a failing store throws, with the new mode record kept in
    // memory and COMMON untouched.
    void updateAfterSession(const std::string& matchMode, const RagSessionSummary& summary);
    // A finished session with match shots folded in: loads its pair, takes the expected score
    // from its record of the mode, builds the summary and folds it (as updateAfterSession).
    // A session without match shots changes nothing.
    void foldSession(const SessionSummaryInput& input);

    // The memory's part of a merge, run inside the merge's transaction (the database helper's
    // merge memory step): a loaded pair of either player is dropped (a fold into it would store
    // the records of before the merge) and the kept player's records take in the merged
    // player's (RagMigration::rebuildForMerge). Throws, rolling the merge back.
    void mergeMemory(const std::string& keptPlayerId, const std::string& mergedPlayerId,
                     const std::vector<std::string>& movedSessions);
    // Makes mergeMemory the database helper's merge memory step, until this service goes.
    void takeMerges();

    std::optional<PlayerRag> ragForMode(const std::string& matchMode) const;
    std::optional<PlayerRag> commonRag() const { return ragForMode(PlayerRag::kCommonMode); }
    // A copy: later changes of the service do not show in it.
    RagMap allRags() const { return rags_; }
    const std::optional<std::string>& loadedPlayerId() const { return playerId_; }
    const std::optional<std::string>& loadedEventName() const { return eventName_; }

    // The summary of a finished session; "today" comes from the clock.
    static RagSessionSummary buildSessionSummary(const std::string& sessionId,
                                                 const std::vector<Shot>& shots, double totalScore,
                                                 double decimalScore, int innerTens, int totalShots,
                                                 std::vector<double> seriesScores,
                                                 double durationMin,
                                                 std::optional<int> expectedTarget);

    // The cross-mode analysis of a set of records (COMMON's modeStats).
    static Json buildCrossModeAnalysis(const RagMap& rags);

private:
    void doLoad(const std::string& playerId, const std::string& eventName);
    void readRows(const std::string& playerId, const std::string& eventName);
    void updateCommonRag(const RagSessionSummary& summary);
    void put(const std::string& key, PlayerRag rag);

    DatabaseHelper& database_;
    RagMap rags_;
    std::optional<std::string> playerId_;
    std::optional<std::string> eventName_;
    bool takesMerges_ = false;
};

// What the running match feeds: the load when a match with a player starts and the fold at its
// end. Both run queued, after the step that asked for them, so the match-complete view is
// drawn first; failures are printed and never reach the match.
class RagMatchHooks : public QObject, public PerformanceMemoryHooks {
    Q_OBJECT
public:
    explicit RagMatchHooks(RagService& service, QObject* parent = nullptr);

    void loadForPlayer(const std::string& playerId, const std::string& eventName) override;
    void updateAfterSession(const SessionSummaryInput& input) override;

    // The queued steps themselves.
    void runLoad(const std::string& playerId, const std::string& eventName);
    // RagService::foldSession, its failures printed.
    void runUpdate(const SessionSummaryInput& input);

private:
    RagService& service_;
};

}  // namespace korvex::coach
