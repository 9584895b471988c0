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

// A uniform real in [0, 1).
using UniformSource = std::function<double()>;
// The program's source: a fresh unseeded generator for every draw.
UniformSource freshRandomSource();

// Darir Ed: a virtual opponent fires the first few of the match's shots (60 in the 60-shot
// events) and the shooter must bring the combined total up to the target.
class CatchMeService : public QObject {
    Q_OBJECT
public:
    explicit CatchMeService(DatabaseHelper& database, const Clock* clock = nullptr,
                            UniformSource random = {}, QObject* parent = nullptr);
    ~CatchMeService() override;

    static CatchMeService* instance();
    static void setInstance(CatchMeService* service);

    const std::optional<CatchMeProgress>& progress() const { return progress_; }
    const std::optional<CatchMeSession>& session() const { return session_; }
    bool isActive() const { return isActive_; }
    const CatchMeServiceStatus& status() const { return status_; }
    const std::vector<Shot>& virtualShots() const { return virtualShots_; }
    std::optional<GameStage> currentStage() const;

    bool initializeForPlayer(const std::string& playerId, EventType event);
    // The virtual shots to play, or none when no session could be opened. `matchShots` is the
    // match's own shot count: the game ends with it and counts what is left from it.
    std::optional<std::vector<Shot>> startSession(const std::string& sessionId, GameStage stage,
                                                  int matchShots = 60);
    CatchMeShotResult processShot(const Shot& shot, bool isVirtual);
    // Ends the running session once. A win stores the certificates it earns (with
    // `photoPath`) together with the end.
    GameCompletion finishSession(std::optional<std::string> photoPath = std::nullopt);
    bool completeSession() { return finishSession().ok(); }
    std::optional<KXTrainerCertificate> generateCertificate(const CatchMeSession& session,
                                                            const CatchMeProgress& progress,
                                                            std::optional<std::string> photoPath);

    // N = the stage's smallest count plus a uniform draw (7..12 or 3..7).
    int drawVirtualShotCount(GameStage stage);
    // A whole number of seconds in [from, from + span].
    int drawWholeNumber(int from, int span);

signals:
    void progressChanged();
    void sessionChanged();
    void isActiveChanged(bool active);
    void statusChanged();

private:
    void setProgress(std::optional<CatchMeProgress> p);
    void setSession(std::optional<CatchMeSession> s);
    void setActive(bool on);
    void updateStatus(bool initialized, const std::string& message);
    std::optional<KXTrainerCertificate> endSession(bool success, const std::string& reason,
                                                   const std::optional<std::string>& photoPath);
    std::optional<KXTrainerCertificate> decideCertificates(
        const CatchMeSession& session, const CatchMeProgress& progress,
        const std::optional<std::string>& photoPath,
        const std::function<void(const KXTrainerCertificate&)>& store);
    struct Virtual {
        std::vector<double> scores;
        std::vector<VirtualShotPosition> positions;
    };
    Virtual generateVirtualShots(EventType event, GameStage stage, int count, double target);
    std::vector<Shot> createVirtualShotObjects(const Virtual& v, EventType event) const;
    double uniform();
    DateTime now() const { return serviceNow(clock_); }

    DatabaseHelper& database_;
    const Clock* clock_;
    UniformSource random_;
    std::optional<CatchMeProgress> progress_;
    std::optional<CatchMeSession> session_;
    bool isActive_ = false;
    bool sessionEnded_ = false;
    CatchMeServiceStatus status_;
    std::vector<Shot> virtualShots_;
};

}  // namespace korvex
