#pragma once

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;

namespace korvex {

// Replaces the whole application with an error page when the view layer reports an error;
// "Try Again" builds a new child (a new application root, which starts again from the first
// screen).
class AppErrorBoundary : public QWidget {
    Q_OBJECT

public:
    using ChildFactory = std::function<QWidget*(AppErrorBoundary&)>;

    explicit AppErrorBoundary(ChildFactory makeChild, QWidget* parent = nullptr);
    ~AppErrorBoundary() override;

    // The boundary that view errors go to (the newest one alive), or nullptr.
    static AppErrorBoundary* current();

    // Takes an error reported by the view layer: logs it and shows the error page.
    void reportViewError(const QString& error, const QString& stackTrace = {});
    void tryAgain();

    bool showingError() const { return showingError_; }
    QWidget* child() const { return child_; }
    QString summary() const;

private:
    void showChild();
    void showErrorPage();

    ChildFactory makeChild_;
    QPointer<QWidget> child_;
    QWidget* errorPage_ = nullptr;
    QLabel* summaryLabel_ = nullptr;
    bool showingError_ = false;
    QString error_;
    AppErrorBoundary* previous_ = nullptr;
};

// The application object: an exception that escapes an event handler is caught here, never
// unwinding through Qt. One raised while a widget handled its event is a view error and goes to
// the error boundary; any other (timers, sockets, background completions) is logged as a
// platform error and counted as handled.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Routes a caught error as notify() would; for tests.
    static void routeError(QObject* receiver, const QString& error);
};

}  // namespace korvex
