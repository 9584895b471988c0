#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

#include "core/json.h"

namespace korvex::emulator {

// One command as the station wrote it. The station writes bare JSON objects back to back with
// no terminator; relay messages for the range controller carry a leading ">".
struct FramedCommand {
    QByteArray bytes;             // exactly as received, the ">" of a relay message included
    bool relay = false;           // began with ">"
    std::optional<Json> object;   // the decoded object (without the ">"), when it is one
    QString error;                // why it could not be decoded; empty when it was

    // The object's own text, without the relay mark.
    QByteArray body() const { return relay ? bytes.mid(bytes.indexOf('{')) : bytes; }
};

// Cuts the station's byte stream into commands. Unlike the station's own fallback framer this
// one knows JSON strings, so a brace inside a name cannot break it. Bytes outside any object
// (other than blanks between commands) come back as one entry with an error, so a test sees
// exactly what the station wrote.
class CommandFramer {
public:
    // A command longer than this is given up and reported, so a peer that never closes its
    // braces cannot make the emulator grow without end.
    static constexpr int kMaxCommandBytes = 64 * 1024;

    std::vector<FramedCommand> feed(const QByteArray& bytes);
    // Bytes of a command not yet complete.
    const QByteArray& pending() const { return current_; }
    void reset();

private:
    enum class State { Between, AfterRelayMark, InObject };

    void finishObject(std::vector<FramedCommand>& out);
    void flushGarbage(std::vector<FramedCommand>& out);

    State state_ = State::Between;
    QByteArray current_;   // the command being read, from its first byte
    QByteArray garbage_;   // unframed bytes seen since the last command
    int depth_ = 0;
    bool inString_ = false;
    bool escaped_ = false;
};

}  // namespace korvex::emulator
