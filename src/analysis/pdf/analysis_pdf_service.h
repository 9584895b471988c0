#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

#include "analysis/analysis_models.h"
#include "core/models/player.h"
#include "focus/focus_score_scatter_painter.h"
#include "review/pdf/pdf_page_kit.h"

class QPainter;
class QWidget;

namespace korvex {

class BackgroundJob;

// The focus figures the report gets from the dashboard's data.
struct FocusStatistics {
    double avgFocus = 0;
    int totalBlinks = 0;       // no blink count reaches the analysis
    int highFocusSamples = 0;  // 10 per shot at focus 70 or more
    int totalSamples = 0;      // 10 per shot with a focus level
};

struct FocusReportData {
    std::optional<std::vector<FocusScorePoint>> points;  // absent when no shot has a level
    std::optional<FocusScoreCorrelation> correlation;    // from 5 points on
    std::optional<FocusStatistics> statistics;           // from 1 point on
    bool present() const { return points && !points->empty() && correlation; }
};

// Everything the full report shows; the dashboard fills it from its state.
struct AnalysisReportInputs {
    QString playerName;
    std::optional<QString> club;
    std::optional<QString> coachName;
    std::optional<QString> photoPath;
    QString eventName;  // the event's short name, "AP 10m"
    EventType event = EventType::airPistol10m;
    std::vector<SessionDataPoint> sessions;  // oldest first, every category
    AnalysisSummary summary;
    std::optional<RingDistribution> ringDistribution;
    std::optional<ClockPositionData> clockPositions;
    std::optional<FatigueAnalysis> fatigue;
    std::optional<std::pair<std::optional<NotableSeries>, std::optional<NotableSeries>>> notable;
    bool useDecimal = true;
    FocusReportData focus;
};

// Everything the session comparison report shows: the player's details and current event from
// the dashboard, and the sessions picked in the comparison, in column order.
struct ComparisonReportInputs {
    QString playerName;
    std::optional<QString> club;
    std::optional<QString> coachName;
    std::optional<QString> photoPath;
    QString eventName;  // the event's short name, "AR 10m"
    EventType event = EventType::airRifle10m;
    std::vector<SessionDataPoint> sessions;
    bool useDecimal = true;
};

// A finished report: the document and the name the save dialog suggests.
struct BuiltReport {
    QByteArray bytes;
    QString suggestedName;
    int pageCount = 0;
};

// One cell of a report table; a label cell is written in the label style.
struct ReportCell {
    QString text;
    bool isLabel = false;
};

struct ReportRow {
    std::vector<ReportCell> cells;
    bool isTotal = false;  // light fill, every cell a label cell
};

// A section heading over a bordered table of fixed column shares; an empty table (no heading,
// no rows) is an empty block.
struct ReportTable {
    QString heading;
    std::vector<double> ratios;
    std::optional<std::vector<QString>> header;  // a dark header row
    std::vector<ReportRow> rows;
    bool empty() const { return heading.isEmpty() && rows.empty(); }
};

// The analysis report: tables, chart images and pages. Stateless; every function reads its
// inputs only. The comparison report uses the styles, header, footer, file name, comparison
// table, overlay renderer and spread label too.
class AnalysisPdfService {
public:
    // ---- Styles ----
    static pdf::TextStyle headerStyle();
    static pdf::TextStyle subHeaderStyle();
    static pdf::TextStyle labelStyle();
    static pdf::TextStyle tableCellStyle();
    static pdf::TextStyle tableHeaderStyle();
    static pdf::TextStyle footerStyle();

    // ---- Cells and tables ----
    static ReportCell tableCell(const QString& text, bool isLabel = false) {
        return {text, isLabel};
    }
    static ReportRow statRow(const QString& label, const QString& value) {
        return {{tableCell(label, true), tableCell(value)}};
    }
    static ReportTable buildSummaryStatsTable(const AnalysisSummary& summary, bool useDecimal);
    static ReportTable buildSessionListTable(const std::vector<SessionDataPoint>& sessions,
                                             bool useDecimal);
    static QString statusText(SessionCategory category, const SessionDataPoint& session);
    // "Avg Focus: 72%  |  Correlation: r=0.42 (Moderate positive)  |  12 shots with focus data"
    static QString focusSummaryText(const std::vector<FocusScorePoint>& points,
                                    const FocusScoreCorrelation& correlation,
                                    const std::optional<FocusStatistics>& statistics);
    static ReportTable buildRingDistributionTable(const RingDistribution& rings);
    static ReportTable buildFatigueSection(const FatigueAnalysis& fatigue, bool useDecimal);
    static ReportTable buildNotableSeriesSection(
        const std::pair<std::optional<NotableSeries>, std::optional<NotableSeries>>& notable,
        bool useDecimal);
    static ReportTable buildPracticeVsCompetitionSection(
        const std::vector<SessionDataPoint>& sessions);
    // AnalysisService::averagePerShot (decimal total over match shots), rounded half up to the
    // two decimals shown.
    static double averagePerShot(const std::vector<SessionDataPoint>& sessions);
    static ReportTable buildComparisonTable(const std::vector<SessionDataPoint>& sessions,
                                            bool useDecimal);
    static ReportTable buildSeriesScoreDistribution(const std::vector<SeriesDataPoint>& series,
                                                    bool useDecimal);
    static ReportTable buildClockPositionTable(const ClockPositionData& clock);
    // The focus page's rows: avg, stability, blinks, high-focus time, the two score averages
    // and the correlation.
    static ReportTable buildFocusFiguresTable(const FocusReportData& focus);

    // ---- Chart images (a null image when there is nothing to draw or drawing fails) ----
    using PaintFunction = std::function<void(QPainter&, const QSizeF&)>;
    static QImage renderPainterToImage(const PaintFunction& paint, double height, double width);
    static QImage renderStackedPaintersToImage(const std::vector<PaintFunction>& painters);
    static QImage renderHeatmap(const std::vector<ShotPoint>& shots, EventType event,
                                double zoomLevel = 1);
    static QImage renderSessionOverlay(const std::vector<SessionDataPoint>& sessions,
                                       EventType event, double zoomLevel = 1);
    static QImage renderSpreadOverlay(const std::vector<SessionDataPoint>& sessions,
                                      EventType event, double zoomLevel = 1);
    static QImage renderClockRadar(const ClockPositionData& clock);
    static QImage renderGroupSizeTrend(const std::vector<SessionDataPoint>& sessions);
    // "— 18.2mm" for a session with at least 2 scored shots, else empty.
    static QString sessionSpreadLabel(const SessionDataPoint& session);

    // ---- Page parts ----
    // The dark banner of page 1; returns its height. The photo may be null.
    static double drawReportHeader(pdf::PdfCanvas& canvas, const QRectF& content,
                                   const QString& title, const QString& playerName,
                                   const std::optional<QString>& club, const QString& eventName,
                                   const std::optional<QString>& coachName, const QImage& photo,
                                   const std::vector<SessionDataPoint>& sessions);
    static void drawFooter(pdf::PdfCanvas& canvas, const QRectF& content, const QString& text);
    // The footer's rule and its line (the generation text at the left, the web address at the
    // right): all the room it keeps at the foot of a page.
    static constexpr double kFooterHeight = 16;
    // "AbcDef-Analysis-05032026.pdf": only ASCII letters, digits and "_" of the name.
    static QString buildFilename(const QString& playerName, const QString& kind,
                                 const DateTime& date);
    // "Abc Def  |  Gh Club  |  AP 10m".
    static QString infoLine(const QString& playerName, const std::optional<QString>& club,
                            const QString& eventName);
    // The player's photo scaled for the header; null when missing, unreadable or too large.
    static QImage loadPhoto(const std::optional<QString>& path);

    // ---- The report ----
    // The export hook's inputs from the dashboard's state: the player's name, club, coach,
    // photo and current event, the loaded data and its figures, and the focus gathered from it.
    static AnalysisReportInputs inputsFromDashboard(
        const Player& player, std::vector<SessionDataPoint> sessions,
        const AnalysisSummary& summary, std::optional<RingDistribution> rings,
        std::optional<ClockPositionData> clock, std::optional<FatigueAnalysis> fatigue,
        std::optional<std::pair<std::optional<NotableSeries>, std::optional<NotableSeries>>>
            notable,
        bool useDecimal);
    // The focus inputs from the loaded data: a point per shot with a focus level.
    static FocusReportData gatherFocus(const std::vector<SessionDataPoint>& sessions);
    // Builds the document at `now`. Throws std::exception when it cannot be built.
    static BuiltReport buildFullReport(const AnalysisReportInputs& inputs, const DateTime& now);
    // Builds the report on a worker (see PdfSaver::buildAndSave) and offers it to the save
    // dialog. A failure (building or writing) is logged at error level under "Analysis" and its
    // text handed to onError; a cancel and a success say nothing. Returns the running job.
    static BackgroundJob* shareFullReport(AnalysisReportInputs inputs,
                                std::function<void(const QString& error)> onError,
                                QWidget* host = nullptr);

    // ---- The comparison report ----
    // Sessions per table block: a longer comparison continues in further blocks, one under the
    // other, onto following pages with the same header and footer.
    static constexpr std::size_t kComparisonBlockColumns = 10;
    // Builds the document at `now`. Throws std::exception when it cannot be built.
    static BuiltReport buildComparisonReport(const ComparisonReportInputs& inputs,
                                             const DateTime& now);
    // Builds the comparison report and offers it to the save dialog; failures, cancel and
    // success are told as for the full report.
    static BackgroundJob* shareComparisonReport(
        const std::optional<QString>& club, const std::optional<QString>& coachName,
        const QString& eventLabel, EventType eventType, const std::optional<QString>& photoPath,
        const QString& playerName, const std::vector<SessionDataPoint>& sessions, bool useDecimal,
        std::function<void(const QString& error)> onError, QWidget* host = nullptr);

    // Builds a report on a worker and offers it to the save dialog. A failure (building or
    // writing) is logged at error level under "Analysis" and its text handed to onError; a
    // cancel and a success say nothing. Returns the running job.
    static BackgroundJob* shareBuiltReport(std::function<BuiltReport()> build,
                                 std::function<void(const QString& error)> onError,
                                 QWidget* host = nullptr);

    static constexpr double kMargin = 32;
};

}  // namespace korvex
