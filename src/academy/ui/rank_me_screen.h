#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "academy/competition_data.h"
#include "core/match_config.h"
#include "core/models/player.h"

class QLabel;
class QPushButton;
class QStackedLayout;

namespace korvex {

class CompetitionDataService;
namespace competition_picker {
class DarkDropdown;
}

// The Revi Va picker: the difficulty tiers of the shooter's event code with their score ranges
// and athlete counts, the chosen tier's match details, and "START QUALIFICATION", which hands a
// Revi Va configuration to `start` (the caller puts the scoring screen in this screen's place).
class RankMeScreen : public QWidget {
    Q_OBJECT
public:
    struct Services {
        CompetitionDataService* data = nullptr;
        bool sampleData = false;
        std::function<void()> back;
        std::function<void(const MatchConfig&)> start;
    };

    RankMeScreen(Services services, Player player, QWidget* parent = nullptr);

    bool isLoading() const { return loading_; }
    const std::string& eventCode() const { return eventCode_; }
    const std::string& selectedLevel() const { return selectedLevel_; }
    int athleteCount() const { return athleteCount_; }
    void selectLevel(const std::string& level);
    // What the start button does (nothing without a tier with athletes).
    void startMatch();

private:
    void initializeData();
    void showLoaded();
    void refresh();

    Services services_;
    Player player_;
    bool loading_ = true;
    std::string eventCode_ = "APM";
    std::vector<DifficultyLevel> levels_;
    std::string selectedLevel_;
    int athleteCount_ = 0;

    QStackedLayout* stack_ = nullptr;
    competition_picker::DarkDropdown* tiers_ = nullptr;
    QWidget* details_ = nullptr;
    QLabel* detailsEvent_ = nullptr;
    QLabel* detailsLine_ = nullptr;
    QPushButton* startButton_ = nullptr;
};

}  // namespace korvex
