#pragma once

#include <vector>

#include <QPointer>
#include <QWidget>

#include "home/series_grid_model.h"
#include "ui/click_gesture.h"

class QScrollArea;
class QVBoxLayout;

namespace korvex {

// The pixel size each kind of text is drawn at in every row: the grid's numbers line up in rows
// and columns, so each kind takes the one size the widest of them needs (0: the row's own).
struct GridTextSizes {
    int label = 0;
    int cell = 0;       // a shot's value
    int timedCell = 0;  // a shot's value above its time
    int time = 0;
    int empty = 0;  // an empty position's mark
    int total = 0;
    bool operator==(const GridTextSizes&) const = default;
};

// What one row of the grid draws; a row repaints only when this changes.
struct GridRowContent {
    GridRow row;
    std::vector<GridCell> cells;
    std::optional<QString> total;
    bool current = false;
    GridGeometry geometry;
    GridTextSizes sizes;
    HomeScreenThemeColors palette = HomeScreenThemeColors::dark();
    bool operator==(const GridRowContent& o) const {
        return row == o.row && cells == o.cells && total == o.total && current == o.current &&
               sizes == o.sizes && palette == o.palette &&
               geometry.cellWidth == o.geometry.cellWidth &&
               geometry.cellHeight == o.geometry.cellHeight &&
               geometry.labelWidth == o.geometry.labelWidth &&
               geometry.perLine == o.geometry.perLine && geometry.lines == o.geometry.lines &&
               geometry.totalWidth == o.geometry.totalWidth &&
               geometry.cellFont == o.geometry.cellFont &&
               geometry.labelFont == o.geometry.labelFont;
    }
};

class SeriesGridRow : public QWidget {
    Q_OBJECT
public:
    explicit SeriesGridRow(QWidget* parent = nullptr);
    void setContent(GridRowContent content);
    const GridRowContent& content() const { return content_; }
    int paintCount() const { return paints_; }
    // The cell under a point, -1 for none.
    int cellAt(const QPointF& point) const;
    QRectF cellRect(int index) const;

signals:
    void cellTapped(const QString& key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int preferredHeight() const;
    GridRowContent content_;
    bool hasContent_ = false;
    int paints_ = 0;
    ClickGesture click_;
};

// The sizes the rows' texts are drawn at together (GridTextSizes); 0 for a kind no row shows.
// Each kind starts from `least` pixels where its own size is smaller (and shrinks below it
// only where its box is too small).
GridTextSizes gridTextSizes(const std::vector<GridRowContent>& rows, int least = 0);

// The least pixel size the grid draws its values at: where the capitals of `font`'s face (the
// rows' own) read (text_fit::kLegibleCapHeight).
int legibleGridPixelSize(const QFont& font);

// Lays the rows out (their geometry and text sizes) so that their texts read in `font` (the
// rows' own, legibleGridPixelSize): the cells stand high enough for a line of such text, all of
// a series' cells stand on one line where its values, times, marks and totals fit there, else
// wrapped onto as few lines as lets them; the rows grow taller and the list scrolls.
// Returns the geometry.
GridGeometry layOutLegibly(const SeriesGridModel& model, double availableWidth,
                           const ResponsiveUtils& r, const QFont& font,
                           std::vector<GridRowContent>& rows);

// The scrolling table of series under the score header.
class SeriesGrid : public QWidget {
    Q_OBJECT
public:
    explicit SeriesGrid(QWidget* parent = nullptr);

    void setInputs(SeriesGridInputs inputs);
    const SeriesGridModel& model() const { return model_; }
    CellReveal& reveal() { return reveal_; }
    std::vector<SeriesGridRow*> rowWidgets() const { return rows_; }
    // A floating widget (the focus button) whose place the rows keep clear of while it stands
    // over the grid's foot: the list then ends above it instead of running under it.
    void keepClearOf(QWidget* floating);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void placeList();
    // Scrolls the current series' row into view.
    void showCurrentRow();

    SeriesGridModel model_{SeriesGridInputs{}};
    CellReveal reveal_;
    QScrollArea* scroll_;
    QWidget* list_;
    QVBoxLayout* layout_;
    std::vector<SeriesGridRow*> rows_;
    QString listKey_;
    QPointer<QWidget> floating_;
    // The current row the list was last scrolled to, with the row count and view height then.
    struct Followed {
        int row = -1;
        int rows = 0;
        int viewHeight = 0;
        bool operator==(const Followed&) const = default;
    };
    Followed followed_;
};

}  // namespace korvex
