#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "core/models/player.h"
#include "players/ui/player_screens.h"

class QLabel;
class QVBoxLayout;

namespace korvex {

class PinVerifier;
struct ContactEntry;

// Where the chosen shooter picks what to shoot: the mode cards of the player's event, then
// "Start Match" (the scoring screen or the Academy hub) or "Load Sessions".
class MatchSelectorScreen : public QWidget {
    Q_OBJECT
public:
    // From this shorter window side on, the title block has room for a large logo and the
    // tagline.
    static constexpr double kRoomyShortestSide = 600;

    MatchSelectorScreen(PlayerScreens screens, std::optional<Player> player,
                        QWidget* parent = nullptr);

    const std::optional<Player>& player() const { return player_; }
    const std::optional<MatchMode>& selectedMode() const { return selectedMode_; }
    void handleMatchSelection(MatchMode mode);
    void startNewMatch();
    void openSessionList();
    void showPlayerSelector();
    void showPlayerOptions();
    void showPlayerProfile();
    void showContactInfo();
    void maybeShowAcademyTour();
    void back();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void loadLastActivePlayer();
    void render();
    // Takes the stored player in place of the held copy; answers whether the header changed.
    bool reloadPlayer();
    // The logo's size and the tagline for the window's size.
    void fitTitleBlock();
    void openContact(const ContactEntry& entry);

    PlayerScreens screens_;
    std::optional<Player> player_;
    std::optional<MatchMode> selectedMode_;
    bool tourShown_ = false;
    bool shownBefore_ = false;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
    QPixmap logoImage_;
    QPointer<QWidget> titleBlock_;
    QLabel* logo_ = nullptr;
    QLabel* tagline_ = nullptr;
    PinVerifier* pin_;
};

}  // namespace korvex
