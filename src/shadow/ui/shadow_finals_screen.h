#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <string>

#include "core/match_config.h"
#include "core/models/player.h"
#include "shadow/shadow_finals_picker.h"

class QLabel;
class QPushButton;
class QStackedLayout;
class QVariantAnimation;

namespace korvex {

class CompetitionDataService;
class DatabaseHelper;
class DraggableSheet;

// The Shadow Finals picker: the gold medallists of the shooter's event code in three tiers, one
// drawn at random, a browser sheet to choose and mark favourites, START (the caller puts the
// scoring screen in its place) and the shooter's track record.
class ShadowFinalsScreen : public QWidget {
    Q_OBJECT
public:
    struct Services {
        CompetitionDataService* data = nullptr;
        DatabaseHelper* database = nullptr;
        bool sampleData = false;
        std::function<void()> back;
        std::function<void(const MatchConfig&)> start;
        std::function<void(const std::string& playerId)> openHistory;
        ShadowFinalsPicker::RandomIndex random;
    };

    ShadowFinalsScreen(Services services, Player player, QWidget* parent = nullptr);
    ~ShadowFinalsScreen() override;

    const ShadowFinalsPicker& picker() const { return picker_; }
    QPushButton* tierChip(FinalsCompetitionTier tier) const;
    QPushButton* startButton() const { return start_; }

    void selectTier(FinalsCompetitionTier tier);
    void shuffleOpponent();
    // Opens the browser over this page; its RACE choice becomes the opponent.
    DraggableSheet* openBrowser();
    void startMatch();
    void openHistory();

private:
    void showLoaded();
    void refresh();

    Services services_;
    ShadowFinalsPicker picker_;
    QStackedLayout* stack_ = nullptr;
    QWidget* fadeTarget_ = nullptr;
    QVariantAnimation* fade_ = nullptr;
    std::map<FinalsCompetitionTier, QPushButton*> chips_;
    QWidget* errorCard_ = nullptr;
    QLabel* errorText_ = nullptr;
    QWidget* content_ = nullptr;
    QPushButton* browse_ = nullptr;
    QWidget* opponentCard_ = nullptr;
    QLabel* opponentName_ = nullptr;
    QLabel* opponentNation_ = nullptr;
    QLabel* opponentScores_ = nullptr;
    QLabel* opponentCompetition_ = nullptr;
    QLabel* opponentPlace_ = nullptr;
    QPushButton* start_ = nullptr;
    // The open browser: it lives on the window, and reads this page's favourites.
    QPointer<DraggableSheet> browser_;
};

}  // namespace korvex
