#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <QTimer>

#include "core/enums.h"
#include "core/models/series.h"
#include "core/theme/home_screen_theme_colors.h"
#include "core/ui_metrics/responsive_utils.h"

namespace korvex {

namespace grid_colors {
// A steel blue deep enough for white text on it, and for itself on white (5.4:1).
inline constexpr Argb kSteelBlue = 0xFF3A6EA0;
inline constexpr Argb kGreen = 0xFF4CAF50;
inline constexpr Argb kOrange = 0xFFFF9800;
inline constexpr Argb kRed = 0xFFF44336;
inline constexpr Argb kCurrentTotal = 0xFF6B7280;
inline constexpr Argb kOtherTotal = 0xFF374151;
inline constexpr Argb kWhite = 0xFFFFFFFF;
inline constexpr Argb kWhite70 = 0xB3FFFFFF;
}  // namespace grid_colors

// A shot of at least this decimal score is shown strong.
inline constexpr double kStrongShot = 10.2;
bool isStrongShot(const Shot& shot);

// What the screen hands the grid on every rebuild. The series list is only read.
struct SeriesGridInputs {
    std::vector<Series> series{};
    int currentSeriesIndex = 0;
    bool useDecimalScoring = true;
    MatchMode matchMode = MatchMode::practice;
    bool showSightingShots = false;
    bool showSeriesTotals = true;
    double textScale = 1.0;
    bool isKXChallengerMode = false;
    std::optional<std::string> kxChallengerStage{};
    std::optional<EventType> eventType{};
    bool isCatchMeMode = false;
    std::optional<double> catchMeRequiredAverage{};
    bool isKXSpreadMode = false;
    std::optional<double> kxSpreadThreshold{};
};

// How one cell looks.
struct GridCell {
    enum class Kind { empty, plain, dot, revealed };
    Kind kind = Kind::empty;
    QString text;                 // value text ("-" for an empty position)
    std::optional<QString> time;  // 25 m shot time line ("4.3s")
    Argb fill = 0;
    Argb textColor = 0;
    Argb border = 0;
    double borderWidth = 0.5;
    double cornerRadius = 0;
    bool strongMarks = false;  // a dot's white ring and centre
    bool tappable = false;
    QString key;  // the reveal key of a tappable cell
    bool operator==(const GridCell&) const = default;
};

struct GridGeometry {
    double labelWidth = 0;
    double cellWidth = 0;
    double cellHeight = 0;  // the 25 m events' taller cells included
    double totalWidth = 0;
    double labelFont = 0;
    double cellFont = 0;
    int maxPositions = 0;
    // A series' cells stand `perLine` to a line on `lines` lines: a narrow panel wraps a row
    // rather than shrink its values below what reads.
    int perLine = 0;
    int lines = 1;
};

// One row of the grid: the sighting card or a series (which the list may not hold yet: its
// positions are then all empty).
struct GridRow {
    bool sightingCard = false;
    int seriesIndex = -1;
    QString label;
    QString key;
    bool operator==(const GridRow&) const = default;
};

// Every decision of the series grid.
class SeriesGridModel {
public:
    explicit SeriesGridModel(SeriesGridInputs inputs);

    const SeriesGridInputs& inputs() const { return in_; }
    bool is25mEvent() const;
    bool is3PEvent() const;
    // The three-positions final: five series of 10, 10, 5, 5 and 5 shots.
    bool is3PFinal() const;
    int seriesCount() const;
    int getShotsInSeries(int index) const;
    QString seriesLabel(int index) const;

    std::vector<Shot> sightingShots() const;
    std::vector<GridRow> rows() const;
    QString listKey() const;
    // The grid's boxes across `availableWidth`, a series' cells `perLine` to a line (0, or more
    // than a series holds: all on one line). Fewer cells to a line widen the cells and the total
    // box; the lines of a wrapped row share one square cell's height, and stand at least
    // `minCellHeight` high.
    GridGeometry geometry(double availableWidth, const ResponsiveUtils& r, int perLine = 0,
                          double minCellHeight = 0) const;

    // The series at an index, none when the list does not hold it.
    const Series* seriesAt(int index) const;
    // The cells of a row: one per position.
    std::vector<GridCell> rowCells(int seriesIndex, const std::set<QString>& revealed,
                                   const HomeScreenThemeColors& palette) const;
    std::vector<GridCell> sightingCells(const std::set<QString>& revealed,
                                        const HomeScreenThemeColors& palette) const;
    // The total box's text, none when the box is not shown.
    std::optional<QString> totalText(int seriesIndex) const;
    QString sightingTotalText() const;

    double shownValue(const Shot& shot, bool sightingCell) const;
    QString valueText(double value, bool innerTen) const;
    bool shotMeetsKXTrainerRequirement(double value) const;
    static double calculateRunningSpread(const std::vector<Shot>& shots, int shotIndex);

    static QString cellKey(int seriesIndex, int shotIndex);
    static QString sightingCellKey(int sightingIndex);

private:
    GridCell cellFor(const Shot& shot, bool sightingCell, std::optional<int> seriesIndex,
                     std::optional<int> shotIndex, const std::set<QString>& revealed,
                     const HomeScreenThemeColors& palette) const;

    SeriesGridInputs in_;
};

// The cells whose score is shown on demand, each hidden again 5 s after its last tap.
class CellReveal : public QObject {
    Q_OBJECT
public:
    static constexpr int kHideAfterMs = 5000;
    explicit CellReveal(QObject* parent = nullptr);
    ~CellReveal() override;

    const std::set<QString>& revealed() const { return revealed_; }
    bool isRevealed(const QString& key) const { return revealed_.count(key) != 0; }
    bool hasTimer(const QString& key) const { return timers_.count(key) != 0; }
    // Shows a hidden cell (with a fresh timer) or hides a shown one at once.
    void tap(const QString& key);
    // The hide timer's handler.
    void hideTimerFired(const QString& key);

signals:
    void changed();

private:
    void dropTimer(const QString& key);

    std::set<QString> revealed_;
    std::map<QString, QTimer*> timers_;
};

}  // namespace korvex
