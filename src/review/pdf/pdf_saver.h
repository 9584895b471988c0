#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace korvex {

// The outcome of one save: the path written, nothing after a cancel, or the reason it failed.
struct PdfSaveResult {
    std::optional<QString> path;
    QString error;
    bool failed() const { return !error.isEmpty(); }
    bool cancelled() const { return !failed() && !path; }
};

// The one place where a finished PDF report reaches the disk: a save dialog ("Save PDF Report",
// the suggested name as given, the downloads folder when it exists, only "pdf" files), then an
// atomic write, so a failed write leaves any file of that name as it was and reports why.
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
    // Builds a report and offers it to the save dialog. Every failure (the builder throwing, an
    // empty document, the write) reaches `failed` with its reason; nothing is thrown from here,
    // and a cancel or a saved file says nothing.
    static void buildAndSave(const std::function<Built()>& build,
                             const std::function<void(const QString& error)>& failed,
                             QWidget* host = nullptr);
};

}  // namespace korvex
