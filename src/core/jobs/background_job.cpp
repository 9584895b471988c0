/*
 * Runs a piece of work on its own thread and reports the outcome on the thread that started it.
 * The worker only records how the work ended, in flags and an error text; finish, queued to the
 * job's thread, reads them after the worker has ended, emits the outcome and schedules the
 * deletion.
 */
#include "core/jobs/background_job.h"

#include <QCoreApplication>
#include <QThread>

namespace korvex {

namespace {

thread_local JobControl* currentJob = nullptr;
std::atomic<int> running{0};

}  // namespace

void JobControl::setProgress(int done, int total) {
    // Both numbers share one value so they're compared and replaced in a single atomic step: 3 of
    // 10 becomes 10 * 2^32 + 3. The unsigned cast keeps a negative done from spilling into the
    // total's half.
    const long long packed = (static_cast<long long>(total) << 32) | static_cast<unsigned>(done);
    if (lastProgress_.exchange(packed) == packed)
        return;
    if (sink_)
        sink_(done, total);
}

JobControl* JobControl::current() {
    return currentJob;
}

JobControl::Scope::Scope(JobControl* job) : previous_(currentJob) {
    currentJob = job;
}

// Restoring the earlier job rather than null lets scopes nest.
JobControl::Scope::~Scope() {
    currentJob = previous_;
}

BackgroundJob::BackgroundJob(Work work)
    : work_(std::move(work)),
      control_([this](int done, int total) { emit progressChanged(done, total); }) {}

BackgroundJob::~BackgroundJob() {
    // The worker uses this object's members, so it must have ended before they are destroyed.
    if (thread_ && thread_->isRunning()) {
        control_.cancel();
        thread_->wait();
    }
}

BackgroundJob* BackgroundJob::start(Work work) {
    auto* job = new BackgroundJob(std::move(work));
    job->running_ = true;
    ++running;
    job->thread_ = QThread::create([job] {
        JobControl::Scope scope(&job->control_);
        try {
            job->work_(job->control_);
        } catch (const JobCancelled&) {
            job->cancelledWork_ = true;
        } catch (const std::exception& e) {
            job->failedWork_ = true;
            job->error_ = QString::fromUtf8(e.what());
        } catch (...) {
            job->failedWork_ = true;
            job->error_ = QStringLiteral("unknown error");
        }
    });
    job->thread_->setParent(job);
    // `finished` is emitted on the worker; the job lives on the starting thread, so its outcome
    // is told there, after the work's last write is visible.
    connect(job->thread_, &QThread::finished, job, &BackgroundJob::finish, Qt::QueuedConnection);
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, job, [job] {
            job->control_.cancel();
            job->thread_->wait();
        });
    job->thread_->start();
    return job;
}

void BackgroundJob::cancel() {
    control_.cancel();
}

void BackgroundJob::cancelWhenDestroyed(QObject* owner) {
    if (owner)
        connect(owner, &QObject::destroyed, this, [this] { cancel(); });
}

int BackgroundJob::runningCount() {
    return running.load();
}

void BackgroundJob::finish() {
    if (!running_)
        return;
    thread_->wait();
    running_ = false;
    work_ = nullptr;  // what the work captured goes now, on this thread
    // Cancel is tested first, so one that arrives after the work returned or failed still wins.
    if (cancelledWork_ || control_.isCancelled())
        emit cancelled();
    else if (failedWork_)
        emit failed(error_);
    else
        emit succeeded();
    emit ended();
    // Lowered after ended, so directly connected handlers have run by the time the count drops.
    --running;
    deleteLater();
}

}  // namespace korvex
