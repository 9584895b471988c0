#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/analysis/enclosing_circle.h"
#include "core/clock.h"
#include "core/models/shot.h"
#include "games/game_progress.h"
#include "games/game_service_support.h"
#include "games/game_sessions.h"
#include "games/kx_trainer_certificate.h"

namespace korvex {

class DatabaseHelper;

// ZA Zevore: the whole group of a 60-shot match must stay within the stage's limit. Judges each
// shot on the group of every shot so far and ends the game the moment it grows past the limit.
class KXSpreadService : public QObject {
    Q_OBJECT
public:
    explicit KXSpreadService(DatabaseHelper& database, const Clock* clock = nullptr,
                             QObject* parent = nullptr);
    ~KXSpreadService() override;

    static KXSpreadService* instance();
    static void setInstance(KXSpreadService* service);

    const std::optional<KXSpreadProgress>& progress() const { return progress_; }
    const std::optional<KXSpreadSession>& session() const { return session_; }
    bool isActive() const { return isActive_; }
    bool isSessionEnded() const { return sessionEnded_; }

    bool initializeForPlayer(const std::string& playerId, EventType event);
    bool startSession(const std::string& sessionId, GameStage stage);
    // The session row is written without a disk sync of its own: it follows the match's save
    // of the shot, and the next synced commit carries it (a power cut can only leave the game a
    // shot behind the match). Shots after the session's end change nothing.
    KXSpreadShotResult processShot(const Shot& shot);
    // Ends the current session as won (after its 60th judged shot); once. The certificates the
    // win earns (with `photoPath`) are stored together with the end.
    GameCompletion finishSession(std::optional<std::string> photoPath = std::nullopt);
    bool completeSession() { return finishSession().ok(); }
    void clearSession();
    std::optional<KXTrainerCertificate> generateCertificate(const KXSpreadSession& session,
                                                            const KXSpreadProgress& progress,
                                                            std::optional<std::string> photoPath);

    // The live group: its shots, the centre of its smallest circle, the limit in force.
    std::vector<Shot> getAllCumulativeShots() const { return cumulativeShots_; }
    std::optional<std::pair<double, double>> getCumulativeMecCenter() const;
    std::optional<double> getSpreadThreshold() const;

signals:
    void progressChanged();
    void sessionChanged();
    void isActiveChanged(bool active);
    void statusChanged();

private:
    void setProgress(std::optional<KXSpreadProgress> p);
    void setSession(std::optional<KXSpreadSession> s);
    void completeSeries(int seriesIndex, double seriesSpread);
    std::optional<KXTrainerCertificate> endSession(bool success, const std::string& reason,
                                                   const std::optional<std::string>& photoPath);
    std::optional<KXTrainerCertificate> decideCertificates(
        const KXSpreadSession& session, const KXSpreadProgress& progress,
        const std::optional<std::string>& photoPath,
        const std::function<void(const KXTrainerCertificate&)>& store);
    DateTime now() const { return serviceNow(clock_); }

    DatabaseHelper& database_;
    const Clock* clock_;
    std::optional<KXSpreadProgress> progress_;
    std::optional<KXSpreadSession> session_;
    bool isActive_ = false;
    bool sessionEnded_ = false;
    std::map<int, std::vector<Shot>> seriesShots_;
    std::vector<Shot> cumulativeShots_;
};

// The diameter of the smallest circle round every shot, misses included; 0 below two shots.
double groupSize(const std::vector<Shot>& shots);

}  // namespace korvex
