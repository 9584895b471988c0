#pragma once

#include <QStackedWidget>
#include <functional>

namespace korvex {

// A stack of full-window screens: the top one is shown. Screens are owned by the navigator and
// deleted when they leave the stack.
class Navigator : public QStackedWidget {
    Q_OBJECT

public:
    using ScreenFactory = std::function<QWidget*()>;

    explicit Navigator(QWidget* parent = nullptr);

    // Builds a screen and shows it on top. A factory that throws leaves a centred red
    // "An error occurred: <error>" in its place and reports the error through buildFailed.
    QWidget* push(const ScreenFactory& factory);
    // Replaces the top screen (or pushes onto an empty stack).
    QWidget* replaceTop(const ScreenFactory& factory);
    // Removes the top screen; the last screen stays.
    bool pop();
    QWidget* top() const;
    int depth() const { return count(); }

signals:
    void buildFailed(const QString& error);

private:
    QWidget* build(const ScreenFactory& factory);
};

}  // namespace korvex
