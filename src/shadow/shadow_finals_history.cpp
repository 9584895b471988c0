/*
 * Turns stored race rows into display values, a track record and a filtered list. load and setRows
 * take different sources but fill the same state: record, races, distinct event codes, then the
 * filter result. In both, the record is summed from a row before its texts are moved into a race,
 * and that order must hold. The filter setters redo just the last step over the races already
 * held. Unreadable single fields fall back to defaults, while an unreadable stage rejects its
 * whole list.
 */
#include "shadow/shadow_finals_history.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <set>

#include "core/format.h"
#include "core/scoring/percent.h"
#include "database/database_helper.h"

namespace korvex {

namespace {

std::string text(const Json& row, std::string_view key) {
    return json::string(row, key).value_or("");
}

// Moves the string out of the row, which leaves that field with unspecified content. Read whatever
// else needs the text first, and take a key once per row.
std::string take(Json& row, std::string_view key) {
    if (!row.is_object())
        return {};
    const auto it = row.find(key);
    if (it == row.end() || !it->is_string())
        return {};
    return std::move(it->get_ref<std::string&>());
}

// Infinity and NaN become 0 as well, so later comparisons and formatted totals work with finite
// values.
double number(const Json& row, std::string_view key) {
    const double v = json::number(row, key).value_or(0.0);
    return std::isfinite(v) ? v : 0.0;
}

bool isOne(const Json& row, std::string_view key) {
    const auto v = json::number(row, key);
    return v && *v == 1.0;
}

// A missing or non-object child means there is no such race, and the matching text method then
// returns an empty string.
std::optional<ShadowFinalsRace> raceOf(const Json& summary, std::string_view key) {
    const Json* row = json::child(summary, key);
    if (!row || !row->is_object())
        return std::nullopt;
    return ShadowFinalsRace::fromRow(*row);
}

}  // namespace

ShadowFinalsRace ShadowFinalsRace::fromRow(const Json& row) {
    ShadowFinalsRace r;
    r.opponentName = text(row, "opponentName");
    r.opponentNation = text(row, "opponentNation");
    r.competitionName = text(row, "competitionName");
    r.competitionCity = text(row, "competitionCity");
    r.competitionDate = text(row, "competitionDate");
    r.eventCode = text(row, "eventCode");
    r.userTotal = number(row, "userTotal");
    r.opponentTotal = number(row, "opponentTotal");
    r.margin = number(row, "margin");
    r.isWin = isOne(row, "isWin");
    r.isTied = isOne(row, "isTied");
    r.stageResultsJson = text(row, "stageResultsJson");
    return r;
}

// Has to read the same keys as the copying overload above; a field added to one belongs in the
// other. Numbers and flags are read in the same way in both, since there is nothing to gain from
// moving them.
ShadowFinalsRace ShadowFinalsRace::fromRow(Json&& row) {
    ShadowFinalsRace r;
    r.opponentName = take(row, "opponentName");
    r.opponentNation = take(row, "opponentNation");
    r.competitionName = take(row, "competitionName");
    r.competitionCity = take(row, "competitionCity");
    r.competitionDate = take(row, "competitionDate");
    r.eventCode = take(row, "eventCode");
    r.userTotal = number(row, "userTotal");
    r.opponentTotal = number(row, "opponentTotal");
    r.margin = number(row, "margin");
    r.isWin = isOne(row, "isWin");
    r.isTied = isOne(row, "isTied");
    r.stageResultsJson = take(row, "stageResultsJson");
    return r;
}

ShadowFinalsRace::Outcome ShadowFinalsRace::outcome() const {
    return isTied ? Outcome::tie : isWin ? Outcome::win : Outcome::loss;
}

std::string ShadowFinalsRace::badge() const {
    // A loss breaks out to the final return, so a value outside the enum would also read "LOSS".
    switch (outcome()) {
        case Outcome::tie:
            return "TIE";
        case Outcome::win:
            return "WIN";
        case Outcome::loss:
            break;
    }
    return "LOSS";
}

// The plus depends on the margin before rounding: 0.04 gives "+0.0", while -0.03 gets no plus. The
// minus of a loss comes from the number formatting.
std::string ShadowFinalsRace::marginText() const {
    return (margin >= 0 ? "+" : "") + format::fixed(margin, 1);
}

ShadowFinalsTrackRecord ShadowFinalsTrackRecord::fromJson(const Json& summary) {
    ShadowFinalsTrackRecord r;
    r.total = json::integer(summary, "total").value_or(0);
    r.wins = json::integer(summary, "wins").value_or(0);
    r.ties = json::integer(summary, "ties").value_or(0);
    r.losses = json::integer(summary, "losses").value_or(0);
    // A rate is a share: a damaged summary's rate outside 0..1 reads as 0 (never a percentage
    // beyond what fits in a number).
    const double rate = json::number(summary, "winRate").value_or(0.0);
    r.winRate = std::isfinite(rate) && rate >= 0.0 && rate <= 1.0 ? rate : 0.0;
    r.bestWin = raceOf(summary, "bestWin");
    r.closestLoss = raceOf(summary, "closestLoss");
    return r;
}

// Wins are clamped to the range from 0 to total before the division: 7 wins of 5 count as 5, and
// -2 count as 0. The inner max keeps the upper bound from falling below 0 on a negative total,
// because std::clamp requires ordered bounds.
std::string ShadowFinalsTrackRecord::winPercentText() const {
    if (total == 0)
        return "\u2014";
    // From the counts, not the stored rate: 23 of 40 is 57.5 %, which the rate's double puts
    // just below the half. A damaged record (wins beyond the races) reads no more than 100 %.
    const std::int64_t won = std::clamp<std::int64_t>(wins, 0, std::max<std::int64_t>(total, 0));
    return std::to_string(percent::wholeShare(won, total)) + "%";
}

std::string ShadowFinalsTrackRecord::bestWinText() const {
    if (!bestWin)
        return {};
    return "vs " + bestWin->opponentName + " by " + format::fixed(bestWin->margin, 1);
}

// The sign is dropped because "by" already tells the distance: a margin of -0.3 reads "by 0.3".
std::string ShadowFinalsTrackRecord::closestLossText() const {
    if (!closestLoss)
        return {};
    return "vs " + closestLoss->opponentName + " by " +
           format::fixed(std::abs(closestLoss->margin), 1);
}

void ShadowFinalsHistory::load(DatabaseHelper& database, const std::string& playerId) {
    loading_ = true;
    try {
        // One pass: each row adds to the record and becomes a race while it is still in cache;
        // no list of database rows is kept beside the races.
        ShadowFinalsTrackRecordSum sum;
        // Collected in locals, so a read that fails halfway does not leave a partial list in the
        // members.
        std::vector<ShadowFinalsRace> races;
        std::set<std::string> codes;
        database.visitShadowFinalsSessionsForPlayer(playerId, [&](Json& row) {
            // Must come before the move on the next line, which empties the row's texts.
            sum.add(row);
            races.push_back(ShadowFinalsRace::fromRow(std::move(row)));
            // Reads the code from the new race because the row has already given it up. The set
            // drops duplicates and keeps the codes ascending.
            codes.insert(races.back().eventCode);
        });
        record_ = ShadowFinalsTrackRecord::fromJson(sum.result());
        races_ = std::move(races);
        eventCodes_.assign(codes.begin(), codes.end());
        loading_ = false;
        error_.reset();
        // The chosen filters survive a reload and are applied to the new races.
        applyFilters();
    } catch (const std::exception& e) {
        loading_ = false;
        error_ = std::string("Failed to load Shadow Finals history: ") + e.what();
        // Clears everything read earlier, so old races do not stand beside the error. filtered_
        // has to go with races_, since its indexes would point past the end. The filter choices
        // stay for the next load.
        record_ = {};
        races_.clear();
        eventCodes_.clear();
        filtered_.clear();
    }
}

// The rows come by value, so moving their texts out does not disturb a vector the caller passed as
// a copy.
void ShadowFinalsHistory::setRows(std::vector<Json> rows) {
    // The record first: it keeps copies of the rows it names; then the rows give up their texts.
    record_ = ShadowFinalsTrackRecord::fromJson(DatabaseHelper::shadowFinalsTrackRecordOf(rows));
    races_.clear();
    races_.reserve(rows.size());
    std::set<std::string> codes;
    for (Json& row : rows) {
        races_.push_back(ShadowFinalsRace::fromRow(std::move(row)));
        codes.insert(races_.back().eventCode);
    }
    eventCodes_.assign(codes.begin(), codes.end());
    loading_ = false;
    error_.reset();
    applyFilters();
}

void ShadowFinalsHistory::setResultFilter(ResultFilter filter) {
    resultFilter_ = filter;
    applyFilters();
}

void ShadowFinalsHistory::setEventFilter(std::optional<std::string> code) {
    // Not checked against eventCodes(): a code that no race has gives an empty filtered list.
    // nullopt switches the filter off.
    eventFilter_ = std::move(code);
    applyFilters();
}

// Losses leave out ties, so a tie without the win flag shows under `all` and in neither of the
// other two.
bool ShadowFinalsHistory::passes(const ShadowFinalsRace& race, ResultFilter filter) {
    switch (filter) {
        case ResultFilter::all:
            return true;
        case ResultFilter::wins:
            return race.isWin;
        case ResultFilter::losses:
            return !race.isWin && !race.isTied;
    }
    return true;
}

// Both filters must pass. Indexes are added in ascending order, which keeps the order of the
// races. Run this after each change to races_ or a filter, or the indexes go stale.
void ShadowFinalsHistory::applyFilters() {
    filtered_.clear();
    for (std::size_t i = 0; i < races_.size(); ++i) {
        const ShadowFinalsRace& race = races_[i];
        if (passes(race, resultFilter_) && (!eventFilter_ || race.eventCode == *eventFilter_))
            filtered_.push_back(i);
    }
}

std::string ShadowFinalsHistory::stageText(int stageIndex) {
    switch (stageIndex) {
        case 0:
            return "Series 1";
        case 1:
            return "Series 2";
        default:
            // Widened before adding 1, so the largest int does not overflow. Index 2 gives "S3".
            return "S" + std::to_string(static_cast<long long>(stageIndex) + 1);
    }
}

// Indexes count from 0, so 7 is the stage labelled "S8" and 8 is "S9".
ShadowFinalsHistory::StageMedal ShadowFinalsHistory::stageMedal(int stageIndex) {
    return stageIndex == 7   ? StageMedal::bronze
           : stageIndex == 8 ? StageMedal::gold
                             : StageMedal::none;
}

std::string ShadowFinalsHistory::stageLabel(int stageIndex) {
    switch (stageMedal(stageIndex)) {
        case StageMedal::bronze:
            return stageText(stageIndex) + " \U0001F949";
        case StageMedal::gold:
            return stageText(stageIndex) + " \U0001F947";
        case StageMedal::none:
            break;
    }
    return stageText(stageIndex);
}

// Text that does not parse, a value that is not an array and an empty array all give an empty
// list, so callers cannot tell them apart.
std::vector<ShadowFinalsStageScore> ShadowFinalsHistory::readStages(const std::string& text) {
    const std::optional<Json> parsed = json::tryParse(text);
    if (!parsed || !parsed->is_array())
        return {};
    std::vector<ShadowFinalsStageScore> stages;
    stages.reserve(parsed->size());
    for (const Json& item : *parsed) {
        const auto index = json::number(item, "stageIndex");
        const auto user = json::number(item, "userScore");
        const auto opponent = json::number(item, "opponentScore");
        // One unreadable stage makes the whole list unreadable: a table with holes would
        // misplace the stages after it.
        if (!index || !user || !opponent || !std::isfinite(*user) || !std::isfinite(*opponent) ||
            !std::isfinite(*index) || *index != std::floor(*index) || std::abs(*index) > 1e6)
            return {};
        // The checks above make this cast exact. A fraction such as 2.5 differs from its floor of
        // 2 and is refused, and the limit of a million keeps the value within int, where
        // converting a larger double would be undefined. Negative whole indexes do pass.
        stages.push_back({static_cast<int>(*index), *user, *opponent});
    }
    return stages;
}

}  // namespace korvex
