#pragma once

#include <QObject>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/models/shot.h"
#include "games/game_progress.h"
#include "games/game_service_support.h"
#include "games/game_sessions.h"
#include "games/kx_trainer_certificate.h"

namespace korvex {

class DatabaseHelper;

// DU Ruzezuredo: every match shot must reach the stage's threshold. Keeps one player's progress
// for one event, the game session of the running match, and decides the certificates. Every
// observable value notifies on each set, also when the new value compares equal to the old.
class KXTrainerService : public QObject {
    Q_OBJECT
public:
    explicit KXTrainerService(DatabaseHelper& database, const Clock* clock = nullptr,
                              QObject* parent = nullptr);
    ~KXTrainerService() override;

    static KXTrainerService* instance();
    static void setInstance(KXTrainerService* service);  // not owned; nullptr unregisters

    const std::optional<KXTrainerProgress>& progress() const { return progress_; }
    const std::optional<KXTrainerSession>& session() const { return session_; }
    bool isActive() const { return isActive_; }
    std::optional<GameStage> currentStage() const;
    // The current game session's end has been recorded (or attempted): it completes no more.
    bool isSessionEnded() const { return sessionEnded_; }

    bool initializeForPlayer(const std::string& playerId, EventType event);
    void restoreSessionState(const std::string& sessionId);
    bool startSession(const std::string& sessionId, GameStage stage);
    // Counts one match shot. After the session's end a shot is judged for the screen only: the
    // ended session and its row stay as they ended.
    KXTrainerShotResult processShot(const Shot& shot);
    // A resumed match's unfinished session counted again from the match's own stored shots
    // (their decimal values, in order): a row written ahead of the match by an older version
    // counts no shot the match lacks. False when nothing was done.
    bool recountShots(const std::vector<double>& values);
    // Ends the current game session once; later calls change nothing. A win stores the
    // certificates it earns (with `photoPath`) together with the end.
    GameCompletion finishSession(std::optional<std::string> photoPath = std::nullopt);
    bool completeSession() { return finishSession().ok(); }
    // The match ended on the clock with shots missing: the loss goes straight into the progress
    // (the game session row keeps its shots and stays unfinished). False when nothing was
    // recorded: no game session, one that has already ended, or a failed write.
    bool recordTimeExpiredLoss();
    std::optional<KXTrainerCertificate> generateCertificate(const KXTrainerSession& session,
                                                            const KXTrainerProgress& progress,
                                                            std::optional<std::string> photoPath);
    std::vector<KXTrainerCertificate> getCertificates();
    void clearSession();

signals:
    void progressChanged();
    void sessionChanged();
    void isActiveChanged(bool active);
    void statusChanged();

private:
    void setProgress(std::optional<KXTrainerProgress> p);
    void setSession(std::optional<KXTrainerSession> s);
    void setActive(bool on);
    std::optional<KXTrainerCertificate> endSession(bool isSuccess, const std::string& reason,
                                                   const std::optional<std::string>& photoPath);
    // The certificate decision; each certificate made goes to `store`.
    std::optional<KXTrainerCertificate> decideCertificates(
        const KXTrainerSession& session, const KXTrainerProgress& progress,
        const std::optional<std::string>& photoPath,
        const std::function<void(const KXTrainerCertificate&)>& store);
    DateTime now() const { return serviceNow(clock_); }

    DatabaseHelper& database_;
    const Clock* clock_;
    std::optional<KXTrainerProgress> progress_;
    std::optional<KXTrainerSession> session_;
    bool isActive_ = false;
    bool sessionEnded_ = false;
};

}  // namespace korvex
