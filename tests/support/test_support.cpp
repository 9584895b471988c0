/*
 * Helpers that let a test wait on the Qt event loop, hold its slow timers back, and take paths in
 * a scratch folder. The waits end as soon as their condition holds.
 */
#include "support/test_support.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include "core/jobs/background_job.h"
#include "support/background_jobs.h"

namespace korvex::test {

bool waitUntil(const std::function<bool()>& pred, int timeoutMs) {
    return QTest::qWaitFor(pred, timeoutMs);
}

bool waitForBackgroundJobs(int timeoutMs) {
    return waitUntil([] { return BackgroundJob::runningCount() == 0; }, timeoutMs);
}

void drainEvents() {
    // A handled event can post new ones, so one pass is not enough; five rounds also bound the
    // work when events keep coming.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

HeldTimers::HeldTimers(int fromMs) : fromMs_(fromMs) {
    // The application's filter sees every event of the main thread, timer events included.
    QCoreApplication::instance()->installEventFilter(this);
}

HeldTimers::~HeldTimers() {
    QCoreApplication::instance()->removeEventFilter(this);
}

bool HeldTimers::eventFilter(QObject* watched, QEvent* event) {
    // With fromMs_ at 1000, a QTimer of 1000 ms is swallowed and one of 999 ms fires.
    if (event->type() == QEvent::Timer)
        if (auto* timer = qobject_cast<QTimer*>(watched); timer && timer->interval() >= fromMs_)
            return true;
    return QObject::eventFilter(watched, event);
}

TempFolder::TempFolder() { dir_.setAutoRemove(true); }

std::string TempFolder::path(const std::string& name) const {
    if (name.empty()) return dir_.path().toStdString();
    return dir_.filePath(QString::fromStdString(name)).toStdString();
}

}  // namespace korvex::test
