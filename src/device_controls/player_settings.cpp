/*
 * Connects the panels, the stored player and the target. Panel start values come from the current
 * player; changes are written to the database as a changed copy of that player, which then
 * replaces the current one through the hooks. Database errors in these saves are caught and shown
 * as a warning in the message log. Loading a profile runs in stages: announcements are applied,
 * training is stopped, the player is replaced and, when connected, the settings are pushed after a
 * delay. Without a current player, the profile saves do nothing.
 */
#include "device_controls/player_settings.h"

#include <exception>

#include "core/logging/app_logger.h"
#include "database/database_helper.h"
#include "device_controls/training_control.h"

namespace korvex::device_controls {

namespace {
// Gives none when the map is not an object, the key is absent or the value is not stored as an
// integer, so 175.0 or a string counts as missing instead of throwing.
std::optional<long long> intValue(const Json& map, const char* key) {
    if (!map.is_object())
        return std::nullopt;
    const auto it = map.find(key);
    if (it == map.end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<long long>();
}
void logError(const std::string& text) {
    AppLogger::log(text, "HomeScreen", LogLevel::error);
}
}  // namespace

// Both step keys are fixed at 0, so this map carries a paper value in PAPER_TIME alone, unlike the
// V2 map of PaperControls, which zeroes PAPER_TIME and fills the step keys.
Json ZUDAzoverur::toJson() const {
    Json m = Json::object();
    m["LED_BRIGHT"] = ledBrightness;
    m["PAPER_TIME"] = paperTime;
    m["STEP_COUNT"] = 0;
    m["STEP_TIME"] = 0;
    m["PAPER_ECO"] = paperEco;
    m["PAPER_SHOT"] = paperShot;
    m["POWER_SAVE"] = powerSave;
    return m;
}

PlayerSettings::PlayerSettings(DeviceControlsHooks hooks, DatabaseHelper& db,
                               SettingsService settings, TrainingControl& training, QObject* parent)
    : QObject(parent),
      hooks_(std::move(hooks)),
      db_(db),
      settings_(std::move(settings)),
      training_(training) {
    // Starting a single-shot timer that is still running restarts its delay, so two profiles
    // loaded in quick succession lead to one push, after the second.
    profilePushTimer_.setSingleShot(true);
    profilePushTimer_.setInterval(kProfilePushDelayMs);
    connect(&profilePushTimer_, &QTimer::timeout, this, &PlayerSettings::onProfilePushDelay);
}

void PlayerSettings::log(const std::string& line) const {
    if (hooks_.addMessage)
        hooks_.addMessage(line);
}
bool PlayerSettings::shown() const {
    return !hooks_.stillShown || hooks_.stillShown();
}
std::optional<Player> PlayerSettings::player() const {
    return hooks_.currentPlayer ? hooks_.currentPlayer() : std::nullopt;
}
void PlayerSettings::setPlayer(const Player& p) {
    if (hooks_.setCurrentPlayer)
        hooks_.setCurrentPlayer(p);
}

// Fills the in-memory record from the settings service, not from a player; onLedBrightnessSent
// later updates both together.
void PlayerSettings::loadStoredBrightness() {
    record_.ledBrightness = settings_.getLedBrightness();
}

// --- Paper -----------------------------------------------------------------------------------

PaperPanelStart PlayerSettings::paperPanelStart() const {
    const std::optional<Player> p = player();
    if (!p)
        return {};
    const HardwarePreferences& h = p->hardwarePreferences;
    return {h.paperTime, h.stepTime, h.stepCount, h.useV2Paper};
}

void PlayerSettings::sendPaperCommand(const Json& map) {
    if (hooks_.send)
        hooks_.send(map);
    // The profile is updated even when no send hook is set.
    savePaperToPlayerProfile(map);
}

void PlayerSettings::writeHardware(const Player& current, const HardwarePreferences& prefs) {
    // The command has reached the target already; a failed write leaves the player as stored
    // and says so, rather than passing silently.
    try {
        const Player copy = current.copyWith({.hardwarePreferences = prefs});
        db_.updatePlayer(copy);
        setPlayer(copy);
    } catch (const std::exception& e) {
        logError(std::string("Error saving hardware settings: ") + e.what());
        log("⚠️ Warning: Could not save hardware settings");
    }
}

// The keys of the map decide which drive is stored. {PAPER_TIME 0, STEP_TIME 15, STEP_COUNT 1}
// stores V2 with step 15 and count 1, while {PAPER_TIME 250} stores V1 with 250 ms and names no
// step values to change.
void PlayerSettings::savePaperToPlayerProfile(const Json& map) {
    const std::optional<Player> p = player();
    if (!p)
        return;
    HardwarePreferences::Changes changes;
    // Must be tested before PAPER_TIME, since a V2 map carries that key too, set to 0.
    if (const auto step = intValue(map, "STEP_TIME")) {
        changes.useV2Paper = true;
        changes.stepTime = static_cast<int>(*step);
        changes.stepCount = static_cast<int>(intValue(map, "STEP_COUNT").value_or(1));
    } else if (const auto paper = intValue(map, "PAPER_TIME"); paper && *paper >= 1) {
        changes.useV2Paper = false;
        changes.paperTime = static_cast<int>(*paper);
    } else {
        // A PAPER_TIME below 1 with no STEP_TIME names no drive setting worth keeping, so the
        // stored one stays.
        return;
    }
    writeHardware(*p, p->hardwarePreferences.copyWith(changes));
}

void PlayerSettings::savePaperModeToPlayerProfile(bool useV2Paper) {
    const std::optional<Player> p = player();
    // An unchanged mode skips the database write and the replacement of the player.
    if (!p || p->hardwarePreferences.useV2Paper == useV2Paper)
        return;
    writeHardware(*p, p->hardwarePreferences.copyWith({.useV2Paper = useV2Paper}));
}

// --- LED ---------------------------------------------------------------------------------------

int PlayerSettings::ledPanelStart() const {
    // The player's own brightness goes before the one in the settings service, which serves when
    // nobody is selected.
    if (const std::optional<Player> p = player())
        return p->hardwarePreferences.ledBrightness;
    return settings_.getLedBrightness();
}

// Keeps three places in step: the settings service, the in-memory record and, if there is one, the
// player's profile. The first two are updated without a player as well, so ledPanelStart then
// finds the new value.
void PlayerSettings::onLedBrightnessSent(int brightness) {
    settings_.saveLedBrightness(brightness);
    record_.ledBrightness = brightness;
    if (const std::optional<Player> p = player())
        writeHardware(*p, p->hardwarePreferences.copyWith({.ledBrightness = brightness}));
    log("LED brightness saved: " + std::to_string(brightness) + "%");
}

// --- Voice and announcements ---------------------------------------------------------------------

VoicePreferences PlayerSettings::currentVoicePreferences() const {
    if (const std::optional<Player> p = player())
        return p->announcementPreferences.voicePreferences;
    return VoicePreferences{};
}

void PlayerSettings::saveVoicePreferences(const VoicePreferences& voice) {
    const std::optional<Player> p = player();
    if (!p)
        return;
    try {
        const AnnouncementPreferences prefs = p->announcementPreferences.copyWith(voice);
        // Written before the voice is applied and the player replaced: if the write throws, both
        // stay as they were and the user sees the warning.
        db_.updatePlayerAnnouncementPreferences(p->id, prefs.toJson());
        if (hooks_.applyVoicePreferences)
            hooks_.applyVoicePreferences(voice);
        setPlayer(p->copyWith({.announcementPreferences = prefs}));
        log(">> Voice changed to: " + voice.displayName());
    } catch (const std::exception& e) {
        logError(std::string("Error saving voice preferences: ") + e.what());
        log("⚠️ Warning: Could not save voice settings");
    }
}

void PlayerSettings::saveAnnouncementPreferences() {
    const std::optional<Player> p = player();
    if (!p)
        return;
    try {
        // The announcement service holds the latest choices, so they are taken from there; without
        // that hook the player's own preferences are written back unchanged.
        const AnnouncementPreferences prefs = hooks_.currentAnnouncementPreferences
                                                  ? hooks_.currentAnnouncementPreferences()
                                                  : p->announcementPreferences;
        // A result of 0 rows is logged but does not throw, so the current player still takes the
        // new preferences below.
        if (db_.updatePlayerAnnouncementPreferences(p->id, prefs.toJson()) == 0)
            logError("No rows updated for player: " + p->id);
        setPlayer(p->copyWith({.announcementPreferences = prefs}));
        log(">> Audio settings saved: " + prefs.displaySummary());
    } catch (const std::exception& e) {
        logError(std::string("Error saving announcement preferences: ") + e.what());
        log("⚠️ Warning: Could not save audio settings");
    }
}

// --- Profile load ------------------------------------------------------------------------------

void PlayerSettings::loadProfileSettings(const Player& player) {
    try {
        // Has its own catch so that a failure in the audio part does not keep training from being
        // stopped or the new player from being set.
        try {
            if (hooks_.applyAnnouncementPreferences)
                hooks_.applyAnnouncementPreferences(player.announcementPreferences);
            log(">> Audio settings loaded: " + player.announcementPreferences.displaySummary());
        } catch (const std::exception& e) {
            logError(std::string("Error loading announcement preferences: ") + e.what());
            log("⚠️ Warning: Could not load audio settings");
        }
        // The rest of the load waits in this callback, so the player is replaced once training has
        // stopped. It captures its own copy of the player, because the caller's reference may no
        // longer be valid when it runs.
        training_.stopAllTraining([this, player] {
            // The callback needs its own catch: if it runs after loadProfileSettings has returned,
            // the outer one can no longer reach its exceptions.
            try {
                if (!shown())
                    return;
                setPlayer(player);
                log(">> Player profile loaded: " + player.name);
                // Without a connection there is no target to push to, so the timer is not started.
                if (hooks_.isConnected && hooks_.isConnected())
                    profilePushTimer_.start();
            } catch (const std::exception& e) {
                logError(std::string("Error in _autoDisableTrainingOnProfileLoad: ") + e.what());
                log(std::string(">> Error applying profile training settings: ") + e.what());
            }
        });
    } catch (const std::exception& e) {
        logError(std::string("Error loading profile settings: ") + e.what());
    }
}

// Checks again that the screen is shown, since it may have gone during the delay. The stop matters
// when this is called directly while the timer is pending: it prevents a second push.
void PlayerSettings::onProfilePushDelay() {
    profilePushTimer_.stop();
    if (!shown())
        return;
    if (hooks_.pushPlayerSettings)
        hooks_.pushPlayerSettings();
}

}  // namespace korvex::device_controls
