#pragma once

#include <QFuture>
#include <QString>
#include <optional>
#include <string>
#include <string_view>

#include "core/date_time.h"
#include "core/json.h"
#include "core/logging/log_level.h"

namespace korvex {

// The named arguments of AppLogger::log.
struct LogOptions {
    std::string tag = "APP";
    LogLevel level = LogLevel::info;
    std::optional<std::string> error;       // the error's text form
    std::optional<std::string> stackTrace;  // the stack trace's text
};

// The program-wide log: leveled entries in "app.log", session events in "session.log" (and in
// "app.log" too), both in the user's documents folder, each entry mirrored to the debug console.
//
// log() and trackSession() return at once. The files are written by the logger's own thread, in
// the order the calls were made; each entry is one append to a file kept open between entries
// and flushed after each (one moved or deleted meanwhile is opened again by its name). Nothing
// here throws; a lost entry is reported on the debug console only.
class AppLogger {
public:
    AppLogger() = delete;

    // Finds the documents folder, names the two files and, once per run, moves a log larger than
    // 5 MiB aside to "<name>.bak" (replacing the previous backup). Only the first successful call
    // does work; a write that finds the logger uninitialised runs it first. The future finishes
    // when the work is done; waiting for it blocks, so the application root continues from it.
    static QFuture<void> initialize();

    static void log(std::string_view message, std::string_view tag = "APP",
                    LogLevel level = LogLevel::info,
                    std::optional<std::string> error = std::nullopt,
                    std::optional<std::string> stackTrace = std::nullopt);
    static void log(std::string_view message, const LogOptions& options);
    // log() at level error with the default tag.
    static void error(std::string_view message, std::optional<std::string> error = std::nullopt,
                      std::optional<std::string> stackTrace = std::nullopt);
    // The debug console only, under the tag, at severity 0; no file sees it.
    static void logError(std::string_view message, std::string_view tag = "AppLogger");
    // A session event: to "session.log", then to "app.log". data must be a JSON object (other
    // values are written as they are); its pairs are written in their order.
    static void trackSession(std::string_view event, std::string_view message,
                             const Json& data = Json::object());

    // The text of one entry, as written (without the final line break).
    static std::string formatEntry(const DateTime& time, std::string_view message,
                                   const LogOptions& options);
    static std::string formatSessionEntry(const DateTime& time, std::string_view event,
                                          std::string_view message, const Json& data);
    // {key: value, key: value}: texts bare, lists as [a, b], nested objects alike.
    static std::string dataText(const Json& data);

    // The size above which a log is moved aside at initialisation.
    static constexpr qint64 kRotateAboveBytes = 5 * 1024 * 1024;

    // Takes the log folder from here instead of asking the platform for the documents folder
    // (tests; an empty text asks the platform again). The logger becomes uninitialised, so the
    // next entry initialises it in the new folder, rotation included.
    static void setDocumentsFolder(const QString& folder);
    static QString documentsFolderOverride();
    // Blocks until every entry requested so far has been written (tests, and the end of a run).
    static void waitForIdle();
    // The two files' paths once initialised; empty before.
    static QString appLogPath();
    static QString sessionLogPath();
    static bool isInitialized();
};

// Sends one message to the debug console (standard error or the debugger's output, through
// Qt's message handler) under a source name, with the severity choosing the message type.
void debugConsole(std::string_view source, int severity, std::string_view message,
                  const std::optional<std::string>& error = std::nullopt,
                  const std::optional<std::string>& stackTrace = std::nullopt);

}  // namespace korvex
