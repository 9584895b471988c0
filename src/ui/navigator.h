#pragma once

#include <QPointer>
#include <QStackedWidget>
#include <any>
#include <functional>
#include <map>

namespace korvex {

// A stack of full-window screens: the top one is shown. Screens are owned by the navigator and
// deleted when they leave the stack.
class Navigator : public QStackedWidget {
    Q_OBJECT

public:
    using ScreenFactory = std::function<QWidget*()>;
    // Gets what a page answered when it left the stack: the value given to popWithResult, or
    // an empty std::any when it left any other way (back, replaced).
    using ResultHandler = std::function<void(const std::any&)>;

    explicit Navigator(QWidget* parent = nullptr);

    // Builds a screen and shows it on top. A factory that throws leaves a centred red
    // "An error occurred: <error>" in its place and reports the error through buildFailed.
    QWidget* push(const ScreenFactory& factory);
    // Replaces the top screen (or pushes onto an empty stack).
    QWidget* replaceTop(const ScreenFactory& factory);
    // Removes the top screen; the last screen stays. A page pushed for a result answers nothing.
    bool pop();
    // Removes every page above the bottom one, top first; false when there was none.
    bool popToRoot();
    // Builds a page on top whose answer goes to `onClosed` when it leaves the stack.
    QWidget* pushForResult(const ScreenFactory& factory, ResultHandler onClosed);
    // Removes the top page (when it is `page`, if given) and hands `result` to whoever pushed it.
    bool popWithResult(std::any result, QWidget* page = nullptr);
    QWidget* top() const;
    int depth() const { return count(); }

signals:
    void buildFailed(const QString& error);

private:
    QWidget* build(const ScreenFactory& factory);
    void leave(QWidget* page, const std::any& result);

    std::map<QWidget*, ResultHandler> resultHandlers_;
};

// Whether a widget is still on screen in the sense the screens use after a wait: it exists and
// neither it nor a widget holding it has left the navigator (a page covered by another page is
// still shown). Work that finishes after its screen left ends quietly.
bool isStillShown(const QWidget* widget);
// Marks a page as gone for isStillShown (the navigator does it for the pages it removes).
void markLeaving(QWidget* page);

}  // namespace korvex
