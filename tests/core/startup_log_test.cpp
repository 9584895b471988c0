/*
 * Checks the startup trace, a text file that init begins afresh with a heading and logStep extends
 * by one line per call. The trace is state shared by the whole process, so a test that turns it on
 * also turns it off.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "core/logging/startup_log.h"
#include "support/test_support.h"

namespace korvex {
namespace {

std::string readAll(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty text, which then fails the comparison with the
    // expected trace.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

TEST(StartupLog, EachStartReplacesTheTrace) {
    test::TempFolder dir;
    const QString folder = QString::fromStdString(dir.path());
    StartupLog::init(folder);
    ASSERT_TRUE(StartupLog::isOn());
    logStep("main() started (Platform: windows)");
    logStep("before runApp");
    // The file is read while the trace is still on, so each step must have reached it by the time
    // logStep returns.
    EXPECT_EQ(readAll(StartupLog::path()),
              "=== Korvex Windows startup ===\nmain() started (Platform: windows)\n"
              "before runApp\n");

    StartupLog::init(folder);
    logStep("second run");
    EXPECT_EQ(readAll(folder + "/startup_log.txt"), "=== Korvex Windows startup ===\nsecond run\n");
    StartupLog::turnOff();
}

TEST(StartupLog, AnUnwritableFolderTurnsTheTraceOff) {
    test::TempFolder dir;
    // init does not create missing folders.
    StartupLog::init(QString::fromStdString(dir.path("missing/deeper")));
    EXPECT_FALSE(StartupLog::isOn());
    logStep("dropped");  // nothing to write to, and no failure
    EXPECT_TRUE(StartupLog::path().isEmpty());
}

}  // namespace
}  // namespace korvex
