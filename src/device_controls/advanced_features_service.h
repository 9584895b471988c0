#pragma once

#include <QObject>
#include <QString>
#include <optional>

#include "core/date_time.h"

namespace korvex {
class DatabaseHelper;
}

namespace korvex::device_controls {

// The hidden troubleshooting mode: unlocked by a 10 s hold on the LED button's lightbulb and a
// confirmation, locked again from the developer tool. The flag and its time live in the
// preferences store; every unlock and lock leaves one row in feature_activation_log. No call
// throws: each catches and logs its own failure (tag "AdvancedFeatures").
class AdvancedFeaturesService : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxAttempts = 3;
    static constexpr const char* kUnlockedKey = "advanced_features_unlocked";
    static constexpr const char* kUnlockTimeKey = "advanced_features_unlock_time";
    static constexpr const char* kAttemptsKey = "advanced_features_attempts";
    static constexpr const char* kLastAttemptKey = "advanced_features_last_attempt";

    // `iniPath`: the preferences store (empty: the program's); `db`: where the audit rows go.
    AdvancedFeaturesService(QString iniPath, DatabaseHelper& db, QObject* parent = nullptr);

    // The program-wide instance: the one registered with setInstance, else one made on first use
    // over the program's store and database.
    static AdvancedFeaturesService& instance();
    static void setInstance(AdvancedFeaturesService* service);

    void initialize();  // once; a failed read is tried again by the next call
    bool isInitialized() const { return initialized_; }
    bool isUnlocked() const { return unlocked_; }
    std::optional<DateTime> unlockTime() const { return unlockTime_; }

    int getRemainingAttempts() const;
    bool canAttemptUnlock();
    bool unlock();
    void recordAttempt();
    // Back to locked: flag and unlock time removed, one audit row. True when locked afterwards.
    bool lock();

signals:
    void unlockedChanged(bool unlocked);

private:
    void logActivation(const char* type, const char* reason);

    QString iniPath_;
    DatabaseHelper& db_;
    bool unlocked_ = false;
    std::optional<DateTime> unlockTime_;
    bool initialized_ = false;
};

}  // namespace korvex::device_controls
