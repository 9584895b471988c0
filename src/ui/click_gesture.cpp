#include "ui/click_gesture.h"

#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QWidget>
#include <utility>

namespace korvex {

void ClickGesture::pressAt(Qt::MouseButton button, QPointF point) {
    // Another button pressed meanwhile leaves the left press as it was, as on a button.
    if (button == Qt::LeftButton)
        pressPoint_ = point;
}

bool ClickGesture::releaseAt(Qt::MouseButton button, QPointF point, const QRectF& area) {
    // Another button let go while the left one is held leaves the press as it was.
    if (button != Qt::LeftButton)
        return false;
    const std::optional<QPointF> from = std::exchange(pressPoint_, std::nullopt);
    return from && area.contains(*from) && area.contains(point);
}

void ClickGesture::press(const QMouseEvent& event) {
    pressAt(event.button(), event.position());
}

bool ClickGesture::release(const QMouseEvent& event, const QRectF& area) {
    return releaseAt(event.button(), event.position(), area);
}

bool ClickGesture::feed(const QEvent& event, const QRectF& area) {
    switch (event.type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            press(static_cast<const QMouseEvent&>(event));
            return false;
        case QEvent::MouseButtonRelease:
            return release(static_cast<const QMouseEvent&>(event), area);
        default:
            return false;
    }
}

namespace {

class ClickFilter : public QObject {
public:
    ClickFilter(QWidget* widget, std::function<void()> clicked)
        : QObject(widget), widget_(widget), clicked_(std::move(clicked)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != widget_)
            return false;
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                gesture_.feed(*event, widget_->rect());
                // Taken, so that the release comes back here and nothing under it acts too.
                return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
            case QEvent::MouseButtonRelease: {
                const bool left = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
                if (gesture_.feed(*event, widget_->rect()) && clicked_)
                    clicked_();
                return left;
            }
            case QEvent::Hide:
                // A press on a widget hidden before its release is no click.
                gesture_.cancel();
                return false;
            default:
                return false;
        }
    }

private:
    QWidget* widget_;
    std::function<void()> clicked_;
    ClickGesture gesture_;
};

}  // namespace

void onClick(QWidget* widget, std::function<void()> clicked) {
    if (widget)
        new ClickFilter(widget, std::move(clicked));
}

}  // namespace korvex
