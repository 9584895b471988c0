#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace korvex {

// Cuts JSON objects out of the target's byte stream when TCP joins several into one chunk or
// splits one over several. Works on bytes, so a UTF-8 character split between two chunks is
// joined again before anything decodes it.
//
// Objects are found by brace depth outside JSON strings (a "{" inside a name does not count).
// Text before an object's "{" is dropped. A pending object that can no longer become valid JSON
// (garbage, a truncated message followed by a new one) loses its "{" and framing starts again at
// the next "{", so one bad byte never holds back the messages behind it. What waits in the buffer is
// kept within kMaxBuffered bytes: more is dropped with an overflow report.
class MessageFramer {
public:
    static constexpr std::size_t kMaxBuffered = 8192;

    // Appends a chunk; ", ," and ",," are repaired to "," over the whole buffer, as the target's
    // older firmware sends doubled separators.
    void append(std::string_view chunk);

    // The next complete object's text, cut from the buffer, or none when the buffer holds no
    // complete object (yet).
    std::optional<std::string> next();

    // After the objects of a chunk are cut: when more than kMaxBuffered bytes wait, empties the
    // buffer and returns how many there were.
    std::optional<std::size_t> takeOverflow();

    // Bytes dropped as unframed since the last call (text before an object, broken objects).
    std::size_t takeDropped();

    void clear() {
        buffer_.clear();
        pos_ = 0;
    }
    bool empty() const { return pos_ == buffer_.size(); }
    std::string_view buffer() const {
        return std::string_view(buffer_).substr(pos_);
    }

    // ", ," -> ",," then ",," -> ",", each one left-to-right pass without overlaps.
    static std::string repairCommas(std::string_view text);

private:
    struct Scan {
        enum State { complete, incomplete, broken } state;
        std::size_t offset;  // complete: the object's length; broken: where the fault is
    };
    // What the text starting with "{" holds: a complete object, the valid start of one, or a
    // start that can no longer become valid JSON.
    static Scan scan(std::string_view text);
    // One past the "}" that closes the object the text starts with (brace depth outside texts).
    static std::size_t objectEnd(std::string_view text);
    void compact();

    std::string buffer_;
    std::size_t pos_ = 0;  // what lies before was cut or dropped
    std::size_t dropped_ = 0;
};

}  // namespace korvex
