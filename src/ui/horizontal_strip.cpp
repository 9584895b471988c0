#include "ui/horizontal_strip.h"

#include <QEvent>
#include <QScrollBar>

namespace korvex {

HorizontalStrip::HorizontalStrip(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // A style that changes the bar's thickness changes the strip's height.
    horizontalScrollBar()->installEventFilter(this);
}

void HorizontalStrip::setStripWidget(QWidget* row) {
    setWidget(row);
    row->installEventFilter(this);
    updateGeometry();
}

int HorizontalStrip::stripHeight() const {
    const QWidget* row = widget();
    if (!row)
        return QScrollArea::sizeHint().height();
    // Room for the bar is kept whether it shows or not: the strip does not jump as the window
    // narrows, and the bar never stands over the content.
    const int bar = horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                        ? 0
                        : horizontalScrollBar()->sizeHint().height();
    const QMargins m = contentsMargins();
    return std::max(row->sizeHint().height(), row->minimumSizeHint().height()) + bar + m.top() +
           m.bottom();
}

QSize HorizontalStrip::sizeHint() const {
    return {QScrollArea::sizeHint().width(), stripHeight()};
}

QSize HorizontalStrip::minimumSizeHint() const {
    return {QScrollArea::minimumSizeHint().width(), stripHeight()};
}

bool HorizontalStrip::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::LayoutRequest:
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::Polish:
        if (watched == widget() || watched == horizontalScrollBar())
            updateGeometry();
        break;
    default:
        break;
    }
    return QScrollArea::eventFilter(watched, event);
}

}  // namespace korvex
