#pragma once

#include <QObject>
#include <QTimer>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "core/enums.h"
#include "core/models/announcement_preferences.h"
#include "core/models/shot.h"
#include "platform/speech_engine.h"

namespace korvex {

enum class TtsState { playing, stopped };

// The program's one voice. Range commands, phase texts and warnings are spoken at once and cut
// off whatever is being said; shot scores and the welcome's follow-up wait in a short queue and
// are spoken one after another. Holds the current player's speech settings and picks the
// engine's voice that best fits the wanted accent and gender.
//
// Every operation catches its own failures and reports them through lastError(); requests made
// while disabled or before the engine is ready are dropped. Process-wide: AppServices makes the
// instance, tests make their own over a fake engine.
class AnnouncementService : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t kQueueLimit = 10;
    static constexpr int kQueueTickMs = 1000;
    static constexpr int kAfterCompletionMs = 500;
    static constexpr int kWelcomeSettleMs = 500;
    static constexpr int kWelcomeFollowUpMs = 3000;

    // Starts the engine's initialisation at once.
    explicit AnnouncementService(SpeechEngine& engine, QObject* parent = nullptr);
    ~AnnouncementService() override;

    static AnnouncementService* instance();
    static void setInstance(AnnouncementService* service);  // not owned; nullptr unregisters

    // --- Speaking -----------------------------------------------------------------------------
    void announce(const std::string& text);
    void announceStage(const std::string& text);
    void announceShot(const Shot& shot, LegacyTargetType targetType);
    void queueAnnouncement(const std::string& text);
    void announce25mSeriesTotal(double total);
    void announce25mStageComplete(const std::string& stageName, double total);
    void announce25mMatchComplete(double total);
    void announce25mStop();
    void announce25mAttention();
    void announceMatchWelcome(Duration matchDuration, const std::string& matchTypeName,
                              const std::string& playerName,
                              std::optional<Duration> sightingDuration, long long shots);
    void stop();

    // --- Settings -----------------------------------------------------------------------------
    void setEnabled(bool enabled);
    void setVolume(double volume);
    void setRate(double rate);
    void applyVoicePreferences(const VoicePreferences& voice);
    void applyPreferences(const AnnouncementPreferences& preferences);
    AnnouncementPreferences getCurrentPreferences() const;

    bool isEnabled() const { return enabled_; }
    bool isInitialized() const { return initialized_; }
    TtsState state() const { return state_; }
    bool announceScores = true;
    bool announceClockPosition = true;
    bool announceStages = true;
    double volume() const { return volume_; }
    double rate() const { return rate_; }
    double pitch() const { return pitch_; }
    const VoicePreferences& voicePreferences() const { return voicePreferences_; }
    const std::string& lastError() const { return lastError_; }
    const std::deque<std::string>& queue() const { return queue_; }

    // --- Timer handlers (their timers call them; tests call them directly) ------------------
    void onQueueTimer();
    void onCompletionDelay();
    void onWelcomeSettle();
    void onWelcomeTimer();
    enum class Timer { queue, completionDelay, welcomeSettle, welcome };
    bool isTimerActive(Timer timer) const;

    // --- Texts --------------------------------------------------------------------------------
    // The clock hour (1..12) of a point with y pointing down; the centre counts as 3 o'clock.
    static int clockHour(double x, double y);
    static std::string shotText(const Shot& shot);  // "10.4 at 3 o'clock", "Miss"
    static std::string spokenDuration(Duration d);  // "1 hour and 15 minutes"
    static std::string spokenTotal(double total);   // "48", "95 point 3"
    static std::string welcomeText(Duration matchDuration, const std::string& matchTypeName,
                                   const std::string& playerName,
                                   std::optional<Duration> sightingDuration, long long shots);
    // The engine voice for the wanted voice, by the category order indian, us, uk (male before
    // female), others last; none when no English voice is offered.
    static std::optional<SpeechVoice> chooseVoice(const std::vector<SpeechVoice>& voices,
                                                  const VoicePreferences& wanted);
    static std::string voiceAccent(const SpeechVoice& voice);
    static std::string voiceGender(const SpeechVoice& voice);

signals:
    void initializedChanged(bool initialized);
    void lastErrorChanged(const QString& error);
    void enabledChanged(bool enabled);

private:
    void initialize();
    void processQueue();
    void speakNow(const std::string& text);
    void setError(const std::string& error);

    SpeechEngine& engine_;
    bool enabled_ = true;
    bool initialized_ = false;
    TtsState state_ = TtsState::stopped;
    double volume_ = 1.0;
    double pitch_ = 1.0;
    double rate_ = 0.5;
    VoicePreferences voicePreferences_{};
    std::string lastError_;
    std::deque<std::string> queue_;
    std::optional<std::string> pendingWelcome_;

    QTimer queueTimer_;
    QTimer completionTimer_;
    QTimer welcomeSettleTimer_;
    QTimer welcomeTimer_;
};

}  // namespace korvex
