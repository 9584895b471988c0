#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "analysis/analysis_models.h"
#include "analysis/session_comparison.h"
#include "core/enums.h"
#include "core/ui_metrics/responsive_utils.h"

class QAbstractButton;
class QLabel;
class QListView;
class QPushButton;
class QScrollArea;

namespace korvex {

namespace comparison_ui {
class ChecklistModel;
class TableCanvas;
class OverlayCanvas;
class OverlayLegend;
}  // namespace comparison_ui

// The dashboard's "Compare Sessions" body: a checklist of the loaded completed and unfinished
// sessions with quick selections, and for two or more selected sessions a table of their figures
// coloured against the newest of them, their scored shots on one face with a legend, and
// "Export Comparison", which hands the selection to `onExport`.
//
// Everything that grows with the history is painted: the checklist is a list view over a model
// with a painted delegate, the table and the legend paint their cells, so a thousand sessions
// make no thousand widgets. The selection lives as long as the view.
class SessionComparisonView : public QWidget {
    Q_OBJECT
public:
    using ExportCallback = std::function<void(std::vector<SessionDataPoint>)>;

    SessionComparisonView(std::vector<SessionDataPoint> sessions, EventType eventType,
                          bool useDecimal, ExportCallback onExport, QWidget* parent = nullptr);
    ~SessionComparisonView() override;

    // New inputs from the dashboard; the selection stays.
    void setInputs(std::vector<SessionDataPoint> sessions, EventType eventType, bool useDecimal);

    const SessionComparison& comparison() const { return comparison_; }

    // ---- Parts the tests look at ----
    QListView* checklist() const { return checklist_; }
    // "Latest vs PB", "Last 3", "Last 5", "All"; null for another text.
    QAbstractButton* quickButton(const QString& text) const;
    QAbstractButton* exportButton() const;
    QWidget* table() const;
    // A cell of the table in its own coordinates: row 0 is the header, column 0 the labels.
    QRect tableCellRect(int row, int column) const;
    QWidget* overlay() const;  // the square; hidden when no selected session has a point
    QWidget* legend() const;
    bool showsEmptyText() const;
    bool showsHint() const;
    bool showsComparison() const;

    static constexpr const char* kEmptyText = "Need at least 2 completed sessions to compare";
    static constexpr const char* kHintText = "Select at least 2 sessions to compare";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void applyQuick(bool changed);
    void selectionChanged();
    void updateSizes();
    void applyStyles(const ResponsiveUtils& r);
    void exportSelection();

    SessionComparison comparison_;
    EventType eventType_;
    ExportCallback onExport_;

    QLabel* emptyText_ = nullptr;
    QWidget* controls_ = nullptr;
    std::vector<QPushButton*> quickButtons_;
    QListView* checklist_ = nullptr;
    std::unique_ptr<comparison_ui::ChecklistModel> model_;
    QLabel* hint_ = nullptr;
    QWidget* results_ = nullptr;
    QScrollArea* tableBox_ = nullptr;
    comparison_ui::TableCanvas* table_ = nullptr;
    QWidget* overlayBox_ = nullptr;
    QLabel* overlayTitle_ = nullptr;
    comparison_ui::OverlayCanvas* overlay_ = nullptr;
    comparison_ui::OverlayLegend* legend_ = nullptr;
    QPushButton* export_ = nullptr;
    QPointer<QWidget> watchedWindow_;
    QSize styledFor_;
};

}  // namespace korvex
