#pragma once

#include <QObject>
#include <QPointer>

#include "home/home_game_views.h"

namespace korvex {

class HomeGameHooks;
class CatchMeService;
class KXTrainerService;

// The running game's part of the scoring screen's grid and target, read from its hooks: DU
// Ruzezuredo's stage for the grid's pass / fail colours, Darir Ed's required average, and ZA
// Zevore's limit with the live group (its shots, centre and size) on the target.
class GameViews : public QObject, public HomeGameViews {
    Q_OBJECT
public:
    GameViews(HomeGameHooks& hooks, CatchMeService* catchMe, KXTrainerService* trainer = nullptr);

    void fillGrid(SeriesGridInputs& inputs) const override;
    void fillTarget(TargetDisplayInputs& inputs) const override;
    QWidget* makePanel(QWidget* parent, MatchMode mode) override;

private:
    HomeGameHooks& hooks_;
    QPointer<CatchMeService> catchMe_;
    KXTrainerService* trainer_ = nullptr;
};

}  // namespace korvex
