/*
 * Flows items into lines, with one routine, arrange, both measuring and placing them. Because
 * heightForWidth and setGeometry share it, the height promised for a width is the height the
 * placed items take. The layout owns its items until takeAt hands one out.
 */
#include "ui/wrap_layout.h"

#include <algorithm>

namespace korvex {

WrapLayout::WrapLayout(QWidget* parent, int spacing) : QLayout(parent), gap_(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

WrapLayout::~WrapLayout() {
    for (QLayoutItem* item : items_)
        delete item;
}

void WrapLayout::addItem(QLayoutItem* item) {
    items_.push_back(item);
}

QLayoutItem* WrapLayout::itemAt(int index) const {
    return index >= 0 && index < count() ? items_[static_cast<std::size_t>(index)] : nullptr;
}

QLayoutItem* WrapLayout::takeAt(int index) {
    if (index < 0 || index >= count())
        return nullptr;
    // The item leaves the list without being deleted and now belongs to the caller; the destructor
    // deletes what is still listed.
    QLayoutItem* item = items_[static_cast<std::size_t>(index)];
    items_.erase(items_.begin() + index);
    return item;
}

int WrapLayout::heightForWidth(int width) const {
    return arrange(QRect(0, 0, width, 0), false);
}

QSize WrapLayout::sizeHint() const {
    int w = 0;
    int h = 0;
    for (const QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        const QSize s = item->sizeHint();
        w += s.width() + (w > 0 ? gap_ : 0);
        h = std::max(h, s.height());
    }
    return {w, h};
}

QSize WrapLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : items_)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    return size;
}

void WrapLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int WrapLayout::arrange(const QRect& rect, bool apply) const {
    int x = rect.x();
    int y = rect.y();
    int lineHeight = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        QSize s = item->sizeHint();
        s.setWidth(std::min(s.width(), std::max(rect.width(), 1)));
        // QRect::right() is x + width - 1, hence the + 1. With width 100, gap 6 and items 40, 40
        // and 30 wide, the third would span 92 to 122 and wraps. The first test keeps a line's
        // first item from wrapping.
        if (x > rect.x() && x + s.width() > rect.right() + 1) {
            x = rect.x();
            y += lineHeight + gap_;
            lineHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), s));
        x += s.width() + gap_;
        lineHeight = std::max(lineHeight, s.height());
    }
    return y + lineHeight - rect.y();
}

}  // namespace korvex
