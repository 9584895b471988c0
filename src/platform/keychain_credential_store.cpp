/*
 * Turns QtKeychain's asynchronous jobs into calls that answer once with a SecretResult. Each
 * public method builds the job for its operation, sets the key and any text, and hands it to
 * run(). There the job's finished signal and a timeout timer share one Pending record: whichever
 * comes first delivers the answer, and the other finds it completed. The timer needs a running Qt
 * event loop in the calling thread.
 */
#include "platform/keychain_credential_store.h"

#include <QTimer>
#include <memory>
#include <qt6keychain/keychain.h>

#include "core/logging/app_logger.h"

namespace korvex {

namespace {

enum class Kind { read, write, remove };

std::string failureText(const QKeychain::Job& job) {
    return "Protected storage failed: " + job.errorString().toStdString();
}

// A missing entry is a success for read and remove. Such a read gives ok = true with found =
// false, so callers must test found before they use value. For a write the same code is a failure.
SecretResult resultOf(Kind kind, QKeychain::Job& job) {
    SecretResult result;
    const auto error = job.error();
    if (error == QKeychain::NoError) {
        result.ok = true;
        if (kind == Kind::read) {
            result.found = true;
            // The cast holds because readSecret() pairs Kind::read with a ReadPasswordJob; any new
            // caller of run() must keep kind and job type matched.
            result.value = static_cast<QKeychain::ReadPasswordJob&>(job).textData().toStdString();
        }
    } else if (error == QKeychain::EntryNotFound && kind != Kind::write) {
        result.ok = true;  // nothing stored, or nothing left to delete
    } else {
        result.error = failureText(job);
    }
    return result;
}

// Runs one keyring job; exactly one of its answer or the timeout completes the call.
void run(Kind kind, QKeychain::Job* job, std::chrono::milliseconds timeout,
         CredentialStore::Done done) {
    // Both handlers hold this record through a shared_ptr, so it outlives run(). The flag is set
    // before done runs, so a callback that re-enters the event loop cannot be answered twice.
    // Exceptions end here instead of passing through Qt's signal delivery.
    struct Pending {
        CredentialStore::Done done;
        bool completed = false;
        void complete(const SecretResult& result) {
            if (completed) return;
            completed = true;
            try {
                if (done) done(result);
            } catch (const std::exception& e) {
                AppLogger::logError(std::string("Credential callback failed: ") + e.what(),
                                    "Keychain");
            } catch (...) {
                AppLogger::logError("Credential callback failed", "Keychain");
            }
        }
    };
    auto pending = std::make_shared<Pending>();
    pending->done = std::move(done);

    // The job deletes itself after finished, which is why no caller keeps or frees the pointer.
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QObject::connect(job, &QKeychain::Job::finished, job, [kind, pending](QKeychain::Job* j) {
        pending->complete(resultOf(kind, *j));
    });
    auto* timer = new QTimer(job);
    timer->setSingleShot(true);
    timer->setInterval(timeout);
    // The timer lives with the job, but a job that never answers is never deleted; the timer's
    // completion must not need the job.
    QObject::connect(timer, &QTimer::timeout, [pending] {
        SecretResult result;
        result.error = "Protected storage failed: no answer from the keyring";
        pending->complete(result);
    });
    // Started first, so the limit covers the whole run of the job.
    timer->start();
    job->start();
}

}  // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service,
                                                 std::chrono::milliseconds timeout)
    : service_(std::move(service)), timeout_(timeout) {}

void KeychainCredentialStore::readSecret(const std::string& key, Done done) {
    auto* job = new QKeychain::ReadPasswordJob(service_);
    job->setKey(QString::fromStdString(key));
    run(Kind::read, job, timeout_, std::move(done));
}

void KeychainCredentialStore::writeSecret(const std::string& key, const std::string& secret,
                                          Done done) {
    auto* job = new QKeychain::WritePasswordJob(service_);
    job->setKey(QString::fromStdString(key));
    job->setTextData(QString::fromStdString(secret));
    run(Kind::write, job, timeout_, std::move(done));
}

void KeychainCredentialStore::deleteSecret(const std::string& key, Done done) {
    auto* job = new QKeychain::DeletePasswordJob(service_);
    job->setKey(QString::fromStdString(key));
    run(Kind::remove, job, timeout_, std::move(done));
}

}  // namespace korvex
