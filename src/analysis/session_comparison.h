#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include <QRgb>
#include <QString>

#include "analysis/analysis_models.h"
#include "analysis/target_painters.h"

namespace korvex {

// The figures the comparison table shows, in its row order.
enum class ComparisonMetric { totalScore, innerTens, groupSize, shotInterval, shotsFired };

inline constexpr ComparisonMetric kComparisonMetrics[] = {
    ComparisonMetric::totalScore, ComparisonMetric::innerTens, ComparisonMetric::groupSize,
    ComparisonMetric::shotInterval, ComparisonMetric::shotsFired};

// Text colours of the comparison's cells: as the reference, better, worse.
inline constexpr QRgb kComparisonNeutral = 0xFF374151;
inline constexpr QRgb kComparisonBetter = 0xFF16A34A;
inline constexpr QRgb kComparisonWorse = 0xFFDC2626;

// The widths of the comparison table for a window, in logical pixels.
struct ComparisonTableGeometry {
    double labelWidth = 0;
    double columnWidth = 0;
    double tableWidth = 0;  // every column plus the table's side padding
};

// The session comparison without widgets: which loaded sessions may take part, which are
// selected, the quick selections and the table's texts and colours. The view renders it and
// forwards the user's taps.
//
// Rows are the eligible sessions (completed and unfinished, newest first); the selection is kept
// by session identifier, so identifiers that match no row select nothing.
class SessionComparison {
public:
    // Rows that are not selected cannot be ticked once this many identifiers are selected.
    static constexpr std::size_t kSelectionCap = 999;

    SessionComparison(std::vector<SessionDataPoint> sessions, bool useDecimal);
    // New inputs from the dashboard; the selection stays as it is.
    void setInputs(std::vector<SessionDataPoint> sessions, bool useDecimal);

    const std::vector<SessionDataPoint>& eligible() const { return eligible_; }
    bool useDecimal() const { return useDecimal_; }
    // Two eligible sessions or more: the controls are shown.
    bool canCompare() const { return eligible_.size() >= 2; }

    bool isSelected(std::size_t row) const;
    // False for a row that is not selected while the cap is reached.
    bool isEnabled(std::size_t row) const;
    std::size_t selectedIdCount() const { return selectedIds_.size(); }

    // A row tap: removes a selected session, adds one that is not. False when nothing changed
    // (a disabled row, a row out of range).
    bool toggle(std::size_t row);
    // The check box: ticked adds, unticked removes.
    bool setChecked(std::size_t row, bool checked);

    // Quick selections over the completed rows only; each does nothing with fewer than two
    // completed rows and otherwise replaces the selection. True when the selection changed.
    bool selectLatestVsPB();
    bool selectLastN(std::size_t n);
    bool selectAll();

    // The selected rows in row order (newest first); the first is the table's reference.
    const std::vector<std::size_t>& selectedRows() const { return selectedRows_; }
    std::vector<SessionDataPoint> selectedSessions() const;
    // The hint below the checklist: something is ticked, but fewer than two sessions.
    bool showsHint() const { return !selectedIds_.empty() && selectedRows_.size() < 2; }
    bool showsComparison() const { return selectedRows_.size() >= 2; }

    double score(const SessionDataPoint& session) const { return session.score(useDecimal_); }
    // "583" or "601.3", as the table's first row.
    QString scoreText(const SessionDataPoint& session) const;
    // The checklist label, "Mar 5 - 583".
    QString rowLabel(std::size_t row) const;
    // "37/60" for an unfinished session, else empty.
    static QString shotsText(const SessionDataPoint& session);

    // ---- The table ----
    static QString metricLabel(ComparisonMetric metric);
    // The figure a cell compares; none when the session has no such figure (no scored shot to
    // measure a group, no interval between shots).
    static std::optional<double> metricValue(ComparisonMetric metric,
                                             const SessionDataPoint& session, bool useDecimal);
    static QString metricText(ComparisonMetric metric, const SessionDataPoint& session,
                              bool useDecimal);
    // The text colour of a cell against the reference's figure.
    static QRgb cellColour(ComparisonMetric metric, std::optional<double> value,
                           std::optional<double> reference, bool isReference);
    static ComparisonTableGeometry tableGeometry(double windowWidth, double smallPadding,
                                                 double tinyPadding, std::size_t columns);

    // ---- The overlay ----
    // One group per selected session, in order: its colour, "Mar 5 (583)" and its scored shots.
    std::vector<SessionShotGroup> overlayGroups() const;
    static bool anyPoint(const std::vector<SessionShotGroup>& groups);
    // The side of the overlay's square for a window.
    static double overlaySide(double windowWidth, double windowHeight);
    // The checklist's tallest height for a window; rows beyond it scroll.
    static double checklistMaxHeight(double windowHeight);

private:
    std::vector<std::size_t> completedRows() const;
    void replaceSelection(const std::vector<std::size_t>& rows);
    void refreshSelectedRows();

    std::vector<SessionDataPoint> eligible_;
    bool useDecimal_;
    std::unordered_set<std::string> selectedIds_;
    std::vector<std::size_t> selectedRows_;
};

}  // namespace korvex
