/*
 * Declares a widget for one player's profile that owns its ProfileState by value and hands it out
 * by reference.
 */
#pragma once

#include <QPointer>
#include <QWidget>

#include "players/profile_state.h"
#include "players/ui/player_screens.h"

class QVBoxLayout;
class QLineEdit;

namespace korvex {

class ProfileSessionModel;

// One shooter's profile: photo, statistics, personal details, events, merge and sessions.
class PlayerProfileScreen : public QWidget {
    Q_OBJECT
public:
    PlayerProfileScreen(PlayerScreens screens, Player player, QWidget* parent = nullptr);
    // The reference leads into this widget, so it must not be kept once the screen is destroyed.
    ProfileState& state() { return state_; }

    void loadSessions();
    void updatePhoto(const std::string& path);
    void saveChanges();
    void cancelChanges();
    void editContactInfo();
    void showAddEventDialog();
    void showChangePinDialog();
    void openMerge();

private:
    void render();
    void openSecondPinDialog();

    PlayerScreens screens_;
    ProfileState state_;
    bool loading_ = true;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
    // Turns null by itself when the model is destroyed, so test it before use.
    QPointer<ProfileSessionModel> sessionRows_;
};

}  // namespace korvex
