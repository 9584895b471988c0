#include "ui/scroll_page.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QChildEvent>
#include <QComboBox>
#include <QEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace korvex {

namespace {

bool takesWheelOnlyWithFocus(const QObject* o) {
    return qobject_cast<const QComboBox*>(o) || qobject_cast<const QAbstractSpinBox*>(o) ||
           qobject_cast<const QAbstractSlider*>(o);
}

// Not a scroll bar: its wheel is the page's own.
bool isGuarded(const QObject* o) {
    return takesWheelOnlyWithFocus(o) && !qobject_cast<const QScrollBar*>(o);
}

void noWheelFocus(QWidget* w) {
    if (isGuarded(w) && (w->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
        w->setFocusPolicy(Qt::StrongFocus);
}

class WheelGuard : public QObject {
public:
    static WheelGuard& instance() {
        static WheelGuard guard;
        return guard;
    }

    void watchTree(QWidget* root) {
        watch(root);
        for (QWidget* w : root->findChildren<QWidget*>())
            watch(w);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::ChildAdded: {
                // A child is announced before its own constructor has run: watched now, its
                // kind is judged when it is polished and when the wheel reaches it.
                QObject* child = static_cast<QChildEvent*>(event)->child();
                if (child->isWidgetType())
                    watchTree(static_cast<QWidget*>(child));
                break;
            }
            case QEvent::Polish:
                noWheelFocus(static_cast<QWidget*>(watched));
                break;
            case QEvent::Wheel: {
                auto* w = static_cast<QWidget*>(watched);
                if (isGuarded(w) && !w->hasFocus()) {
                    // Ignored and taken: the application hands a wheel event from the mouse on
                    // to the parents, up to the page.
                    event->ignore();
                    return true;
                }
                break;
            }
            default:
                break;
        }
        return false;
    }

private:
    void watch(QWidget* w) {
        // Installing twice moves the filter to the front; it is still called once.
        w->installEventFilter(this);
        noWheelFocus(w);
    }
};

}  // namespace

void guardWheelWithin(QWidget* root) {
    if (root)
        WheelGuard::instance().watchTree(root);
}

ScrollPage::ScrollPage(QWidget* content, QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    guardWheelWithin(viewport());
    if (content)
        setWidget(content);
}

QSize ScrollPage::sizeHint() const {
    const int frame = 2 * frameWidth();
    QSize hint(frame, frame);
    if (const QWidget* content = widget())
        hint += content->sizeHint().expandedTo(content->minimumSizeHint());
    return hint;
}

bool ScrollPage::hasHeightForWidth() const {
    return widget() && widget()->hasHeightForWidth();
}

int ScrollPage::heightForWidth(int width) const {
    const QWidget* content = widget();
    if (!content || !content->hasHeightForWidth())
        return QScrollArea::heightForWidth(width);
    const int frame = 2 * frameWidth();
    return content->heightForWidth(width - frame) + frame;
}

}  // namespace korvex
