/*
 * Shows a bottom sheet whose height is a fraction of the overlay's, which the user can drag.
 * fraction_ is the shared state: setFraction() and dragTo() change it and place the panel again,
 * and panelGeometry() turns it into pixels. Mouse events come in through eventFilter(), either
 * from the grab handle, which drags at once, or from a list given to attachList(), where
 * listEvent() decides between scrolling and dragging. Both routes run beginDrag(), dragTo() and
 * endDrag() in that order, and endDrag() closes the sheet or brings it back into its range.
 */
#include "ui/draggable_sheet.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ui/app_theme.h"

namespace korvex {

namespace {

// Released below this share of its smallest height, a dismissible sheet goes away.
constexpr double kCloseShareOfMinimum = 0.6;

// Paints the bar and sets the cursor; the dragging is done by the sheet, which filters the
// handle's events.
class GrabHandle : public QWidget {
public:
    explicit GrabHandle(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("sheetHandle"));
        setFixedHeight(20);
        setCursor(Qt::SizeVerCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // A light bar on a dark sheet, a grey one on a light sheet.
        const bool dark = palette().color(QPalette::Window).lightness() < 128;
        painter.setBrush(dark ? QColor(255, 255, 255, 61) : QColor(0xD1, 0xD5, 0xDB));
        painter.drawRoundedRect(QRectF((width() - 40) / 2.0, 8, 40, 4), 2, 2);
    }
};

}  // namespace

DraggableSheet::DraggableSheet(QWidget* host, SheetExtent extent, bool dismissible)
    : BottomSheet(host, dismissible), extent_(extent) {
    // The minimum is settled first because the later clamps use it as their lower bound, and
    // std::clamp needs a lower bound that does not exceed the upper. A minimum of 0.5 with a
    // maximum of 0.3 gives 0.5 for both.
    extent_.minimum = std::clamp(extent_.minimum, 0.0, 1.0);
    extent_.maximum = std::clamp(extent_.maximum, extent_.minimum, 1.0);
    fraction_ = std::clamp(extent_.initial, extent_.minimum, extent_.maximum);
    connect(this, &ModalOverlay::closed, this, [this] { emit finished(result_); });
}

DraggableSheet* DraggableSheet::open(QWidget* host, QWidget* content, SheetExtent extent,
                                     bool dismissible) {
    auto* sheet = new DraggableSheet(host, extent, dismissible);
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("bottomSheetPanel"));
    fillAsSurface(panel);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    sheet->handle_ = new GrabHandle(panel);
    sheet->handle_->installEventFilter(sheet);
    layout->addWidget(sheet->handle_);
    layout->addWidget(content, 1);
    fillAsSurface(content);
    sheet->setContent(content);
    sheet->setPanel(panel);
    sheet->ModalOverlay::open();
    return sheet;
}

DraggableSheet* DraggableSheet::containing(QWidget* widget) {
    return qobject_cast<DraggableSheet*>(BottomSheet::containing(widget));
}

// Keeps the sheet in its range; a drag may go below the minimum, through dragTo().
void DraggableSheet::setFraction(double fraction) {
    fraction_ = std::clamp(fraction, extent_.minimum, extent_.maximum);
    placePanel();
}

void DraggableSheet::attachList(QAbstractScrollArea* list) {
    list->viewport()->installEventFilter(this);
}

// The value is stored before closing, because the closed signal is answered by emitting finished
// with result_.
void DraggableSheet::finish(const QVariant& value) {
    result_ = value;
    closeSheet();
}

void DraggableSheet::beginDrag(double y) {
    dragging_ = true;
    dragStartY_ = y;
    dragStartFraction_ = fraction_;
}

// Moving down lowers the fraction: in an overlay 800 px high, a drag begun at 0.5 and moved 200 px
// down gives 0.5 - 200 / 800 = 0.25.
void DraggableSheet::dragTo(double y) {
    if (!dragging_ || height() <= 0)
        return;
    // Above the largest height the sheet stops; below the smallest it follows the pointer, so
    // the user sees it about to go.
    const double wanted = dragStartFraction_ - (y - dragStartY_) / height();
    fraction_ = std::clamp(wanted, 0.0, extent_.maximum);
    placePanel();
}

void DraggableSheet::endDrag() {
    if (!dragging_)
        return;
    dragging_ = false;
    // With a minimum of 0.5 the limit is 0.3: a release at 0.25 closes a dismissible sheet, one at
    // 0.35 goes back to 0.5.
    if (fraction_ < extent_.minimum * kCloseShareOfMinimum && isDismissible()) {
        closeSheet();
        return;
    }
    setFraction(fraction_);
}

QRect DraggableSheet::panelGeometry() const {
    const int w = std::min(width(), kMaximumWidth);
    const int h = std::clamp(static_cast<int>(std::lround(fraction_ * height())), 0, height());
    return QRect((width() - w) / 2, height() - h, w, h);
}

bool DraggableSheet::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
                       type == QEvent::MouseButtonRelease;
    if (mouse && watched == handle_) {
        const auto* me = static_cast<QMouseEvent*>(event);
        // Taken in the sheet's coordinates: the handle moves with the panel, so its own
        // coordinates would shift during the drag.
        const double y = handle_->mapTo(this, me->position().toPoint()).y();
        if (type == QEvent::MouseButtonPress && me->button() == Qt::LeftButton)
            beginDrag(y);
        else if (type == QEvent::MouseMove)
            dragTo(y);
        else if (type == QEvent::MouseButtonRelease)
            endDrag();
        return true;
    }
    if (mouse) {
        if (auto* viewport = qobject_cast<QWidget*>(watched)) {
            // An attached list is recognised as the parent of the watched viewport, so no record
            // of attached lists is needed here.
            if (auto* list = qobject_cast<QAbstractScrollArea*>(viewport->parentWidget());
                list && list->viewport() == viewport)
                return listEvent(list, event);
        }
    }
    return BottomSheet::eventFilter(watched, event);
}

bool DraggableSheet::listEvent(QAbstractScrollArea* list, QEvent* event) {
    const auto* me = static_cast<QMouseEvent*>(event);
    const double y = list->viewport()->mapTo(this, me->position().toPoint()).y();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (me->button() == Qt::LeftButton) {
            pressedList_ = list;
            pressY_ = y;
        }
        return false;  // the list still sees its press (a click selects)
    case QEvent::MouseMove: {
        if (pressedList_ != list || !(me->buttons() & Qt::LeftButton))
            return false;
        if (dragging_) {
            dragTo(y);
            return true;
        }
        const double dy = y - pressY_;
        if (std::abs(dy) < QApplication::startDragDistance())
            return false;
        const QScrollBar* bar = list->verticalScrollBar();
        const bool atTop = bar->value() <= bar->minimum();
        // The sheet takes a downward pull when the list has nothing left to scroll up, and an
        // upward one until it is at its largest; other moves are left to the list. The 1e-9
        // absorbs rounding in the fraction.
        if ((dy > 0 && atTop) || (dy < 0 && fraction_ < extent_.maximum - 1e-9)) {
            // Begun from the press, not from here, so the distance already moved counts.
            beginDrag(pressY_);
            dragTo(y);
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonRelease: {
        pressedList_ = nullptr;
        if (!dragging_)
            return false;
        endDrag();
        return true;  // a drag is not a click
    }
    default:
        return false;
    }
}

}  // namespace korvex
