#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/date_time.h"
#include "core/enums.h"
#include "core/json.h"
#include "core/models/announcement_preferences.h"
#include "core/models/player.h"
#include "core/models/shot.h"
#include "match/session_training_state.h"

namespace korvex::device_controls {

// What the player settings, the training functions and the developer tool need of the home
// screen that owns them. Every member may be left empty: queries then answer "nothing" (no
// player, not connected, training all off, still shown), commands go nowhere. Tests fill in
// what they watch.
struct DeviceControlsHooks {
    // The current player and its replacement (the screen redraws).
    std::function<std::optional<Player>()> currentPlayer;
    std::function<void(const Player&)> setCurrentPlayer;
    // The message log (the screen masks addresses).
    std::function<void(const std::string&)> addMessage;
    // The screen's connected flag.
    std::function<bool()> isConnected;
    // Writes one command map to the target (ConnectionHandler::sendSettings); true when written.
    std::function<bool(const Json&)> send;
    // The session training state: what the target runs.
    std::function<SessionTrainingState()> trainingState;
    std::function<void(const SessionTrainingState&)> setTrainingState;
    // False once the screen is gone: late steps then do nothing.
    std::function<bool()> stillShown;

    // The announcement service.
    std::function<void(const AnnouncementPreferences&)> applyAnnouncementPreferences;
    std::function<void(const VoicePreferences&)> applyVoicePreferences;
    std::function<AnnouncementPreferences()> currentAnnouncementPreferences;
    // The link's first settings push of this connection (HomeConnection).
    std::function<void()> pushPlayerSettings;

    // The match, for the developer tool's simulated shots.
    // The shot entry, as a dev-tool shot. `handled` runs once the match has filed the shot (or
    // turned it away), so that what follows sees the match as the shot left it.
    std::function<void(const Shot&, std::function<void()> handled)> handleDevToolShot;
    std::function<int()> shotsRemaining;
    std::function<MatchPhase()> phase;
    std::function<Duration()> remainingTime;
    std::function<void(Duration)> setRemainingTime;
    std::function<void()> pauseClock;
    std::function<std::optional<EventType>()> matchEvent;
    // Called at the end of every run that fired at least one shot: the session holds simulated
    // shots from now on and is marked so.
    std::function<void(int shotsFired)> simulatedShotsFired;
    // The firing flag changed (the screen redraws).
    std::function<void()> firingChanged;
};

}  // namespace korvex::device_controls
