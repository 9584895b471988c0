/*
 * Starts the program and runs its event loop. Logging comes up first, then SQLite, fonts and the
 * services, and last the error boundary, whose factory builds an application root from those
 * services at start and again on each retry. Exceptions that escape this sequence are written to
 * the start-up trace and give exit code 1, while those that end in std::terminate are traced and
 * abort the process.
 */
#include <QDebug>
#include <QDateTime>
#include <cstdio>
#include <SQLiteCpp/Database.h>
#include <exception>
#include <sqlite3.h>

#include "app/app_root.h"
#include "app/app_services.h"
#include "app/error_boundary.h"
#include "core/build_info.h"
#include "core/logging/app_logger.h"
#include "core/logging/startup_log.h"
#include "platform/heap_reuse.h"
#include "platform/keep_awake.h"
#include "platform/platform_info.h"
#include "ui/app_fonts.h"

using namespace korvex;

namespace {

void writeUncaught(const std::string& error) {
    // Goes to the start-up trace and nowhere else.
    logStep("UNCAUGHT ERROR: " + error);
    logStep("(no stack trace available)");
}

// Rethrowing is the way to read the active exception's message. With no active exception, or one
// not derived from std::exception, the default text stays. A terminate handler must not return,
// hence the abort.
void terminateHandler() {
    std::string text = "unknown error";
    if (auto current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            text = e.what();
        } catch (...) {
        }
    }
    writeUncaught(text);
    std::abort();
}

// Reports the time from process start to the first painted frame, for the cold-start benchmark.
class FirstPaintProbe : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !done_) {
            done_ = true;
            // Prints wall-clock milliseconds since the epoch, so the reader subtracts its own
            // start stamp: a start at 1000 and an output of 1350 mean 350 ms.
            std::printf("first-paint %lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
            std::fflush(stdout);
            // Queued, so the paint event this filter is holding is still delivered before the loop
            // ends.
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool done_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    keepFreedMemoryForReuse();
    std::set_terminate(terminateHandler);
    try {
        GuardedApplication app(argc, argv);
        QCoreApplication::setOrganizationName(build_info::kApplicationName);
        QCoreApplication::setApplicationName(build_info::kApplicationName);
        QCoreApplication::setApplicationVersion(build_info::kVersion);

        initStartupLog();
        logStep(std::string("main() started (Platform: ") + platformName() + ")");
        AppLogger::initialize().waitForFinished();
        AppLogger::log("Application starting", "MAIN", LogLevel::info);
        AppLogger::log("Initializing FFI database implementation for desktop platform", "DATABASE",
                       LogLevel::info);
        // The throwaway in-memory database opened next makes an unusable SQLite throw here, before
        // any service is built.
        sqlite3_initialize();
        { SQLite::Database probe(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE); }

        // Platform errors (exceptions out of timers, sockets and other non-view handlers) are
        // logged at fatal level and counted as handled by GuardedApplication::notify; view errors
        // go to the error boundary, and a screen that fails to build shows its error in place.

        SystemKeepAwake keepAwake;
        if (auto problem = keepAwake.enable())
            qDebug().noquote() << "Keep-screen-on is not available:" << QString::fromStdString(*problem);

        AppFonts::ensureLoaded();
        // Declared before the boundary and therefore destroyed after it, as the factory holds a
        // reference to the services.
        AppServices services;
        logStep("before runApp");
        AppErrorBoundary boundary([&services](AppErrorBoundary& b) -> QWidget* {
            auto* root = new AppRoot(services.rootServices(), &b);
            QObject::connect(root, &AppRoot::viewError, &b,
                             [&b](const QString& error) { b.reportViewError(error); });
            return root;
        });
        boundary.setWindowTitle(build_info::kApplicationName);
        boundary.resize(1280, 800);
        FirstPaintProbe probe;
        // Being set is enough, even to an empty value. The filter goes in before show() so that
        // the first paint is not missed.
        if (qEnvironmentVariableIsSet("KORVEX_EXIT_AFTER_FIRST_PAINT")) app.installEventFilter(&probe);
        boundary.show();
        return app.exec();
    } catch (const std::exception& e) {
        writeUncaught(e.what());
    } catch (...) {
        writeUncaught("unknown error");
    }
    return 1;
}
