/*
 * Cuts a byte stream into commands with a three-state machine that reads one byte at a time.
 * Chunks may be cut anywhere: an unfinished command stays in current_, with its depth and string
 * flags, until a later feed() completes it. Stray bytes gather in garbage_ and are flushed before
 * a new command starts, which keeps the entries in stream order.
 */
#include "command_framer.h"

namespace korvex::emulator {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

void CommandFramer::reset() {
    state_ = State::Between;
    current_.clear();
    garbage_.clear();
    depth_ = 0;
    inString_ = false;
    escaped_ = false;
}

// Trailing blanks are cut, so "abc\r\n" is reported as "abc".
void CommandFramer::flushGarbage(std::vector<FramedCommand>& out) {
    while (!garbage_.isEmpty() && isBlank(garbage_.back())) garbage_.chop(1);
    if (garbage_.isEmpty()) return;
    FramedCommand c;
    c.bytes = garbage_;
    c.error = QStringLiteral("bytes outside any JSON object");
    out.push_back(std::move(c));
    garbage_.clear();
}

void CommandFramer::finishObject(std::vector<FramedCommand>& out) {
    FramedCommand c;
    c.bytes = current_;
    // Must be set before body() is called, since body() uses it to decide whether to skip the
    // relay mark.
    c.relay = current_.startsWith('>');
    const QByteArray body = c.body();
    auto parsed = json::tryParse(std::string_view(body.constData(), size_t(body.size())));
    if (!parsed) {
        c.error = QStringLiteral("not valid JSON");
    } else if (!parsed->is_object()) {
        c.error = QStringLiteral("not a JSON object");
    } else {
        c.object = std::move(*parsed);
    }
    out.push_back(std::move(c));
    // The state is cleared whether or not the text parsed, so a balanced but invalid object such
    // as {a} costs only itself.
    current_.clear();
    state_ = State::Between;
    depth_ = 0;
    inString_ = false;
    escaped_ = false;
}

std::vector<FramedCommand> CommandFramer::feed(const QByteArray& bytes) {
    std::vector<FramedCommand> out;
    for (char c : bytes) {
        switch (state_) {
            case State::Between:
                if (c == '{' || c == '>') {
                    flushGarbage(out);
                    current_.append(c);
                    if (c == '{') {
                        state_ = State::InObject;
                        depth_ = 1;
                    } else {
                        state_ = State::AfterRelayMark;
                    }
                } else if (!isBlank(c) || !garbage_.isEmpty()) {
                    garbage_.append(c);
                }
                break;
            case State::AfterRelayMark:
                if (c == '{') {
                    current_.append(c);
                    state_ = State::InObject;
                    depth_ = 1;
                } else if (isBlank(c)) {
                    current_.append(c);
                } else {
                    // A ">" not followed by an object is no relay message: report it as stray.
                    garbage_ = current_;
                    current_.clear();
                    state_ = State::Between;
                    if (c == '>') {
                        // In ">>{}" the first ">" is reported as stray and the second opens a
                        // relay message, giving ">" and then ">{}".
                        flushGarbage(out);
                        current_.append(c);
                        state_ = State::AfterRelayMark;
                    } else {
                        garbage_.append(c);
                    }
                }
                break;
            case State::InObject:
                current_.append(c);
                if (inString_) {
                    // The character after a backslash is taken as plain text, so an escaped quote
                    // does not end the string and a brace behind it is still not counted.
                    if (escaped_) escaped_ = false;
                    else if (c == '\\') escaped_ = true;
                    else if (c == '"') inString_ = false;
                } else if (c == '"') {
                    inString_ = true;
                } else if (c == '{') {
                    ++depth_;
                } else if (c == '}') {
                    if (--depth_ == 0) finishObject(out);
                }
                // The state is tested because finishObject() may just have closed the command on
                // this byte. The limit therefore applies to objects still open. After giving up,
                // the rest of the long command is read as new input.
                if (state_ == State::InObject && current_.size() > kMaxCommandBytes) {
                    FramedCommand big;
                    big.bytes = current_;
                    big.relay = current_.startsWith('>');
                    big.error = QStringLiteral("command longer than %1 bytes").arg(kMaxCommandBytes);
                    out.push_back(std::move(big));
                    current_.clear();
                    state_ = State::Between;
                    depth_ = 0;
                    inString_ = false;
                    escaped_ = false;
                }
                break;
        }
        // Checked per byte, so one huge chunk of stray data is reported in pieces.
        if (garbage_.size() > kMaxCommandBytes) flushGarbage(out);
    }
    // Stray bytes are reported at the end of each chunk rather than held back for a "{" that
    // may never come.
    flushGarbage(out);
    return out;
}

}  // namespace korvex::emulator
