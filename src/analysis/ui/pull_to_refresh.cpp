/*
 * Measures how far a drag carries a scroll area's content past its top and runs a callback once
 * the scroll settles. Scroll events sent to the viewport feed the depth of the pull; the one that
 * ends the scroll compares the deepest value with the trigger distance and starts again from 0.
 */
#include "analysis/ui/pull_to_refresh.h"

#include <QAbstractScrollArea>
#include <QScrollEvent>
#include <QScroller>
#include <QScrollerProperties>
#include <algorithm>

namespace korvex {

PullToRefresh::PullToRefresh(QAbstractScrollArea* area, std::function<void()> refresh)
    : QObject(area), refresh_(std::move(refresh)) {
    QWidget* viewport = area->viewport();
    QScroller::grabGesture(viewport, QScroller::LeftMouseButtonGesture);
    QScroller* scroller = QScroller::scroller(viewport);
    QScrollerProperties props = scroller->scrollerProperties();
    props.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                          QVariant::fromValue(QScrollerProperties::OvershootAlwaysOn));
    props.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                          QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
    scroller->setScrollerProperties(props);
    viewport->installEventFilter(this);
}

void PullToRefresh::pulled(double distance) {
    deepest_ = std::max(deepest_, distance);
}

void PullToRefresh::released() {
    // The deepest pull counts, not the last: a drag to 95 px that springs back to 0 before the
    // scroll finishes still refreshes. Clearing it before the callback lets the next pull start
    // from 0.
    const bool trigger = deepest_ >= kTriggerDistance;
    deepest_ = 0;
    if (trigger && refresh_)
        refresh_();
}

bool PullToRefresh::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Scroll) {
        auto* scroll = static_cast<QScrollEvent*>(event);
        // Content pulled down past the top overshoots upwards.
        pulled(std::max(0.0, -scroll->overshootDistance().y()));
        if (scroll->scrollState() == QScrollEvent::ScrollFinished)
            released();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace korvex
