#pragma once

#include <QStyledItemDelegate>

namespace korvex {

// A row of the console's log view: a plain line in its colour, or a formatted JSON line as its
// prefix in bold above a framed block of the indented JSON (green-toned for received lines).
class ConsoleLogDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace korvex
