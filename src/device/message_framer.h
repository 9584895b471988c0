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
// (garbage, a truncated message followed by a new one) is dropped up to the next "{" after the
// fault, so one bad byte never holds back the messages behind it. What waits in the buffer is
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

    void clear() { buffer_.clear(); }
    bool empty() const { return buffer_.empty(); }
    const std::string& buffer() const { return buffer_; }

    // ", ," -> ",," then ",," -> ",", each one left-to-right pass without overlaps.
    static std::string repairCommas(std::string_view text);

private:
    // The end (one past "}") of the object starting at buffer_[0], or none when incomplete.
    std::optional<std::size_t> objectEnd() const;
    // Whether the incomplete object at buffer_[0] is already invalid; the offset of the fault.
    std::optional<std::size_t> faultOffset() const;
    void dropFront(std::size_t n);

    std::string buffer_;
    std::size_t dropped_ = 0;
};

}  // namespace korvex
