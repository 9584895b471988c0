#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "core/assets_dir.h"
#include "core/logging/app_logger.h"
#include "core/settings/preferences.h"
#include "support/private_runtime_dir.h"
#include "support/visible_text.h"
#include "ui/app_fonts.h"

// One QApplication per test executable, on the offscreen platform unless told otherwise, with
// the known folders redirected to throw-away test locations: the program log and the program's
// preferences go to a temp folder, never to the user's own; without a runtime folder, the
// process gets one of its own, gone at its end.
int main(int argc, char** argv) {
    // Outlives the application: the speech engine's sound client keeps its files there.
    const korvex::test::PrivateRuntimeDir runtimeDir;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QApplication::setApplicationName("korvex-tests");
    QTemporaryDir scratch;
    korvex::AppLogger::setDocumentsFolder(scratch.filePath("documents"));
    korvex::Preferences::setDefaultLocation(scratch.filePath("preferences.ini"));
    // The shipped faces, the default one included, as main() loads them before any window.
    {
        const QByteArray assets = qgetenv(korvex::kAssetsDirVariable);
        korvex::test::useSourceAssets();
        korvex::AppFonts::ensureLoaded();
        if (assets.isNull())
            qunsetenv(korvex::kAssetsDirVariable);
        else
            qputenv(korvex::kAssetsDirVariable, assets);
    }
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    korvex::AppLogger::waitForIdle();
    return result;
}
