/*
 * Turns typed numbers and button presses into JSON commands for the target, and keeps the same
 * numbers in the player's training preferences. An action checks the connection and any conflict
 * with what the target already runs, resolves its fields to integers, validates them, sends, and
 * then saves and logs. The text fields are the shared state: actions write the resolved numbers
 * back before saving, because the save reads the fields again. Contact with the rest of the
 * program goes through the callbacks and database pointer supplied at construction, and a callback
 * that was left empty is skipped.
 */
#include "device_controls/training_panel.h"

#include <QLoggingCategory>
#include <cctype>
#include <charconv>
#include <exception>
#include <limits>

#include "database/database_helper.h"

namespace korvex::device_controls {

namespace {
Q_LOGGING_CATEGORY(lcPanel, "korvex.training.panel")

void debugLine(const std::string& line) {
    // Without noquote, QDebug would print the QString in quotation marks with its special
    // characters escaped.
    qCDebug(lcPanel).noquote() << QString::fromStdString(line);
}

// Builds a message with one key, for commands that go out one at a time, as in the two stop
// methods and follow-through.
Json single(const char* key, int value) {
    Json m = Json::object();
    m[key] = value;
    return m;
}

// QRgb is laid out as 0xAARRGGBB, so the leading FF makes both colours opaque.
constexpr QRgb kGreen = 0xFF4CAF50;
constexpr QRgb kOrange = 0xFFFF9800;

using F = TrainingPanel::Field;
}  // namespace

// Trims, skips one leading plus, then requires from_chars to consume the whole remainder. " +7 "
// gives 7 and "-3" gives -3, while "", "+", "+-7", "12a" and "1.5" give none. Negative numbers
// pass here, so range checks are left to the callers.
std::optional<int> parseWholeNumber(const std::string& text) {
    std::size_t b = 0, e = text.size();
    // isspace is undefined for negative char values, which bytes of non-ASCII text can be; the
    // cast keeps them in range.
    while (b < e && std::isspace(static_cast<unsigned char>(text[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1])))
        --e;
    if (b == e)
        return std::nullopt;
    std::size_t start = b;
    if (text[start] == '+')
        ++start;  // from_chars takes '-' but not '+'
    // A lone plus has no digits left. A minus after a skipped plus must be caught here, as
    // from_chars would accept the "-7" in "+-7".
    if (start == e || (start > b && text[start] == '-'))
        return std::nullopt;
    long long v = 0;
    const auto [ptr, ec] = std::from_chars(text.data() + start, text.data() + e, v);
    // The pointer check rejects trailing text: for "12a" the parse succeeds with 12 but stops at
    // the "a". A number too big even for long long fails through ec.
    if (ec != std::errc() || ptr != text.data() + e)
        return std::nullopt;
    // Parsing into the wider type lets 3000000000 be read and then refused, rather than cut down
    // by the cast.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(v);
}

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. followThroughPreset checks its index against a literal 3, which has to change along
// with the array size.
const std::array<TrainingPanel::FollowThroughPreset, 3>& TrainingPanel::followThroughPresets() {
    static const std::array<FollowThroughPreset, 3> p{
        {{"Off", 0, "Disable follow through"},
         {"3 Seconds", 3, "3 second follow through"},
         {"5 Seconds", 5, "5 second follow through"}}};
    return p;
}

const std::array<TrainingPanel::ModePreset, 3>& TrainingPanel::modePresets() {
    static const std::array<ModePreset, 3> p{
        {{"Focused Mode", StaminaMode::focused, "Fixed hold time for focused training"},
         {"Progressive Mode", StaminaMode::progressive,
          "Gradually increases hold time from min to max"},
         {"Pyramid Mode", StaminaMode::pyramid,
          "Increases then decreases hold time (min→max→min)"}}};
    return p;
}

TrainingPanel::TrainingPanel(Inputs inputs) : in_(std::move(inputs)) {
    // Defaults in the order of the Field enum, since text() and setText() index by the enum's
    // value: followThrough is "3", rhythmRest "25", step "1". Reordering the enum or this list
    // alone would shift values into the wrong fields.
    fields_ = {"3", "1", "25", "12", "12", "1", "5", "15", "10", "30", "1"};
    if (!in_.player) {
        log(">> No player selected - using training modal defaults");
        return;
    }
    // Set even when the player has no custom configuration. The fields then keep the defaults
    // above, and the first successful save stores those.
    current_ = in_.player->trainingPreferences;
    if (!current_->hasConfiguration()) {
        log(">> Using training modal defaults for " + in_.player->name +
            " (no custom training configured)");
        return;
    }
    log(">> Loaded custom training preferences for " + in_.player->name);
    const TrainingPreferences& t = *current_;
    const auto set = [this](F f, int v) { setText(f, std::to_string(v)); };
    set(F::followThrough, t.followThroughDuration);
    set(F::rhythmAlert, t.rhythmSettings.alertTime);
    set(F::rhythmRest, t.rhythmSettings.restTime);
    set(F::rhythmFire, t.rhythmSettings.fireTime);
    set(F::staminaHold, t.staminaSettings.holdTime);
    set(F::staminaAlert, t.staminaSettings.alertTime);
    set(F::staminaFire, t.staminaSettings.fireTime);
    set(F::staminaRest, t.staminaSettings.restTime);
    set(F::minHold, t.staminaSettings.minHoldTime);
    set(F::maxHold, t.staminaSettings.maxHoldTime);
    set(F::step, t.staminaSettings.stepIncrement);
}

std::optional<TrainingPanel::Status> TrainingPanel::status() const {
    if (!in_.player)
        return std::nullopt;
    if (in_.player->trainingPreferences.hasConfiguration())
        return Status{"Custom Training Configuration", kGreen};
    return Status{"Using Modal Defaults", kOrange};
}

// Leaves the field's text untouched. saveToProfile uses it, so a blank field belonging to another
// function is saved as its fallback but still looks blank.
int TrainingPanel::read(Field f, int fallback) const {
    return parseWholeNumber(text(f)).value_or(fallback);
}

// Writing the number back is what makes the later save agree with the command. With a blank
// followThrough field, applyFollowThrough sends 1, shows "1" and stores 1.
int TrainingPanel::resolve(Field f, int fallback) {
    const int v = read(f, fallback);
    setText(f, std::to_string(v));
    return v;
}

void TrainingPanel::send(const Json& map) const {
    if (in_.onSendCommand)
        in_.onSendCommand(map);
}
void TrainingPanel::log(const std::string& line) const {
    if (in_.onAddMessage)
        in_.onAddMessage(line);
}
void TrainingPanel::notify(const std::string& text, bool red) const {
    if (in_.notify)
        in_.notify(text, red);
}
// Without a callback the conflict checks in startRhythm and startStamina work on a
// default-constructed state.
SessionTrainingState TrainingPanel::running() const {
    return in_.trainingState ? in_.trainingState() : SessionTrainingState{};
}

// Empty when nothing was saved, so the callers can append it to their log line unconditionally.
std::string TrainingPanel::savedSuffix(bool saved, bool tick) const {
    if (!saved || !in_.player)
        return {};
    return " • Saved to " + in_.player->name + "'s profile" + (tick ? " ✓" : "");
}

// --- Follow-through -----------------------------------------------------------------------------

void TrainingPanel::followThroughAction(int n, bool tick) {
    // The field must be set before saveToProfile, which reads it. A preset arrives here without
    // having touched the field, so otherwise the old text would be stored. A failed save does not
    // undo the command already sent.
    send(single("FOLLOW_THROUGH", n));
    setText(F::followThrough, std::to_string(n));
    const bool saved = in_.player && saveToProfile();
    log(">> FOLLOW_THROUGH:" + std::to_string(n) + savedSuffix(saved, tick));
}

void TrainingPanel::followThroughPreset(int index) {
    if (!in_.isConnected || index < 0 || index >= 3)
        return;
    followThroughAction(followThroughPresets()[index].seconds, false);
}

void TrainingPanel::applyFollowThrough() {
    if (!in_.isConnected)
        return;
    const int n = resolve(F::followThrough, 1);
    // A typed "-2" is a valid whole number and gets this far. Zero is allowed, as the "Off" preset
    // sends it too.
    if (n < 0) {
        notify("Follow through must be 0 or more seconds", true);
        return;
    }
    followThroughAction(n, true);
}

// --- Rhythm
// ---------------------------------------------------------------------------------------

void TrainingPanel::startRhythm() {
    if (!in_.isConnected)
        return;
    // What the target runs decides, not the mode picked in this panel.
    if (running().staminaMode != StaminaMode::off) {
        notify("Cannot start Rhythm - Stamina training is active. Disable Stamina first.", true);
        log(">> CONFLICT: Cannot enable Rhythm - Stamina is active");
        return;
    }
    // All three fields are resolved before any check, so a refused start still shows the numbers
    // that were judged. Unlike startProgression, a refusal here saves nothing.
    const int alert = resolve(F::rhythmAlert, 1);
    const int rest = resolve(F::rhythmRest, 20);
    const int fire = resolve(F::rhythmFire, 12);
    if (alert < 0)
        return notify("Alert time must be 0 or more", true);
    if (rest < 1)
        return notify("Rest time must be greater than 0", true);
    if (fire < 1)
        return notify("Fire time must be greater than 0", true);
    // The alert has to be strictly shorter than the rest: alert 5 with rest 5 is refused, alert 4
    // is accepted. This message is not flagged red, unlike the other refusals.
    if (alert >= rest)
        return notify("Rest time must be greater than alert time", false);

    // One message carries the timings and the enable flag together. The alert time goes into both
    // warning keys, whereas startFocused sends 0 for TABATA_WARN_OFF.
    Json m = Json::object();
    m["TABATA_WARN_ON"] = alert;
    m["TABATA_WARN_OFF"] = alert;
    m["TABATA_ON"] = fire;
    m["TABATA_REST"] = rest;
    m["TABATA_ENABLE"] = 1;
    send(m);
    // The local state mirrors the command just sent and begins in the rest phase with the full
    // rest remaining, so rest 25 starts at 25 seconds.
    if (in_.onTabataStateChanged) {
        TabataState s;
        s.isEnabled = true;
        s.restDuration = std::chrono::seconds(rest);
        s.alertDuration = std::chrono::seconds(alert);
        s.firingDuration = std::chrono::seconds(fire);
        s.currentPhase = TabataPhase::rest;
        s.remainingTime = std::chrono::seconds(rest);
        in_.onTabataStateChanged(s);
    }
    const bool saved = in_.player && saveToProfile();
    log(">> RHYTHM STARTED: A:" + std::to_string(alert) + " R:" + std::to_string(rest) +
        " F:" + std::to_string(fire) + savedSuffix(saved, true));
}

void TrainingPanel::stopRhythm() {
    if (!in_.isConnected)
        return;
    // Five separate one-key messages, the enable flag first. They go out whether or not rhythm is
    // running.
    for (const char* key :
         {"TABATA_ENABLE", "TABATA_WARN_ON", "TABATA_WARN_OFF", "TABATA_ON", "TABATA_REST"})
        send(single(key, 0));
    if (in_.onTabataStateChanged)
        in_.onTabataStateChanged(TabataState::stopped());
    log(">> RHYTHM STOPPED - All timing parameters cleared");
}

// --- Stamina
// --------------------------------------------------------------------------------------

void TrainingPanel::selectMode(StaminaMode mode) {
    if (!in_.isConnected)
        return;
    // Only a mode found in the presets is taken, so passing off changes nothing. Selecting sends
    // nothing to the target; startStamina acts on the choice later.
    for (const ModePreset& p : modePresets()) {
        if (p.mode != mode)
            continue;
        mode_ = mode;
        log(std::string(">> ") + p.name + " selected - Configure settings and press Start");
    }
}

void TrainingPanel::startStamina() {
    if (!canStartStamina())
        return;
    // The counterpart of the check in startRhythm. Both functions write the same TABATA timing
    // keys, so starting one over the other would replace its timings.
    if (running().rhythmOn) {
        notify("Cannot start Stamina - Rhythm training is active. Disable Rhythm first.", true);
        log(">> CONFLICT: Cannot enable Stamina - Rhythm is active");
        return;
    }
    if (mode_ == StaminaMode::focused)
        startFocused();
    else
        startProgression();
}

void TrainingPanel::startFocused() {
    const int hold = resolve(F::staminaHold, 12);
    const int rest = resolve(F::staminaRest, 15);
    const int fire = resolve(F::staminaFire, 5);
    const int alert = resolve(F::staminaAlert, 1);
    if (hold < 1)
        return notify("Hold time must be greater than 0", true);
    if (fire < 1)
        return notify("Fire time must be greater than 0", true);
    if (rest < 1)
        return notify("Rest time must be greater than 0", true);
    if (alert < 0)
        return notify("Alert time must be 0 or more", true);

    Json m = Json::object();
    m["STAMINA_HOLD_TIME"] = hold;
    m["TABATA_WARN_ON"] = alert;
    m["TABATA_WARN_OFF"] = 0;
    m["TABATA_ON"] = fire;
    m["TABATA_REST"] = rest;
    m["STAMINA_ENABLE"] = 1;
    send(m);
    const bool saved = in_.player && saveToProfile();
    log(">> STAMINA STARTED (FOCUSED): H:" + std::to_string(hold) + " A:" + std::to_string(alert) +
        " R:" + std::to_string(rest) + " F:" + std::to_string(fire) + savedSuffix(saved, true));
}

void TrainingPanel::startProgression() {
    const bool isPyramid = mode_ == StaminaMode::pyramid;
    const int min = resolve(F::minHold, 10);
    const int max = resolve(F::maxHold, 30);
    const int step = resolve(F::step, 1);
    const int alert = resolve(F::staminaAlert, 1);
    const int rest = resolve(F::staminaRest, 15);
    const int fire = resolve(F::staminaFire, 5);

    // Used for each refusal below. The six fields are already resolved, so min 30 with max 10 is
    // refused yet stored, and the player finds the same numbers next time.
    const auto refuse = [this](const std::string& text) {
        notify(text, true);
        // A refused start still keeps what was typed.
        if (in_.player)
            saveToProfile();
    };
    if (!in_.isConnected)
        return refuse("Not connected to target");
    if (min < 1)
        return refuse("Min hold must be greater than 0");
    if (max < 1)
        return refuse("Max hold must be greater than 0");
    if (step < 1)
        return refuse("Step must be greater than 0");
    if (fire < 1)
        return refuse("Fire time must be greater than 0");
    if (rest < 1)
        return refuse("Rest time must be greater than 0");
    if (alert < 0)
        return refuse("Alert time must be 0 or more");
    if (min >= max)
        return refuse("Min hold (" + std::to_string(min) + ") must be less than Max hold (" +
                      std::to_string(max) + ")");
    // Both ends are at least 1 and min is below max by now, so the range is at least 1. For 10 to
    // 30 it is 20: step 20 passes, step 21 is refused.
    const long long range = static_cast<long long>(max) - min;
    if (step > range)
        return refuse("Step (" + std::to_string(step) + ") must be <= range (" +
                      std::to_string(range) + ")");

    // The values are positional and mostly plain integers, so swapping two of them, such as rest
    // and fire, would still compile.
    const StaminaProgressionConfig config{min, max, step, isPyramid, alert, rest, fire};
    mode_ = isPyramid ? StaminaMode::pyramid : StaminaMode::progressive;
    // Only the opening command is sent from here. The config then goes to the onStaminaConfig
    // callback.
    send(config.buildInitialCommand());
    if (in_.onStaminaConfig)
        in_.onStaminaConfig(config);
    const bool saved = in_.player && saveToProfile();
    log(std::string(">> ") + (isPyramid ? "Pyramid" : "Progressive") +
        " STAMINA started - Min:" + std::to_string(min) + " Max:" + std::to_string(max) +
        " Step:" + std::to_string(step) + savedSuffix(saved, false));
}

void TrainingPanel::stopStamina() {
    if (!in_.isConnected)
        return;
    // Four of these six keys are the timing keys rhythm uses as well, because a stamina start
    // fills them too.
    for (const char* key : {"STAMINA_ENABLE", "STAMINA_HOLD_TIME", "TABATA_WARN_ON",
                            "TABATA_WARN_OFF", "TABATA_ON", "TABATA_REST"})
        send(single(key, 0));
    log(">> STAMINA STOPPED - All training parameters cleared");
}

// --- Save
// -------------------------------------------------------------------------------------------

bool TrainingPanel::saveToProfile() {
    if (!in_.player) {
        log(">> Error: No player selected to save preferences");
        return false;
    }
    try {
        // Thrown inside the try so that a missing database takes the same logging path as a failed
        // write.
        if (!in_.database)
            throw std::runtime_error("No database");
        // Starts from the last saved preferences, or the player's own if there are none, so
        // whatever the fields do not cover is carried over.
        TrainingPreferences prefs = current_.value_or(in_.player->trainingPreferences);
        prefs.followThroughDuration = read(F::followThrough, 3);
        prefs.rhythmSettings.alertTime = read(F::rhythmAlert, 1);
        prefs.rhythmSettings.restTime = read(F::rhythmRest, 25);
        prefs.rhythmSettings.fireTime = read(F::rhythmFire, 12);
        prefs.staminaSettings.holdTime = read(F::staminaHold, 12);
        prefs.staminaSettings.alertTime = read(F::staminaAlert, 1);
        prefs.staminaSettings.fireTime = read(F::staminaFire, 5);
        prefs.staminaSettings.restTime = read(F::staminaRest, 15);
        prefs.staminaSettings.minHoldTime = read(F::minHold, 5);
        prefs.staminaSettings.maxHoldTime = read(F::maxHold, 30);
        prefs.staminaSettings.stepIncrement = read(F::step, 1);
        const Player updated = in_.player->copyWith({.trainingPreferences = prefs});
        in_.database->updatePlayer(updated);
        // Updated only after the database call has returned. If that call throws, current_ keeps
        // the earlier preferences and the listener is not told.
        current_ = prefs;
        if (in_.onPreferencesUpdated)
            in_.onPreferencesUpdated(updated);
        return true;
    } catch (const std::exception& e) {
        debugLine(std::string("Error saving training preferences: ") + e.what());
        log(std::string(">> Error saving preferences: ") + e.what());
        return false;
    }
}

}  // namespace korvex::device_controls
