#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "database/sql.h"
#include "focus/blink_detector.h"
#include "focus/focus_types.h"

namespace korvex {

class HeadbandLink;
class AnnouncementService;
struct HeadbandFrame;

// The one owner of the live headband: the link state, the live focus values and session metrics
// the scoring screen shows, the scan for headbands, the samples of the session being recorded
// (written every 2 s) and the focus alert settings. Made once by AppServices; tests make their
// own over a fake link.
class LumivoService : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kFlushInterval{2000};
    // Failed batches wait in the buffer for the next flush, up to this many samples.
    static constexpr std::size_t kMaxBufferedSamples = 3000;
    static constexpr double kHighFocus = 70;

    struct Deps {
        HeadbandLink* link = nullptr;  // not owned; required
        // Writes one batch; answers whether it committed.
        std::function<bool(const sql::Rows&)> writeSamples;
        AnnouncementService* announcer = nullptr;  // the voice alert (none: silent)
        std::function<void()> beep;                 // the tone alert (none: silent)
    };
    struct AlertSettings {
        bool enabled = false;
        double threshold = 40.0;
        FocusAlertMode mode = FocusAlertMode::voice;
        int cooldownMs = 5000;
    };

    explicit LumivoService(Deps deps, QObject* parent = nullptr);
    ~LumivoService() override;

    // The program's instance (none until AppServices made it).
    static LumivoService* instance();
    static void setInstance(LumivoService* service);

    LumivoConnectionState connectionState() const { return state_; }
    bool isConnected() const { return state_ == LumivoConnectionState::connected; }
    bool isScanning() const { return state_ == LumivoConnectionState::scanning; }
    double currentFocus() const { return currentFocus_; }
    // The headband's focus once it has sent a reading since it connected; none before (the
    // shown 0 is no reading of the shooter).
    std::optional<double> focusReading() const {
        return hasReading_ ? std::optional<double>(currentFocus_) : std::nullopt;
    }
    double currentDistraction() const { return currentDistraction_; }
    int blinkCount() const { return blinkCount_; }
    int deviceValue() const { return deviceValue_; }
    const std::optional<std::string>& deviceName() const { return deviceName_; }
    const FocusSessionMetrics& sessionMetrics() const { return metrics_; }
    bool alertActive() const { return alertActive_; }
    const std::vector<LumivoDevice>& foundDevices() const { return foundDevices_; }

    void startScan();
    void stopScan();
    void connectToDevice(const LumivoDevice& device);
    void disconnect();
    void resetSession();

    void startRecording(const std::string& sessionId);
    void stopRecording();
    bool isRecording() const { return flushTimer_.isActive(); }
    const std::string& recordingSessionId() const { return sessionId_; }
    // The series under way while a match runs (none: samples carry no series).
    void setSeriesProvider(std::function<std::optional<std::string>()> provider);

    void configureFocusAlerts(bool enabled, double threshold, int modeIndex, int cooldownMs);
    AlertSettings alertSettings() const;

    bool wasBlinkWithin() const;

    // The flush timer's tick.
    void flushBuffer();
    std::size_t bufferedSampleCount() const { return buffer_.size(); }
    // Frames dropped as malformed since the service was made.
    int droppedFrames() const { return droppedFrames_; }

signals:
    void connectionStateChanged(LumivoConnectionState state);
    void focusChanged(double focus, double distraction);
    void blinkCountChanged(int count);
    void deviceChanged();
    void sessionMetricsChanged(const FocusSessionMetrics& metrics);
    void alertActiveChanged(bool active);
    void foundDevicesChanged();

private:
    void setState(LumivoConnectionState state);
    void resetSessionMetrics();
    void onScanningChanged(bool scanning);
    void onResults();
    void onConnected(const QString& name, int value);
    void onFailure(const QString& message);
    void onFrame(const QByteArray& bytes);
    void onLinkLost(const QString& reason);
    void apply(const HeadbandFrame& frame, std::int64_t nowMs);
    void updateAlert(std::int64_t nowMs);
    void releaseDevice();
    void setAlertActive(bool active);

    Deps deps_;
    LumivoConnectionState state_ = LumivoConnectionState::disconnected;
    double currentFocus_ = 0;
    bool hasReading_ = false;
    double currentDistraction_ = 0;
    int blinkCount_ = 0;
    int deviceValue_ = -1;
    std::optional<std::string> deviceName_;
    FocusSessionMetrics metrics_;
    bool alertActive_ = false;
    std::vector<LumivoDevice> foundDevices_;
    bool scanSubscribed_ = false;
    std::optional<LumivoDevice> connectedDevice_;
    BlinkDetector blinkDetector_;

    // The session metrics from running sums, so a long session costs the same per frame.
    std::int64_t sessionStartMs_ = 0;
    std::int64_t valueCount_ = 0;
    double valueSum_ = 0;
    double valueSquares_ = 0;
    std::int64_t highFocusCount_ = 0;

    sql::Rows buffer_;
    QTimer flushTimer_;
    std::string sessionId_;
    std::function<std::optional<std::string>()> seriesProvider_;

    AlertSettings alerts_;
    int alertModeIndex_ = 0;
    std::optional<std::int64_t> lastAlertMs_;

    int droppedFrames_ = 0;
    std::optional<std::int64_t> lastDropLogMs_;
};

}  // namespace korvex
