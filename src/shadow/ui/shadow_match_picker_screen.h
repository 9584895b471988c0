#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "core/match_config.h"
#include "core/models/competition_records.h"
#include "core/models/player.h"
#include "shadow/shadow_match_picker.h"

class QComboBox;
class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

namespace korvex {

class CompetitionDataService;
class DatabaseHelper;
class DraggableSheet;
class ElidedLabel;
class OpponentBrowserSheet;
class TapArea;

// The Vovivi Rurad picker: the difficulty level of the shooter's event code, an opponent drawn at
// random (drawn again, or chosen in the opponent browser), the opponent's recorded result, and
// START MATCH, which hands the opponent and the match's configuration to `start` (the caller puts
// the scoring screen in this screen's place, where the race runs against that opponent).
class ShadowMatchScreen : public QWidget {
    Q_OBJECT
public:
    struct Services {
        CompetitionDataService* data = nullptr;
        DatabaseHelper* db = nullptr;
        bool sampleData = false;
        std::function<void()> back;
        std::function<void(const CompetitorResult& opponent, const MatchConfig& config)> start;
        // Tests: the draw of the random opponent (none: unseeded), and loads of their own in
        // place of `data` and `db`.
        ShadowMatchPicker::RandomIndex random;
        std::optional<ShadowMatchPicker::Services> loads;
    };

    ShadowMatchScreen(Services services, Player player, QWidget* parent = nullptr);
    ~ShadowMatchScreen() override;

    ShadowMatchPicker& picker() { return *picker_; }
    // Opens the browser over this screen; the sheet, or null when there is nothing to browse.
    DraggableSheet* openOpponentBrowser();
    // The browser sheet's content while it is open.
    OpponentBrowserSheet* browser() const;
    // What START MATCH does (nothing without an opponent).
    void startMatch();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void applySizes();
    void fillCard(const CompetitorResult& opponent);

    Services services_;
    ShadowMatchPicker* picker_ = nullptr;
    QPointer<OpponentBrowserSheet> browser_;

    QStackedLayout* stack_ = nullptr;
    QWidget* fadeHost_ = nullptr;
    QWidget* body_ = nullptr;
    QLabel* header_ = nullptr;
    QLabel* difficultyLabel_ = nullptr;
    QComboBox* levels_ = nullptr;
    QWidget* opponentRow_ = nullptr;
    QLabel* opponentLabel_ = nullptr;
    TapArea* opponentField_ = nullptr;
    ElidedLabel* fieldNation_ = nullptr;
    ElidedLabel* fieldName_ = nullptr;
    QLabel* fieldTotal_ = nullptr;
    QLabel* fieldIcon_ = nullptr;
    QLabel* fieldHint_ = nullptr;
    QPushButton* shuffle_ = nullptr;
    QWidget* card_ = nullptr;
    ElidedLabel* cardName_ = nullptr;
    ElidedLabel* cardRank_ = nullptr;
    ElidedLabel* cardSource_ = nullptr;
    QLabel* cardTotal_ = nullptr;
    QWidget* seriesRow_ = nullptr;
    std::vector<QLabel*> seriesBoxes_;
    QLabel* cardShots_ = nullptr;
    QPushButton* start_ = nullptr;
    QLabel* errorIcon_ = nullptr;
    QLabel* errorText_ = nullptr;
};

}  // namespace korvex
