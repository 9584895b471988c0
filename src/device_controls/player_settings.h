#pragma once

#include <QObject>
#include <QTimer>
#include <optional>
#include <string>

#include "core/json.h"
#include "core/settings/settings_service.h"
#include "device_controls/device_controls_hooks.h"

namespace korvex {
class DatabaseHelper;
}

namespace korvex::device_controls {

class TrainingControl;

// The home screen's small record of target settings. Only the LED brightness ever changes; no
// operation sends the map.
struct ZUDAzoverur {
    int ledBrightness = 60;
    int paperTime = 250;
    int paperEco = 0;
    int paperShot = 0;
    int powerSave = 30;
    // LED_BRIGHT, PAPER_TIME, STEP_COUNT 0, STEP_TIME 0, PAPER_ECO, PAPER_SHOT, POWER_SAVE.
    Json toJson() const;
};

// What the Paper panel starts from.
struct PaperPanelStart {
    int paperTime = 250;
    int stepTime = 15;
    int stepCount = 1;
    bool useV2Paper = true;
};

// The player's target, voice and announcement settings on the home screen: what the Paper and
// LED panels send is kept in the player's row, and loading a player switches the target's
// training off and pushes the player's settings.
class PlayerSettings : public QObject {
    Q_OBJECT
public:
    static constexpr int kProfilePushDelayMs = 100;

    PlayerSettings(DeviceControlsHooks hooks, DatabaseHelper& db, SettingsService settings,
                   TrainingControl& training, QObject* parent = nullptr);

    const ZUDAzoverur& targetSettings() const { return record_; }
    // The stored led_brightness into the record (the connection settings load).
    void loadStoredBrightness();

    // The Paper panel.
    PaperPanelStart paperPanelStart() const;
    // The panel's send callback: the map to the target, then kept in the player.
    void sendPaperCommand(const Json& map);
    void savePaperToPlayerProfile(const Json& map);
    void savePaperModeToPlayerProfile(bool useV2Paper);

    // The LED panel.
    int ledPanelStart() const;
    void onLedBrightnessSent(int brightness);

    // The announcement controls.
    VoicePreferences currentVoicePreferences() const;
    void saveVoicePreferences(const VoicePreferences& voice);
    void saveAnnouncementPreferences();

    // Once, when the screen has its player.
    void loadProfileSettings(const Player& player);

    // Timer handler (its timer calls it; tests call it directly).
    void onProfilePushDelay();
    bool isProfilePushPending() const { return profilePushTimer_.isActive(); }

private:
    void log(const std::string& line) const;
    bool shown() const;
    std::optional<Player> player() const;
    void writeHardware(const Player& current, const HardwarePreferences& prefs);
    void setPlayer(const Player& p);

    DeviceControlsHooks hooks_;
    DatabaseHelper& db_;
    SettingsService settings_;
    TrainingControl& training_;
    ZUDAzoverur record_;
    QTimer profilePushTimer_;
};

}  // namespace korvex::device_controls
