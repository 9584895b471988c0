/*
 * Shows one page of the target: a sliding shot column with its handle, a title row, and a square
 * face below it. setInputs swaps the model, hands the pages to the pager, then rebuilds and lays
 * out. Page turns, zoom changes and breathing ticks come back through rebuildPage, which asks the
 * model for a new face. relayout derives the geometry from columnShown_, the column's full width
 * and this widget's size, so a slide tick or a resize just runs it again. A tap or swipe on the
 * handle only emits toggleShotColumn; the column moves once new inputs arrive with the flag
 * changed.
 */
#include "home/ui/target_display.h"

#include <QDateTime>
#include <QDebug>
#include <QEasingCurve>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>

#include "core/format.h"
#include "home/ui/paint_util.h"
#include "home/ui/shot_details_column.h"
#include "home/ui/target_face_view.h"
#include "ui/responsive.h"

namespace korvex {

namespace {

constexpr int kColumnSlideMs = 200;
constexpr int kBreathingHalfPeriodMs = 1200;
constexpr int kHandleWidth = 20;
constexpr double kSwipeSpeed = 200.0;  // logical pixels per second

QString zoomText(double z) {
    return QString::fromStdString(format::shortest(z));
}

// The strip that slides the shot column in and out.
class ColumnHandle : public QWidget {
public:
    explicit ColumnHandle(QWidget* parent) : QWidget(parent) { setFixedWidth(kHandleWidth); }
    bool collapsed = false;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0xBD, 0xBD, 0xBD), 2));
        const QPointF c(width() / 2.0, height() / 2.0);
        // The sign of d turns the chevron round: with 3 the tip lies right of the centre (column
        // closed, opens rightwards), with -3 it lies left of it.
        const double d = collapsed ? 3 : -3;
        p.drawLine(c + QPointF(-d, -6), c + QPointF(d, 0));
        p.drawLine(c + QPointF(d, 0), c + QPointF(-d, 6));
    }
};

}  // namespace

// The holder and the page area are created before the widgets that take them as parent. The column
// sits in a holder so that the slide can narrow the holder and clip the column, which itself keeps
// its full width.
TargetDisplay::TargetDisplay(QWidget* parent)
    : QWidget(parent),
      columnHolder_(new QWidget(this)),
      column_(new ShotDetailsColumn(columnHolder_)),
      handle_(new ColumnHandle(this)),
      previous_(new QToolButton(this)),
      next_(new QToolButton(this)),
      title_(new QLabel(this)),
      pageArea_(new QWidget(this)),
      face_(new TargetFaceView(pageArea_)),
      unavailable_(new QLabel(QStringLiteral("Series not available"), pageArea_)),
      columnSlide_(new QVariantAnimation(this)) {
    previous_->setArrowType(Qt::LeftArrow);
    next_->setArrowType(Qt::RightArrow);
    previous_->setEnabled(false);
    next_->setEnabled(false);
    previous_->setAutoRaise(true);
    next_->setAutoRaise(true);
    title_->setObjectName("seriesTitle");
    title_->setAlignment(Qt::AlignCenter);
    title_->setTextFormat(Qt::PlainText);
    unavailable_->setAlignment(Qt::AlignCenter);
    unavailable_->setStyleSheet(QStringLiteral("background: #EEEEEE; color: #6B7280;"));
    unavailable_->hide();
    columnHolder_->setAttribute(Qt::WA_NoSystemBackground);
    handle_->setObjectName(QStringLiteral("shotColumnHandle"));
    handle_->installEventFilter(this);
    pageArea_->installEventFilter(this);
    // The face and the grey box are children of the page area and get a double click before it
    // does, so each needs the filter as well.
    face_->installEventFilter(this);
    unavailable_->installEventFilter(this);

    // Owned by the view: a view that is gone reports nothing.
    zoomReport_.setSingleShot(true);
    zoomReport_.setInterval(kDoubleTapReportDelayMs);
    connect(&zoomReport_, &QTimer::timeout, this, &TargetDisplay::reportZoom);
    columnSlide_->setDuration(kColumnSlideMs);
    columnSlide_->setEasingCurve(QEasingCurve::InOutCubic);
    // Each tick stores the shown fraction, 0 for closed and 1 for fully open, and lays everything
    // out again, so the page area grows or shrinks along with the column.
    connect(columnSlide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        columnShown_ = v.toDouble();
        relayout();
    });
    connect(&pager_, &TargetPager::seriesChanged, this, &TargetDisplay::seriesChanged);
    connect(&pager_, &TargetPager::pageChanged, this, [this] {
        rebuildPage();
        relayout();
    });
}

QString TargetDisplay::titleText() const {
    return title_->text();
}

bool TargetDisplay::pageAvailable() const {
    // isVisibleTo asks whether the label itself was hidden, so the answer also holds while the
    // window is not yet on screen; isVisible would be false then.
    return !unavailable_->isVisibleTo(pageArea_);
}

void TargetDisplay::setInputs(TargetDisplayInputs inputs) {
    // A copy, because model_ is replaced two lines below and the old values are still compared
    // after that.
    const TargetDisplayInputs previous = model_.inputs();
    const bool wasCollapsed = previous.isShotColumnCollapsed;
    model_ = TargetDisplayModel(std::move(inputs));
    const auto& in = model_.inputs();
    // The first inputs are taken over with no slide and no zoom change. Later ones are compared
    // with the previous inputs, not with zoom_: if a double tap has moved zoom_ to 5 while
    // zoomLevel is still 1, inputs that repeat 1 leave the 5 alone.
    if (!started_) {
        started_ = true;
        zoom_ = in.zoomLevel;
        columnShown_ = in.isShotColumnCollapsed ? 0.0 : 1.0;
    } else {
        if (in.zoomLevel != previous.zoomLevel) {
            qDebug().noquote() << QStringLiteral("TargetDisplay: Syncing zoom level to %1")
                                      .arg(zoomText(in.zoomLevel));
            setZoom(in.zoomLevel);
        }
        if (in.isShotColumnCollapsed != wasCollapsed) {
            columnSlide_->stop();
            // Starting from the fraction now shown lets a slide that is reversed halfway turn back
            // from there instead of jumping to an end.
            columnSlide_->setStartValue(columnShown_);
            columnSlide_->setEndValue(in.isShotColumnCollapsed ? 0.0 : 1.0);
            columnSlide_->start();
        }
    }
    if (model_.wantsBreathing())
        startBreathing();
    // The cast holds because the constructor makes handle_ a ColumnHandle. The flag is a plain
    // field that repaints nothing, hence the update() below.
    static_cast<ColumnHandle*>(handle_)->collapsed = in.isShotColumnCollapsed;
    handle_->setVisible(in.hasShotColumnHandle);
    handle_->update();
    // The pager needs the new pages first, since rebuildPage reads the current page from it.
    pager_.setPages(model_.pages());
    rebuildPage();
    relayout();
}

void TargetDisplay::startBreathing() {
    // The pointer doubles as the started flag. The loop has no end, so later inputs that want
    // breathing again find it running.
    if (breathingAnimation_ != nullptr)
        return;
    breathingAnimation_ = new QVariantAnimation(this);
    // One loop lasts 2400 ms: the value rises from 0 to 1 in the first 1200 ms and falls back in
    // the second.
    breathingAnimation_->setDuration(2 * kBreathingHalfPeriodMs);
    breathingAnimation_->setKeyValueAt(0.0, 0.0);
    breathingAnimation_->setKeyValueAt(0.5, 1.0);
    breathingAnimation_->setKeyValueAt(1.0, 0.0);
    breathingAnimation_->setLoopCount(-1);
    connect(breathingAnimation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setBreathing(v.toDouble()); });
    breathingAnimation_->start();
}

void TargetDisplay::setBreathing(double value) {
    breathing_ = value;
    // The sighting page is not rebuilt on a tick; the value is kept and goes into whichever
    // rebuild comes next.
    if (!pager_.isOnSightingPage())
        rebuildPage();
}

void TargetDisplay::setZoom(double zoom) {
    // This also ends the round trip of a double tap: when the reported zoom comes back through
    // setInputs, zoom_ already has it.
    if (zoom == zoom_)
        return;
    zoom_ = zoom;
    qDebug().noquote()
        << QStringLiteral("TargetDisplay: Zoom changed to %1, forcing repaint").arg(zoomText(zoom));
    rebuildPage();
}

void TargetDisplay::handleDoubleTap() {
    const double next = doubleTapZoom(zoom_);
    qDebug().noquote()
        << QStringLiteral("TargetDisplay: Double-tap zoom changing to %1x").arg(zoomText(next));
    setZoom(next);
    pendingZoom_ = next;
    // Starting a running timer restarts it, so of several double taps within the delay only the
    // last zoom is reported.
    zoomReport_.start();
}

void TargetDisplay::reportZoom() {
    emit zoomChanged(pendingZoom_);
}

void TargetDisplay::rebuildPage() {
    const int page = pager_.currentPage();
    const bool onSighting = pager_.isOnSightingPage();
    auto face = model_.faceForPage(page, zoom_, breathing_);
    // A null face means the model has nothing to draw for this page; the grey box then takes the
    // face's place on the same square.
    unavailable_->setVisible(face == nullptr);
    face_->setVisible(face != nullptr);
    if (face)
        face_->setFace(std::move(face), model_.inputs().showGroupAnalysis);
    const QString title = model_.title(onSighting);
    // relayout decides whether the title is visible, so it must run when the text becomes empty or
    // stops being so. For a title that only changes its words, setInputs and the page change
    // handler lay out after this call.
    const bool titleCameOrWent = title.isEmpty() != title_->text().isEmpty();
    title_->setText(title);
    if (titleCameOrWent)
        relayout();
    column_->setShots(model_.columnShots(onSighting), model_.isSpreadMode(), model_.showFocus());
}

void TargetDisplay::resizeEvent(QResizeEvent*) {
    relayout();
}

int TargetDisplay::pageLeft() const {
    // With the column 300 wide and the handle shown, the page starts at 320; without the handle it
    // starts at 300.
    const QWidget* last = handle_->isVisibleTo(this) ? handle_ : columnHolder_;
    return last->x() + last->width();
}

QRect TargetDisplay::pageArea() const {
    return pageArea_->geometry();
}

void TargetDisplay::relayout() {
    const ResponsiveUtils r = responsiveUtilsFor(this);
    const auto& in = model_.inputs();
    const int full = column_->fullWidth();
    // Adding 0.5 rounds to the nearest pixel: a full width of 301 at fraction 0.5 gives 151. The
    // holder gets this width and the column the full one, so rows are cut off during a slide and
    // not squeezed.
    const int shown = static_cast<int>(full * columnShown_ + 0.5);
    columnHolder_->setGeometry(0, 0, shown, height());
    column_->setGeometry(0, 0, full, height());
    int x = shown;
    if (in.hasShotColumnHandle) {
        handle_->setGeometry(x, 0, kHandleWidth, height());
        x += kHandleWidth;
    }
    const int restWidth = std::max(0, width() - x);
    int top = 0;
    const bool header = !in.hideSeriesHeader;
    previous_->setVisible(header);
    next_->setVisible(header);
    // A page without a title (the sighting phase's) shows no empty pill between the arrows.
    title_->setVisible(header && !title_->text().isEmpty());
    if (header) {
        const int icon = wholePixels(r.iconSize());
        const double textSize = r.isLandscape() ? r.subtitleSize() : r.bodySize();
        title_->setFont(paint_util::font(textSize, 700));
        title_->setStyleSheet(
            QStringLiteral(
                "background: #6B7280; color: white; border-radius: %1px; padding: 2px 12px;")
                .arg(wholePixels(r.cardRadius() / 2)));
        // Measured after the font and the style sheet are set, as both the letters and the padding
        // count in the size hint.
        const int titleWidth = title_->sizeHint().width();
        const int rowWidth = titleWidth + 2 * icon;
        // Centres the arrows and title as one row: 500 pixels of rest, icons of 40 and a title of
        // 120 make a row of 200 that starts 150 past x. A row wider than the rest starts at x.
        int left = x + std::max(0, (restWidth - rowWidth) / 2);
        previous_->setGeometry(left, 0, icon, icon);
        title_->setGeometry(left + icon, 0, titleWidth, icon);
        next_->setGeometry(left + icon + titleWidth, 0, icon, icon);
        top = icon;
    }
    const int areaHeight = std::max(0, height() - top);
    pageArea_->setGeometry(x, top, restWidth, areaHeight);
    // The face takes the largest square that fits: an area of 400 by 600 gives a side of 400 at
    // (0, 100), counted within the page area. While there is no height yet, targetSize stands in
    // for it, still capped by the width.
    const double p = areaHeight > 0 ? areaHeight : in.targetSize;
    const int side = static_cast<int>(std::min(
        {p, static_cast<double>(restWidth), static_cast<double>(areaHeight > 0 ? areaHeight : p)}));
    const QRect square((restWidth - side) / 2, (areaHeight - side) / 2, side, side);
    face_->setGeometry(square);
    unavailable_->setGeometry(square);
}

bool TargetDisplay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == handle_) {
        // Qt sends the second press of a quick pair as a double click and not as a press, so both
        // count as a press here; otherwise the second of two fast taps would be lost.
        if (event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::MouseButtonDblClick) {
            handleClick_.feed(*event, handle_->rect());
            pressX_ = static_cast<QMouseEvent*>(event)->position().x();
            pressTime_ = QDateTime::currentMSecsSinceEpoch();
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            // The left button's press and release alone: a tap on the handle, or a swipe that
            // may end beyond it.
            const bool pressed = handleClick_.pressPoint().has_value();
            const bool tapped = handleClick_.feed(*event, handle_->rect());
            if (!pressed || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
                return true;
            const double dx = static_cast<QMouseEvent*>(event)->position().x() - pressX_;
            // At least 1 ms is assumed, so a press and release within the same millisecond cannot
            // divide by zero.
            const double dt =
                std::max<qint64>(1, QDateTime::currentMSecsSinceEpoch() - pressTime_) / 1000.0;
            const double speed = dx / dt;
            const bool collapsed = model_.inputs().isShotColumnCollapsed;
            // Less than 4 pixels of travel counts as a tap. Beyond that, direction and speed must
            // both fit: 30 pixels to the right in 100 ms is 300 per second and opens a closed
            // column, while the same way in 200 ms is 150 and does nothing.
            if (std::abs(dx) < 4) {
                if (tapped)
                    emit toggleShotColumn();
            } else if ((speed < -kSwipeSpeed && !collapsed) || (speed > kSwipeSpeed && collapsed)) {
                emit toggleShotColumn();
            }
            return true;
        }
        // Other events, such as the handle's own paint events, must go through or the strip would
        // not be drawn.
        return false;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        // Only the page itself (the face, or the box that stands in for it) zooms; a double tap
        // beside it goes on to what holds the view, which in fullscreen leaves fullscreen.
        if (watched == pageArea_)
            return false;
        handleDoubleTap();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace korvex
