/*
 * Drives one firmware update as a chain of waits on the event loop. startUpdate checks the image
 * and sends the start request; from then on each command is preceded by await(), which records the
 * expected step, and followed by a chunk timer. An answer or a time-out goes to resolve(), which
 * stores the first result and queues resume(), and that calls advance() to send the next command
 * or end the update. setStatus publishes progress along the way, while finish() and reset() clear
 * the shared state before they call done.
 */
#include "firmware/ota_service.h"

#include <QFile>
#include <QMetaObject>
#include <algorithm>
#include <stdexcept>

#include "device/console_text.h"
#include "firmware/debug_log.h"
#include "firmware/firmware_assets.h"

namespace korvex {
namespace {

// The largest image the station reads; far above any target's flash, low enough that a wrong
// file cannot exhaust memory.
constexpr qint64 kMaxImageBytes = 64 * 1024 * 1024;
constexpr const char* kManifestFileName = "manifest.json";

// Holds the installed service in a function-local static. It is returned by reference so that
// setInstance() and the destructor can write it as well as read it.
OtaService*& installed() {
    static OtaService* service = nullptr;
    return service;
}

void debugLog(const std::string& line) {
    firmware::debugLog(line);
}

}  // namespace

OtaService::OtaService(OtaSettings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)) {
    // Both timers fire once per start, so each wait has to arm the chunk timer again.
    chunkTimer_.setSingleShot(true);
    totalTimer_.setSingleShot(true);
    QObject::connect(&chunkTimer_, &QTimer::timeout, this, &OtaService::onChunkTimeout);
    QObject::connect(&totalTimer_, &QTimer::timeout, this, &OtaService::onTotalTimeout);
}

OtaService::~OtaService() {
    // Without this, instance() would go on handing out a destroyed service. Another service
    // installed in the meantime is left in place.
    if (installed() == this)
        installed() = nullptr;
}

OtaService& OtaService::instance() {
    if (installed() != nullptr)
        return *installed();
    static OtaService fallback;
    return fallback;
}

// Takes no ownership. Passing nullptr makes instance() return to its fallback.
void OtaService::setInstance(OtaService* service) {
    installed() = service;
}

QString OtaService::firmwareFolder() const {
    return settings_.firmwareFolder.isEmpty() ? firmware_assets::firmwareFolder()
                                              : settings_.firmwareFolder;
}

// --- Manifest and image -----------------------------------------------------------------------

std::optional<FirmwareManifest> OtaService::loadManifest() {
    try {
        QFile file(firmwareFolder() + QLatin1Char('/') + QLatin1String(kManifestFileName));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("Cannot open " + file.fileName().toStdString() + ": " +
                                     file.errorString().toStdString());
        const QByteArray text = file.readAll();
        const Json decoded =
            json::parse(std::string_view(text.constData(), std::size_t(text.size())));
        if (!decoded.is_object())
            throw std::invalid_argument("the manifest is not a JSON object");
        manifest_ = FirmwareManifest::fromJson(decoded);
        emit manifestChanged();
        debugLog("[OtaService] Loaded manifest: " + manifest_->formattedVersion());
        return manifest_;
    } catch (const std::exception& e) {
        debugLog(std::string("[OtaService] Error loading manifest: ") + e.what());
    } catch (...) {
        debugLog("[OtaService] Error loading manifest: unknown error");
    }
    // A failed load also discards the manifest read earlier, so startUpdate cannot go on with one
    // that no longer matches the folder. An update already running is not affected, because it
    // works on its own copy in updating_.
    manifest_.reset();
    emit manifestChanged();
    return std::nullopt;
}

std::optional<QByteArray> OtaService::loadFirmwareFile(const std::string& filename) {
    try {
        const QString name = QString::fromStdString(filename);
        // The manifest is data: it names a file in the firmware folder, never a path.
        if (!firmware_assets::isPlainFileName(name))
            throw std::runtime_error("\"" + filename +
                                     "\" is not a plain file name inside the firmware folder");
        QFile file(firmwareFolder() + QLatin1Char('/') + name);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("Cannot open " + file.fileName().toStdString() + ": " +
                                     file.errorString().toStdString());
        // The size is tested before readAll() so that an oversized file is never brought into
        // memory. A file of exactly 67108864 bytes still passes.
        if (file.size() > kMaxImageBytes)
            throw std::runtime_error(filename + " is larger than " +
                                     std::to_string(kMaxImageBytes) + " bytes");
        QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw std::runtime_error("Cannot read " + filename + ": " +
                                     file.errorString().toStdString());
        return bytes;
    } catch (const std::exception& e) {
        debugLog(std::string("[OtaService] Error loading firmware file: ") + e.what());
    }
    return std::nullopt;
}

std::optional<std::string> OtaService::checkImage(const QByteArray& image) const {
    // The cheap length comparison comes first, so the checksum is computed only for an image of
    // the right size.
    if (image.size() != updating_.size)
        return "Firmware size mismatch: expected " + std::to_string(updating_.size) +
               " bytes, got " + std::to_string(image.size());
    if (!firmware_assets::checksumMatches(QString::fromStdString(updating_.checksum), image))
        return std::string("Firmware checksum mismatch");
    return std::nullopt;
}

// --- The update ---------------------------------------------------------------------------------

void OtaService::startUpdate(FirmwareLink& link, Done done) {
    // running_ is tested besides the phase because the two can differ: after the total limit the
    // status already shows an error while the queued step that ends the update has yet to run. The
    // refusal leaves the status alone, so the display of the running update is not disturbed.
    if (status_.isInProgress() || running_) {
        debugLog("[OtaService] Update already in progress");
        if (done)
            done(false);
        return;
    }
    if (!manifest_ || !manifest_->isValid()) {
        setError("No valid firmware manifest loaded");
        if (done)
            done(false);
        return;
    }

    running_ = true;
    // A new number makes any step still queued for an earlier update recognisable as stale.
    ++generation_;
    link_ = &link;
    done_ = std::move(done);
    // The update keeps a copy, so a loadManifest() call in the middle cannot change the version,
    // size or checksum it works with.
    updating_ = *manifest_;
    try {
        setStatus(OtaStatus::preparing(updating_.versionString));

        std::optional<QByteArray> image = loadFirmwareFile(updating_.filename);
        // An empty file loads without an error, so it has to be refused here; it would give no
        // chunk to send.
        if (!image || image->isEmpty()) {
            setError("Failed to load firmware file");
            finish(false);
            return;
        }
        // Nothing goes to the target unless the image is the one the manifest describes.
        if (auto problem = checkImage(*image)) {
            setError(*problem);
            finish(false);
            return;
        }
        image_ = std::move(*image);
        const qint64 length = image_.size();
        // Rounds up so that a partial last chunk counts: 10000 bytes give 14095 / 4096 = 3 chunks,
        // and 8192 bytes give 12287 / 4096 = 2.
        totalChunks_ = int((length + kChunkSize - 1) / kChunkSize);
        currentChunk_ = 0;

        // The start time set by the preparing status is carried over, so the elapsed time includes
        // loading and checking the image.
        setStatus(
            OtaStatus::starting(status_.startTime, updating_.versionString, length, totalChunks_));
        startTotalTimeout();

        const Json start{{"OTA_START", 1},
                         {"SIZE", length},
                         {"CHECKSUM", updating_.checksum},
                         {"VERSION", updating_.versionString}};
        // The wait is recorded before the command is written, because resolve() ignores an answer
        // that finds no wait.
        await(Step::ready);
        sendCommand(start);
        debugLog("[OtaService] Sent OTA_START: " + console::plainText(start));
        startChunkTimeout("OTA_READY");
    } catch (const std::exception& e) {
        setError(std::string("OTA update failed: ") + e.what());
        finish(false);
    }
}

void OtaService::sendCommand(const Json& command) {
    if (link_)
        link_->sendCommand(json::dump(command));
}

// Chunk numbers start at 1. For an image of 10000 bytes, chunk 3 covers bytes 8192 up to 10000,
// which is 1808 bytes; the minimum with the image size cuts it short.
void OtaService::sendChunk(int number) {
    currentChunk_ = number;
    const qint64 begin = qint64(number - 1) * kChunkSize;
    const qint64 end = std::min<qint64>(qint64(number) * kChunkSize, image_.size());
    // The status counts a chunk as transferred once it is handed to the link.
    setStatus(status_.copyWith(std::nullopt, end, number));
    // Base64 makes the data a third longer: a full chunk of 4096 bytes becomes 5464 characters.
    const QByteArray data = image_.mid(begin, end - begin).toBase64();
    const Json chunk{{"OTA_CHUNK", number}, {"DATA", data.toStdString()}};
    await(Step::ack);
    sendCommand(chunk);
    startChunkTimeout("OTA_ACK " + std::to_string(number));
}

void OtaService::finalizeUpdate() {
    setStatus(status_.copyWith(OtaPhase::finalizing, image_.size()));
    await(Step::complete);
    sendCommand(Json{{"OTA_END", 1}});
    debugLog("[OtaService] Sent OTA_END");
    startChunkTimeout("OTA_COMPLETE");
}

// Called by resume() once a wait is settled, with ok telling whether the expected answer came.
// Each awaited step either sends the next command, which starts a new wait, or ends in finish().
void OtaService::advance(Step step, bool ok) {
    switch (step) {
        case Step::ready:
            if (!ok) {
                setError("Target did not respond to OTA_START");
                finish(false);
                return;
            }
            setStatus(status_.copyWith(OtaPhase::transferring));
            sendChunk(1);
            return;
        case Step::ack: {
            const int n = currentChunk_;
            if (!ok) {
                setError("Chunk " + std::to_string(n) + " not acknowledged");
                finish(false);
                return;
            }
            debugLog("[OtaService] Chunk " + std::to_string(n) + "/" +
                     std::to_string(totalChunks_) + " acknowledged");
            // currentChunk_ still holds the acknowledged number here; sendChunk() moves it on.
            // With 3 chunks, acknowledgements 1 and 2 lead to another chunk and 3 leads to the end
            // request.
            if (n < totalChunks_)
                sendChunk(n + 1);
            else
                finalizeUpdate();
            return;
        }
        case Step::complete:
            if (!ok) {
                setError("OTA_COMPLETE not received");
                finish(false);
                return;
            }
            cancelTimeouts();
            setStatus(OtaStatus::complete(status_.startTime, updating_.versionString));
            debugLog("[OtaService] OTA update completed successfully!");
            finish(true);
            return;
        case Step::none:
            return;
    }
}

// The state is cleared and done_ moved out before the callback runs, so the callback can start
// another update at once without this one overwriting it, and it cannot be called a second time.
void OtaService::finish(bool completed) {
    cancelTimeouts();
    cleanup();
    running_ = false;
    link_ = nullptr;
    Done done = std::move(done_);
    done_ = {};
    if (done)
        done(completed);
}

// --- Waiting for the target ---------------------------------------------------------------------

void OtaService::await(Step step) {
    pending_ = Pending{step, std::nullopt};
}

void OtaService::resolve(bool result) {
    // Drops answers that come when nothing is awaited or after the wait is settled, so a time-out
    // and a late answer cannot both move the update on.
    if (!pending_ || pending_->result)
        return;
    pending_->result = result;
    // The update goes on after the current event (the routing of the chunk that carried the
    // answer, or the timer), as an awaited answer would.
    QMetaObject::invokeMethod(
        this,
        [this, generation = generation_] {
            // The number was captured when the step was queued. If reset() ended that update and
            // another began before the step ran, the numbers differ and the new update is left
            // alone.
            if (generation != generation_ || !running_)
                return;
            resume();
        },
        Qt::QueuedConnection);
}

void OtaService::resume() {
    if (!pending_ || !pending_->result)
        return;
    const Step step = pending_->step;
    // An error of the target or the total limit that came after the answer but before this
    // step still ends the update.
    const bool ok = *pending_->result && status_.phase != OtaPhase::error;
    // Must be cleared before advance(), which records the next wait in the same member; clearing
    // it afterwards would erase that wait.
    pending_.reset();
    try {
        advance(step, ok);
    } catch (const std::exception& e) {
        setError(std::string("OTA update failed: ") + e.what());
        finish(false);
    } catch (...) {
        setError("OTA update failed: unknown error");
        finish(false);
    }
}

void OtaService::handleOtaResponse(const Json& message) {
    try {
        debugLog("[OtaService] Received OTA response: " + console::plainText(message));
        if (!message.is_object())
            return;
        // The keys are tried in this order and the first one present decides, whatever else the
        // message holds.
        if (message.contains("OTA_READY")) {
            chunkTimer_.stop();
            resolve(true);
            debugLog("[OtaService] OTA_READY received");
        } else if (message.contains("OTA_ACK")) {
            // The timer stops for a wrong number too, because a mismatch settles the wait as
            // failed. Chunks are not sent again: an acknowledgement of 2 while 3 is awaited ends
            // the update.
            chunkTimer_.stop();
            const Json& value = message["OTA_ACK"];
            // A number equal to the chunk counts, whether sent as 3 or 3.0.
            if (value.is_number() && value.get<double>() == double(currentChunk_)) {
                resolve(true);
            } else {
                debugLog("[OtaService] OTA_ACK mismatch: expected " +
                         std::to_string(currentChunk_) + ", got " + console::plainText(value));
                resolve(false);
            }
        } else if (message.contains("OTA_COMPLETE")) {
            chunkTimer_.stop();
            resolve(true);
            debugLog("[OtaService] OTA_COMPLETE received");
        } else if (message.contains("OTA_ERROR")) {
            const Json& value = message["OTA_ERROR"];
            const std::string reason =
                value.is_null() ? "Unknown error" : console::plainText(value);
            debugLog("[OtaService] OTA_ERROR received: " + reason);
            // The error status is set first because the wait may already be settled by an earlier
            // answer. resolve() then does nothing, and resume() finds the error phase and still
            // ends the update.
            setError("Device error: " + reason);
            resolve(false);
        }
    } catch (const std::exception& e) {
        debugLog(std::string("[OtaService] Error handling OTA response: ") + e.what());
    } catch (...) {
        debugLog("[OtaService] Error handling OTA response");
    }
}

// --- Time limits --------------------------------------------------------------------------------

void OtaService::startChunkTimeout(const std::string& label) {
    chunkTimer_.stop();
    // The label serves only the debug line written when the wait runs out.
    chunkTimeoutLabel_ = label;
    chunkTimer_.start(settings_.timings.chunkTimeoutMs);
}

// Armed once per update and not renewed by answers, so it also bounds a target that answers each
// chunk just within its own limit.
void OtaService::startTotalTimeout() {
    totalTimer_.stop();
    totalTimer_.start(settings_.timings.totalTimeoutMs);
}

void OtaService::onChunkTimeout() {
    // A fired single-shot timer has already stopped; the call matters when the handler is invoked
    // directly.
    chunkTimer_.stop();
    if (!running_)
        return;
    debugLog("[OtaService] Timeout waiting for " + chunkTimeoutLabel_);
    resolve(false);
}

void OtaService::onTotalTimeout() {
    totalTimer_.stop();
    if (!running_)
        return;
    debugLog("[OtaService] Total OTA timeout exceeded");
    // Also stops the chunk timer. As with an error of the target, the status is set before
    // resolve() so that an answer already queued cannot carry the update on.
    setError("Update timed out");
    resolve(false);
}

void OtaService::cancelTimeouts() {
    chunkTimer_.stop();
    totalTimer_.stop();
}

// --- State
// ----------------------------------------------------------------------------------------

void OtaService::setStatus(OtaStatus status) {
    // All writes to status_ go through here, which keeps listeners informed of each change.
    status_ = std::move(status);
    emit statusChanged(status_);
}

// Publishes the error and stops both timers but does not end the update: running_ and done_ stay
// as they are, so during an update the caller must follow with finish() or resolve(). The start
// time is kept; the rest of the previous status is replaced.
void OtaService::setError(const std::string& message) {
    debugLog("[OtaService] Error: " + message);
    cancelTimeouts();
    setStatus(OtaStatus::error(message, status_.startTime));
}

// Releases the image and drops the wait, so an answer that arrives later is ignored. updating_
// stays until the next start overwrites it.
void OtaService::cleanup() {
    image_.clear();
    pending_.reset();
    currentChunk_ = 0;
    totalChunks_ = 0;
}

void OtaService::reset() {
    cancelTimeouts();
    // done is held locally and called last, after idle has been published, so a callback that
    // starts a new update does not have its status overwritten by this reset.
    Done done;
    if (running_) {
        // A queued step of the update that is being ended must not run.
        ++generation_;
        running_ = false;
        link_ = nullptr;
        done = std::move(done_);
        done_ = {};
    }
    cleanup();
    setStatus(OtaStatus::idle());
    debugLog("[OtaService] Reset to idle state");
    if (done)
        done(false);
}

}  // namespace korvex
