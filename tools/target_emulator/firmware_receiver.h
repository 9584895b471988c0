#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "core/json.h"

namespace korvex::emulator {

// The target's side of the firmware update conversation: a start request answered by a ready
// message, numbered Base64 chunks each acknowledged, an end request answered by a completion
// message. Faults can be asked for, so the station's time limits and error paths can be tried.
class FirmwareReceiver {
public:
    enum class State { Idle, Receiving, Complete, Failed };

    enum class Fault {
        None,
        Silent,         // answers no update message at all
        FailStart,      // OTA_ERROR instead of OTA_READY
        FailChunk,      // OTA_ERROR for chunk faultChunk
        WrongAck,       // acknowledges chunk faultChunk with the next number
        SilentChunk,    // no answer for chunk faultChunk
        FailEnd,        // OTA_ERROR instead of OTA_COMPLETE
    };

    // Whether a command belongs to the update conversation.
    static bool isUpdateCommand(const Json& command);

    // The reply to one update command; nullopt when the target answers nothing.
    std::optional<QByteArray> handle(const Json& command);

    void setFault(Fault fault, int chunk = 0) {
        fault_ = fault;
        faultChunk_ = chunk;
    }
    Fault fault() const { return fault_; }

    State state() const { return state_; }
    // The image as received so far (decoded), the size and checksum text the start request gave.
    const QByteArray& image() const { return image_; }
    qint64 announcedSize() const { return size_; }
    const QString& checksum() const { return checksum_; }
    const QString& version() const { return version_; }
    int chunksReceived() const { return nextChunk_ - 1; }
    // The error text of the last OTA_ERROR sent.
    const QString& lastError() const { return lastError_; }
    void reset();

    // Largest image the emulator takes; a longer one is refused with OTA_ERROR.
    static constexpr qint64 kMaxImageBytes = 16 * 1024 * 1024;

private:
    QByteArray error(const QString& reason);

    State state_ = State::Idle;
    Fault fault_ = Fault::None;
    int faultChunk_ = 0;
    QByteArray image_;
    qint64 size_ = 0;
    QString checksum_;
    QString version_;
    int nextChunk_ = 1;
    QString lastError_;
};

}  // namespace korvex::emulator
