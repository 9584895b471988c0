#include "support/test_support.h"

#include <QCoreApplication>
#include <QTest>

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
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

TempFolder::TempFolder() { dir_.setAutoRemove(true); }

std::string TempFolder::path(const std::string& name) const {
    if (name.empty()) return dir_.path().toStdString();
    return dir_.filePath(QString::fromStdString(name)).toStdString();
}

}  // namespace korvex::test
