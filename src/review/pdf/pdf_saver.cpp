#include "review/pdf/pdf_saver.h"

#include <QDebug>
#include <exception>
#include <stdexcept>

#include "platform/file_dialogs.h"
#include "platform/user_folders.h"

namespace korvex {

void PdfSaver::save(const QByteArray& bytes, const QString& suggestedName,
                    std::function<void(PdfSaveResult)> done, QWidget* host) {
    FileDialogRequest request;
    request.title = QString::fromLatin1(kDialogTitle);
    request.startFolder = downloadsFolder().value_or(QString());
    request.suggestedName = suggestedName;
    request.filterExtensions = {QStringLiteral("pdf")};
    fileDialogs().saveFile(host, request,
                           [bytes, done = std::move(done)](std::optional<QString> path) {
                               if (!path || path->isEmpty()) {
                                   done(PdfSaveResult{});
                                   return;
                               }
                               const QString error = writeFileAtomically(*path, bytes);
                               if (!error.isEmpty()) {
                                   done(PdfSaveResult{.path = std::nullopt, .error = error});
                                   return;
                               }
                               qDebug().noquote() << "PDF saved to:" << *path;
                               done(PdfSaveResult{.path = *path, .error = {}});
                           });
}

void PdfSaver::buildAndSave(const std::function<Built()>& build,
                            const std::function<void(const QString&)>& failed, QWidget* host) {
    const auto fail = [failed](const QString& error) {
        if (failed)
            failed(error);
    };
    Built report;
    try {
        report = build();
        if (report.bytes.isEmpty())
            throw std::runtime_error("the PDF document could not be written");
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
        return;
    } catch (...) {
        fail(QStringLiteral("unknown error"));
        return;
    }
    save(
        report.bytes, report.suggestedName,
        [fail](const PdfSaveResult& saved) {
            if (saved.failed())
                fail(saved.error);
        },
        host);
}

}  // namespace korvex
