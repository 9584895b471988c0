#include "calibration/ui/console_log_delegate.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPainter>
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

bool isBlock(const QModelIndex& index) {
    return index.data(ConsoleLogModel::KindRole).toInt() ==
           static_cast<int>(ConsoleRow::Kind::formattedJson);
}

QFont monoFont() {
    return AppFonts::mono(12);
}

// The width a row gets: the view's, since the list lays its rows out one under the other.
int rowWidth(const QStyleOptionViewItem& option) {
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        return view->viewport()->width();
    return option.rect.width() > 0 ? option.rect.width() : 400;
}

// A plain line laid out in lines of `width`: at word boundaries, and inside a word (a long JSON
// text, a hex dump) where one does not fit. Its height is the layout's.
qreal layOut(QTextLayout& layout, qreal width) {
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(wrap);
    layout.setCacheEnabled(true);
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max<qreal>(width, 1));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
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
    const QString prefix = index.data(ConsoleLogModel::PrefixRole).toString();
    const int lines =
        static_cast<int>(
            index.data(ConsoleLogModel::JsonRole).toString().count(QLatin1Char('\n'))) +
        1;
    return {width, (prefix.isEmpty() ? 0 : fm.height() + 2) + lines * fm.height() + 4 * kPad};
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
    const QFontMetrics fm(font);
    QRect r = option.rect.adjusted(kPad, 0, -kPad, 0);
    if (!isBlock(index)) {
        QTextLayout layout(index.data(Qt::DisplayRole).toString(), font);
        const qreal height = layOut(layout, r.width());
        p->setPen(colour);
        layout.draw(p, QPointF(r.left(), r.top() + (r.height() - height) / 2));
        p->restore();
        return;
    }
    const QString prefix = index.data(ConsoleLogModel::PrefixRole).toString();
    const bool received = index.data(ConsoleLogModel::ReceivedRole).toBool();
    int y = r.top() + kPad;
    if (!prefix.isEmpty()) {
        QFont bold = font;
        bold.setBold(true);
        p->setFont(bold);
        p->setPen(colour);
        p->drawText(QRect(r.left(), y, r.width(), fm.height()), Qt::AlignLeft | Qt::TextSingleLine,
                    prefix);
        y += fm.height() + 2;
    }
    const QColor tone = received ? QColor(0x10, 0xB9, 0x81) : QColor(0x6B, 0x72, 0x80);
    QColor fill = tone;
    fill.setAlpha(20);
    const QRect block(r.left(), y, r.width(), r.bottom() - y - kPad);
    p->setPen(QPen(tone, 1));
    p->setBrush(fill);
    p->drawRoundedRect(block, 4, 4);
    p->setFont(font);
    p->setPen(QColor::fromRgba(readableOn(tone.darker(130).rgba(), drawnOver(fill.rgba(), base))));
    p->drawText(block.adjusted(kPad, kPad / 2, -kPad, 0), Qt::AlignLeft | Qt::AlignTop,
                index.data(ConsoleLogModel::JsonRole).toString());
    p->restore();
}

}  // namespace korvex
