/*
 * Plays the target's side of a firmware update, one JSON command at a time. A start command clears
 * the previous transfer and announces the size, chunks append decoded data in strict order, and
 * the end command completes the update if the byte count agrees. Any error moves the state to
 * Failed, after which chunks and end are refused until a new start. A configured fault can
 * replace, alter or suppress the replies along the way.
 */
#include "firmware_receiver.h"

#include "wire_message.h"

namespace korvex::emulator {

bool FirmwareReceiver::isUpdateCommand(const Json& command) {
    return command.is_object() &&
           (command.contains("OTA_START") || command.contains("OTA_CHUNK") || command.contains("OTA_END"));
}

// The configured fault and its chunk number are left alone, so they still apply to the transfer
// that OTA_START begins after this call.
void FirmwareReceiver::reset() {
    state_ = State::Idle;
    image_.clear();
    size_ = 0;
    checksum_.clear();
    version_.clear();
    nextChunk_ = 1;
    lastError_.clear();
}

QByteArray FirmwareReceiver::error(const QString& reason) {
    state_ = State::Failed;
    lastError_ = reason;
    return WireObject().addText("OTA_ERROR", reason.toStdString()).bytes();
}

// Returns nullopt when nothing is to be sent: for a silent fault or a command with none of the
// three keys.
std::optional<QByteArray> FirmwareReceiver::handle(const Json& command) {
    if (fault_ == Fault::Silent) return std::nullopt;
    const QByteArray ready = WireObject().addRaw("OTA_READY", "1").bytes();

    if (command.contains("OTA_START")) {
        reset();
        if (fault_ == Fault::FailStart) return error(QStringLiteral("emulated start failure"));
        size_ = json::integer(command, "SIZE").value_or(0);
        checksum_ = QString::fromStdString(json::string(command, "CHECKSUM").value_or(""));
        version_ = QString::fromStdString(json::string(command, "VERSION").value_or(""));
        // A missing or unreadable SIZE became 0 above and is refused here too.
        if (size_ <= 0 || size_ > kMaxImageBytes) return error(QStringLiteral("bad size"));
        state_ = State::Receiving;
        return ready;
    }

    if (command.contains("OTA_CHUNK")) {
        if (state_ != State::Receiving) return error(QStringLiteral("no update in progress"));
        const auto number = json::integer(command, "OTA_CHUNK");
        if (!number) return error(QStringLiteral("bad chunk number"));
        if (*number == faultChunk_) {
            if (fault_ == Fault::FailChunk) return error(QStringLiteral("emulated chunk failure"));
            // Neither the state nor nextChunk_ changes, so sending the same chunk again meets
            // silence again, while the following number fails as out of order.
            if (fault_ == Fault::SilentChunk) return std::nullopt;
        }
        // Repeats fail as well as gaps: after chunk 2 is stored only 3 is accepted, and a second 2
        // ends the update.
        if (*number != nextChunk_) return error(QStringLiteral("chunk %1 out of order").arg(*number));
        const auto data = json::string(command, "DATA");
        if (!data) return error(QStringLiteral("chunk without data"));
        auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(*data),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) return error(QStringLiteral("chunk %1 is not Base64").arg(*number));
        // Checked before appending, so image_ never exceeds the announced size: with SIZE 10 and 8
        // bytes held, a 4-byte chunk is refused.
        if (image_.size() + decoded.decoded.size() > size_) return error(QStringLiteral("more data than announced"));
        image_.append(decoded.decoded);
        ++nextChunk_;
        qint64 acked = *number;
        // Only the reply is wrong: chunk 3 is stored as usual but acknowledged as 4.
        if (fault_ == Fault::WrongAck && *number == faultChunk_) ++acked;
        return WireObject().addJson("OTA_ACK", Json(acked)).bytes();
    }

    if (command.contains("OTA_END")) {
        if (state_ != State::Receiving) return error(QStringLiteral("no update in progress"));
        if (fault_ == Fault::FailEnd) return error(QStringLiteral("emulated end failure"));
        // Chunks cannot overshoot, so a mismatch here means data is still lacking.
        if (image_.size() != size_) {
            return error(QStringLiteral("received %1 of %2 bytes").arg(image_.size()).arg(size_));
        }
        state_ = State::Complete;
        return WireObject().addRaw("OTA_COMPLETE", "1").bytes();
    }
    return std::nullopt;
}

}  // namespace korvex::emulator
