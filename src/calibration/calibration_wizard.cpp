/*
 * Carries a calibration from Start to the commands that apply it. start() sends INIT, each shot
 * from the link is paired with the next zone, a tap or nudge gives the shot its marked position,
 * the calculator turns the pairs into a result, and apply() sends that result command by command.
 * step_ decides which calls take effect, while pairs_, markingIndex_ and result_ carry the data
 * between steps. Two timers and nudgePress_ turn a held button into repeated nudges, and a method
 * that changes the step or the marked shot stops them.
 */
#include "calibration/calibration_wizard.h"

#include <algorithm>
#include <cmath>

#include "calibration/calibration_calculator.h"
#include "calibration/calibration_geometry.h"
#include "core/format.h"
#include "device/connection_handler.h"

namespace korvex {

namespace {
WizardNotice errorNotice(std::string text) {
    return {std::move(text), WizardNotice::Kind::error, 4000};
}
constexpr const char* kNotConnected = "Not connected to target";
}  // namespace

CalibrationWizard::CalibrationWizard(EventType eventType, ConnectionHandler& link, bool isConnected,
                                     QObject* parent)
    : QObject(parent), eventType_(eventType), link_(&link), isConnected_(isConnected) {
    nudgeTimer_.setInterval(kNudgeRepeatMs);
    longPressTimer_.setSingleShot(true);
    QObject::connect(&longPressTimer_, &QTimer::timeout, this,
                     &CalibrationWizard::onNudgeLongPress);
    QObject::connect(&nudgeTimer_, &QTimer::timeout, this, &CalibrationWizard::onNudgeRepeat);
    // The hook lives in the link, not in a Qt connection, so nothing disconnects it by itself. The
    // guarded pointer turns a call after the wizard's end into a no-op.
    QPointer<CalibrationWizard> self(this);
    link.onCalibrationShot = [self](const Shot& shot) {
        if (self)
            self->handleCalibrationShot(shot);
    };
    QObject::connect(&link, &ConnectionHandler::statusChanged, this,
                     &CalibrationWizard::onConnectionChanged);
    QObject::connect(&link, &ConnectionHandler::deviceInfoChanged, this,
                     &CalibrationWizard::onDeviceInfoChanged);
    readCurrentDoppler();
}

// link_ is a QPointer, so a link destroyed before the wizard reads as null and is not touched
// here.
CalibrationWizard::~CalibrationWizard() {
    stopNudgeRepeat();
    // From here on the link hands every shot to the home screen again.
    if (link_)
        link_->onCalibrationShot = nullptr;
}

// Steps count from 0 in the enum and from 1 on screen: shooting is 1 and reads "Step 2 of 4".
std::string CalibrationWizard::stepText() const {
    return "Step " + std::to_string(static_cast<int>(step_) + 1) + " of 4";
}

void CalibrationWizard::setIncludeDoppler(bool on) {
    if (step_ != Step::preparation)
        return;
    includeDoppler_ = on;
    emit changed();
}

// isConnected_ keeps the value given at construction and does not follow a later link loss. The
// link's own return value is what tells whether this command was written.
bool CalibrationWizard::sendCommand(const Json& command) {
    if (!isConnected_ || !link_)
        return false;
    return link_->sendSettings(command);
}

// A value reported by the device wins over the event's default. The result is the base handed to
// the calculator, so a wrong base would shift the new Doppler value.
void CalibrationWizard::readCurrentDoppler() {
    if (link_ && link_->deviceInfo() && link_->deviceInfo()->doppler)
        currentDoppler_ = *link_->deviceInfo()->doppler;
    else
        currentDoppler_ = calibration::defaultDoppler(eventType_);
}

void CalibrationWizard::onDeviceInfoChanged() {
    // A reply after {"INIT":1} reports the value the shots are now read with.
    if (link_ && link_->deviceInfo() && link_->deviceInfo()->doppler) {
        // A report without a Doppler value leaves the present base alone.
        currentDoppler_ = *link_->deviceInfo()->doppler;
        emit changed();
    }
}

// Both must be cleared together: shotsReceived_ picks the next zone, so a count left behind would
// file the next first shot under a later zone.
void CalibrationWizard::clearShots() {
    pairs_.clear();
    shotsReceived_ = 0;
}

// The command goes out before any state changes, so a refused write leaves the step, the shots and
// the result as they were.
WizardNotice CalibrationWizard::start() {
    if (!sendCommand(Json{{"INIT", 1}}))
        return errorNotice(kNotConnected);
    stopNudgeRepeat();
    // From here needsLeaveConfirmation() is true until apply() has written every command.
    initWritten_ = true;
    applied_ = false;
    // The target has just reset its Doppler value to its default: what it reported before is
    // gone, and the white-ring shots will be read with the default.
    currentDoppler_ = calibration::defaultDoppler(eventType_);
    step_ = Step::shooting;
    clearShots();
    result_.reset();
    emit changed();
    return {"Previous calibration reset. Fire shot 1 when ready.", WizardNotice::Kind::plain, 2000};
}

// Sends the same INIT as start() but leaves the step and the initWritten_ flag alone, so it does
// not by itself make leaving need a confirmation.
WizardNotice CalibrationWizard::resetToFactory() {
    if (!sendCommand(Json{{"INIT", 1}}))
        return errorNotice(kNotConnected);
    currentDoppler_ = calibration::defaultDoppler(eventType_);
    emit changed();
    return {"Calibration reset to factory defaults", WizardNotice::Kind::plain, 4000};
}

// The order of arrival alone decides the zone: the third shot takes zone index 2 and shot number
// 3, wherever it hit. The guard keeps the index below shotTotal(), which is 5, or 9 with Doppler.
void CalibrationWizard::handleCalibrationShot(const Shot& shot) {
    if (step_ != Step::shooting || shotsReceived_ >= shotTotal())
        return;
    const CalibrationZone& zone = kCalibrationZones.at(static_cast<std::size_t>(shotsReceived_));
    CalibrationShotPair pair;
    pair.shotNumber = shotsReceived_ + 1;
    pair.area = std::string(zone.area);
    pair.label = std::string(zone.label);
    pair.shotType = zone.shotType;
    pair.electronicX = shot.x;
    pair.electronicY = shot.y;
    pairs_.push_back(std::move(pair));
    ++shotsReceived_;
    emit changed();
}

// Restarts the shots at the first zone without sending anything, so the target is not reset again.
void CalibrationWizard::resetAll() {
    if (step_ != Step::shooting)
        return;
    clearShots();
    emit changed();
}

bool CalibrationWizard::goToMarking() {
    if (step_ != Step::shooting || !allShotsIn())
        return false;
    stopNudgeRepeat();
    step_ = Step::marking;
    // The index may still point at a later shot from an earlier round of marking.
    markingIndex_ = 0;
    emit changed();
    return true;
}

void CalibrationWizard::markTap(double tapX, double tapY, double side) {
    if (step_ != Step::marking || markingIndex_ >= static_cast<int>(pairs_.size()))
        return;
    // A tap puts the mark where it is meant to be: no repeat carries on from there.
    stopNudgeRepeat();
    // The tap is converted with the present zoom_, so it must have been measured on a face drawn
    // at that zoom. The mark is stored in millimetres and stays valid when the zoom changes.
    const auto mm = calibration::tapToMillimetres(eventType_, tapX, tapY, side, zoom_);
    auto& pair = pairs_[static_cast<std::size_t>(markingIndex_)];
    pair.markedX = mm.x;
    pair.markedY = mm.y;
    emit changed();
}

// A shot without a mark starts from its electronic position: electronicX 12.0 and dx 0.1 give a
// markedX of 12.1. The button path asks for an existing mark first, so this start applies to
// direct calls.
void CalibrationWizard::nudge(double dx, double dy) {
    if (markingIndex_ < 0 || markingIndex_ >= static_cast<int>(pairs_.size()))
        return;
    auto& pair = pairs_[static_cast<std::size_t>(markingIndex_)];
    pair.markedX = pair.markedX.value_or(pair.electronicX) + dx;
    pair.markedY = pair.markedY.value_or(pair.electronicY) + dy;
    emit changed();
}

void CalibrationWizard::previous() {
    if (!canPrevious())
        return;
    stopNudgeRepeat();
    --markingIndex_;
    emit changed();
}

// With 5 shots the index stops at 4, the last pair.
void CalibrationWizard::next() {
    if (!canNext())
        return;
    stopNudgeRepeat();
    ++markingIndex_;
    emit changed();
}

bool CalibrationWizard::currentMarked() const {
    return markingIndex_ >= 0 && markingIndex_ < static_cast<int>(pairs_.size()) &&
           pairs_[static_cast<std::size_t>(markingIndex_)].isMarked();
}

bool CalibrationWizard::allMarked() const {
    // Without this test the loop would find nothing unmarked in an empty list and report success.
    if (pairs_.empty())
        return false;
    for (const auto& p : pairs_)
        if (!p.isMarked())
            return false;
    return true;
}

std::optional<WizardNotice> CalibrationWizard::confirmMarkings() const {
    if (allMarked())
        return std::nullopt;
    return WizardNotice{"Please mark all " + std::to_string(shotTotal()) + " shots first",
                        WizardNotice::Kind::plain, 4000};
}

// Both refusals return before anything changes, so the user stays in the marking step with the
// marks in place.
std::optional<WizardNotice> CalibrationWizard::calculateAndShowResults() {
    if (auto refusal = confirmMarkings())
        return refusal;
    const auto calc = CalibrationCalculator().calculate(pairs_, currentDoppler_);
    if (!calc.ok())
        return errorNotice("Calibration could not be calculated: " + calc.error);
    stopNudgeRepeat();
    result_ = calc.result;
    step_ = Step::review;
    emit changed();
    return std::nullopt;
}

// Drops the pairs together with their marks and sends no INIT, so the target keeps its present
// settings.
void CalibrationWizard::redoShots() {
    stopNudgeRepeat();
    step_ = Step::shooting;
    clearShots();
    emit changed();
}

// Arms a press only on a shot that already has a mark, and remembers its index so that a later
// timeout or click can tell whether the same shot is still shown. With a long press of 500 ms,
// holding for 750 ms nudges at about 500, 600 and 700 ms; letting go after 200 ms nudges once, at
// the click.
void CalibrationWizard::pressNudge(double dx, double dy, int longPressMs) {
    stopNudgeRepeat();
    if (step_ != Step::marking || !currentMarked())
        return;
    nudgeDx_ = dx;
    nudgeDy_ = dy;
    nudgeIndex_ = markingIndex_;
    nudgePress_ = NudgePress::armed;
    longPressTimer_.start(std::max(0, longPressMs));
}

void CalibrationWizard::releaseNudge() {
    // Read before stopNudgeRepeat(), which sets the state to none. A press already held ends as
    // none, so the click after it adds no extra nudge.
    const bool shortPress = nudgePress_ == NudgePress::armed;
    stopNudgeRepeat();
    if (shortPress)
        nudgePress_ = NudgePress::clickDue;
}

void CalibrationWizard::clickNudge() {
    // Also read before the stop, which would erase clickDue. Stopping before the nudge means a
    // second click finds nothing due.
    const bool due = nudgePress_ == NudgePress::clickDue && nudgeStillOn();
    stopNudgeRepeat();
    if (due)
        nudge(nudgeDx_, nudgeDy_);
}

void CalibrationWizard::stopNudgeRepeat() {
    longPressTimer_.stop();
    nudgeTimer_.stop();
    nudgePress_ = NudgePress::none;
}

// True while the marking step still shows the shot the press began on and that shot still has its
// mark.
bool CalibrationWizard::nudgeStillOn() const {
    return step_ == Step::marking && markingIndex_ == nudgeIndex_ && currentMarked();
}

void CalibrationWizard::onNudgeLongPress() {
    // Only the mark the press began on moves, and only while the press lasts: a late timeout or
    // a mark that changed hands in between ends the press instead.
    if (nudgePress_ != NudgePress::armed || !nudgeStillOn()) {
        stopNudgeRepeat();
        return;
    }
    // This handler is public, so the timer may still be running when it is called directly and
    // would otherwise fire later.
    longPressTimer_.stop();
    nudgePress_ = NudgePress::held;
    // Armed before the nudge: whatever that nudge's redraw makes of the press (a release
    // included) then finds a repeat to stop.
    nudgeTimer_.start();
    nudge(nudgeDx_, nudgeDy_);
}

// The press must still be held and the timer active, so a call that comes after the press ended
// moves nothing.
void CalibrationWizard::onNudgeRepeat() {
    if (nudgePress_ != NudgePress::held || !nudgeTimer_.isActive() || !nudgeStillOn()) {
        stopNudgeRepeat();
        return;
    }
    nudge(nudgeDx_, nudgeDy_);
}

// Keeps the pairs, their marks and the index, so marking resumes at the same shot. Only the result
// is dropped, as it no longer matches once a mark moves.
void CalibrationWizard::redoMarking() {
    if (step_ != Step::review)
        return;
    stopNudgeRepeat();
    step_ = Step::marking;
    result_.reset();
    emit changed();
}

// Builds one object with a single key per command: eight sensor values in a fixed order, then
// Doppler if it was calculated and its change, in either direction, reaches the threshold. The
// list therefore holds 8 or 9 commands.
std::vector<Json> CalibrationWizard::applyCommands(const CalibrationResult& r) {
    std::vector<Json> out;
    const std::pair<const char*, int> sensors[] = {
        {"NORTH_X", r.northX}, {"NORTH_Y", r.northY}, {"EAST_X", r.eastX}, {"EAST_Y", r.eastY},
        {"SOUTH_X", r.southX}, {"SOUTH_Y", r.southY}, {"WEST_X", r.westX}, {"WEST_Y", r.westY}};
    for (const auto& [key, value] : sensors) {
        Json m = Json::object();
        m[key] = value;
        out.push_back(std::move(m));
    }
    if (r.dopplerCalculated &&
        std::abs(r.dopplerDelta) >= CalibrationCalculator::kDopplerSendThreshold) {
        Json m = Json::object();
        // A real number, so it is written with its decimal point (60.0).
        m["DOPPLER"] = format::rounded(r.newDoppler, 1);
        out.push_back(std::move(m));
    }
    return out;
}

// Sends until the first refusal and reports by the count written. If the fourth of 9 commands is
// refused, k is 3 and the notice says "3 of 9". Short of full success, applied_ and close stay
// unset and result_ is kept, so another call starts again from the first command.
CalibrationWizard::ApplyOutcome CalibrationWizard::apply() {
    ApplyOutcome out;
    if (!result_)
        return out;
    const auto commands = applyCommands(*result_);
    for (const Json& c : commands) {
        // After a refused write the link is down: the rest would not be written either, and
        // a hole in the middle of the corrections is worse than a clean stop.
        if (!sendCommand(c))
            break;
        out.sent.push_back(c);
    }
    const std::size_t k = out.sent.size();
    if (k == commands.size()) {
        applied_ = true;
        out.close = true;
        out.notice = {result_->dopplerCalculated ? "Sensor and Doppler calibration applied"
                                                 : "Sensor calibration applied",
                      WizardNotice::Kind::success, 4000};
    } else if (k == 0) {
        out.notice = errorNotice("Calibration not applied: target not connected");
    } else {
        out.notice =
            errorNotice("Calibration only partly applied (" + std::to_string(k) + " of " +
                        std::to_string(commands.size()) + " commands). Reconnect and apply again.");
    }
    return out;
}

void CalibrationWizard::zoomIn() {
    zoom_ = calibration::zoomedIn(zoom_);
    emit changed();
}

void CalibrationWizard::zoomOut() {
    zoom_ = calibration::zoomedOut(zoom_);
    emit changed();
}

// The flag allows one dialog at a time: repeated disconnected reports raise no second one until
// the dialog is closed or the user goes back to preparation. In preparation no shots or marks can
// be lost, so no dialog is asked for.
void CalibrationWizard::onConnectionChanged(const ConnectionStatus& status) {
    if (status.isConnected || step_ == Step::preparation || disconnectDialogShown_)
        return;
    disconnectDialogShown_ = true;
    emit disconnectDialogRequested();
}

// Clearing the dialog flag lets a later link loss ask again. initWritten_ is not cleared, because
// the target was already reset and leaving may still need a confirmation.
void CalibrationWizard::backToPreparation() {
    stopNudgeRepeat();
    disconnectDialogShown_ = false;
    step_ = Step::preparation;
    clearShots();
    result_.reset();
    emit changed();
}

}  // namespace korvex
