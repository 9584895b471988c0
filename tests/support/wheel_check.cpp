/*
 * Checks that a wheel turn over an unfocused control moves the page around it and leaves the
 * control's value alone. Suitable controls are collected first; each is then brought into view,
 * its value and the page's scroll position are noted, one notch is sent as if from the mouse, and
 * both are compared.
 */
#include "support/wheel_check.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QSpontaneKeyEvent>

#include "support/test_support.h"

namespace korvex::test {

namespace {

// Finds the nearest scroll area that has the widget inside its viewport. Children outside the
// viewport, such as the area's own scroll bars, do not move with the content and do not count.
QAbstractScrollArea* pageOf(QWidget* w) {
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(p))
            if (area->viewport()->isAncestorOf(w))
                return area;
    return nullptr;
}

QString valueOf(QWidget* w) {
    // The index goes in with the text, so a step between two entries of the same wording still
    // shows as a change.
    if (auto* c = qobject_cast<QComboBox*>(w))
        return QString::number(c->currentIndex()) + QLatin1Char(' ') + c->currentText();
    if (auto* s = qobject_cast<QAbstractSpinBox*>(w))
        return s->text();
    if (auto* s = qobject_cast<QAbstractSlider*>(w))
        return QString::number(s->value());
    return {};
}

QString nameOf(QWidget* w) {
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
}

}  // namespace

void turnWheel(QWidget* target, QPoint at, int angleDelta) {
    // The mouse hits the innermost child, for example the line edit inside a spin box, so the
    // event starts there.
    QWidget* receiver = target->childAt(at) ? target->childAt(at) : target;
    const QPoint local = receiver->mapFrom(target, at);
    QWheelEvent wheel(local, receiver->mapToGlobal(local), {}, QPoint(0, angleDelta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Only an event from the mouse goes on to the parents when ignored; sendEvent would mark it
    // as the program's own.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(receiver, &wheel);
}

WheelCheck wheelOverChoicesScrollsThePage(QWidget* root) {
    WheelCheck check;
    std::vector<QString>& faults = check.faults;
    std::vector<QWidget*> controls;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (qobject_cast<QScrollBar*>(w) || !w->isVisible() || w->hasFocus())
            continue;
        if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
            qobject_cast<QAbstractSlider*>(w))
            if (pageOf(w))
                controls.push_back(w);
    }
    check.controls = static_cast<int>(controls.size());
    for (QWidget* w : controls) {
        QAbstractScrollArea* page = pageOf(w);
        // This may scroll the page itself, so the position to compare with is read only
        // afterwards.
        if (auto* area = qobject_cast<QScrollArea*>(page))
            area->ensureWidgetVisible(w);
        drainEvents();
        QScrollBar* bar = page->verticalScrollBar();
        // Towards where the page can still go; a page with nowhere to go only keeps the value.
        const int delta = bar->value() < bar->maximum() ? -120 : 120;
        // A range of 0 to 0 means that the content fits, and standing still is then no fault.
        const bool canScroll = bar->maximum() > bar->minimum();
        const int before = bar->value();
        const QString value = valueOf(w);
        turnWheel(w, w->rect().center(), delta);
        drainEvents();
        if (valueOf(w) != value)
            faults.push_back(nameOf(w) + QStringLiteral(": the wheel changed ") + value +
                             QStringLiteral(" to ") + valueOf(w));
        if (canScroll && bar->value() == before)
            faults.push_back(nameOf(w) + QStringLiteral(": the page did not scroll"));
    }
    return check;
}

}  // namespace korvex::test
