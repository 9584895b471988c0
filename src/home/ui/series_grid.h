#pragma once

#include <vector>

#include <QWidget>

#include "home/series_grid_model.h"

class QScrollArea;
class QVBoxLayout;

namespace korvex {

// What one row of the grid draws; a row repaints only when this changes.
struct GridRowContent {
    GridRow row;
    std::vector<GridCell> cells;
    std::optional<QString> total;
    bool current = false;
    GridGeometry geometry;
    HomeScreenThemeColors palette = HomeScreenThemeColors::dark();
    bool operator==(const GridRowContent& o) const {
        return row == o.row && cells == o.cells && total == o.total && current == o.current &&
               palette == o.palette && geometry.cellWidth == o.geometry.cellWidth &&
               geometry.cellHeight == o.geometry.cellHeight &&
               geometry.labelWidth == o.geometry.labelWidth &&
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
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int preferredHeight() const;
    GridRowContent content_;
    bool hasContent_ = false;
    int paints_ = 0;
};

// The scrolling table of series under the score header.
class SeriesGrid : public QWidget {
    Q_OBJECT
public:
    explicit SeriesGrid(QWidget* parent = nullptr);

    void setInputs(SeriesGridInputs inputs);
    const SeriesGridModel& model() const { return model_; }
    CellReveal& reveal() { return reveal_; }
    std::vector<SeriesGridRow*> rowWidgets() const { return rows_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    SeriesGridModel model_{SeriesGridInputs{}};
    CellReveal reveal_;
    QScrollArea* scroll_;
    QWidget* list_;
    QVBoxLayout* layout_;
    std::vector<SeriesGridRow*> rows_;
    QString listKey_;
};

}  // namespace korvex
