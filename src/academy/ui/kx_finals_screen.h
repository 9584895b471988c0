#pragma once

#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "academy/competition_data.h"
#include "core/match_config.h"
#include "core/models/player.h"

class QLabel;
class QListWidget;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

namespace korvex {

class CompetitionDataService;
namespace competition_picker {
class CompetitionField;
class DarkDropdown;
}

// The KX Finals picker: the recorded finals of the shooter's event code by tier, one chosen in a
// searchable sheet, its seven finalists previewed, and "ENTER FINALS", which hands them on to
// `start` (the caller puts the scoring screen in its place).
class KXFinalsScreen : public QWidget {
    Q_OBJECT
public:
    struct Services {
        CompetitionDataService* data = nullptr;
        bool sampleData = false;
        std::function<void()> back;
        std::function<void(const MatchConfig&)> start;
    };

    KXFinalsScreen(Services services, Player player, QWidget* parent = nullptr);

    bool isLoading() const { return loading_; }
    const std::string& eventCode() const { return eventCode_; }
    FinalsCompetitionTier selectedTier() const { return tier_; }
    const std::optional<FinalsCompetitionInfo>& selected() const { return selected_; }
    const std::vector<FinalsEntry>& finalists() const { return finalists_; }
    void changeTier(FinalsCompetitionTier tier);
    void selectCompetition(const FinalsCompetitionInfo& final);
    QListWidget* openPickerSheet();
    void startFinals();

private:
    void showLoaded();
    void refresh();
    void fillSheet(QListWidget* list, const QString& query);

    Services services_;
    Player player_;
    bool loading_ = true;
    std::string eventCode_ = "APM";
    FinalsCompetitionTier tier_ = FinalsCompetitionTier::international;
    std::map<FinalsCompetitionTier, std::vector<FinalsCompetitionInfo>> byTier_;
    std::vector<FinalsCompetitionInfo> tierFinals_;
    std::optional<FinalsCompetitionInfo> selected_;
    std::vector<FinalsEntry> finalists_;

    QStackedLayout* stack_ = nullptr;
    competition_picker::DarkDropdown* tiers_ = nullptr;
    competition_picker::CompetitionField* competitionField_ = nullptr;
    QWidget* preview_ = nullptr;
    QVBoxLayout* previewRows_ = nullptr;
    QPushButton* startButton_ = nullptr;
};

}  // namespace korvex
