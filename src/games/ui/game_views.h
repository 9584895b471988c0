#pragma once

#include <QObject>
#include <QPointer>

#include "home/home_game_views.h"

namespace korvex {

class HomeGameHooks;
class CatchMeService;
class KXTrainerService;

// The running game's part of the scoring screen's grid and target, read from its hooks: DU
// Ruzezuredo's stage for the grid's pass / fail colours, Darir Ed's required average, ZA Zevore's
// limit with the live group (its shots, centre and size) on the target, and the shot card's
// block: the last shot against DU Ruzezuredo's threshold, ZA Zevore's group against its limit;
// in the header's total column, ZA Zevore's group against its limit in place of the total its
// grid hides, Darir Ed's target beside the total and DU Ruzezuredo's last shot against its
// threshold; under the header Darir Ed's tracker, and under the shooter's name in the header DU
// Ruzezuredo's stage and streak.
class GameViews : public QObject, public HomeGameViews {
    Q_OBJECT
public:
    GameViews(HomeGameHooks& hooks, CatchMeService* catchMe, KXTrainerService* trainer = nullptr);

    void fillGrid(SeriesGridInputs& inputs) const override;
    void fillTarget(TargetDisplayInputs& inputs) const override;
    QWidget* makePanel(QWidget* parent, MatchMode mode) override;
    QWidget* makeHeaderStatus(QWidget* parent, MatchMode mode) override;
    std::optional<shot_card::GameScore> shotCardScore(const Shot& lastShot,
                                                      MatchMode mode) const override;
    std::optional<GameHeaderTotal> headerTotal(const HeaderTotalInputs& in) const override;

private:
    HomeGameHooks& hooks_;
    QPointer<CatchMeService> catchMe_;
    QPointer<KXTrainerService> trainer_;
};

}  // namespace korvex
