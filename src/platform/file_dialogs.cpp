/*
 * Asks for files and folders through Qt's dialogs, writes files so that a failure spares the old
 * content, and offers files to share by saving copies. The share runs as a chain: shareNext takes
 * one path, asks fileDialogs() for a target, writes the copy and calls itself from the answer
 * until the list is empty or a step ends it. A ShareState held by the callbacks carries the
 * progress. Both the dialogs and the share sheet can be replaced by an override, which is looked
 * up at each call.
 */
#include "platform/file_dialogs.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <memory>

#include "platform/user_folders.h"

namespace korvex {

namespace {

// The extensions {"pdf", "csv"} give "PDF/CSV (*.pdf *.csv)"; an empty list gives an empty filter,
// which hides no file.
QString filterText(const QStringList& extensions) {
    if (extensions.isEmpty())
        return {};
    QStringList patterns;
    for (const QString& ext : extensions)
        patterns << QStringLiteral("*.") + ext;
    return QStringLiteral("%1 (%2)").arg(extensions.join(QLatin1Char('/')).toUpper(),
                                         patterns.join(QLatin1Char(' ')));
}

// A name without a folder goes out alone, which leaves the folder to the dialog.
QString startPath(const FileDialogRequest& request) {
    if (request.startFolder.isEmpty())
        return request.suggestedName;
    if (request.suggestedName.isEmpty())
        return request.startFolder;
    return request.startFolder + QLatin1Char('/') + request.suggestedName;
}

// The holder is returned by reference, so the setter assigns to the same pointer that
// fileDialogs() reads.
std::shared_ptr<FileDialogs>& dialogsOverride() {
    static std::shared_ptr<FileDialogs> value;
    return value;
}

std::shared_ptr<ShareSheet>& shareOverride() {
    static std::shared_ptr<ShareSheet> value;
    return value;
}

}  // namespace

// The Qt call blocks until the user has answered, so `done` runs before this returns. With the
// single filter "csv", "report" becomes "report.csv" and "report.v2" becomes "report.v2.csv",
// while "report.CSV" stays.
void QtFileDialogs::saveFile(QWidget* host, const FileDialogRequest& request,
                             std::function<void(std::optional<QString>)> done) {
    QString path = QFileDialog::getSaveFileName(host, request.title, startPath(request),
                                                filterText(request.filterExtensions));
    if (path.isEmpty()) {
        done(std::nullopt);
        return;
    }
    // The dialog leaves the extension to the user; a filter of one type adds it when missing.
    if (request.filterExtensions.size() == 1 &&
        QFileInfo(path).suffix().compare(request.filterExtensions.front(), Qt::CaseInsensitive) !=
            0)
        path += QLatin1Char('.') + request.filterExtensions.front();
    done(path);
}

void QtFileDialogs::openFiles(QWidget* host, const FileDialogRequest& request,
                              std::function<void(QStringList)> done) {
    done(QFileDialog::getOpenFileNames(host, request.title, request.startFolder,
                                       filterText(request.filterExtensions)));
}

void QtFileDialogs::pickFolder(QWidget* host, const FileDialogRequest& request,
                               std::function<void(std::optional<QString>)> done) {
    const QString folder =
        QFileDialog::getExistingDirectory(host, request.title, request.startFolder);
    if (folder.isEmpty())
        done(std::nullopt);
    else
        done(folder);
}

// The reference does not keep an override alive: fetch it anew for each use rather than storing it
// across setFileDialogsOverride.
FileDialogs& fileDialogs() {
    if (dialogsOverride())
        return *dialogsOverride();
    static QtFileDialogs qtDialogs;
    return qtDialogs;
}

void setFileDialogsOverride(std::shared_ptr<FileDialogs> dialogs) {
    dialogsOverride() = std::move(dialogs);
}

// QSaveFile collects the bytes in a temporary file, and only commit() puts them in place of
// `path`.
QString writeFileAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        // The reason is read before cancelWriting, which sets an error text of its own.
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

namespace {

// One file after another; the first dismissal ends the whole share.
struct ShareState {
    QStringList remaining;
    ShareResult result;
    std::function<void(ShareResult)> done;
    // Becomes null when the widget is destroyed between two dialogs, so the next dialog gets no
    // parent instead of a dangling one.
    QPointer<QWidget> host;
};

// Takes the callback out of the state before calling it, so a second finish of the same share does
// nothing.
void finishShare(const std::shared_ptr<ShareState>& state, ShareStatus status) {
    state->result.status = status;
    auto done = std::move(state->done);
    state->done = nullptr;
    if (done)
        done(state->result);
}

void shareNext(const std::shared_ptr<ShareState>& state) {
    // Also met at once for an empty list of paths: success, with no dialog shown and nothing
    // saved.
    if (state->remaining.isEmpty()) {
        finishShare(state, ShareStatus::success);
        return;
    }
    const QString source = state->remaining.takeFirst();
    FileDialogRequest request;
    request.title = QStringLiteral("Save a copy to share");
    request.startFolder = downloadsFolder().value_or(QString());
    request.suggestedName = QFileInfo(source).fileName();
    const QString suffix = QFileInfo(source).suffix();
    // A file without a suffix gets no filter, so the save dialog adds no extension to the chosen
    // name.
    if (!suffix.isEmpty())
        request.filterExtensions = {suffix};
    fileDialogs().saveFile(state->host, request, [state, source](std::optional<QString> target) {
        if (!target) {
            // Dismissing the second of three dialogs still reports success, with one saved path;
            // the third file is not offered.
            finishShare(state, state->result.savedPaths.isEmpty() ? ShareStatus::dismissed
                                                                  : ShareStatus::success);
            return;
        }
        QFile in(source);
        QString error;
        if (!in.open(QIODevice::ReadOnly))
            error = in.errorString();
        else
            error = writeFileAtomically(*target, in.readAll());
        // A failed copy ends the share, but copies written earlier stay listed in savedPaths.
        if (!error.isEmpty()) {
            state->result.error = error;
            finishShare(state, ShareStatus::unavailable);
            return;
        }
        state->result.savedPaths << *target;
        shareNext(state);
    });
}

}  // namespace

void DesktopShareSheet::shareFiles(QWidget* host, const QStringList& paths, const QString&,
                                   std::function<void(ShareResult)> done) {
    auto state = std::make_shared<ShareState>();
    state->remaining = paths;
    state->done = std::move(done);
    state->host = host;
    shareNext(state);
}

ShareSheet& shareSheet() {
    if (shareOverride())
        return *shareOverride();
    static DesktopShareSheet desktop;
    return desktop;
}

void setShareSheetOverride(std::shared_ptr<ShareSheet> sheet) {
    shareOverride() = std::move(sheet);
}

}  // namespace korvex
