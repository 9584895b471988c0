#pragma once

#include <QObject>
#include <array>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/enums.h"
#include "core/models/competition_records.h"
#include "core/models/shot.h"
#include "core/scoring/tenths.h"
#include "shadow/shadow_match_service.h"

namespace korvex {

// The final's stages, the same for both sides: two series of 5, then seven pairs.
inline constexpr int kShadowFinalsStageCount = 9;
inline constexpr int kShadowFinalsShotCount = 24;
inline constexpr std::array<int, kShadowFinalsStageCount> kShadowFinalsStageShotCounts = {
    5, 5, 2, 2, 2, 2, 2, 2, 2};

// The stage of shot `shotNumber` (from 1); -1 outside 1..24.
int shadowFinalsStageIndexForShot(int shotNumber);
// The shot's place in its stage, from 1; 0 outside 1..24.
int shadowFinalsShotInStage(int shotNumber);
// "Series 1", "Series 2", "Elim S3".."Elim S7", "Bronze S8", "Gold S9"; any other index reads
// "S" and the index + 1.
std::string shadowFinalsStageLabel(int stageIndex);

struct ShadowFinalsSession {
    std::string tier;
    EventType eventType = EventType::airRifle10m;
    std::string eventLabel;
    std::string userName;
    std::string userCountry;
    bool operator==(const ShadowFinalsSession&) const = default;
};

struct ShadowFinalsShotResult {
    double userValue = 0;
    double opponentValue = 0;  // the last revealed opponent shot, 0 before the first
    double gap = 0;            // user total - opponent total, signed
    int userShotCount = 0;
    int stageIndex = 0;
    int shotInStage = 0;
};

struct StageResult {
    int stageIndex = 0;
    int shotCount = 0;  // the stage's planned size
    double userScore = 0;      // the shooter's shots of the stage, in whole tenths
    double opponentScore = 0;  // the recording's shots of the stage, as recorded

    std::string label() const { return shadowFinalsStageLabel(stageIndex); }
    // "tie", "user" or "opp"
    std::string winner() const;
};

struct ShadowFinalsResult {
    bool isWin = false;
    bool isTied = false;
    double userTotal = 0;  // in whole tenths
    double opponentTotal = 0;
    double margin = 0;
    double closestGap = 0;
    int closestGapShot = 0;
    FinalsEntry opponent;
    std::string tier;
    EventType eventType = EventType::airRifle10m;
    std::string eventLabel;
    std::string userName;
    std::string userCountry;
    std::vector<StageResult> stages;
    std::vector<std::vector<Shot>> userStageShots;
    std::vector<std::vector<Shot>> opponentStageShots;

    std::string userTotalDisplay() const;
    std::string opponentTotalDisplay() const;
    std::string userShortName() const;
    std::string opponentShortName() const;
    std::string marginDisplay() const;
    // The stored text of the stages: a JSON array of 9 objects, keys in fixed order, no white
    // space, the scores unrounded (the shooter's are whole tenths).
    std::string stagesToJson() const;
};

// Decodes the stored stages text; none when it is not a list of objects each holding numeric
// "stageIndex", "userScore" and "opponentScore" ("shotCount" defaults to the layout's).
std::optional<std::vector<StageResult>> decodeShadowFinalsStages(const std::string& text);

// The one Shadow Finals race that is running: the shooter's shots, the opponent's recorded shots
// as they are revealed, both totals and the closest gap. It owns no timer; the scoring screen's
// hooks decide when an opponent shot is revealed. Made once by the application's services.
class ShadowFinalsService : public QObject {
    Q_OBJECT
public:
    explicit ShadowFinalsService(QObject* parent = nullptr);
    ~ShadowFinalsService() override;
    static ShadowFinalsService& instance();
    static void setInstance(ShadowFinalsService* service);

    // Starts a race against `opponent`; false (and the service left inactive, holding no race)
    // when the recording is not of 24 shots.
    bool startSession(const std::string& eventLabel, EventType eventType,
                      const FinalsEntry& opponent, const std::string& tier,
                      const std::string& userName, const std::string& userCountry);
    // Drops any race held: inactive, no session, no opponent.
    void stop();
    // Starts the race again against the same opponent and session; false when none is held.
    bool restart();
    std::optional<ShadowFinalsShotResult> processUserShot(const Shot& shot);
    std::optional<CompetitionShot> getNextOpponentShot();
    std::optional<ShadowFinalsResult> completeMatch();

    const std::optional<ShadowFinalsSession>& session() const { return session_; }
    bool isActive() const { return isActive_; }
    const std::optional<FinalsEntry>& opponent() const { return opponent_; }
    int shotsRevealed() const { return shotsRevealed_; }
    // The shooter's total, in whole tenths as every decimal total is.
    double userTotal() const { return userTotal_.value(); }
    double opponentTotal() const { return opponentTotal_; }
    int userShotCount() const { return userShotCount_; }
    const std::vector<double>& userShotValues() const { return userShotValues_; }
    const std::vector<double>& opponentShotValues() const { return opponentShotValues_; }
    const std::vector<std::vector<Shot>>& userStageShots() const { return userStageShots_; }
    const std::vector<std::vector<Shot>>& opponentStageShots() const { return opponentStageShots_; }
    double closestGap() const { return closestGap_; }
    int closestGapShot() const { return closestGapShot_; }

signals:
    void sessionChanged();
    void isActiveChanged(bool active);
    // Any counter changed (a shot taken or revealed, a start).
    void changed();

private:
    void clear();

    std::optional<ShadowFinalsSession> session_;
    bool isActive_ = false;
    std::optional<FinalsEntry> opponent_;
    int shotsRevealed_ = 0;
    tenths::Sum userTotal_;
    double opponentTotal_ = 0;
    int userShotCount_ = 0;
    std::vector<double> userShotValues_;
    std::vector<double> opponentShotValues_;
    std::vector<std::vector<Shot>> userStageShots_;
    std::vector<std::vector<Shot>> opponentStageShots_;
    double closestGap_ = std::numeric_limits<double>::infinity();
    int closestGapShot_ = 0;
};

}  // namespace korvex
