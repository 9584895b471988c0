#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <filesystem>
#include <string>
#include <system_error>

namespace korvex::test {

// A runtime folder (XDG_RUNTIME_DIR) of this process's own, when none is set. Without one the
// sound server's client, which the speech engine starts, makes a "pulse-*" folder in /tmp on
// every run and leaves it there. The folder is private (0700) and set for the whole process
// (a program a test starts inherits it); it goes, with what was put in it, when this object goes.
// Make it before the QApplication, so that everything that reads the variable sees it.
class PrivateRuntimeDir {
public:
    PrivateRuntimeDir() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
        if (!qEnvironmentVariableIsEmpty(kVariable))
            return;
        QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/korvex-runtime-XXXXXX"));
        if (!dir.isValid())
            return;
        // Removed by hand below: at a static object's end, Qt's own statics may be gone.
        dir.setAutoRemove(false);
        QFile::setPermissions(
            dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        path_ = QFile::encodeName(dir.path()).toStdString();
        qputenv(kVariable, QByteArray::fromStdString(path_));
#endif
    }
    ~PrivateRuntimeDir() {
        if (path_.empty())
            return;
        qunsetenv(kVariable);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    PrivateRuntimeDir(const PrivateRuntimeDir&) = delete;
    PrivateRuntimeDir& operator=(const PrivateRuntimeDir&) = delete;

    // The folder made, empty when the variable was already set (or on a system without it).
    const std::string& path() const {
        return path_;
    }

    static constexpr const char* kVariable = "XDG_RUNTIME_DIR";

private:
    std::string path_;
};

}  // namespace korvex::test
