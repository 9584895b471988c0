/*
 * Takes a report from a builder function to a file the user picks. buildAndSave runs the builder
 * as one background job and, when that succeeds, hands the bytes to save, which asks for a path
 * and writes them in a second job. Results pass between worker and handlers through shared
 * pointers, filled by the worker and read once its job has reported back. Both functions return
 * before the file exists, so callers learn the outcome from their callbacks.
 */
#include "review/pdf/pdf_saver.h"

#include <QDebug>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <stdexcept>

#include "core/jobs/background_job.h"
#include "platform/file_dialogs.h"
#include "platform/user_folders.h"
#include "ui/job_progress_panel.h"

namespace korvex {

void PdfSaver::save(const QByteArray& bytes, const QString& suggestedName,
                    std::function<void(PdfSaveResult)> done, QWidget* host) {
    FileDialogRequest request;
    request.title = QString::fromLatin1(kDialogTitle);
    request.startFolder = downloadsFolder().value_or(QString());
    request.suggestedName = suggestedName;
    request.filterExtensions = {QStringLiteral("pdf")};
    fileDialogs().saveFile(
        host, request, [bytes, done = std::move(done)](std::optional<QString> path) {
            if (!path || path->isEmpty()) {
                // A default result has neither path nor error, which is what
                // PdfSaveResult::cancelled() tests for.
                done(PdfSaveResult{});
                return;
            }
            // Writing and syncing a long report takes a while on a busy disk: on a worker.
            auto error = std::make_shared<QString>();
            BackgroundJob* write = BackgroundJob::start([bytes, path = *path, error](JobControl&) {
                *error = writeFileAtomically(path, bytes);
            });
            // The write reports trouble as text in `error` rather than by throwing, so this one
            // handler tells success from failure by whether the text is empty.
            QObject::connect(write, &BackgroundJob::ended, write, [path = *path, error, done] {
                if (!error->isEmpty()) {
                    done(PdfSaveResult{.path = std::nullopt, .error = *error});
                    return;
                }
                qDebug().noquote() << "PDF saved to:" << path;
                done(PdfSaveResult{.path = path, .error = {}});
            });
        });
}

BackgroundJob* PdfSaver::buildAndSave(std::function<Built()> build,
                                      std::function<void(const QString&)> failed, QWidget* host,
                                      std::function<void(const QString&)> saved) {
    auto report = std::make_shared<Built>();
    BackgroundJob* job = BackgroundJob::start([build = std::move(build), report](JobControl&) {
        *report = build();
        // Throwing turns an empty document into the job's failure, so the save dialog does not
        // open for it.
        if (report->bytes.isEmpty())
            throw std::runtime_error("the PDF document could not be written");
    });
    // A null `window` alone could mean that no host was given or that it has been destroyed; this
    // flag tells the two apart when the build is done.
    const bool hosted = host != nullptr;
    const QPointer<QWidget> window(host);
    job->cancelWhenDestroyed(host);
    showJobProgress(host, job, QString::fromUtf8(kPdfProgressTitle));
    QObject::connect(job, &BackgroundJob::failed, job, [failed](const QString& error) {
        if (failed)
            failed(error);
    });
    QObject::connect(job, &BackgroundJob::succeeded, job,
                     [report, hosted, window, failed, saved = std::move(saved)] {
                         if (hosted && !window)
                             return;  // the screen that asked is gone
                         save(
                             report->bytes, report->suggestedName,
                             [failed, saved](const PdfSaveResult& result) {
                                 // A cancelled dialog matches neither branch, so no callback is
                                 // called.
                                 if (result.failed()) {
                                     if (failed)
                                         failed(result.error);
                                 } else if (result.path && saved) {
                                     saved(*result.path);
                                 }
                             },
                             window.data());
                     });
    // This job covers the build only; the later write has its own, so cancelling this one does not
    // stop a write.
    return job;
}

}  // namespace korvex
