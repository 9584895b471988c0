#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>

// One QApplication per test executable, on the offscreen platform unless told otherwise, with
// the known folders redirected to throw-away test locations.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QApplication::setApplicationName("korvex-tests");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
