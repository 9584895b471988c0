/*
 * Decides which sessions take part in a comparison, which of them are selected, and the texts,
 * colours and sizes a view shows for them. Practice sessions are dropped and the rest are sorted
 * newest first into eligible_. The selection is a set of session identifiers, from which
 * refreshSelectedRows derives the row numbers that the overlay and the list of selected sessions
 * read. A change of the inputs or of the identifiers has to end in that refresh, since row numbers
 * go stale as soon as either moves.
 */
#include "analysis/session_comparison.h"

#include <algorithm>
#include <cmath>

#include "core/date_time.h"
#include "core/format.h"

namespace korvex {

namespace {

QString fixed(double value, int digits) {
    return QString::fromStdString(format::fixed(value, digits));
}

// The upper bound is applied first and the lower one last, so if the bounds ever crossed, the
// lower would win.
double clampTo(double value, double low, double high) {
    return std::max(low, std::min(value, high));
}

}  // namespace

SessionComparison::SessionComparison(std::vector<SessionDataPoint> sessions, bool useDecimal)
    : useDecimal_(useDecimal) {
    // Filtering and sorting live in setInputs, so a new object and a refreshed one hold their rows
    // to the same rules.
    setInputs(std::move(sessions), useDecimal);
}

// The identifiers are left alone. A session that is in the new inputs again stays selected, though
// perhaps on another row; one that is gone keeps its identifier, which still counts toward the cap
// but yields no row.
void SessionComparison::setInputs(std::vector<SessionDataPoint> sessions, bool useDecimal) {
    useDecimal_ = useDecimal;
    eligible_.clear();
    for (auto& s : sessions)
        if (s.category != SessionCategory::practice)
            eligible_.push_back(std::move(s));
    // The quick selections rely on the newest row coming first. The sort is stable so that
    // sessions with the same date keep the order they came in.
    std::stable_sort(
        eligible_.begin(), eligible_.end(),
        [](const SessionDataPoint& a, const SessionDataPoint& b) { return b.date < a.date; });
    refreshSelectedRows();
}

bool SessionComparison::isSelected(std::size_t row) const {
    return row < eligible_.size() && selectedIds_.count(eligible_[row].sessionId) > 0;
}

// At the cap a selected row stays enabled, as otherwise nothing could be unticked to get below it
// again.
bool SessionComparison::isEnabled(std::size_t row) const {
    return selectedIds_.size() < kSelectionCap || isSelected(row);
}

bool SessionComparison::toggle(std::size_t row) {
    return row < eligible_.size() && setChecked(row, !isSelected(row));
}

bool SessionComparison::setChecked(std::size_t row, bool checked) {
    // The range test has to stay: below the cap isEnabled answers true even for a row past the
    // end, and eligible_[row] is read next. Asking for the state a row already has counts as no
    // change.
    if (row >= eligible_.size() || !isEnabled(row) || isSelected(row) == checked)
        return false;
    if (checked)
        selectedIds_.insert(eligible_[row].sessionId);
    else
        selectedIds_.erase(eligible_[row].sessionId);
    refreshSelectedRows();
    return true;
}

std::vector<std::size_t> SessionComparison::completedRows() const {
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < eligible_.size(); ++i)
        if (eligible_[i].category == SessionCategory::completed)
            rows.push_back(i);
    return rows;
}

// The rows must be valid indices into eligible_, as those from completedRows are. Two rows with
// the same identifier become one entry in the set.
void SessionComparison::replaceSelection(const std::vector<std::size_t>& rows) {
    selectedIds_.clear();
    for (const std::size_t row : rows)
        selectedIds_.insert(eligible_[row].sessionId);
    refreshSelectedRows();
}

// With completed scores 570, 585, 585, 560 from the newest on, best moves to the second row, then
// on to the third because a tie moves it, and stays there as 585 is above 560. The first and third
// rows are selected. A latest score that only equals an older best is therefore still compared
// with it.
bool SessionComparison::selectLatestVsPB() {
    const auto completed = completedRows();
    if (completed.size() < 2)
        return false;
    // From the newest to the oldest the best so far only stays while it is strictly higher, so
    // of equal best scores the oldest is the personal best.
    std::size_t best = completed.front();
    for (std::size_t i = 1; i < completed.size(); ++i)
        if (!(score(eligible_[best]) > score(eligible_[completed[i]])))
            best = completed[i];
    if (best == completed.front())
        return false;  // the latest is the best: nothing to set against it
    // The identifier sets are compared, so choosing the same pair again reports no change.
    const auto before = selectedIds_;
    replaceSelection({completed.front(), best});
    return selectedIds_ != before;
}

bool SessionComparison::selectLastN(std::size_t n) {
    auto completed = completedRows();
    if (completed.size() < 2)
        return false;
    // With five completed rows, n = 3 keeps the three newest and n = 10 keeps all five; n = 0
    // empties the selection.
    completed.resize(std::min(n, completed.size()));
    const auto before = selectedIds_;
    replaceSelection(completed);
    return selectedIds_ != before;
}

bool SessionComparison::selectAll() {
    // There are at least as many eligible rows as completed ones, so this limit cuts nothing off;
    // unfinished rows stay out all the same.
    return selectLastN(eligible_.size());
}

// Walking the rows in order keeps selectedRows_ ascending, so the newest selected session comes
// first whatever order the ticks were made in.
void SessionComparison::refreshSelectedRows() {
    selectedRows_.clear();
    if (selectedIds_.empty())
        return;
    for (std::size_t i = 0; i < eligible_.size(); ++i)
        if (selectedIds_.count(eligible_[i].sessionId) > 0)
            selectedRows_.push_back(i);
}

std::vector<SessionDataPoint> SessionComparison::selectedSessions() const {
    std::vector<SessionDataPoint> out;
    out.reserve(selectedRows_.size());
    for (const std::size_t row : selectedRows_)
        out.push_back(eligible_[row]);
    return out;
}

QString SessionComparison::scoreText(const SessionDataPoint& session) const {
    return useDecimal_ ? fixed(session.decimalTotal, 1) : fixed(session.integerTotal, 0);
}

QString SessionComparison::rowLabel(std::size_t row) const {
    if (row >= eligible_.size())
        return {};
    const auto& s = eligible_[row];
    return QString::fromStdString(formatDate(s.date, "MMM d")) + QStringLiteral(" - ") +
           scoreText(s);
}

QString SessionComparison::shotsText(const SessionDataPoint& session) {
    if (session.category != SessionCategory::unfinished)
        return {};
    return QString::number(session.totalShotsFired) + QLatin1Char('/') +
           QString::number(session.requiredShots);
}

QString SessionComparison::metricLabel(ComparisonMetric metric) {
    switch (metric) {
        case ComparisonMetric::totalScore:
            return QStringLiteral("Total Score");
        case ComparisonMetric::innerTens:
            return QStringLiteral("Inner 10s");
        case ComparisonMetric::groupSize:
            return QStringLiteral("Group Size (mm)");
        case ComparisonMetric::shotInterval:
            return QStringLiteral("Shot Interval (s)");
        case ComparisonMetric::shotsFired:
            return QStringLiteral("Shots Fired");
    }
    return {};
}

std::optional<double> SessionComparison::metricValue(ComparisonMetric metric,
                                                     const SessionDataPoint& s, bool useDecimal) {
    switch (metric) {
        case ComparisonMetric::totalScore:
            return s.score(useDecimal);
        case ComparisonMetric::innerTens:
            return s.innerTens;
        // A session without a scored shot has no group and one without two timed shots no
        // interval: their 0 is no measurement, and must not read as the best group or rhythm.
        case ComparisonMetric::groupSize:
            // A NaN radius fails this test as well and gives no value.
            return s.meanRadius > 0 ? std::optional<double>(s.meanRadius) : std::nullopt;
        case ComparisonMetric::shotInterval:
            return s.avgShotInterval > 0 ? std::optional<double>(s.avgShotInterval) : std::nullopt;
        case ComparisonMetric::shotsFired:
            return s.totalShotsFired;
    }
    return std::nullopt;
}

QString SessionComparison::metricText(ComparisonMetric metric, const SessionDataPoint& s,
                                      bool useDecimal) {
    const auto value = metricValue(metric, s, useDecimal);
    // An infinite figure passes the tests against 0 in metricValue, so it is turned into a dash
    // here.
    if (!value || !std::isfinite(*value))
        return QStringLiteral("-");
    switch (metric) {
        case ComparisonMetric::totalScore:
            return fixed(*value, useDecimal ? 1 : 0);
        case ComparisonMetric::groupSize:
        case ComparisonMetric::shotInterval:
            return fixed(*value, 1);
        case ComparisonMetric::innerTens:
        case ComparisonMetric::shotsFired:
            return fixed(*value, 0);
    }
    return {};
}

QRgb SessionComparison::cellColour(ComparisonMetric metric, std::optional<double> value,
                                   std::optional<double> reference, bool isReference) {
    if (isReference || metric == ComparisonMetric::shotsFired || !value || !reference)
        return kComparisonNeutral;
    const double d = *value - *reference;
    // Differences under 0.01 count as equal. A group size of 12.0 against a reference of 14.5
    // gives d = -2.5, which is better because smaller groups win; the same d on the total score is
    // worse.
    if (!std::isfinite(d) || std::abs(d) < 0.01)
        return kComparisonNeutral;
    const bool lowerIsBetter =
        metric == ComparisonMetric::groupSize || metric == ComparisonMetric::shotInterval;
    const bool better = lowerIsBetter ? d < 0 : d > 0;
    return better ? kComparisonBetter : kComparisonWorse;
}

// A window of 1000 with paddings 12 and 4 leaves 968, so the label takes 145.2. Four columns would
// get 205.7 each and are held to 200, for a table of 953.2. Twenty columns would get 41.1 and are
// raised to 60, which makes the table 1353.2, wider than the window.
ComparisonTableGeometry SessionComparison::tableGeometry(double windowWidth, double smallPadding,
                                                         double tinyPadding, std::size_t columns) {
    ComparisonTableGeometry g;
    const double available = windowWidth - 2 * smallPadding - 2 * tinyPadding;
    g.labelWidth = clampTo(0.15 * available, 80, 180);
    // Stands in for a count of zero in the division; the table width below uses the real count.
    const double n = static_cast<double>(std::max<std::size_t>(columns, 1));
    g.columnWidth = clampTo((available - g.labelWidth) / n, 60, 200);
    g.tableWidth = g.labelWidth + g.columnWidth * static_cast<double>(columns) + 2 * tinyPadding;
    return g;
}

std::vector<SessionShotGroup> SessionComparison::overlayGroups() const {
    std::vector<SessionShotGroup> groups;
    groups.reserve(selectedRows_.size());
    for (std::size_t i = 0; i < selectedRows_.size(); ++i) {
        const auto& s = eligible_[selectedRows_[i]];
        // The colour follows the place in the selection, not the row, so unticking a newer session
        // shifts the colours of those after it.
        SessionShotGroup group{QString::fromStdString(formatDate(s.date, "MMM d")) +
                                   QStringLiteral(" (") + scoreText(s) + QLatin1Char(')'),
                               sessionColor(i),
                               {}};
        group.positions.reserve(s.shots.size());
        // A group left without positions stays in the result, so there is one group per selected
        // row; anyPoint tells whether there is anything to draw.
        for (const auto& shot : s.shots)
            if (shot.score > 0 && std::isfinite(shot.x) && std::isfinite(shot.y))
                group.positions.emplace_back(shot.x, shot.y);
        groups.push_back(std::move(group));
    }
    return groups;
}

bool SessionComparison::anyPoint(const std::vector<SessionShotGroup>& groups) {
    return std::any_of(groups.begin(), groups.end(),
                       [](const SessionShotGroup& g) { return !g.positions.empty(); });
}

// A window of 700 by 500 has a side below 600 and gets 700 * 0.5 = 350; one of 1000 by 700 gets
// 1000 * 0.35 = 350 as well.
double SessionComparison::overlaySide(double windowWidth, double windowHeight) {
    const double f = std::min(windowWidth, windowHeight) < 600 ? 0.5 : 0.35;
    return clampTo(windowWidth * f, 180, 400);
}

// A height of 800 gives 200. The floor of 140 holds below 560 and the ceiling of 300 above 1200.
double SessionComparison::checklistMaxHeight(double windowHeight) {
    return clampTo(windowHeight * 0.25, 140, 300);
}

}  // namespace korvex
