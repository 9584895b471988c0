#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/logging/log_level.h"

namespace korvex {

// What the start-up sequence calls, in one place so tests can replace any of it. Each
// operation either completes or throws; the sequence decides what a throw means.
struct StartupHooks {
    std::function<void()> initializeLogger;
    std::function<void(std::string_view message, LogLevel level,
                       const std::optional<std::string>& error)>
        log;  // tag "MAIN"
    std::function<void(std::string_view)> logStep;
    std::function<void(std::string_view)> debugPrint;

    std::function<void()> ensureDatabaseReady;
    std::function<void()> checkAndFixDatabaseSchema;
    std::function<bool()> verifyDataIntegrity;
    // Finishes what the ends of matches a crash interrupted still owe (the player's figures,
    // the performance memory, race results); a failure only waits for the next start. May be
    // empty.
    std::function<void()> finishInterruptedMatchEnds;
    // Makes sure the export folder of the player data files exists; never throws. May be empty.
    std::function<void()> initializeExportDirectory;
    // Started without waiting; calls done(nullopt, false) on success, done(error, false) on a
    // failure nobody has logged, done(error, true) on one the theme service logged itself.
    std::function<void(
        std::function<void(const std::optional<std::string>& error, bool logged)> done)>
        startThemeInitialize;
    // Moves secrets an older version left in clear in the preferences into protected storage;
    // started, not waited for, and never holds up the start. May be empty.
    std::function<void()> moveSecretsToProtectedStorage;
    // Loads the troubleshooting mode's stored state and says whether it is unlocked; never
    // throws. May be empty.
    std::function<bool()> initializeTroubleshootingFeatures;
    // Loads the coach's baselines; a missing file leaves the coach unready. May be empty.
    std::function<void()> initializeCoach;
    std::function<bool()> isDatabaseHealthy;
    std::function<bool()> rootAlive;
    std::function<bool()> getSafetyGuidelinesAccepted;

    // Players and backups: the number of players and the automatic backup files found.
    std::function<int()> countPlayers;
    std::function<std::vector<std::string>()> findBackupFiles;
    std::function<void()> triggerBackupIfNeeded;  // started, not waited for
};

struct StartupOutcome {
    enum class State { ready, failed, abandoned };
    State state = State::failed;
    std::string errorText;  // the failure's text form, when failed
    bool safetyAccepted = false;
    std::vector<std::string> backupFiles;  // kept for the restore prompt
    bool restorePending = false;
};

// Runs the start-up sequence once, in its fixed order, and says how it ended. It never throws.
StartupOutcome runStartupSequence(const StartupHooks& hooks);

}  // namespace korvex
