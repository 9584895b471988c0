#pragma once

#include <QRgb>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "core/json.h"
#include "core/models/player.h"
#include "device_controls/stamina_progression.h"
#include "device_controls/tabata_service.h"
#include "match/session_training_state.h"

namespace korvex {
class DatabaseHelper;
}

namespace korvex::device_controls {

// A whole number written in a field: blanks around it and a sign allowed, and it must fit 32
// bits; anything else is none (the action then takes its fallback).
std::optional<int> parseWholeNumber(const std::string& text);

// The training panel's rules: follow-through, rhythm and stamina commands from eleven number
// fields, and the fields kept in the player's training preferences.
//
// The values an action sends are the values it writes back into its fields and saves: a field
// that was empty or not a number shows, and stores, the fallback that went to the target.
class TrainingPanel {
public:
    enum class Field {
        followThrough,
        rhythmAlert,
        rhythmRest,
        rhythmFire,
        staminaHold,
        staminaAlert,
        staminaFire,
        staminaRest,
        minHold,
        maxHold,
        step,
    };
    static constexpr int kFieldCount = 11;

    struct FollowThroughPreset {
        const char* name;
        int seconds;
        const char* description;
    };
    static const std::array<FollowThroughPreset, 3>& followThroughPresets();
    struct ModePreset {
        const char* name;
        StaminaMode mode;
        const char* description;
    };
    static const std::array<ModePreset, 3>& modePresets();

    struct Inputs {
        bool isConnected = false;
        std::function<void(const Json&)> onSendCommand;
        std::function<void(const TabataState&)> onTabataStateChanged;
        std::function<void(const std::string&)> onAddMessage;
        std::optional<Player> player;
        std::function<void(const Player&)> onPreferencesUpdated;
        std::function<void(const StaminaProgressionConfig&)> onStaminaConfig;
        // What the target runs now (the home screen's session training state).
        std::function<SessionTrainingState()> trainingState;
        // A transient message; `red` for a refusal.
        std::function<void(const std::string& text, bool red)> notify;
        DatabaseHelper* database = nullptr;
    };
    // Loads the fields from the player (logs one line).
    explicit TrainingPanel(Inputs inputs);

    const std::string& text(Field f) const { return fields_[static_cast<int>(f)]; }
    void setText(Field f, std::string text) { fields_[static_cast<int>(f)] = std::move(text); }
    StaminaMode selectedMode() const { return mode_; }
    bool isConnected() const { return in_.isConnected; }
    bool canStartStamina() const { return in_.isConnected && mode_ != StaminaMode::off; }
    const std::optional<Player>& player() const { return in_.player; }

    // The header's status line; none without a player.
    struct Status {
        std::string text;
        QRgb color;
    };
    std::optional<Status> status() const;

    void followThroughPreset(int index);
    void applyFollowThrough();
    void startRhythm();
    void stopRhythm();
    void selectMode(StaminaMode mode);
    void startStamina();
    void stopStamina();

    // Saves the fields into the player; true when written.
    bool saveToProfile();

private:
    int read(Field f, int fallback) const;
    // Reads the field (fallback when not a whole number) and writes the value back.
    int resolve(Field f, int fallback);
    void send(const Json& map) const;
    void log(const std::string& line) const;
    void notify(const std::string& text, bool red) const;
    SessionTrainingState running() const;
    std::string savedSuffix(bool saved, bool tick) const;
    void startFocused();
    void startProgression();
    void followThroughAction(int n, bool tick);

    Inputs in_;
    std::array<std::string, kFieldCount> fields_;
    StaminaMode mode_ = StaminaMode::off;
    std::optional<TrainingPreferences> current_;
};

}  // namespace korvex::device_controls
