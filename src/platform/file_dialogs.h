#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace korvex {

// What a save or open dialog is asked for. An empty startFolder lets the dialog pick its own;
// filterExtensions lists extensions without the dot ("pdf", "csv"); empty: any file.
struct FileDialogRequest {
    QString title;
    QString startFolder;
    QString suggestedName;  // save dialogs only
    QStringList filterExtensions;
};

// The platform's file dialogs. Each answers exactly once; nullopt / an empty list is a cancel.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    virtual void saveFile(QWidget* host, const FileDialogRequest& request,
                          std::function<void(std::optional<QString>)> done) = 0;
    virtual void openFiles(QWidget* host, const FileDialogRequest& request,
                           std::function<void(QStringList)> done) = 0;
    virtual void pickFolder(QWidget* host, const FileDialogRequest& request,
                            std::function<void(std::optional<QString>)> done) = 0;
};

class QtFileDialogs : public FileDialogs {
public:
    void saveFile(QWidget* host, const FileDialogRequest& request,
                  std::function<void(std::optional<QString>)> done) override;
    void openFiles(QWidget* host, const FileDialogRequest& request,
                   std::function<void(QStringList)> done) override;
    void pickFolder(QWidget* host, const FileDialogRequest& request,
                    std::function<void(std::optional<QString>)> done) override;
};

// The program's file dialogs (Qt's unless a test installs fakes). Never null.
FileDialogs& fileDialogs();
void setFileDialogsOverride(std::shared_ptr<FileDialogs> dialogs);  // null: Qt's again

// Result of offering files to share.
enum class ShareStatus { success, dismissed, unavailable };
struct ShareResult {
    ShareStatus status = ShareStatus::dismissed;
    QStringList savedPaths;  // where copies were written (desktop form)
    QString error;           // set when a copy could not be written
};

// The system share sheet. The desktop has none: the desktop form asks where to save a copy of
// each file (title "Save a copy to share", the file's own name, the downloads folder when it
// exists) and writes it through QSaveFile; dismissing the dialog is dismissing the sheet. It
// opens no other program.
class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    virtual void shareFiles(QWidget* host, const QStringList& paths, const QString& subject,
                            std::function<void(ShareResult)> done) = 0;
};

class DesktopShareSheet : public ShareSheet {
public:
    void shareFiles(QWidget* host, const QStringList& paths, const QString& subject,
                    std::function<void(ShareResult)> done) override;
};

ShareSheet& shareSheet();
void setShareSheetOverride(std::shared_ptr<ShareSheet> sheet);  // null: the desktop form again

// Writes bytes to path through QSaveFile (an existing file survives a failure). Empty string on
// success, else the reason.
QString writeFileAtomically(const QString& path, const QByteArray& bytes);

}  // namespace korvex
