/*
 * Drives the program's start through replaceable hooks and reports the end state. The first block
 * prepares the logger, database and services, and an exception that reaches its outer handlers
 * ends the start as failed, with the text kept for display. The second block looks at players and
 * backups, where a standard exception costs only the restore prompt or the backup. The outcome
 * begins as failed and becomes ready only on the last lines.
 */
#include "app/startup_sequence.h"

#include <exception>

#include "database/database_exception.h"

namespace korvex {

namespace {

void info(const StartupHooks& h, std::string_view message) {
    h.log(message, LogLevel::info, std::nullopt);
}

// The failure goes to app.log as well as to the debug console, which is gone once the program
// ends; a logger that fails here changes nothing.
void logFatal(const StartupHooks& h, const std::string& text) {
    // This is also reached when initializeLogger itself threw, so the log hook may not be usable
    // yet.
    try {
        h.log(text, LogLevel::error, std::nullopt);
    } catch (...) {
    }
    h.debugPrint(text);
}

}  // namespace

StartupOutcome runStartupSequence(const StartupHooks& h) {
    StartupOutcome out;
    try {
        // Comes first because the following steps report through the log hook.
        h.initializeLogger();
        info(h, "Application starting");

        h.logStep("before ensureDatabaseReady");
        h.ensureDatabaseReady();
        h.logStep("after ensureDatabaseReady");
        info(h, "Database initialized successfully");

        h.checkAndFixDatabaseSchema();
        info(h, "Database schema verified and fixed if needed");

        // A false answer is only logged and the start goes on; the health check further down is
        // the one that stops it.
        const bool intact = h.verifyDataIntegrity();
        info(h, std::string("Database integrity check: ") + (intact ? "PASSED" : "FAILED"));

        // Before any screen reads the figures, the memory or a race history.
        if (h.finishInterruptedMatchEnds) {
            // This inner guard turns a failure into a warning; the outer handler would make it
            // fatal.
            try {
                h.finishInterruptedMatchEnds();
            } catch (const std::exception& e) {
                h.log(std::string("Finishing interrupted matches failed: ") + e.what(),
                      LogLevel::warning, std::string(e.what()));
            }
        }

        // Calling an empty std::function throws std::bad_function_call, which would end the start
        // here, so optional hooks are tested first.
        if (h.initializeExportDirectory) {
            h.initializeExportDirectory();
            info(h, "Export directory initialized");
        }
        if (h.initializeTroubleshootingFeatures) {
            const bool unlocked = h.initializeTroubleshootingFeatures();
            info(h, std::string("Advanced features service initialized - Unlocked: ") +
                        (unlocked ? "true" : "false"));
        }
        if (h.initializeCoach) {
            h.initializeCoach();
            info(h, "Veyra service initialized");
        }

        // The hooks are captured by value because nobody waits for the theme: the callback may run
        // after this function has returned and the caller's hooks are gone.
        h.startThemeInitialize([h](const std::optional<std::string>& error, bool logged) {
            // A failure the service logged itself is not logged again, nor called a success.
            if (!error)
                info(h, "Theme service initialized");
            else if (!logged)
                h.log("Theme service initialization failed: " + *error, LogLevel::warning, error);
        });

        if (h.moveSecretsToProtectedStorage) {
            try {
                h.moveSecretsToProtectedStorage();
            } catch (const std::exception& e) {
                h.log(std::string("Moving stored secrets failed: ") + e.what(), LogLevel::warning,
                      std::string(e.what()));
            }
        }

        info(h, "Initializing platform-specific implementation for mobile");

        // Caught by this function's own handler below, so an unhealthy database ends like any
        // other fatal failure.
        if (!h.isDatabaseHealthy()) throw AppDatabaseException("Database health check failed");

        // With the root gone there is nobody to show a result to, so neither the safety flag nor
        // the backups are looked at.
        if (!h.rootAlive()) {
            out.state = StartupOutcome::State::abandoned;
            return out;
        }

        out.safetyAccepted = h.getSafetyGuidelinesAccepted();
    } catch (const std::exception& e) {
        logFatal(h, std::string("Fatal initialization error: ") + e.what());
        out.state = StartupOutcome::State::failed;
        out.errorText = e.what();
        return out;
    } catch (...) {
        logFatal(h, "Fatal initialization error: unknown error");
        out.state = StartupOutcome::State::failed;
        out.errorText = "unknown error";
        return out;
    }

    // Players and backups: one guarded step whose failure only skips the restore prompt and
    // the background backup.
    try {
        // A missing player count reads as 0, and a missing backup search as no files, which rules
        // out the restore prompt.
        const int players = h.countPlayers ? h.countPlayers() : 0;
        std::vector<std::string> backups = h.findBackupFiles ? h.findBackupFiles()
                                                             : std::vector<std::string>{};
        // No players and two files lead to the restore prompt; three players lead to a background
        // backup; no players and no files lead to neither, so an empty database is not backed up.
        if (players == 0 && !backups.empty()) {
            out.backupFiles = std::move(backups);
            out.restorePending = true;
        } else if (players > 0 && h.triggerBackupIfNeeded) {
            try {
                h.triggerBackupIfNeeded();
            } catch (...) {
                // A background backup's failure never holds up the start.
            }
        }
    } catch (const std::exception& e) {
        h.debugPrint(std::string("Auto-backup/restore check failed: ") + e.what());
        // Undoes a half-made decision, so the caller never sees a pending restore after a failed
        // check.
        out.backupFiles.clear();
        out.restorePending = false;
    }

    out.state = StartupOutcome::State::ready;
    return out;
}

}  // namespace korvex
