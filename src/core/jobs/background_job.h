#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>

class QThread;

namespace korvex {

// Thrown by a job's work when it notices a cancel; the runner tells it as a cancel, not a failure.
class JobCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

// What a long piece of work sees of its job: whether it was cancelled and where to report how far
// it got. Safe to use from the worker while the window's thread cancels or reads the progress.
class JobControl {
public:
    using ProgressSink = std::function<void(int done, int total)>;

    JobControl() = default;
    explicit JobControl(ProgressSink sink) : sink_(std::move(sink)) {}

    void cancel() { cancelled_.store(true); }
    bool isCancelled() const { return cancelled_.load(); }
    // Ends the work at this point when it was cancelled.
    void throwIfCancelled() const {
        if (isCancelled())
            throw JobCancelled();
    }
    // `done` of `total` steps; a total of 0 says the amount of work is not known. Reported only
    // when it changes, so a tight loop may call it freely.
    void setProgress(int done, int total);
    // throwIfCancelled, then setProgress.
    void step(int done, int total) {
        throwIfCancelled();
        setProgress(done, total);
    }

    // The job the calling thread runs, or null: lets shared code deep inside a build (the PDF
    // page kit) check for a cancel without every builder passing the job along.
    static JobControl* current();
    // Cancels the current thread's work here when its job was cancelled; nothing without a job.
    static void checkpoint() {
        if (JobControl* job = current())
            job->throwIfCancelled();
    }
    // Makes `job` the calling thread's current job for the scope's lifetime.
    class Scope {
    public:
        explicit Scope(JobControl* job);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        JobControl* previous_;
    };

private:
    std::atomic<bool> cancelled_{false};
    std::atomic<long long> lastProgress_{-1};
    ProgressSink sink_;
};

// One piece of long work (a report build, an export) on a thread of its own, so the window's
// event loop keeps running. Its signals arrive on the thread that started it, in this order:
// any number of progressChanged, then exactly one of succeeded / failed / cancelled, then ended.
// The work gets the job's control for progress and cancel; an exception from it is a failure
// with the exception's text (JobCancelled: a cancel). The work must not touch widgets, QPixmap
// or a database connection of another thread: it opens what it needs itself.
//
// The job deletes itself after `ended`. A job still running when the application quits is
// cancelled and waited for, so no thread outlives the program's objects.
class BackgroundJob : public QObject {
    Q_OBJECT
public:
    using Work = std::function<void(JobControl&)>;

    // Starts `work` now. The job has no parent: connect to its signals with a receiver that
    // may go away, and see cancelWhenDestroyed.
    static BackgroundJob* start(Work work);

    // Asks the work to stop at its next check; the outcome is then `cancelled`, whatever the work
    // returns. Also drops an outcome that is already on its way.
    void cancel();
    bool isCancelled() const { return control_.isCancelled(); }
    bool isRunning() const { return running_; }
    // Cancels the job when `owner` goes away (a screen closed mid-build).
    void cancelWhenDestroyed(QObject* owner);

    // How many jobs run now, across the program (tests wait for 0).
    static int runningCount();

signals:
    void progressChanged(int done, int total);
    void succeeded();
    void failed(const QString& error);
    void cancelled();
    void ended();

private:
    explicit BackgroundJob(Work work);
    ~BackgroundJob() override;
    void finish();

    Work work_;
    JobControl control_;
    QThread* thread_ = nullptr;
    QString error_;
    bool failedWork_ = false;
    bool cancelledWork_ = false;
    bool running_ = false;
};

}  // namespace korvex
