#pragma once

#include <QPointer>
#include <QWidget>

#include "core/enums.h"

class QLabel;
class QProgressBar;

namespace korvex {

class HomeGameHooks;
class KXTrainerService;
class CatchMeService;

// The running game's live panel: DU Ruzezuredo's stage and streak (KXTrainerStatusWidget's
// content, in a box of the scoring screen's palette as wide as it needs), which the scoring
// header shows under the shooter's name, or the Darir Ed tracker under the header (a dark card:
// total against the target, shots left, the average still needed). Follows the hooks' changes
// and the theme; hidden while there is nothing to show.
class GamePanel : public QWidget {
    Q_OBJECT
public:
    GamePanel(HomeGameHooks& hooks, MatchMode mode, KXTrainerService* trainer,
              CatchMeService* catchMe, QWidget* parent = nullptr);

    void update();
    QLabel* headline() const { return headline_; }
    QLabel* detail() const { return detail_; }
    // "Your avg: …" at the far end of the detail's row.
    QLabel* detailEnd() const { return detailEnd_; }
    QProgressBar* bar() const { return bar_; }
    // The box's edge and fill.
    QColor band() const { return band_; }
    QColor fill() const { return boxFill_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<HomeGameHooks> hooks_;
    MatchMode mode_;
    QPointer<KXTrainerService> trainer_;
    QPointer<CatchMeService> catchMe_;
    QLabel* badge_ = nullptr;
    QLabel* flame_ = nullptr;
    QLabel* headline_ = nullptr;
    QLabel* trailing_ = nullptr;
    QLabel* detail_ = nullptr;
    QLabel* detailEnd_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QColor band_;
    QColor boxFill_;
};

}  // namespace korvex
