#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

#include "calibration/console_log.h"

namespace korvex {

// The console's shot cards, newest first, as a list model over the held cards.
class ConsoleShotModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ConsoleShotModel(const console_view::ConsoleLog& log, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const console_view::ParsedShot& shotAt(int row) const;
    // The log read a line: the cards may have grown or the newest one taken its score.
    void refresh();

private:
    const console_view::ConsoleLog& log_;
};

// Paints one card: number and score badges, the coordinates or "MISS", the data fields and the
// extra fields, all as plain text.
class ShotCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setCardSize(QSize size) { size_ = size; }

private:
    QSize size_{220, 170};
};

// The grid: 2 columns on a narrow window, 3 or 5 on wider ones; only visible cards are painted.
class ConsoleShotView : public QListView {
    Q_OBJECT
public:
    explicit ConsoleShotView(ConsoleShotModel* model, QWidget* parent = nullptr);
    // Columns for a window of this size.
    static int columnsFor(QSize window);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void updateCardSize();
    ShotCardDelegate* delegate_;
};

}  // namespace korvex
