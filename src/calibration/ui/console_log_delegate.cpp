#include "calibration/ui/console_log_delegate.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "calibration/console_log.h"
#include "calibration/console_log_model.h"
#include "core/theme/readable_colour.h"
#include "ui/app_fonts.h"

namespace korvex {

using console_view::ConsoleLogModel;
using console_view::ConsoleRow;

namespace {
constexpr int kPad = 4;
constexpr int kFontPx = 12;
// Properties of a block's text field: whether its line was received, and the ground its ink
// was chosen for.
constexpr const char* kReceived = "jsonReceived";
constexpr const char* kStyledOn = "jsonStyledOn";

bool isBlock(const QModelIndex& index) {
    return index.data(ConsoleLogModel::KindRole).toInt() ==
           static_cast<int>(ConsoleRow::Kind::formattedJson);
}

QFont monoFont() {
    return AppFonts::mono(kFontPx);
}

// The width a row gets: the view's, since the list lays its rows out one under the other.
int rowWidth(const QStyleOptionViewItem& option) {
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        return view->viewport()->width();
    return option.rect.width() > 0 ? option.rect.width() : 400;
}

// One paragraph laid out in lines of `width`: at word boundaries, and inside a word (a long JSON
// text, a hex dump) where one does not fit. Its height is the layout's; lines take their
// leading, as a text field's do, so the painted and the selectable block measure the same.
qreal layOut(QTextLayout& layout, qreal width, qreal top = 0) {
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(wrap);
    layout.setCacheEnabled(true);
    qreal y = top;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(std::max<qreal>(width, 1));
        line.setPosition(QPointF(0, y));
        y += line.height();
        if (line.leading() < 0)
            y += std::ceil(line.leading());
    }
    layout.endLayout();
    return y - top;
}

// The height of a text of several lines wrapped at `width`, drawn when a painter is given.
qreal wrappedText(const QString& text, qreal width, QPainter* p = nullptr, QPointF at = {}) {
    qreal y = 0;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, monoFont());
        const qreal h = layOut(layout, width);
        if (p)
            layout.draw(p, at + QPointF(0, y));
        y += h;
    }
    return y;
}

// Where a formatted block's parts lie in its row: the bold prefix line (when there is one),
// the frame and, inside it, the JSON text.
struct BlockRects {
    QRect prefix;
    QRect frame;
    QRect text;
};

BlockRects blockRects(const QRect& row, bool hasPrefix) {
    const QFontMetrics fm(monoFont());
    const QRect r = row.adjusted(kPad, 0, -kPad, 0);
    BlockRects b;
    int y = r.top() + kPad;
    if (hasPrefix) {
        b.prefix = QRect(r.left(), y, r.width(), fm.height());
        y += fm.height() + 2;
    }
    b.frame = QRect(r.left(), y, r.width(), std::max(0, r.bottom() - kPad - y + 1));
    b.text = b.frame.adjusted(kPad, kPad / 2, -kPad, -kPad / 2);
    return b;
}

// The block's tone: green for a received line, grey otherwise; its fill is a faint wash of it.
QColor blockTone(bool received) {
    return received ? QColor(0x10, 0xB9, 0x81) : QColor(0x6B, 0x72, 0x80);
}

QColor blockFill(bool received) {
    QColor fill = blockTone(received);
    fill.setAlpha(20);
    return fill;
}

// The JSON's ink: a darker shade of the tone, as far changed as it needs to read on the block.
QColor blockInk(bool received, Argb base) {
    return QColor::fromRgba(readableOn(blockTone(received).darker(130).rgba(),
                                       drawnOver(blockFill(received).rgba(), base)));
}

bool fieldOpen(const QStyleOptionViewItem& option, const QModelIndex& index) {
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    return view && view->isPersistentEditorOpen(index);
}
}  // namespace

QSize ConsoleLogDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    const QFontMetrics fm(monoFont());
    const int width = rowWidth(option);
    if (!isBlock(index)) {
        // Shown in full: a line wider than the view wraps onto as many lines as it needs.
        QTextLayout layout(index.data(Qt::DisplayRole).toString(), monoFont());
        const qreal height = layOut(layout, width - 2 * kPad);
        return {width, static_cast<int>(std::ceil(height)) + 2};
    }
    const bool hasPrefix = !index.data(ConsoleLogModel::PrefixRole).toString().isEmpty();
    // The text's width inside the frame; the frame's insets around it, the row's pads around that.
    const BlockRects empty = blockRects(QRect(0, 0, width, 0), hasPrefix);
    const qreal text = wrappedText(index.data(ConsoleLogModel::JsonRole).toString(),
                                   std::max(1, empty.text.width()));
    // The text field wants a pixel to spare below its last line, or it counts that line as
    // cut and scrolls by it.
    constexpr int kFieldSlack = 1;
    return {width, empty.frame.top() + kPad / 2 + static_cast<int>(std::ceil(text)) + kFieldSlack +
                       kPad / 2 + kPad};
}

void ConsoleLogDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    p->save();
    // The log's colours carry meaning (grey sent, green received, red errors); each is shown in
    // the shade of it that reads on the view's base, dark in the dark theme.
    const Argb base = option.palette.color(QPalette::Base).rgba();
    const QColor colour =
        QColor::fromRgba(readableOn(index.data(Qt::ForegroundRole).value<QColor>().rgba(), base));
    QFont font = monoFont();
    if (!isBlock(index)) {
        const QRect r = option.rect.adjusted(kPad, 0, -kPad, 0);
        QTextLayout layout(index.data(Qt::DisplayRole).toString(), font);
        const qreal height = layOut(layout, r.width());
        p->setPen(colour);
        layout.draw(p, QPointF(r.left(), r.top() + (r.height() - height) / 2));
        p->restore();
        return;
    }
    const QString prefix = index.data(ConsoleLogModel::PrefixRole).toString();
    const bool received = index.data(ConsoleLogModel::ReceivedRole).toBool();
    const BlockRects b = blockRects(option.rect, !prefix.isEmpty());
    if (!prefix.isEmpty()) {
        QFont bold = font;
        bold.setBold(true);
        p->setFont(bold);
        p->setPen(colour);
        p->drawText(b.prefix, Qt::AlignLeft | Qt::TextSingleLine, prefix);
    }
    p->setPen(QPen(blockTone(received), 1));
    p->setBrush(blockFill(received));
    p->drawRoundedRect(b.frame, 4, 4);
    // On screen the text field over the frame shows the JSON; drawn here only without one.
    if (!fieldOpen(option, index)) {
        p->setPen(blockInk(received, base));
        wrappedText(index.data(ConsoleLogModel::JsonRole).toString(), b.text.width(), p,
                    b.text.topLeft());
    }
    p->restore();
}

QWidget* ConsoleLogDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
    if (!isBlock(index))
        return nullptr;
    auto* text = new QPlainTextEdit(parent);
    text->setObjectName(QStringLiteral("jsonText"));
    text->setReadOnly(true);
    // Selected and copied, never edited: the text is the log's.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setFocusPolicy(Qt::ClickFocus);
    text->setFrameShape(QFrame::NoFrame);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text->document()->setDocumentMargin(0);
    text->setContentsMargins(0, 0, 0, 0);
    text->setFont(monoFont());
    text->setProperty(kReceived, index.data(ConsoleLogModel::ReceivedRole).toBool());
    styleJsonText(text, option.palette.color(QPalette::Base).rgba());
    text->viewport()->setAutoFillBackground(false);
    return text;
}

void ConsoleLogDelegate::styleJsonText(QPlainTextEdit* text, QRgb base) {
    // Only when the ground changed: a new sheet polishes the field again.
    if (text->property(kStyledOn).isValid() && text->property(kStyledOn).toUInt() == base)
        return;
    text->setProperty(kStyledOn, base);
    // The face and size by the field's own sheet, so a sheet further up cannot change what the
    // row was measured with; the frame behind it is the delegate's.
    const QColor ink = blockInk(text->property(kReceived).toBool(), base);
    text->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; border: none; "
                                       "padding: 0; color: %1; font-family: \"%2\"; "
                                       "font-size: %3px; }")
                            .arg(ink.name(), monoFont().family())
                            .arg(kFontPx));
}

void ConsoleLogDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* text = qobject_cast<QPlainTextEdit*>(editor);
    if (!text)
        return;
    const QString json = index.data(ConsoleLogModel::JsonRole).toString();
    // Set again only when it differs, so a selection survives a repeated call.
    if (text->toPlainText() != json)
        text->setPlainText(json);
}

void ConsoleLogDelegate::setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const {
    // Read-only: nothing goes back into the log.
}

void ConsoleLogDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                              const QModelIndex& index) const {
    if (auto* text = qobject_cast<QPlainTextEdit*>(editor))
        styleJsonText(text, option.palette.color(QPalette::Base).rgba());
    editor->setGeometry(
        blockRects(option.rect, !index.data(ConsoleLogModel::PrefixRole).toString().isEmpty())
            .text);
}

ConsoleLogView::ConsoleLogView(QWidget* parent) : QListView(parent) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

QPlainTextEdit* ConsoleLogView::jsonText(int row) const {
    if (!model() || row < 0 || row >= model()->rowCount())
        return nullptr;
    return qobject_cast<QPlainTextEdit*>(indexWidget(model()->index(row, 0)));
}

void ConsoleLogView::doItemsLayout() {
    QListView::doItemsLayout();
    showJsonTexts();
}

void ConsoleLogView::scrollContentsBy(int dx, int dy) {
    QListView::scrollContentsBy(dx, dy);
    showJsonTexts();
}

void ConsoleLogView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    showJsonTexts();
}

void ConsoleLogView::changeEvent(QEvent* event) {
    QListView::changeEvent(event);
    // A new theme: the open fields take the ink that reads on the new ground, as the painted
    // rows do.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        for (const QPersistentModelIndex& i : open_)
            if (auto* text = i.isValid() ? jsonText(i.row()) : nullptr)
                ConsoleLogDelegate::styleJsonText(text, palette().color(QPalette::Base).rgba());
}

void ConsoleLogView::showJsonTexts() {
    const int rows = model() ? model()->rowCount() : 0;
    int first = 0;
    int last = rows - 1;
    if (rows > 0) {
        const QModelIndex top = indexAt(QPoint(1, 0));
        const QModelIndex bottom = indexAt(QPoint(1, viewport()->height() - 1));
        if (top.isValid())
            first = top.row();
        if (bottom.isValid())
            last = bottom.row();
    }
    // Fields of rows gone from the screen (or from the model) are given back.
    std::erase_if(open_, [&](const QPersistentModelIndex& i) {
        if (i.isValid() && i.row() >= first && i.row() <= last)
            return false;
        if (i.isValid())
            closePersistentEditor(i);
        return true;
    });
    for (int r = first; r <= last && r < rows; ++r) {
        const QModelIndex i = model()->index(r, 0);
        if (!isBlock(i) || isPersistentEditorOpen(i))
            continue;
        openPersistentEditor(i);
        open_.emplace_back(i);
    }
}

}  // namespace korvex
