#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"

namespace korvex {

class DatabaseHelper;

// One stored Shadow Finals race as the history shows it. Missing texts read "", missing numbers
// 0, and a flag is set only by a stored 1.
struct ShadowFinalsRace {
    std::string opponentName;
    std::string opponentNation;
    std::string competitionName;
    std::string competitionCity;
    std::string competitionDate;
    std::string eventCode;
    double userTotal = 0;
    double opponentTotal = 0;
    double margin = 0;
    bool isWin = false;
    bool isTied = false;
    std::string stageResultsJson;

    static ShadowFinalsRace fromRow(const Json& row);
    // The same, taking the row's texts instead of copying them.
    static ShadowFinalsRace fromRow(Json&& row);

    enum class Outcome { win, tie, loss };
    // A tie whatever the win flag says; then a win; else a loss.
    Outcome outcome() const;
    std::string badge() const;       // "TIE", "WIN", "LOSS"
    std::string marginText() const;  // "+1.4", "+0.0", "-0.3" (a tie at -0.03 shows "0.0")
};

// One stage of a stored race.
struct ShadowFinalsStageScore {
    int stageIndex = 0;
    double userScore = 0;
    double opponentScore = 0;
};

// The shooter's whole Shadow Finals record.
struct ShadowFinalsTrackRecord {
    std::int64_t total = 0;
    std::int64_t wins = 0;
    std::int64_t ties = 0;
    std::int64_t losses = 0;
    double winRate = 0;
    std::optional<ShadowFinalsRace> bestWin;
    std::optional<ShadowFinalsRace> closestLoss;

    static ShadowFinalsTrackRecord fromJson(const Json& summary);

    // "—" without races, else the share of wins in whole percent from the counts, halves up
    // ("13%" for 1 of 8, "58%" for 23 of 40).
    std::string winPercentText() const;
    // "vs <name> by 1.4", "" without such a race.
    std::string bestWinText() const;
    std::string closestLossText() const;
};

// What the history page decides: the record and the races read once, newest first, and the
// races that pass the result and event filters.
class ShadowFinalsHistory {
public:
    enum class ResultFilter { all, wins, losses };

    // Reads the shooter's races and sums the record from them. A failed read ends loading with
    // error() set ("Failed to load Shadow Finals history: " and the cause) and nothing shown.
    void load(DatabaseHelper& database, const std::string& playerId);
    // The rows as the database answers them (newest first), and their record.
    void setRows(std::vector<Json> rows);

    bool isLoading() const { return loading_; }
    const std::optional<std::string>& error() const { return error_; }
    const ShadowFinalsTrackRecord& record() const { return record_; }
    const std::vector<ShadowFinalsRace>& races() const { return races_; }
    bool isEmpty() const { return races_.empty(); }

    void setResultFilter(ResultFilter filter);
    ResultFilter resultFilter() const { return resultFilter_; }
    // None: every event code.
    void setEventFilter(std::optional<std::string> code);
    const std::optional<std::string>& eventFilter() const { return eventFilter_; }
    // Indexes into races(), in their order.
    const std::vector<std::size_t>& filtered() const { return filtered_; }

    // The distinct event codes of the races, in ascending order; the event row shows only with
    // more than one.
    const std::vector<std::string>& eventCodes() const { return eventCodes_; }
    bool showsEventFilter() const { return eventCodes_.size() > 1; }

    static bool passes(const ShadowFinalsRace& race, ResultFilter filter);

    // "Series 1", "Series 2", "S3" ... "S7", "S8 🥉", "S9 🥇"; any other index n: "S" and n
    // + 1.
    static std::string stageLabel(int stageIndex);
    // The label's parts as a screen draws them: the text ("S8") and the medal, which the screens
    // draw as an icon because the shipped fonts have no emoji.
    enum class StageMedal { none, bronze, gold };
    static std::string stageText(int stageIndex);
    static StageMedal stageMedal(int stageIndex);
    // The stages of a stored race; empty (no stage card) when the text is not a JSON list of
    // objects each with a whole-number `stageIndex` and finite numeric `userScore` and
    // `opponentScore`.
    static std::vector<ShadowFinalsStageScore> readStages(const std::string& stageResultsJson);

private:
    void applyFilters();

    bool loading_ = true;
    std::optional<std::string> error_;
    ShadowFinalsTrackRecord record_;
    std::vector<ShadowFinalsRace> races_;
    std::vector<std::string> eventCodes_;
    ResultFilter resultFilter_ = ResultFilter::all;
    std::optional<std::string> eventFilter_;
    std::vector<std::size_t> filtered_;
};

}  // namespace korvex
