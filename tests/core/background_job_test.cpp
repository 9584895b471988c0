/*
 * Runs small pieces of work through BackgroundJob and checks which signals come out, in what order
 * and on which thread. Each test starts a job, lets waitForBackgroundJobs() run until the jobs
 * have ended, and only then looks at the results. Work running on another thread shares atomics
 * with the test, and several tests use such a flag to hold the work at a known point instead of
 * relying on timing. Locals are captured by reference, so they have to outlive the wait.
 */
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/jobs/background_job.h"
#include "support/background_jobs.h"

namespace korvex {
namespace {

// Everything a job told, in order, as text.
struct Recorder {
    std::vector<std::string> events;
    // The lambdas are connected without a context object, so Qt calls them directly in the
    // emitting thread and does not disconnect them when the Recorder goes. The Recorder therefore
    // has to live until the job has ended. Tests attach it after start() has returned and still
    // expect the complete list, so they rely on no signal being sent before the starting thread
    // begins to wait.
    void attach(BackgroundJob* job) {
        QObject::connect(job, &BackgroundJob::progressChanged, [this](int done, int total) {
            events.push_back("progress " + std::to_string(done) + "/" + std::to_string(total));
        });
        QObject::connect(job, &BackgroundJob::succeeded, [this] { events.push_back("succeeded"); });
        QObject::connect(job, &BackgroundJob::failed, [this](const QString& e) {
            events.push_back("failed " + e.toStdString());
        });
        QObject::connect(job, &BackgroundJob::cancelled, [this] { events.push_back("cancelled"); });
        QObject::connect(job, &BackgroundJob::ended, [this] { events.push_back("ended"); });
    }
};

TEST(BackgroundJob, TellsOneOutcomeThenEnded) {
    // Each way for work to end maps to one outcome signal. An exception derived from
    // std::exception passes on its what() text, and anything else, such as the thrown 42, becomes
    // "unknown error". The second step(1, 3) changes nothing and so sends no signal: four calls
    // give three progress events.
    const struct {
        const char* name;
        BackgroundJob::Work work;
        std::vector<std::string> expected;
    } cases[] = {
        {"returns", [](JobControl&) {}, {"succeeded", "ended"}},
        {"throws", [](JobControl&) { throw std::runtime_error("disk on fire"); },
         {"failed disk on fire", "ended"}},
        {"throws something else", [](JobControl&) { throw 42; }, {"failed unknown error", "ended"}},
        {"stops itself", [](JobControl&) { throw JobCancelled(); }, {"cancelled", "ended"}},
        {"reports steps, repeats dropped",
         [](JobControl& job) {
             job.step(1, 3);
             job.step(1, 3);
             job.step(2, 3);
             job.setProgress(3, 3);
         },
         {"progress 1/3", "progress 2/3", "progress 3/3", "succeeded", "ended"}},
    };
    for (const auto& c : cases) {
        Recorder r;
        r.attach(BackgroundJob::start(c.work));
        ASSERT_TRUE(test::waitForBackgroundJobs()) << c.name;
        EXPECT_EQ(r.events, c.expected) << c.name;
    }
    EXPECT_EQ(BackgroundJob::runningCount(), 0);
}

TEST(BackgroundJob, RunsOffTheStartingThreadWithItsControlAsCurrent) {
    std::atomic<QThread*> ranOn{nullptr};
    std::atomic<bool> sawItsControl{false};
    BackgroundJob::start([&](JobControl& job) {
        ranOn = QThread::currentThread();
        // Comparing addresses shows that current() gives the very object passed to the work, not
        // an equal copy.
        sawItsControl = JobControl::current() == &job;
    });
    ASSERT_TRUE(test::waitForBackgroundJobs());
    EXPECT_NE(ranOn.load(), nullptr);
    EXPECT_NE(ranOn.load(), QThread::currentThread());
    EXPECT_TRUE(sawItsControl);
    EXPECT_EQ(JobControl::current(), nullptr);  // the starting thread runs no job
    JobControl::checkpoint();                     // and a checkpoint there does nothing
}

// The work waits for the starting thread's timer to tick while it runs: it can only end well
// when that thread's event loop keeps going during the work.
TEST(BackgroundJob, TheStartingThreadsEventLoopKeepsTickingWhileTheWorkRuns) {
    std::atomic<int> ticks{0};
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    std::atomic<bool> sawTicks{false};
    Recorder r;
    r.attach(BackgroundJob::start([&](JobControl&) {
        const int before = ticks.load();
        // If the event loop stood still, the ticks would never come. After 20 seconds the loop
        // gives up, so the test fails instead of hanging.
        QDeadlineTimer deadline(20000);
        while (ticks.load() < before + 5 && !deadline.hasExpired())
            QThread::yieldCurrentThread();
        sawTicks = ticks.load() >= before + 5;
    }));
    ASSERT_TRUE(test::waitForBackgroundJobs());
    EXPECT_TRUE(sawTicks);
    EXPECT_EQ(r.events, (std::vector<std::string>{"succeeded", "ended"}));
}

TEST(BackgroundJob, CancelStopsTheWorkAtItsNextCheckAndDropsALateResult) {
    for (const bool workChecks : {true, false}) {
        std::atomic<bool> cancelSeen{false};
        // Holds the work until cancel() has been called. Without it the work could finish first,
        // and there would be nothing left to cancel.
        std::atomic<bool> release{false};
        Recorder r;
        BackgroundJob* job = BackgroundJob::start([&](JobControl& control) {
            while (!release.load())
                QThread::yieldCurrentThread();
            cancelSeen = control.isCancelled();
            // In the first round the checkpoint ends the work by throwing. In the second the work
            // returns normally although it was cancelled, and that late success must not be
            // reported.
            if (workChecks)
                JobControl::checkpoint();
        });
        r.attach(job);
        job->cancel();
        EXPECT_TRUE(job->isCancelled());
        release = true;
        ASSERT_TRUE(test::waitForBackgroundJobs());
        EXPECT_TRUE(cancelSeen);
        // Whether the work noticed or returned anyway, the outcome is a cancel.
        EXPECT_EQ(r.events, (std::vector<std::string>{"cancelled", "ended"})) << workChecks;
    }
}

TEST(BackgroundJob, AnOwnerGoneMidWorkCancelsIt) {
    std::atomic<bool> release{false};
    Recorder r;
    auto* owner = new QObject;
    BackgroundJob* job = BackgroundJob::start([&](JobControl& control) {
        // release stays false until the wait is over, so the loop can only end through the cancel
        // that deleting the owner sets off.
        while (!release.load() && !control.isCancelled())
            QThread::yieldCurrentThread();
        control.throwIfCancelled();
    });
    r.attach(job);
    job->cancelWhenDestroyed(owner);
    delete owner;
    ASSERT_TRUE(test::waitForBackgroundJobs());
    release = true;
    EXPECT_EQ(r.events, (std::vector<std::string>{"cancelled", "ended"}));
}

}  // namespace
}  // namespace korvex
