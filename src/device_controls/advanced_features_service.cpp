/*
 * Keeps an unlock flag for advanced features in the preferences store and limits how often
 * unlocking may be tried. initialize() loads the flag and its time into memory, and unlock() and
 * lock() change the store first and the memory after it. The attempt count is not cached: the
 * methods that need it read it from the store. Store failures are thrown by small helpers and
 * caught in the public methods, which log or answer with a refusal. Unlocking and locking also add
 * a row to a database log.
 */
#include "device_controls/advanced_features_service.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "core/clock.h"
#include "core/logging/app_logger.h"
#include "core/settings/preferences.h"
#include "database/database_helper.h"

namespace korvex::device_controls {

namespace {

constexpr const char* kTag = "AdvancedFeatures";
AdvancedFeaturesService* g_instance = nullptr;

void info(const std::string& text) {
    AppLogger::log(text, kTag);
}
void warn(const std::string& text) {
    AppLogger::log(text, kTag, LogLevel::warning);
}
void error(const std::string& text, const std::exception& e) {
    AppLogger::log(text + e.what(), kTag, LogLevel::error, std::string(e.what()));
}

// A store that cannot be read is an error here, not a row of defaults: an unreadable store must
// not hand out fresh attempts.
void requireReadable(const Preferences& p) {
    if (!p.isReadable())
        throw std::runtime_error(p.errorText().toStdString());
}
// A failed write becomes an exception, so callers can write several keys in a row and handle
// failure in one place.
void write(Preferences& p, const char* key, const QVariant& value) {
    if (!p.write(QString::fromLatin1(key), value))
        throw std::runtime_error(p.errorText().toStdString());
}

}  // namespace

AdvancedFeaturesService::AdvancedFeaturesService(QString iniPath, DatabaseHelper& db,
                                                 QObject* parent)
    : QObject(parent), iniPath_(std::move(iniPath)), db_(db) {}

AdvancedFeaturesService& AdvancedFeaturesService::instance() {
    if (!g_instance) {
        // Built on the first call that finds no installed instance. After setInstance(nullptr),
        // the next call returns to this same object.
        static AdvancedFeaturesService program(Preferences::defaultLocation(),
                                               DatabaseHelper::instance());
        g_instance = &program;
    }
    return *g_instance;
}

void AdvancedFeaturesService::setInstance(AdvancedFeaturesService* service) {
    // Only the pointer is kept; the caller still owns the service and must clear the pointer
    // before destroying it.
    g_instance = service;
}

void AdvancedFeaturesService::initialize() {
    if (initialized_)
        return;
    try {
        Preferences p(iniPath_);
        requireReadable(p);
        // A missing key means locked.
        unlocked_ = p.readBool(kUnlockedKey).value_or(false);
        if (const auto ms = p.readInt(kUnlockTimeKey))
            unlockTime_ = DateTime::fromMillisecondsSinceEpoch(*ms);
        // Set only after the reads succeed, so a failed call leaves the way open for another try.
        initialized_ = true;
        info(std::string("Advanced Features Service initialized - Unlocked: ") +
             (unlocked_ ? "true" : "false"));
        // Sent for the locked state too, so listeners learn the starting value.
        emit unlockedChanged(unlocked_);
    } catch (const std::exception& e) {
        error("Failed to initialize Advanced Features Service: ", e);
    }
}

int AdvancedFeaturesService::getRemainingAttempts() const {
    try {
        Preferences p(iniPath_);
        requireReadable(p);
        const long long used = p.readInt(kAttemptsKey).value_or(0);
        // The clamp keeps odd stored counts in range: more used than allowed gives 0, and a
        // negative count gives kMaxAttempts.
        return static_cast<int>(std::clamp<long long>(kMaxAttempts - used, 0, kMaxAttempts));
    } catch (const std::exception&) {
        // An unreadable store reports no attempts left, in line with canAttemptUnlock(), which
        // refuses then.
        return 0;
    }
}

// Not a pure check: it resets the stored count once an hour has passed since the last attempt. If
// that write fails, the answer is false.
bool AdvancedFeaturesService::canAttemptUnlock() {
    if (unlocked_)
        return false;
    try {
        Preferences p(iniPath_);
        requireReadable(p);
        const long long count = p.readInt(kAttemptsKey).value_or(0);
        if (const auto last = p.readInt(kLastAttemptKey)) {
            const long long elapsed = Clock::nowLocal().millisecondsSinceEpoch() - *last;
            // The division counts whole hours: 3,599,999 ms gives 0 and keeps the count, 3,600,000
            // ms gives 1 and resets it. A negative span, as after the clock is set back, does not
            // reset it.
            if (elapsed >= 0 && elapsed / 3'600'000 >= 1) {
                write(p, kAttemptsKey, 0);
                return true;
            }
        }
        // Within the hour, or with no attempt on record, the count alone decides.
        return count < kMaxAttempts;
    } catch (const std::exception& e) {
        error("Error checking unlock attempts: ", e);
        return false;
    }
}

void AdvancedFeaturesService::recordAttempt() {
    try {
        Preferences p(iniPath_);
        requireReadable(p);
        const long long count = p.readInt(kAttemptsKey).value_or(0) + 1;
        write(p, kAttemptsKey, count);
        // Each attempt moves this time forward, so the hour runs from the latest attempt and not
        // from the first.
        write(p, kLastAttemptKey,
              static_cast<qlonglong>(Clock::nowLocal().millisecondsSinceEpoch()));
        info("Unlock attempt recorded - Total attempts: " + std::to_string(count));
    } catch (const std::exception& e) {
        error("Error recording unlock attempt: ", e);
    }
}

bool AdvancedFeaturesService::unlock() {
    if (unlocked_) {
        info("Advanced features already unlocked");
        return true;
    }
    // Has to come before recordAttempt(), which would renew the last-attempt time and so keep the
    // hour from ever running out.
    if (!canAttemptUnlock()) {
        warn("Unlock blocked by rate limiting - Attempts remaining: " +
             std::to_string(getRemainingAttempts()));
        return false;
    }
    try {
        // The attempt that succeeds is counted as well: a stored count of 1 becomes 2.
        recordAttempt();
        const DateTime now = Clock::nowLocal();
        Preferences p(iniPath_);
        write(p, kUnlockedKey, true);
        write(p, kUnlockTimeKey, static_cast<qlonglong>(now.millisecondsSinceEpoch()));
        // Reached only when both writes went through; a failed one throws first and leaves the
        // memory locked and listeners untold.
        unlocked_ = true;
        unlockTime_ = now;
        emit unlockedChanged(true);
        logActivation("app_unlock", "LED long-press activation");
        info("✅ Advanced features unlocked successfully");
        return true;
    } catch (const std::exception& e) {
        error("Failed to unlock advanced features: ", e);
        return false;
    }
}

bool AdvancedFeaturesService::lock() {
    try {
        Preferences p(iniPath_);
        requireReadable(p);
        // Only the flag and its time are removed. The attempt count stays, so locking does not
        // hand out new attempts.
        if (!p.remove(QString::fromLatin1(kUnlockedKey)) ||
            !p.remove(QString::fromLatin1(kUnlockTimeKey)))
            throw std::runtime_error(p.errorText().toStdString());
        const bool was = unlocked_;
        unlocked_ = false;
        unlockTime_.reset();
        // Locking what is already locked sends no signal, though it is still logged and answers
        // true.
        if (was)
            emit unlockedChanged(false);
        logActivation("app_lock", "Disabled from the developer tool");
        info("Advanced features locked");
        return true;
    } catch (const std::exception& e) {
        error("Failed to lock advanced features: ", e);
        return false;
    }
}

// Catches its own errors, so a database failure costs the log row but does not turn a finished
// unlock or lock into a failure.
void AdvancedFeaturesService::logActivation(const char* type, const char* reason) {
    try {
        SQLite::Database& db = db_.database();
        // Creating the table on demand makes the insert work on a database that has never logged
        // before.
        sql::execute(db,
                     "CREATE TABLE IF NOT EXISTS feature_activation_log ("
                     "id TEXT PRIMARY KEY, feature_name TEXT NOT NULL, player_id TEXT, "
                     "activation_type TEXT NOT NULL, timestamp INTEGER NOT NULL, reason TEXT, "
                     "device_id TEXT)");
        const std::string id = std::to_string(Clock::nowLocal().millisecondsSinceEpoch());
        const long long stamp = Clock::nowLocal().millisecondsSinceEpoch();
        // player_id and device_id are not in the column list and stay NULL.
        sql::execute(db,
                     "INSERT INTO feature_activation_log (id, feature_name, activation_type, "
                     "timestamp, reason) VALUES (?, ?, ?, ?, ?)",
                     {id, "shot_correction_system", type, stamp, reason});
        info("Activation logged to database");
    } catch (const std::exception& e) {
        warn(std::string("Failed to log activation: ") + e.what());
    }
}

}  // namespace korvex::device_controls
