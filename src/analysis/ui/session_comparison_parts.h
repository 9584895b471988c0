#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include <QAbstractListModel>
#include <QLayout>
#include <QListView>
#include <QStyledItemDelegate>
#include <QWidget>

#include "analysis/session_comparison.h"
#include "analysis/target_painters.h"
#include "faces/target_faces.h"

// The painted parts of the session comparison view.
namespace korvex::comparison_ui {

// The checklist's rows, read from the comparison as they are painted.
class ChecklistModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { kSelectedRole = Qt::UserRole + 1, kEnabledRole, kShotsRole };

    explicit ChecklistModel(const SessionComparison& comparison);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The inputs changed: the rows are read again.
    void reload();
    // The selection changed: the rows on screen are painted again.
    void selectionChanged();

private:
    const SessionComparison& comparison_;
};

// One checklist row: check box, "Mar 5 - 583" (semi-bold when selected), "37/60" for an
// unfinished session; a disabled row is drawn faded.
class ChecklistDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void setSizes(double bodySize, double captionSize, double padding);
    int rowHeight() const;
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Where the check box lies in a row.
    QRect checkRect(const QRect& row) const;

private:
    double bodySize_ = 14;
    double captionSize_ = 12;
    double padding_ = 8;
};

// The list view of the checklist: a click on a row, or Space on the current row, toggles it.
class ChecklistView : public QListView {
    Q_OBJECT
public:
    using QListView::QListView;

signals:
    void toggleRequested(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The comparison table, every cell painted; only the columns on screen are drawn, so a wide
// table in its scrolling box costs what is visible.
class TableCanvas : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRows = 6;  // header and five figures

    struct Column {
        QString header;
        std::array<QString, 5> texts;
        std::array<QRgb, 5> colours{};
    };

    explicit TableCanvas(QWidget* parent = nullptr);
    void setColumns(std::vector<Column> columns);
    void setMetrics(const ComparisonTableGeometry& geometry, double padding, double fontSize);
    QRect cellRect(int row, int column) const;
    int columnCount() const { return static_cast<int>(columns_.size()); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateSize();
    int rowHeight() const;

    std::vector<Column> columns_;
    ComparisonTableGeometry geometry_;
    double padding_ = 4;
    double fontSize_ = 14;
};

// The target face with the selected sessions' shots, each in its colour.
class OverlayCanvas : public QWidget {
    Q_OBJECT
public:
    explicit OverlayCanvas(QWidget* parent = nullptr);
    void setEvent(EventType event);
    void setGroups(std::vector<SessionShotGroup> groups);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EventType event_ = EventType::airRifle10m;
    std::unique_ptr<TargetFacePainter> face_;
    std::optional<SessionOverlayPainter> overlay_;
    mutable FaceCache cache_;
};

// The overlay's legend: per session a dot of its colour and its label, flowing over lines.
class OverlayLegend : public QWidget {
    Q_OBJECT
public:
    explicit OverlayLegend(QWidget* parent = nullptr);
    void setEntries(const std::vector<SessionShotGroup>& groups);
    void setFontSize(double pixelSize);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    // Where each entry is drawn at the present width.
    const std::vector<QRect>& entryRects() const { return rects_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Lays the entries out for `width`; returns the height they take.
    int layoutFor(int width, std::vector<QRect>* rects) const;
    void measure();

    struct Entry {
        QColor colour;
        QString text;
        int textWidth = 0;
    };
    std::vector<Entry> entries_;
    std::vector<QRect> rects_;
    double fontSize_ = 12;
};

}  // namespace korvex::comparison_ui
