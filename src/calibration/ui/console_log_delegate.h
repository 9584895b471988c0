#pragma once

#include <QListView>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <vector>

class QPlainTextEdit;

namespace korvex {

// A row of the console's log view: a plain line in its colour, or a formatted JSON line as its
// prefix in bold above a framed block of the indented JSON (green-toned for received lines).
// Both wrap at the view's width. A block's JSON is selectable text: on screen it is a read-only
// text field over the frame (the view below opens one for each block it shows); the delegate
// paints the text itself only where no field is open.
class ConsoleLogDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    // Gives a block's text field the ink that reads on the view's `base`.
    static void styleJsonText(QPlainTextEdit* text, QRgb base);
};

// The console's log view. The formatted JSON rows on screen carry their selectable text field;
// rows scrolled away give theirs back, so a long log holds only a screenful of fields.
class ConsoleLogView : public QListView {
    Q_OBJECT
public:
    explicit ConsoleLogView(QWidget* parent = nullptr);
    // The selectable JSON text of a row while it is on screen; null for other rows.
    QPlainTextEdit* jsonText(int row) const;

protected:
    void doItemsLayout() override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showJsonTexts();
    std::vector<QPersistentModelIndex> open_;
};

}  // namespace korvex
