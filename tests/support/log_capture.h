#pragma once

#include <QFile>
#include <QString>
#include <string>

#include "core/logging/app_logger.h"
#include "support/test_support.h"

namespace korvex::test {

// Points the program log at a fresh folder for the fixture's lifetime and reads back what was
// written there.
class LogCapture {
public:
    LogCapture() : previous_(AppLogger::documentsFolderOverride()) {
        AppLogger::setDocumentsFolder(folder());
    }
    ~LogCapture() { AppLogger::setDocumentsFolder(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QString folder() const { return QString::fromStdString(dir_.path()); }
    QString path(const char* name) const { return folder() + '/' + name; }

    // The whole file once every queued entry is written; empty when the file does not exist.
    std::string read(const char* name = "app.log") const {
        AppLogger::waitForIdle();
        QFile file(path(name));
        if (!file.open(QIODevice::ReadOnly)) return {};
        return file.readAll().toStdString();
    }

private:
    TempFolder dir_;
    QString previous_;
};

}  // namespace korvex::test
