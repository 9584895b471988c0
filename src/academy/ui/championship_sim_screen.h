#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "academy/competition_data.h"
#include "core/match_config.h"
#include "core/models/player.h"


class QLabel;
class QPushButton;
class QStackedLayout;
class QListWidget;

namespace korvex {

class CompetitionDataService;
namespace competition_picker {
class CompetitionField;
class DarkDropdown;
}

// The Championship Sim picker: the competitions of the shooter's event code, narrowed by
// category and chosen in a searchable sheet, the chosen one's details, and "ENTER COMPETITION",
// which hands the configuration to `start` (the caller puts the scoring screen in its place).
class ChampionshipSimScreen : public QWidget {
    Q_OBJECT
public:
    struct Services {
        CompetitionDataService* data = nullptr;
        bool sampleData = false;
        std::function<void()> back;
        std::function<void(const MatchConfig&)> start;
    };

    ChampionshipSimScreen(Services services, Player player, QWidget* parent = nullptr);

    bool isLoading() const { return loading_; }
    const std::string& eventCode() const { return eventCode_; }
    const std::optional<SimCompetition>& selected() const { return selected_; }
    int fieldSize() const { return fieldSize_; }
    void selectCompetition(const SimCompetition& competition);
    void filterByCategory(const std::string& category);
    // The picker sheet over this screen; its list is returned for tests (null when not open).
    QListWidget* openPickerSheet();
    void startMatch();

private:
    void showLoaded();
    void refresh();
    void fillSheet(QListWidget* list, const QString& query);

    Services services_;
    Player player_;
    bool loading_ = true;
    std::string eventCode_ = "APM";
    std::vector<SimCompetition> all_;
    std::vector<SimCompetition> filtered_;
    std::string category_ = "All";
    std::optional<SimCompetition> selected_;
    int fieldSize_ = 0;

    QStackedLayout* stack_ = nullptr;
    competition_picker::DarkDropdown* categories_ = nullptr;
    competition_picker::CompetitionField* competitionField_ = nullptr;
    QWidget* details_ = nullptr;
    QLabel* detailsName_ = nullptr;
    QLabel* detailsChip_ = nullptr;
    QLabel* detailsField_ = nullptr;
    QPushButton* startButton_ = nullptr;
};

}  // namespace korvex
