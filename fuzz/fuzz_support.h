// What every fuzz target shares: a quiet Qt application, the input as text, and one temporary
// folder per process for the readers that touch files or a database.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLoggingCategory>
#include <QString>
#include <QTemporaryDir>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/logging/app_logger.h"

namespace korvex::fuzz {

inline void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// The temporary folder of this process: made on first use, removed when the process ends.
inline const QString& processFolder() {
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/korvex-fuzz-XXXXXX"));
    static const QString path = [] {
        if (!dir.isValid()) {
            std::fprintf(stderr, "fuzz: cannot make a temporary folder\n");
            std::abort();
        }
        return dir.path();
    }();
    return path;
}

// A quiet application; the program log goes to the process folder (cleared now and then by
// clearLog), never to the user's documents.
inline void initialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    qInstallMessageHandler(quiet);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    const QString logs = processFolder() + QStringLiteral("/logs");
    QDir().mkpath(logs);
    AppLogger::setDocumentsFolder(logs);
}

// The log grows with every input that logs; a long campaign empties it now and then.
inline void clearLog() {
    static unsigned long runs = 0;
    if (++runs % 20000 != 0)
        return;
    AppLogger::waitForIdle();
    QDir logs(processFolder() + QStringLiteral("/logs"));
    for (const QString& name : logs.entryList(QDir::Files))
        logs.remove(name);
}

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

inline QByteArray bytes(const std::uint8_t* data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Writes a file whole (a fixture of the target, not the program's own write).
inline void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(content) != content.size()) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", qPrintable(path));
        std::abort();
    }
}

// Empties a folder (files and subfolders), keeping the folder itself.
inline void emptyFolder(const QString& path) {
    QDir dir(path);
    for (const QFileInfo& info :
         dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System |
                           QDir::NoDotAndDotDot)) {
        if (info.isDir() && !info.isSymLink())
            QDir(info.filePath()).removeRecursively();
        else
            QFile::remove(info.filePath());
    }
}

// Tells whether anything under some folders changed: an entry made, removed or renamed, a file
// written or its attributes changed (reads are no change). One system call per question, where
// comparing the folders' files would list and read them all for every input. The fuzz targets
// are built for Linux only, hence inotify.
class ChangeWatch {
public:
    ChangeWatch() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ < 0) {
            std::perror("fuzz: inotify_init1");
            std::abort();
        }
    }
    ~ChangeWatch() { ::close(fd_); }
    ChangeWatch(const ChangeWatch&) = delete;
    ChangeWatch& operator=(const ChangeWatch&) = delete;

    // Watches the folder and every folder under it now (a folder made later shows as a change
    // of its parent).
    void add(const QString& folder) {
        watch(folder);
        QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            watch(it.next());
    }

    // Whether anything changed since the last call.
    bool changed() {
        alignas(inotify_event) char events[4096];
        bool any = false;
        while (true) {
            const ssize_t n = ::read(fd_, events, sizeof events);
            if (n > 0) {
                any = true;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EAGAIN) {
                std::perror("fuzz: reading inotify events");
                std::abort();
            }
            return any;
        }
    }

private:
    void watch(const QString& folder) {
        constexpr uint32_t kChanges = IN_CREATE | IN_DELETE | IN_MODIFY | IN_MOVED_FROM |
                                      IN_MOVED_TO | IN_ATTRIB | IN_CLOSE_WRITE |
                                      IN_DELETE_SELF | IN_MOVE_SELF;
        if (inotify_add_watch(fd_, QFile::encodeName(folder).constData(), kChanges) < 0) {
            std::fprintf(stderr, "fuzz: cannot watch %s\n", qPrintable(folder));
            std::abort();
        }
    }

    int fd_;
};

// Stops the run with a message libFuzzer reports as a crash.
[[noreturn]] inline void finding(const char* what) {
    std::fprintf(stderr, "fuzz finding: %s\n", what);
    std::abort();
}

}  // namespace korvex::fuzz
