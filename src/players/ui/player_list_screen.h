#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/models/player.h"
#include "players/player_data_service.h"
#include "players/ui/player_screens.h"

class QVBoxLayout;
class QLineEdit;
class QListView;
class QPushButton;

namespace korvex {

class PinVerifier;
class PlayerListModel;
class SelectionFlow;
enum class CardPart;

// The list of shooter profiles: the program's main screen. A tap on a card leads into the
// match selector through the selection flow; the card's buttons edit or delete the profile.
class PlayerManagementScreen : public QWidget {
    Q_OBJECT
public:
    explicit PlayerManagementScreen(PlayerScreens screens, QWidget* parent = nullptr);

    void loadPlayers();
    void loadSettings();
    void addPlayerDialog();
    void handlePlayerSelection(const Player& player);
    void editPlayerProfile(const Player& player);
    void deletePlayer(const Player& player);
    void openSecuritySettings();
    void setSearchQuery(const QString& query);

    // Player files: one player, the selected players, and importing picked files.
    void handleExportPlayer(const Player& player);
    void setSelectionMode(bool on);
    void toggleSelected(const std::string& playerId);
    // "Select All" / "Deselect All" of the selection mode.
    void selectAllPlayers();
    void handleBatchExport();
    void handleBatchImport();
    bool selectionMode() const { return selecting_; }
    const std::set<std::string>& selectedIds() const { return selectedIds_; }
    bool isExporting() const { return exporting_; }

    const std::vector<Player>& players() const { return players_; }
    std::vector<Player> shownPlayers() const;
    bool pinRequired() const { return pinRequired_; }
    bool isLoading() const { return loading_; }
    const std::optional<std::string>& loadError() const { return loadError_; }
    PinVerifier* pinVerifier() const { return pin_; }
    SelectionFlow* selectionFlow() const { return flow_; }
    // The cards: one painted row per shown player.
    QListView* listView() const { return view_; }

private:
    void render();
    std::vector<const Player*> shownRows() const;
    void cardClicked(int row, CardPart part);
    void openMatchSelector(const Player& player);
    void setExporting(bool on);
    void showExportSuccessDialog(const QString& path);
    void showBatchExportResultsDialog(const PlayerDataService::ExportResults& results);
    void showBatchImportResultsDialog(const PlayerDataService::ImportResults& results);
    void share(const QString& path);
    void updateSelectAllButton();

    PlayerScreens screens_;
    std::vector<Player> players_;
    bool loading_ = true;
    std::optional<std::string> loadError_;
    bool pinRequired_ = true;
    bool searching_ = false;
    QString query_;
    QVBoxLayout* bodyLayout_;
    QWidget* body_ = nullptr;
    PlayerListModel* model_;
    QListView* view_;
    QLineEdit* search_;
    PinVerifier* pin_;
    SelectionFlow* flow_;
    QPushButton* addButton_ = nullptr;
    QPushButton* exportSelected_ = nullptr;
    QPushButton* selectAll_ = nullptr;
    bool exporting_ = false;
    bool selecting_ = false;
    std::set<std::string> selectedIds_;
};

// Opens the profile page of a player above the current screen.
void openPlayerProfile(PlayerScreens screens, const Player& player);

}  // namespace korvex
