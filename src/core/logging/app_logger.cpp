/*
 * Turns log calls into text on the calling thread, mirrors them to the debug console there, and
 * leaves the file work to one background thread. The AppLogger functions that touch files post
 * closures to the LogWriter singleton, whose loop runs them in the order they were queued. Paths,
 * folder override and initialised flag change only inside such closures, under stateMutex_; the
 * queue and its two flags have queueMutex_. A change of folder takes the same queue, so entries
 * queued earlier still land in the old folder.
 */
#include "core/logging/app_logger.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QStandardPaths>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "core/clock.h"
#include "core/format.h"

namespace korvex {

namespace {

constexpr const char* kAppLogName = "app.log";
constexpr const char* kSessionLogName = "session.log";
constexpr const char* kBackupSuffix = ".bak";
constexpr const char* kConsoleSource = "AppLogger";

// The logger's own thread: it runs the queued file work one task at a time, in call order, so
// the user-interface thread never waits for a file. The state below belongs to that thread;
// the mutex only guards the few reads made from other threads.
class LogWriter {
public:
    static LogWriter& instance() {
        static LogWriter writer;
        return writer;
    }

    // The task is queued under the lock but announced after its release, so the woken thread does
    // not block at once on the same mutex. A task must own what it uses, since it runs later.
    void post(std::function<void()> task) {
        {
            std::lock_guard lock(queueMutex_);
            queue_.push_back(std::move(task));
        }
        queueChanged_.notify_all();
    }

    // Waits until the queue is empty and no task is running. Both are needed: run() takes a task
    // off the queue before executing it, so with one entry left the queue is already empty while
    // that entry is still being written. Tasks posted by other threads during the wait prolong it.
    void waitForIdle() {
        // On the logger's own thread the wait could not end, because busy_ stays true until the
        // very task that is waiting returns.
        if (std::this_thread::get_id() == thread_.get_id()) return;
        std::unique_lock lock(queueMutex_);
        idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
    }

    // --- file work, run on the logger's thread ---

    void initializeNow() {
        if (isInitialized()) return;
        QString folder;
        {
            std::lock_guard lock(stateMutex_);
            folder = folderOverride_;
        }
        if (folder.isEmpty())
            folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (folder.isEmpty()) {
            reportInitFailure(QStringLiteral("the documents folder is not available"));
            return;
        }
        // A desktop account may have no documents folder yet; without it nothing could be
        // written all run.
        if (!QDir().mkpath(folder)) {
            reportInitFailure(QStringLiteral("cannot create the folder %1").arg(folder));
            return;
        }
        const QString appPath = folder + '/' + kAppLogName;
        const QString sessionPath = folder + '/' + kSessionLogName;
        {
            // The paths and the flag change together and before rotation, so a failed rotation is
            // reported but leaves the logger usable: entries go on being appended to the file that
            // could not be moved.
            std::lock_guard lock(stateMutex_);
            appPath_ = appPath;
            sessionPath_ = sessionPath;
            initialized_ = true;
        }
        QString failure;
        if (!rotate(appPath, failure) || !rotate(sessionPath, failure))
            reportInitFailure(failure);
    }

    void writeEntry(bool session, const std::string& entry) {
        QString path = pathOf(session);
        if (!isInitialized() || path.isEmpty()) {
            // While no folder can be had the logger stays uninitialised, so each new entry tries
            // again and logging starts once a folder is available. The path is read a second time
            // because initializeNow() may just have set it.
            initializeNow();
            path = pathOf(session);
        }
        if (path.isEmpty()) return;  // no folder this time: the entry is lost
        QByteArray bytes = QByteArray::fromStdString(entry);
        bytes.append('\n');
        // Each file stays open between entries (opening it per entry cost more than the entry);
        // one that was moved or deleted meanwhile is opened again, so that the entry lands in
        // the file of that name.
        QFile& file = session ? sessionFile_ : appFile_;
        if (file.isOpen() && (file.fileName() != path || !QFileInfo::exists(path))) file.close();
        QString failure;
        if (!file.isOpen()) {
            file.setFileName(path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) failure = file.errorString();
        }
        // flush() hands Qt's buffer to the operating system at once, so an entry already written
        // survives a crash of the program. A short write counts as a failure, as does the -1 that
        // write() returns on an error.
        if (failure.isEmpty() && (file.write(bytes) != bytes.size() || !file.flush())) {
            failure = file.errorString();
            file.close();  // the next entry opens it afresh
        }
        if (!failure.isEmpty()) {
            const QString lead = session ? QStringLiteral("Failed to write to session log file: ")
                                         : QStringLiteral("Failed to write to log file: ");
            debugConsole(kConsoleSource, 300, (lead + failure).toStdString());
        }
    }

    // Runs as a queued task, since the open files belong to the logger's thread. Clearing the flag
    // and both paths makes the next writeEntry() initialise again with the new override.
    void setFolder(const QString& folder) {
        appFile_.close();
        sessionFile_.close();
        std::lock_guard lock(stateMutex_);
        folderOverride_ = folder;
        initialized_ = false;
        appPath_.clear();
        sessionPath_.clear();
    }

    QString folderOverride() {
        std::lock_guard lock(stateMutex_);
        return folderOverride_;
    }
    QString pathOf(bool session) {
        std::lock_guard lock(stateMutex_);
        return session ? sessionPath_ : appPath_;
    }
    bool isInitialized() {
        std::lock_guard lock(stateMutex_);
        return initialized_;
    }

private:
    LogWriter() : thread_([this] { run(); }) {}

    // Sets the flag under the mutex so that run() cannot miss it between testing its condition and
    // going to sleep. The join then lasts until the remaining tasks are done, as run() leaves only
    // with an empty queue.
    ~LogWriter() {
        {
            std::lock_guard lock(queueMutex_);
            stopping_ = true;
        }
        queueChanged_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    void run() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(queueMutex_);
                queueChanged_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                if (queue_.empty()) return;  // stopping, and everything written
                task = std::move(queue_.front());
                queue_.pop_front();
                busy_ = true;
            }
            // The task runs without the queue lock, so callers of post() do not wait for the disk.
            // An exception leaving a thread's function would end the program, so it is caught here
            // and the loop goes on to the next task.
            try {
                task();
            } catch (const std::exception& e) {
                debugConsole(kConsoleSource, 300,
                             std::string("Failed to write to log file: ") + e.what());
            } catch (...) {
                debugConsole(kConsoleSource, 300, "Failed to write to log file: unknown error");
            }
            {
                std::lock_guard lock(queueMutex_);
                busy_ = false;
            }
            idle_.notify_all();
        }
    }

    // Moves a log above the size limit to its backup; false with the reason when that fails.
    static bool rotate(const QString& path, QString& failure) {
        const QFileInfo info(path);
        // A missing file has nothing to move and counts as success. The limit itself is still
        // allowed: 5242880 bytes stay, 5242881 are moved.
        if (!info.exists() || info.size() <= AppLogger::kRotateAboveBytes) return true;
        const QString backup = path + kBackupSuffix;
        // QFile::rename() refuses to overwrite a file, so the old backup has to go first.
        if (QFile::exists(backup) && !QFile::remove(backup)) {
            failure = QStringLiteral("cannot delete %1").arg(backup);
            return false;
        }
        QFile file(path);
        if (!file.rename(backup)) {
            failure = file.errorString();
            return false;
        }
        return true;
    }

    static void reportInitFailure(const QString& reason) {
        debugConsole(kConsoleSource, 300,
                     ("Failed to initialize logger: " + reason).toStdString());
    }

    std::mutex queueMutex_;
    std::condition_variable queueChanged_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> queue_;
    bool busy_ = false;
    bool stopping_ = false;

    std::mutex stateMutex_;
    QString folderOverride_;
    QString appPath_;
    QString sessionPath_;
    bool initialized_ = false;
    // The open log files: the logger's thread alone uses them.
    QFile appFile_;
    QFile sessionFile_;

    std::thread thread_;  // last: starts once everything above exists
};

// Appends a value recursively, in a form for reading and not for parsing: keys and texts get no
// quotes or escapes. {"a":1,"b":["x",null]} becomes {a: 1, b: [x, null]}.
void appendDataText(std::string& out, const Json& value) {
    switch (value.type()) {
        case Json::value_t::object: {
            out += '{';
            bool first = true;
            for (const auto& [key, item] : value.items()) {
                if (!first) out += ", ";
                first = false;
                out += key;
                out += ": ";
                appendDataText(out, item);
            }
            out += '}';
            break;
        }
        case Json::value_t::array: {
            out += '[';
            bool first = true;
            for (const auto& item : value) {
                if (!first) out += ", ";
                first = false;
                appendDataText(out, item);
            }
            out += ']';
            break;
        }
        case Json::value_t::string:
            out += value.get_ref<const std::string&>();
            break;
        case Json::value_t::number_float:
            out += format::shortest(value.get<double>());
            break;
        case Json::value_t::number_integer:
            out += std::to_string(value.get<std::int64_t>());
            break;
        // Read as unsigned because values above the int64 range would otherwise turn negative:
        // 18446744073709551615 would print as -1.
        case Json::value_t::number_unsigned:
            out += std::to_string(value.get<std::uint64_t>());
            break;
        case Json::value_t::boolean:
            out += value.get<bool>() ? "true" : "false";
            break;
        case Json::value_t::null:
        case Json::value_t::discarded:
            out += "null";
            break;
        case Json::value_t::binary:
            out += json::dump(value);
            break;
    }
}

}  // namespace

void debugConsole(std::string_view source, int severity, std::string_view message,
                  const std::optional<std::string>& error,
                  const std::optional<std::string>& stackTrace) {
    // Both texts go into one arg() call, which fills the placeholders in a single pass, so a "%2"
    // inside the source name stays as it is.
    QString text = QStringLiteral("[%1] %2")
                       .arg(QString::fromUtf8(source.data(), qsizetype(source.size())),
                            QString::fromUtf8(message.data(), qsizetype(message.size())));
    if (error) text += "\nError: " + QString::fromStdString(*error);
    if (stackTrace) text += "\nStackTrace:\n" + QString::fromStdString(*stackTrace);
    // Error (300) and fatal (400) both end up at qCritical(); qFatal() would end the program.
    // noquote() keeps QDebug from adding quotes and escaping the line breaks.
    if (severity >= 300)
        qCritical().noquote() << text;
    else if (severity >= 200)
        qWarning().noquote() << text;
    else if (severity >= 100)
        qInfo().noquote() << text;
    else
        qDebug().noquote() << text;
}

QFuture<void> AppLogger::initialize() {
    // QPromise can only be moved while std::function needs a copyable callable, so the closure
    // shares the promise through a pointer.
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    LogWriter::instance().post([promise] {
        LogWriter::instance().initializeNow();
        // Reached also when no folder was found, so a finished future does not mean success;
        // isInitialized() tells that.
        promise->finish();
    });
    return future;
}

std::string AppLogger::formatEntry(const DateTime& time, std::string_view message,
                                   const LogOptions& options) {
    std::string out = time.toIso8601String();
    out += ' ';
    out += logLevelMark(options.level);
    out += " [";
    out += options.tag;
    out += "] [";
    out += logLevelName(options.level);
    out += "] ";
    out += message;
    if (options.error) {
        out += "\nError: ";
        out += *options.error;
    }
    if (options.stackTrace) {
        out += "\nStackTrace:\n";
        out += *options.stackTrace;
    }
    return out;
}

std::string AppLogger::formatSessionEntry(const DateTime& time, std::string_view event,
                                          std::string_view message, const Json& data) {
    std::string out = time.toIso8601String();
    out += " \U0001F4CA [SESSION] [";
    out += event;
    out += "] ";
    out += message;
    // null, {} and [] leave out the Data line, while 0, false or an empty text are still written.
    const bool empty = data.is_null() || ((data.is_object() || data.is_array()) && data.empty());
    if (!empty) {
        out += "\nData: ";
        out += dataText(data);
    }
    return out;
}

std::string AppLogger::dataText(const Json& data) {
    std::string out;
    appendDataText(out, data);
    return out;
}

// The entry is formatted before it is queued, so it carries the time of the call, and the closure
// owns its text: message may refer to memory that is gone when the file is written.
void AppLogger::log(std::string_view message, const LogOptions& options) {
    std::string entry = formatEntry(Clock::nowLocal(), message, options);
    debugConsole(options.tag, logLevelSeverity(options.level), message, options.error,
                 options.stackTrace);
    LogWriter::instance().post(
        [entry = std::move(entry)] { LogWriter::instance().writeEntry(false, entry); });
}

void AppLogger::log(std::string_view message, std::string_view tag, LogLevel level,
                    std::optional<std::string> error, std::optional<std::string> stackTrace) {
    LogOptions options;
    options.tag = std::string(tag);
    options.level = level;
    options.error = std::move(error);
    options.stackTrace = std::move(stackTrace);
    log(message, options);
}

void AppLogger::error(std::string_view message, std::optional<std::string> error,
                      std::optional<std::string> stackTrace) {
    log(message, "APP", LogLevel::error, std::move(error), std::move(stackTrace));
}

void AppLogger::logError(std::string_view message, std::string_view tag) {
    debugConsole(tag, 0, message);
}

void AppLogger::trackSession(std::string_view event, std::string_view message, const Json& data) {
    std::string entry = formatSessionEntry(Clock::nowLocal(), event, message, data);
    debugConsole("SESSION:" + std::string(event), 0, message);
    // One task does both writes, so no other entry can come between them, and a failed write to
    // the session file does not keep the entry out of the app log.
    LogWriter::instance().post([entry = std::move(entry)] {
        LogWriter::instance().writeEntry(true, entry);
        LogWriter::instance().writeEntry(false, entry);
    });
}

void AppLogger::setDocumentsFolder(const QString& folder) {
    LogWriter::instance().post([folder] { LogWriter::instance().setFolder(folder); });
    LogWriter::instance().waitForIdle();
}

QString AppLogger::documentsFolderOverride() { return LogWriter::instance().folderOverride(); }

void AppLogger::waitForIdle() { LogWriter::instance().waitForIdle(); }

QString AppLogger::appLogPath() { return LogWriter::instance().pathOf(false); }

QString AppLogger::sessionLogPath() { return LogWriter::instance().pathOf(true); }

bool AppLogger::isInitialized() { return LogWriter::instance().isInitialized(); }

}  // namespace korvex
