#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/logging/log_level.h"
#include "core/models/shot.h"
#include "games/catch_me_service.h"
#include "games/game_dialogs.h"
#include "games/game_stage.h"
#include "match/match_hooks.h"

namespace korvex {

class MatchSession;
class KXTrainerService;
class KXSpreadService;
class CatchMeService;

// The three training games on one scoring screen: starts the mode's game when the match opens,
// judges every match shot one at a time in arrival order, ends the game at the match end and
// opens its result through the GameDialogs port. Owned by the screen, given its MatchSession.
//
// Shots and the match end are queued and run strictly in order: a step that waits (for the
// game's start, for the match session's first save) holds the ones behind it, so a game always
// ends after the last shot's own step.
class HomeGameHooks : public QObject, public GameHooks {
    Q_OBJECT
public:
    static constexpr int kInitWaitMs = 5000;
    static constexpr int kPlaybackInitWaitMs = 10'000;
    static constexpr int kTrainerDialogDelayMs = 100;
    static constexpr int kSpreadDialogDelayMs = 200;
    static constexpr int kVirtualShotMs = 5000;

    struct Services {
        KXTrainerService* trainer = nullptr;
        KXSpreadService* spread = nullptr;
        CatchMeService* catchMe = nullptr;
        GameDialogs* dialogs = nullptr;
        // The clock jumps of the Darir Ed playback (none: a fresh unseeded source).
        UniformSource random;
    };

    // `session` answers the screen's match (none once it is gone); it is asked only when a
    // hook runs, so the hooks can be made before the match.
    HomeGameHooks(Services services, std::function<MatchSession*()> session,
                  QObject* parent = nullptr);
    ~HomeGameHooks() override;

    // --- GameHooks ----------------------------------------------------------------------------
    void start(MatchMode mode) override;
    void matchShot(MatchMode mode, const Shot& shot, bool isVirtualShot,
                   std::function<void()> done) override;
    void complete(MatchMode mode) override;
    void playVirtualShots() override;
    bool isPlayingVirtualShots() const override { return playingVirtualShots_; }
    bool isChallengeOverlayShown() const override { return challengeShown_; }
    bool hasShownGameResult() const override { return resultShown_; }
    void openCertificate(const std::string& name, int age, const std::string& modeLabel,
                         const std::string& scoreText, const DateTime& matchStart) override;

    // --- What the screen shows and forwards ------------------------------------------------
    // The "Challenge Set!" overlay's START.
    void onCatchMeChallengeStart();
    int currentVirtualShotNumber() const { return currentVirtualShotNumber_; }
    bool catchMeTargetReached() const { return catchMeTargetReached_; }
    std::optional<GameStage> currentKXStage() const { return currentKXStage_; }
    // ZA Zevore's live group: the service's shots, else the match shots on the screen.
    std::vector<Shot> getLiveKXSpreadShots() const;
    std::optional<std::pair<double, double>> getLiveKXSpreadMecCenter() const;
    double getLiveKXSpreadValue() const;
    std::optional<double> getKXSpreadThreshold() const;

    // --- Timer handlers (their timers call them; tests call them directly) ----------------
    void onInitWaitTimeout();
    void onPlaybackInitTimeout();
    void onDialogTimer();
    void onVirtualShotTimer();
    enum class Timer { initWait, playbackInitWait, dialog, virtualShot };
    bool isTimerActive(Timer timer) const;

signals:
    // Something the screen shows changed: rebuild.
    void changed();

private:
    using Step = std::function<void(std::function<void()> finished)>;
    void enqueue(Step step);
    void runNextStep();

    // Start.
    void initialize(std::function<void()> then);
    void initializeTrainer(MatchSession& m, std::function<void()> finish);
    void catchUpTrainer(MatchSession& m);
    void initializeSpread(MatchSession& m, std::function<void()> finish);
    void initializeCatchMe(MatchSession& m, std::function<void()> finish);
    void finishInit();
    void waitForInit(std::function<void()> then);

    // Per shot.
    void trainerShot(const Shot& shot, std::function<void()> done);
    void judgeTrainerShot(const Shot& shot);
    void spreadShot(const Shot& shot, std::function<void()> done);
    void judgeSpreadShot(const Shot& shot);
    void catchMeShot(const Shot& shot, bool isVirtual, std::function<void()> done);
    void judgeCatchMeShot(const Shot& shot, bool isVirtual);

    // The end.
    void completeTrainer();
    void showTrainerCertificate(const std::optional<KXTrainerCertificate>& certificate);
    void showSpreadResult(const GameCompletion& completion);
    void completeCatchMe();
    void nextVirtualShot();

    bool ownsTrainerSession() const;
    bool ownsSpreadSession() const;
    bool ownsCatchMeSession() const;
    void showLater(GameDialogContent content, int delayMs);
    void show(GameDialogContent content);
    GameDialogContent withButton(GameDialogContent content, GameKind game);
    std::function<void()> clearGame(GameKind game);
    void openOlympic(const KXTrainerCertificate& certificate, GameKind game);
    std::optional<std::string> photoPath() const;
    std::optional<EventType> configuredEvent() const;
    void log(const std::string& line, LogLevel level = LogLevel::info) const;

    Services services_;
    std::function<MatchSession*()> session_;
    MatchMode mode_ = MatchMode::practice;
    // A resumed ZA Zevore or Darir Ed match runs without its game.
    bool disabled_ = false;
    // The game's result has been opened: later shots open nothing.
    bool resultShown_ = false;

    std::deque<Step> steps_;
    bool stepRunning_ = false;

    bool initRunning_ = false;
    std::vector<std::function<void()>> afterInit_;
    std::vector<std::function<void()>> afterInitPlayback_;

    std::optional<GameStage> currentKXStage_;
    std::vector<Shot> catchMeVirtualShots_;
    bool catchMeTargetReached_ = false;
    bool playingVirtualShots_ = false;
    bool challengeShown_ = false;
    int currentVirtualShotNumber_ = 0;
    std::size_t playIndex_ = 0;
    std::optional<GameDialogContent> pendingDialog_;

    QTimer initWaitTimer_;
    QTimer playbackInitTimer_;
    QTimer dialogTimer_;
    QTimer virtualShotTimer_;
};

}  // namespace korvex
