#include "ui/page_scrolling.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

namespace korvex {
namespace {

constexpr const char* kFollowed = "korvexFollowsPage";

// Whether `w` fills itself with the application's own default window colour: nobody (palette
// or style sheet) gave it one.
bool fillsWithDefault(const QWidget* w) {
    return w && w->autoFillBackground() &&
           w->palette().color(QPalette::Active, QPalette::Window) ==
               QGuiApplication::palette().color(QPalette::Active, QPalette::Window) &&
           w->palette().brush(QPalette::Active, QPalette::Window).style() == Qt::SolidPattern;
}

void clearDefaultFill(QWidget* w) {
    if (fillsWithDefault(w))
        w->setAutoFillBackground(false);
}

class PageScrolling : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (auto* bar = qobject_cast<QScrollBar*>(w)) {
            followPage(bar);
        } else if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
            followPage(area);
        } else if (QWidget* view = w->parentWidget()) {
            // A content widget set after its area showed.
            if (auto* area = qobject_cast<QScrollArea*>(view->parentWidget());
                area && area->viewport() == view && area->widget() == w)
                clearDefaultFill(w);
        }
        return false;
    }
};

}  // namespace

const char* pageScrollBarStyle() {
    return "QScrollBar { background: transparent; border: none; }"
           "QScrollBar:vertical { width: 10px; margin: 2px 1px; }"
           "QScrollBar:horizontal { height: 10px; margin: 1px 2px; }"
           "QScrollBar::handle { background: rgba(128, 128, 128, 160); border-radius: 4px; }"
           "QScrollBar::handle:vertical { min-height: 24px; }"
           "QScrollBar::handle:horizontal { min-width: 24px; }"
           "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; "
           "background: none; }"
           "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }";
}

void followPage(QScrollBar* bar) {
    if (!bar || bar->property(kFollowed).toBool())
        return;
    bar->setProperty(kFollowed, true);
    bar->setStyleSheet(QString::fromLatin1(pageScrollBarStyle()));
}

void followPage(QAbstractScrollArea* area) {
    if (!area)
        return;
    clearDefaultFill(area->viewport());
    if (auto* scroll = qobject_cast<QScrollArea*>(area))
        clearDefaultFill(scroll->widget());
    followPage(area->verticalScrollBar());
    followPage(area->horizontalScrollBar());
}

void installPageScrolling() {
    // Once per application object (a test process may make more than one in turn).
    static QPointer<PageScrolling> installed;
    if (installed || !qApp)
        return;
    installed = new PageScrolling(qApp);
    qApp->installEventFilter(installed);
}

}  // namespace korvex
