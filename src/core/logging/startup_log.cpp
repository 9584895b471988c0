/*
 * Keeps the trace path in one static string that doubles as the on/off switch: init() sets it once
 * the header has been written, and logStep() does nothing while it is empty. Each write opens and
 * closes the file itself, so no handle is held between steps.
 */
#include "core/logging/startup_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace korvex {

namespace {

QString& tracePath() {
    static QString path;
    return path;
}

bool writeTo(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode) {
    QFile file(path);
    if (!file.open(mode)) return false;
    return file.write(bytes) == bytes.size();
}

}  // namespace

void StartupLog::init() {
    // Without the application object there is no executable folder to ask for.
    if (QCoreApplication::instance() == nullptr) {
        turnOff();
        return;
    }
    init(QCoreApplication::applicationDirPath());
}

void StartupLog::init(const QString& folder) {
    // Turned off first, so that a failed second init() does not leave the trace on with the
    // earlier path.
    turnOff();
    if (folder.isEmpty()) return;
    const QString path = QDir(folder).filePath(kFileName);
    QByteArray header(kHeader);
    header.append('\n');
    if (writeTo(path, header, QIODevice::WriteOnly | QIODevice::Truncate)) tracePath() = path;
}

void StartupLog::logStep(std::string_view text) {
    const QString& path = tracePath();
    if (path.isEmpty()) return;
    QByteArray line(text.data(), qsizetype(text.size()));
    line.append('\n');
    writeTo(path, line, QIODevice::WriteOnly | QIODevice::Append);
}

bool StartupLog::isOn() { return !tracePath().isEmpty(); }

QString StartupLog::path() { return tracePath(); }

void StartupLog::turnOff() { tracePath().clear(); }

}  // namespace korvex
