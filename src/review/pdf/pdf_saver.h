#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace korvex {

class BackgroundJob;

// The outcome of one save: the path written, nothing after a cancel, or the reason it failed.
struct PdfSaveResult {
    std::optional<QString> path;
    QString error;
    bool failed() const { return !error.isEmpty(); }
    bool cancelled() const { return !failed() && !path; }
};

// The one place where a finished PDF report reaches the disk: a save dialog ("Save PDF Report",
// the suggested name as given, the downloads folder when it exists, only "pdf" files), then an
// atomic write on a worker, so a failed write leaves any file of that name as it was and reports
// why. `done` comes once the file is committed (or the write failed), on the calling thread.
class PdfSaver {
public:
    static constexpr const char* kDialogTitle = "Save PDF Report";

    static void save(const QByteArray& bytes, const QString& suggestedName,
                     std::function<void(PdfSaveResult)> done, QWidget* host = nullptr);

    // A report as a builder returns it: the document and the name to offer.
    struct Built {
        QByteArray bytes;
        QString suggestedName;
    };
    // Builds a report on a worker thread, then offers it to the save dialog. `build` runs off the
    // window's thread: it owns what it reads (capture by value), draws on QImage and QPdfWriter
    // only, and may report its steps through JobControl::current(). With a host, the window
    // shows the build's progress with "Cancel", and a host closed mid-build cancels it. Every
    // failure (the builder throwing, an empty document, the write) reaches `failed` with its
    // reason; a cancel (of the build or of the dialog) says nothing and writes nothing; `saved`
    // hears the path only once the file is on disk. Returns the running job.
    static BackgroundJob* buildAndSave(std::function<Built()> build,
                                       std::function<void(const QString& error)> failed,
                                       QWidget* host = nullptr,
                                       std::function<void(const QString& path)> saved = {});
};

}  // namespace korvex
