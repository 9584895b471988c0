#include "ui/page_scrolling.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include "ui/modal_overlay.h"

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

// Whether a widget around `area` paints the page it lies on: one with a style sheet's
// background or a fill of a colour of its own, found before the window or a modal layer. A
// scroll area that is itself the page (a sheet's panel over the dimmed window) keeps its fill.
bool liesOnAPage(const QWidget* area) {
    for (const QWidget* w = area->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        if (qobject_cast<const ModalOverlay*>(w))
            return false;
        if (w->testAttribute(Qt::WA_StyledBackground) ||
            (w->autoFillBackground() && !fillsWithDefault(w)))
            return true;
    }
    return false;
}

void clearDefaultFill(QWidget* w, const QWidget* area) {
    if (fillsWithDefault(w) && liesOnAPage(area))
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
                clearDefaultFill(w, area);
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
    clearDefaultFill(area->viewport(), area);
    if (auto* scroll = qobject_cast<QScrollArea*>(area))
        clearDefaultFill(scroll->widget(), area);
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
