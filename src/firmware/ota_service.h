#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>

#include "core/json.h"
#include "device/link_services.h"
#include "firmware/firmware_link.h"
#include "firmware/firmware_manifest.h"
#include "firmware/ota_status.h"

namespace korvex {

// The periods of the update's two limits. Tests shorten them or call the handlers directly.
struct OtaTimings {
    static constexpr int kChunkTimeoutMs = 5'000;    // each answer of the target
    static constexpr int kTotalTimeoutMs = 120'000;  // the whole exchange, from the start request

    int chunkTimeoutMs = kChunkTimeoutMs;
    int totalTimeoutMs = kTotalTimeoutMs;
};

struct OtaSettings {
    // The folder that holds manifest.json and the image; empty: the firmware folder
    // (firmware_assets::firmwareFolder(), read at each use).
    QString firmwareFolder;
    OtaTimings timings;
};

// Replaces the target's firmware over the device link, one update at a time, and publishes its
// progress. The update is stop-and-wait: a start request answered by OTA_READY, numbered chunks
// of 4096 bytes in Base64 each answered by its OTA_ACK, then an end request answered by
// OTA_COMPLETE. Each answer is awaited at most 5 s and the whole exchange at most 120 s.
//
// Before anything is sent, the image named by the manifest (a plain file name, looked up only in
// the firmware folder) must have the manifest's size and SHA-256 checksum.
//
// Everything runs on the event loop. The target's answers arrive through handleOtaResponse (the
// link calls it while routing a received chunk); the update goes on in a queued call after that,
// so the next command is never written from inside the link's routing.
class OtaService : public QObject, public OtaResponseHandler {
    Q_OBJECT
public:
    using Done = std::function<void(bool completed)>;

    static constexpr int kChunkSize = 4096;

    explicit OtaService(OtaSettings settings = {}, QObject* parent = nullptr);
    ~OtaService() override;

    // The program's service: the one installed with setInstance(), else one made on first use
    // over the firmware folder.
    static OtaService& instance();
    static void setInstance(OtaService* service);

    // Reads and publishes the manifest; none (and none published) when it cannot be read.
    std::optional<FirmwareManifest> loadManifest();

    // Runs one update over the link. done gets true when the target confirmed completion, false
    // otherwise; it runs exactly once, at once when the update cannot start. The link must stay
    // alive for the update or be destroyed (its commands are then lost and the update times out).
    void startUpdate(FirmwareLink& link, Done done = {});

    // A decoded answer of the target holding OTA_READY, OTA_ACK, OTA_COMPLETE or OTA_ERROR.
    // Never throws.
    void handleOtaResponse(const Json& message) override;

    // Back to idle. An update still running ends at once (its done gets false).
    void reset();

    const OtaStatus& status() const { return status_; }
    const std::optional<FirmwareManifest>& manifest() const { return manifest_; }
    // Whether an update runs (from startUpdate until its done).
    bool isRunning() const { return running_; }
    QString firmwareFolder() const;
    const OtaTimings& timings() const { return settings_.timings; }
    // Takes effect at the next wait (tests hold an update where it stands, or hurry it).
    void setTimings(const OtaTimings& timings) { settings_.timings = timings; }

    // Timer handlers (their timers call them; tests call them directly).
    void onChunkTimeout();
    void onTotalTimeout();
    bool isChunkTimerActive() const { return chunkTimer_.isActive(); }
    bool isTotalTimerActive() const { return totalTimer_.isActive(); }

signals:
    // Every change of the status, also to an equal value.
    void statusChanged(const korvex::OtaStatus& status);
    // Every load of the manifest, also when it gave none.
    void manifestChanged();

private:
    // What the update waits for.
    enum class Step { none, ready, ack, complete };

    struct Pending {
        Step step = Step::none;
        std::optional<bool> result;  // set once: the first to answer decides
    };

    std::optional<QByteArray> loadFirmwareFile(const std::string& filename);
    // Checks the image against the manifest; the error text when it does not match.
    std::optional<std::string> checkImage(const QByteArray& image) const;

    void setStatus(OtaStatus status);
    void setError(const std::string& message);
    void startChunkTimeout(const std::string& label);
    void startTotalTimeout();
    void cancelTimeouts();
    void cleanup();

    void await(Step step);
    void resolve(bool result);
    void resume();
    void advance(Step step, bool ok);
    void sendCommand(const Json& command);
    void sendChunk(int number);
    void finalizeUpdate();
    void finish(bool completed);

    OtaSettings settings_;
    OtaStatus status_;
    std::optional<FirmwareManifest> manifest_;

    // The running update.
    bool running_ = false;
    QPointer<FirmwareLink> link_;
    Done done_;
    FirmwareManifest updating_;
    QByteArray image_;
    int currentChunk_ = 0;
    int totalChunks_ = 0;
    std::optional<Pending> pending_;
    std::uint64_t generation_ = 0;  // one per update; a queued step of an ended update is dropped

    QTimer chunkTimer_;
    QTimer totalTimer_;
    std::string chunkTimeoutLabel_;
};

}  // namespace korvex
