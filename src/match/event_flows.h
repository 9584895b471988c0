#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

#include "match/finals_3p_controller.h"
#include "match/finals_controller.h"
#include "match/match_flow.h"
#include "match/rifle_3p.h"

namespace korvex {

class AnnouncementService;
class MatchSession;

// The flow a match of this configuration runs besides the plain one: the final of 24 shots, the
// three-positions final or the three-positions match; none for every other match (the plain
// flow, or the 25 m flow, which decides for itself).
std::unique_ptr<MatchFlow> makeEventFlow(MatchSession& session, AnnouncementService* announcer);

// The running flow of a started session when it is that one, else null: how the scoring screen,
// the command banner and the competitions reach a controller.
class FinalsFlow;
class Finals3PFlow;
class Rifle3PFlow;
FinalsFlow* finalsFlowOf(MatchSession& session);
Finals3PFlow* finals3PFlowOf(MatchSession& session);
Rifle3PFlow* rifle3PFlowOf(MatchSession& session);

// The final of 24 shots in the finals modes (any event but the three positions and the 25 m
// events). Files the final's zero shots straight into the session, keeps the session's clock and
// series on the controller's, and stores the finals map with each save.
class FinalsFlow : public QObject, public MatchFlow {
    Q_OBJECT
public:
    static constexpr int kMatchShots = 24;

    FinalsFlow(MatchSession& session, AnnouncementService* announcer);
    ~FinalsFlow() override;

    FinalsController& controller() { return controller_; }
    SightingManager& sightingManager() { return sightingManager_; }

    Sighting sighting() const override;
    // The final's sighting shots are kept with its first series.
    std::optional<int> sightingSeries() const override { return 0; }
    std::optional<std::string> dropReason() const override;
    bool isLateShot() const override;
    int shotsPerSeries(int seriesIndex) const override;
    bool matchShotFiled(const Shot&) override;
    void seriesComplete() override {}
    void begin() override;
    void reset() override;
    void resume(const Session& session) override;
    std::optional<Json> finalsState() const override;
    void dispose() override;

private:
    // The KX Finals standings once per break, the Shadow Finals reveal at each "Start".
    void onState(const FinalsState& state);

    MatchSession& session_;
    SightingManager sightingManager_;
    FinalsController controller_;
    bool standingsShownForBreak_ = false;
    bool lastFire_ = false;
};

// The three-positions final of 35 shots (the player's event is the 50 m rifle three positions,
// a finals mode). Holds the position prompt the scoring screen shows.
class Finals3PFlow : public QObject, public MatchFlow {
    Q_OBJECT
public:
    static constexpr int kMatchShots = 35;
    static constexpr int kSeries = 5;

    Finals3PFlow(MatchSession& session, AnnouncementService* announcer);
    ~Finals3PFlow() override;

    Finals3PController& controller() { return controller_; }
    bool showPositionPrompt() const { return showPositionPrompt_; }
    std::optional<RiflePosition> promptPosition() const { return promptPosition_; }
    // The "Start Match" button of the prone sighting is shown (no prompt open, the block still
    // running).
    bool showStartMatchButton() const;
    // The prompt's and the button's actions.
    void handleStartMatch();
    void handleStartSighting();
    // Asks the shooter (ask answers later with the choice); skips the prone sighting on yes.
    void handleSkipSighting(
        const std::function<void(RiflePosition, std::function<void(bool)>)>& ask);

    Sighting sighting() const override;
    // Every sighting of the final, the prone and standing ones included, is kept with the
    // first series, as the final of 24 shots keeps its own: the position series hold match
    // shots only.
    std::optional<int> sightingSeries() const override { return 0; }
    std::optional<std::string> dropReason() const override;
    bool isLateShot() const override;
    int shotsPerSeries(int seriesIndex) const override;
    bool matchShotFiled(const Shot&) override;
    void seriesComplete() override {}
    void begin() override;
    void reset() override;
    void resume(const Session& session) override;
    void matchCompleted() override;
    void dispose() override;

signals:
    void promptChanged();

private:
    void ensureSeries();
    // The prompt and the button belong to the kneeling and prone block while it runs: not to
    // its stage break, the later phases or a complete match.
    bool blockRunning() const;
    void setPrompt(bool shown, std::optional<RiflePosition> position);

    MatchSession& session_;
    Finals3PController controller_;
    bool showPositionPrompt_ = false;
    std::optional<RiflePosition> promptPosition_;
    bool disposed_ = false;
};

// The three-positions match outside practice and the finals modes: the plain series rule, ended
// at the match's last shot, with the position flow beside it.
class Rifle3PFlow : public QObject, public MatchFlow {
    Q_OBJECT
public:
    explicit Rifle3PFlow(MatchSession& session);
    ~Rifle3PFlow() override;

    Rifle3PController& controller() { return controller_; }
    // Each position's match shots in a match of this many shots: a third, from 10 to 20.
    static int shotsPerPositionFor(long long matchShots);
    // The series that hold a match of this many shots.
    static int seriesFor(long long matchShots);
    int shotsPerPosition() const { return controller_.state().shotsPerPosition; }
    // Series per position: two in the 3x20 match, one in the 3x10 half match.
    int seriesPerPosition() const;
    std::string seriesLabel(int seriesIndex) const;
    bool showPositionPrompt() const { return showPositionPrompt_; }
    std::optional<RiflePosition> promptPosition() const { return promptPosition_; }
    // The "Start Match" button is shown: a position's sighting, no prompt open, the match not
    // complete.
    bool showStartMatchButton() const;
    void handleStartMatch();
    void handleStartSighting();
    void handleSkipSighting(
        const std::function<void(RiflePosition, std::function<void(bool)>)>& ask);

    Sighting sighting() const override;
    int shotsPerSeries(int) const override { return 10; }
    bool matchShotFiled(const Shot& shot) override;
    void seriesComplete() override;
    void begin() override;
    void reset() override;
    void resume(const Session& session) override;
    void sightingEnded() override;
    void matchCompleted() override;
    bool holdsWholeMatch() const override;
    void dispose() override;

signals:
    void promptChanged();

private:
    int quota() const;
    void start();
    bool matchOver() const;
    void setPrompt(bool shown, std::optional<RiflePosition> position);

    MatchSession& session_;
    PlainFlow plain_;
    Rifle3PController controller_;
    bool showPositionPrompt_ = false;
    std::optional<RiflePosition> promptPosition_;
    bool disposed_ = false;
};

}  // namespace korvex
