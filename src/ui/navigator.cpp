/*
 * Keeps the pages of a stacked widget as a navigation stack whose last index is the top. Pushing
 * goes through build, which turns a failed factory into an error page, so push still has a widget
 * to add. Pops and replacements meet in leave, which marks the page, takes it out, schedules its
 * deletion and then answers its result handler. The mark lets isStillShown tell a departed page
 * from a covered one before deletion happens.
 */
#include "ui/navigator.h"

#include <QLabel>
#include <QVBoxLayout>
#include <exception>

#include "core/logging/app_logger.h"
#include "ui/responsive.h"

namespace korvex {

Navigator::Navigator(QWidget* parent) : QStackedWidget(parent) {}

QWidget* Navigator::build(const ScreenFactory& factory) {
    QString error;
    try {
        // A factory that returns null is handled like one that throws, with its own error text.
        if (QWidget* screen = factory()) return screen;
        error = QStringLiteral("no screen was built");
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = QStringLiteral("unknown error");
    }
    AppLogger::log("A screen failed to build", "APP", LogLevel::error, error.toStdString());
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    const int spacing = static_cast<int>(responsiveUtilsFor(this).mediumPadding());
    layout->setContentsMargins(spacing, spacing, spacing, spacing);
    auto* label = new QLabel(QStringLiteral("An error occurred: ") + error, page);
    label->setObjectName("buildErrorText");
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet("color: red;");
    layout->addWidget(label, 0, Qt::AlignCenter);
    emit buildFailed(error);
    return page;
}

QWidget* Navigator::push(const ScreenFactory& factory) {
    QWidget* screen = build(factory);
    addWidget(screen);
    setCurrentWidget(screen);
    return screen;
}

QWidget* Navigator::replaceTop(const ScreenFactory& factory) {
    QWidget* old = top();
    QWidget* screen = push(factory);
    // The new page is already on top when the old one's handler runs, and that handler receives an
    // empty result.
    if (old) leave(old, std::any());
    return screen;
}

bool Navigator::pop() { return popWithResult(std::any()); }

bool Navigator::popToRoot() {
    bool popped = false;
    while (pop()) popped = true;
    return popped;
}

QWidget* Navigator::pushForResult(const ScreenFactory& factory, ResultHandler onClosed) {
    QWidget* screen = push(factory);
    if (onClosed) resultHandlers_[screen] = std::move(onClosed);
    return screen;
}

bool Navigator::popWithResult(std::any result, QWidget* page) {
    if (count() <= 1) return false;
    QWidget* old = top();
    // A page that passes itself can close only itself: once another page covers it, the call
    // changes nothing and returns false.
    if (page && page != old) return false;
    leave(old, result);
    // The count is read again because the handler run by leave may have pushed a page, which then
    // stays the current one.
    setCurrentIndex(count() - 1);
    return true;
}

void Navigator::leave(QWidget* page, const std::any& result) {
    markLeaving(page);
    removeWidget(page);
    page->deleteLater();
    auto it = resultHandlers_.find(page);
    if (it == resultHandlers_.end()) return;
    // The handler is moved out and its entry erased before the call, so it can push or pop without
    // disturbing the map entry in use.
    ResultHandler handler = std::move(it->second);
    resultHandlers_.erase(it);
    if (handler) handler(result);
}

namespace {
constexpr const char* kLeavingProperty = "korvexLeaving";
}

void markLeaving(QWidget* page) {
    if (page) page->setProperty(kLeavingProperty, true);
}

bool isStillShown(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->property(kLeavingProperty).toBool()) return false;
    }
    return widget != nullptr;
}

QWidget* Navigator::top() const { return count() ? widget(count() - 1) : nullptr; }

}  // namespace korvex
