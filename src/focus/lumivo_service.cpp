/*
 * Runs the headband link from scan to connection and turns its frames into live focus values,
 * session metrics, alerts and stored samples. Link signals arrive in the handlers, several of
 * which check state_ first so that late signals change nothing. A valid frame passes through
 * apply, which updates the running sums, queues a row while recording and ends in updateAlert.
 * Recording has no flag of its own: it lasts as long as flushTimer_ is active, and each tick hands
 * the queued rows to flushBuffer. A new connection, or a recording for a different session id,
 * starts the metrics afresh.
 */
#include "focus/lumivo_service.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/clock.h"
#include "core/models/record_fields.h"
#include "focus/headband_frame.h"
#include "match/announcement_service.h"
#include "platform/headband_link.h"

namespace korvex {

using records::debugPrint;

namespace {
// Not owned; the destructor of the service it points to clears it.
LumivoService* g_instance = nullptr;
constexpr std::int64_t kDropLogIntervalMs = 1000;
// A standard deviation of 15 focus points brings stability down to 100/e, about 36.8; unchanging
// focus gives 100.
constexpr double kStabilityScale = 15.0;
// Turns a count of readings into seconds on the basis of ten frames a second.
constexpr int kSamplesPerSecond = 10;

std::int64_t nowMs() { return Clock::nowLocal().millisecondsSinceEpoch(); }
}  // namespace

LumivoService::LumivoService(Deps deps, QObject* parent) : QObject(parent), deps_(std::move(deps)) {
    flushTimer_.setInterval(kFlushInterval);
    connect(&flushTimer_, &QTimer::timeout, this, &LumivoService::flushBuffer);
    // The detector exists from the start, so a shot asking about blinks never finds it missing.
    if (deps_.link) {
        connect(deps_.link, &HeadbandLink::scanningChanged, this, &LumivoService::onScanningChanged);
        connect(deps_.link, &HeadbandLink::resultsChanged, this, &LumivoService::onResults);
        connect(deps_.link, &HeadbandLink::connected, this, &LumivoService::onConnected);
        connect(deps_.link, &HeadbandLink::failure, this, &LumivoService::onFailure);
        connect(deps_.link, &HeadbandLink::frame, this, &LumivoService::onFrame);
        connect(deps_.link, &HeadbandLink::valueChanged, this, [this](int value) {
            // A value that arrives after releaseDevice must not overwrite the -1 that stands for
            // no device.
            if (!isConnected())
                return;
            deviceValue_ = value;
            emit deviceChanged();
        });
        connect(deps_.link, &HeadbandLink::linkLost, this, &LumivoService::onLinkLost);
    }
}

LumivoService::~LumivoService() {
    // What was recorded but not yet written still reaches the database.
    flushTimer_.stop();
    flushBuffer();
    // Destroying a service that is not the registered one leaves the registered pointer alone.
    if (g_instance == this)
        g_instance = nullptr;
}

LumivoService* LumivoService::instance() { return g_instance; }
void LumivoService::setInstance(LumivoService* service) { g_instance = service; }

void LumivoService::setState(LumivoConnectionState state) {
    // Stored before the signal, so a slot that asks for the state sees the new one. The signal
    // goes out even when the state is unchanged.
    state_ = state;
    emit connectionStateChanged(state_);
}

// ---- Scan -------------------------------------------------------------------------------------

void LumivoService::startScan() {
    // A second call during a scan would empty the list of devices already found.
    if (state_ == LumivoConnectionState::scanning)
        return;
    try {
        if (!deps_.link || !deps_.link->isSupported()) {
            debugPrint("Lumivo: Bluetooth not supported on this device");
            setState(LumivoConnectionState::error);
            return;
        }
        if (!deps_.link->isAdapterOn()) {
            debugPrint("Lumivo: Bluetooth is not enabled");
            setState(LumivoConnectionState::error);
            return;
        }
        // Cleared before the state changes, so whoever reacts to scanning finds no devices of an
        // earlier scan.
        foundDevices_.clear();
        emit foundDevicesChanged();
        setState(LumivoConnectionState::scanning);
        debugPrint("Lumivo: Starting BLE scan for devices with prefix \"LumiBand\"");
        // Set before the link starts, because onResults ignores results while this is false.
        scanSubscribed_ = true;
        deps_.link->startScan(QString::fromLatin1(kHeadbandServiceUuid));
    } catch (const std::exception& e) {
        debugPrint(std::string("Lumivo: Scan error: ") + e.what());
        setState(LumivoConnectionState::error);
    }
}

void LumivoService::stopScan() {
    if (deps_.link)
        deps_.link->stopScan();
    // Lowered only after the link has stopped, so results delivered during that call still count.
    // The state is checked afterwards because onScanningChanged may already have settled it.
    scanSubscribed_ = false;
    if (state_ == LumivoConnectionState::scanning)
        setState(foundDevices_.empty() ? LumivoConnectionState::disconnected
                                       : LumivoConnectionState::deviceFound);
}

// Settles the state when the link ends the scan by itself. Once stopScan or connectToDevice has
// moved the state on, the end of the scan changes nothing here.
void LumivoService::onScanningChanged(bool scanning) {
    if (scanning || state_ != LumivoConnectionState::scanning)
        return;
    onResults();  // what arrived with the end still counts
    setState(foundDevices_.empty() ? LumivoConnectionState::disconnected
                                   : LumivoConnectionState::deviceFound);
}

// Goes through the link's whole result list each time and adds only ids not seen before. A device
// keeps the name it was first found with, and one signal covers all additions of a pass.
void LumivoService::onResults() {
    if (!scanSubscribed_ || !deps_.link)
        return;
    bool added = false;
    for (const HeadbandAdvertisement& ad : deps_.link->scanResults()) {
        LumivoDevice device{ad.id.toStdString(), ad.name.toStdString()};
        const bool known = std::any_of(foundDevices_.begin(), foundDevices_.end(),
                                       [&](const LumivoDevice& d) { return d.id == device.id; });
        if (!known) {
            foundDevices_.push_back(std::move(device));
            added = true;
        }
    }
    if (added)
        emit foundDevicesChanged();
}

// ---- Connection -------------------------------------------------------------------------------

void LumivoService::connectToDevice(const LumivoDevice& device) {
    if (!deps_.link)
        return;
    // Also lowers scanSubscribed_, so the device list stays as it is while connecting.
    if (state_ == LumivoConnectionState::scanning)
        stopScan();
    debugPrint("Lumivo: Connecting to " + device.name);
    connectedDevice_ = device;
    // Must come before connectTo: onConnected accepts an answer only in the connecting state, and
    // the link might answer within the call.
    setState(LumivoConnectionState::connecting);
    deps_.link->connectTo(QString::fromStdString(device.id));
}

void LumivoService::onConnected(const QString& name, int value) {
    if (state_ != LumivoConnectionState::connecting)
        return;
    deviceName_ = name.toStdString();
    deviceValue_ = value;
    // Focus left from an earlier connection must not count as a reading of this one; the first
    // valid frame sets the flag again.
    hasReading_ = false;
    resetSessionMetrics();
    debugPrint("Lumivo: Connected to " + *deviceName_);
    emit deviceChanged();
    // Comes last, so listeners find the device name, its value and the fresh metrics in place.
    setState(LumivoConnectionState::connected);
}

void LumivoService::onFailure(const QString& message) {
    debugPrint("Lumivo: " + message.toStdString());
    // A failure can also come from a scan or a connection attempt; recording is ended here only if
    // the headband was connected.
    if (state_ == LumivoConnectionState::connected)
        stopRecording();
    releaseDevice();
    setState(LumivoConnectionState::error);
}

void LumivoService::onLinkLost(const QString& reason) {
    // A loss reported after disconnect() has finished must not turn the disconnected state into an
    // error.
    if (state_ != LumivoConnectionState::connected && state_ != LumivoConnectionState::connecting)
        return;
    debugPrint("Lumivo: Link lost: " + reason.toStdString());
    stopRecording();
    releaseDevice();
    setState(LumivoConnectionState::error);
}

void LumivoService::releaseDevice() {
    connectedDevice_.reset();
    deviceName_.reset();
    deviceValue_ = -1;
    emit deviceChanged();
}

void LumivoService::disconnect() {
    debugPrint("Lumivo: Disconnecting...");
    // Ends recording first, which also tries to write the queued samples.
    stopRecording();
    if (deps_.link)
        deps_.link->disconnectFromDevice();
    releaseDevice();
    setState(LumivoConnectionState::disconnected);
    debugPrint("Lumivo: Disconnected");
}

// ---- Live values ------------------------------------------------------------------------------

void LumivoService::onFrame(const QByteArray& bytes) {
    if (state_ != LumivoConnectionState::connected)
        return;
    // One time serves the whole frame, so its blink, its sample and the alert cooldown agree.
    const std::int64_t now = nowMs();
    const std::optional<HeadbandFrame> frame = HeadbandFrame::decode(bytes);
    if (!frame) {
        ++droppedFrames_;
        // A headband sending rubbish ten times a second must not flood the console.
        if (!lastDropLogMs_ || now - *lastDropLogMs_ >= kDropLogIntervalMs) {
            lastDropLogMs_ = now;
            debugPrint("Lumivo: Dropped malformed frame (" + std::to_string(droppedFrames_) +
                       " so far): " + bytes.toHex().toStdString());
        }
        return;
    }
    apply(*frame, now);
}

void LumivoService::apply(const HeadbandFrame& frame, std::int64_t now) {
    currentFocus_ = frame.focus;
    currentDistraction_ = frame.distraction;
    hasReading_ = true;
    if (frame.blink) {
        ++blinkCount_;
        blinkDetector_.registerBlink(now);
        emit blinkCountChanged(blinkCount_);
    }
    ++valueCount_;
    // Sums and squares suffice for mean and deviation. Readings of 60 and 80 give a sum of 140 and
    // squares of 10000: mean 70, variance 5000 - 4900 = 100, deviation 10, stability about 51.3.
    valueSum_ += currentFocus_;
    valueSquares_ += currentFocus_ * currentFocus_;
    if (currentFocus_ >= kHighFocus)
        ++highFocusCount_;
    const double mean = valueSum_ / static_cast<double>(valueCount_);
    // Rounding can leave the difference slightly below zero for steady focus, and its square root
    // would be NaN.
    const double variance =
        std::max(0.0, valueSquares_ / static_cast<double>(valueCount_) - mean * mean);
    // The first reading after a reset sets both extremes, whatever the initial metrics hold.
    metrics_.highestFocus = valueCount_ == 1 ? currentFocus_ : std::max(metrics_.highestFocus, currentFocus_);
    metrics_.lowestFocus = valueCount_ == 1 ? currentFocus_ : std::min(metrics_.lowestFocus, currentFocus_);
    metrics_.averageFocus = mean;
    metrics_.stability = std::exp(-std::sqrt(variance) / kStabilityScale) * 100.0;
    // Divides whole numbers, so 25 high readings count as 2 s. They need not be consecutive.
    metrics_.highFocusSeconds = static_cast<int>(highFocusCount_ / kSamplesPerSecond);
    metrics_.blinks = blinkCount_;
    metrics_.duration = std::chrono::milliseconds(now - sessionStartMs_);
    emit focusChanged(currentFocus_, currentDistraction_);
    emit sessionMetricsChanged(metrics_);

    // Metrics run with or without a recording; only the rows depend on it. sessionId_ outlives
    // stopRecording, so the id alone would not do as a test.
    if (isRecording() && !sessionId_.empty()) {
        sql::Row sample;
        // Each row carries its own session id, so rows left by a failed flush stay with their
        // session after another recording starts.
        sample["session_id"] = sessionId_;
        // Asked for every sample, so a change of series shows from the next frame on. Without a
        // provider or a series the column is null.
        const std::optional<std::string> series = seriesProvider_ ? seriesProvider_() : std::nullopt;
        sample["series_id"] = series ? Json(*series) : Json(nullptr);
        sample["timestamp"] = now;
        sample["focus"] = currentFocus_;
        sample["distraction"] = currentDistraction_;
        sample["blink_detected"] = frame.blink ? 1 : 0;
        buffer_.push_back(std::move(sample));
    }
    updateAlert(now);
}

void LumivoService::updateAlert(std::int64_t now) {
    // Stands before the enabled check, so recovered focus also clears an alert that was showing
    // when alerts were switched off.
    if (alertActive_ && currentFocus_ >= alerts_.threshold)
        setAlertActive(false);
    if (!alerts_.enabled || currentFocus_ >= alerts_.threshold)
        return;
    // With a cooldown of 5000 ms, an alert at 0 blocks another at 3000 and allows one at 5000. A
    // new dip in between does not raise alertActive_ either.
    if (lastAlertMs_ && now - *lastAlertMs_ < alerts_.cooldownMs)
        return;
    // Noted before the sound is tried, so an alert that throws still uses up its cooldown and is
    // not repeated on every frame.
    lastAlertMs_ = now;
    setAlertActive(true);
    try {
        switch (focusAlertModeFromIndex(alertModeIndex_)) {
        case FocusAlertMode::voice:
            if (deps_.announcer)
                deps_.announcer->announce("Focus low");
            break;
        case FocusAlertMode::tone:
            if (deps_.beep)
                deps_.beep();
            break;
        case FocusAlertMode::vibrate:
            break;  // a desktop has no motor: the panel's red frame is the alert
        }
    } catch (const std::exception& e) {
        debugPrint(std::string("Lumivo: Alert failed: ") + e.what());
    }
}

void LumivoService::setAlertActive(bool active) {
    // While focus stays low, repeated alerts sound again but send no further signal.
    if (alertActive_ == active)
        return;
    alertActive_ = active;
    emit alertActiveChanged(active);
}

void LumivoService::resetSession() { resetSessionMetrics(); }

void LumivoService::resetSessionMetrics() {
    // A count of zero makes the next reading set the extremes. The live focus and hasReading_ are
    // left alone, since the headband may still be connected.
    valueCount_ = 0;
    valueSum_ = 0;
    valueSquares_ = 0;
    highFocusCount_ = 0;
    sessionStartMs_ = nowMs();
    blinkCount_ = 0;
    blinkDetector_.reset();
    metrics_ = FocusSessionMetrics::initial();
    emit blinkCountChanged(blinkCount_);
    emit sessionMetricsChanged(metrics_);
}

bool LumivoService::wasBlinkWithin() const { return blinkDetector_.wasBlinkWithin(nowMs()); }

// ---- Recording --------------------------------------------------------------------------------

void LumivoService::startRecording(const std::string& sessionId) {
    // The running recording's samples since its last flush belong to it: write them first.
    flushBuffer();
    flushTimer_.stop();
    // Resuming the same session keeps the metrics gathered so far.
    if (sessionId != sessionId_)
        resetSessionMetrics();
    sessionId_ = sessionId;
    flushTimer_.start();
    debugPrint("Lumivo: Started recording for session " + sessionId);
}

void LumivoService::stopRecording() {
    flushTimer_.stop();
    // Rows that cannot be written stay queued for a later flush, which the next startRecording or
    // the destructor also triggers.
    flushBuffer();
    debugPrint("Lumivo: Stopped recording");
}

void LumivoService::setSeriesProvider(std::function<std::optional<std::string>()> provider) {
    seriesProvider_ = std::move(provider);
}

void LumivoService::flushBuffer() {
    if (buffer_.empty())
        return;
    sql::Rows batch;
    // Empties buffer_ before the write, so samples added while the writer runs are kept apart from
    // the batch.
    batch.swap(buffer_);
    bool committed = false;
    try {
        // Without a writer the batch counts as uncommitted and is kept, just as when the write
        // fails or throws.
        committed = deps_.writeSamples && deps_.writeSamples(batch);
    } catch (const std::exception& e) {
        debugPrint(std::string("Lumivo: Error flushing sample buffer: ") + e.what());
    }
    if (committed)
        return;
    // Kept for the next flush, in front of what arrived meanwhile; a database that stays away
    // must not make the buffer grow without end, so the oldest go first.
    batch.insert(batch.end(), std::make_move_iterator(buffer_.begin()),
                 std::make_move_iterator(buffer_.end()));
    if (batch.size() > kMaxBufferedSamples) {
        // With 3020 rows waiting, the first 20 go. At ten samples a second the limit holds about
        // five minutes.
        const std::size_t excess = batch.size() - kMaxBufferedSamples;
        batch.erase(batch.begin(), batch.begin() + static_cast<std::ptrdiff_t>(excess));
        debugPrint("Lumivo: Dropped " + std::to_string(excess) +
                   " unwritten focus samples (buffer full)");
    }
    buffer_ = std::move(batch);
}

// ---- Alerts -----------------------------------------------------------------------------------

void LumivoService::configureFocusAlerts(bool enabled, double threshold, int modeIndex, int cooldownMs) {
    // Applies from the next frame. The time of the last alert is kept, so a new cooldown counts
    // from that alert.
    alerts_.enabled = enabled;
    alerts_.threshold = threshold;
    // updateAlert picks the sound by this index while alertSettings reports the mode, so the two
    // must be set together.
    alertModeIndex_ = modeIndex;
    alerts_.mode = focusAlertModeFromIndex(modeIndex);
    alerts_.cooldownMs = cooldownMs;
}

LumivoService::AlertSettings LumivoService::alertSettings() const { return alerts_; }

}  // namespace korvex
