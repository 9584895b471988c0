#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"

namespace korvex {

// Cuts JSON objects out of the target's byte stream when TCP joins several into one chunk or
// splits one over several. Works on bytes, so a UTF-8 character split between two chunks is
// joined again before anything decodes it.
//
// Every byte is read once as it arrives: the framer keeps its place in the pending object
// between chunks (nesting, inside a text, after a backslash, inside a number) and decodes an
// object once, when it closes. Objects are found by brace depth outside JSON strings (a "{"
// inside a name does not count). Text before an object's "{" is dropped. A pending object that
// can no longer become valid JSON (garbage, a truncated message followed by a new one) loses its
// "{" and framing starts again at the last "{" up to the fault (a new message a truncated text
// swallowed), else at the next one after it, so one bad byte never holds back the messages
// behind it. What waits is kept within kMaxBuffered bytes: more is dropped with an overflow
// report.
//
// Numbers too large for a double (1e999) are read as infinities rather than refused, so the
// shot path can report a corrupted coordinate instead of losing the message unseen.
//
// The framer also knows which bytes are the values of the Wi-Fi password keys (however the key
// is escaped, wherever the chunks split), and gives each chunk's text with them masked.
class MessageFramer {
public:
    static constexpr std::size_t kMaxBuffered = 8192;

    struct Object {
        std::string text;           // as framed, doubled separators repaired
        std::optional<Json> value;  // none when it does not decode (e.g. nested too deeply)
        // The chunk that brought it was this object alone (blanks around it), and nothing of
        // an earlier message was waiting.
        bool wholeChunk = false;
    };

    // Reads a chunk. ", ," and ",," are repaired to "," (older firmware sends doubled
    // separators), also when the pair is split between two chunks.
    void append(std::string_view chunk);

    // The next complete object, decoded, or none when no complete object waits (yet).
    std::optional<Object> next();

    // After the objects of a chunk are taken: when more than kMaxBuffered bytes wait, empties
    // the buffer and returns how many there were.
    std::optional<std::size_t> takeOverflow();

    // Bytes dropped as unframed since the last call (text before an object, broken objects).
    std::size_t takeDropped();

    // The last chunk as the console shows it: separators repaired and the Wi-Fi password
    // values replaced by "********". A value split over chunks is masked once, in the chunk
    // where it starts; its rest shows nothing.
    std::string maskedChunk() const;

    void clear();
    bool empty() const { return start_ == buffer_.size(); }
    // What waits: the start of a split message.
    std::string_view buffer() const { return std::string_view(buffer_).substr(start_); }

    // ", ," -> ",," then ",," -> ",", each one left-to-right pass without overlaps.
    static std::string repairCommas(std::string_view text);

private:
    enum class Expect : std::uint8_t { value, valueOrEnd, keyOrEnd, key, colon, commaOrEnd };
    enum class Token : std::uint8_t { none, string, number, literal };
    enum class Num : std::uint8_t {
        minus,
        zero,
        integer,
        dot,
        fraction,
        exponent,
        expSign,
        expDigits
    };
    enum class Mark : std::uint8_t { plain, secretStart, secret };

    void put(char c);
    void scan();
    // Handles the byte at buffer index i; false when it breaks the pending object.
    bool step(std::size_t i);
    bool structural(std::size_t i, char c);
    bool startValue(std::size_t i, char c);
    bool endString(std::size_t i);
    void endNumber(std::size_t end);
    void valueEnded(std::size_t last);
    void objectClosed(std::size_t end);
    void fault(std::size_t i);
    void resetObject();
    void mark(std::size_t i, Mark m);
    bool secretKey(std::size_t begin, std::size_t end) const;

    std::string buffer_;     // [start_, size - held_) scanned or to scan, then held separators
    std::size_t start_ = 0;  // the pending object's "{", or where unframed text continues
    std::size_t scan_ = 0;   // next byte to read
    std::size_t held_ = 0;   // trailing separators the repair has not settled yet
    std::size_t dropped_ = 0;
    std::deque<Object> ready_;

    // Repair of doubled separators, as two chained passes that keep their place between chunks.
    std::uint8_t pass1_ = 0;  // 0, 1 after ",", 2 after ", "
    bool pass2_ = false;      // after ","

    // The pending object.
    bool inObject_ = false;
    std::string stack_;  // "{" and "[" of the open containers
    Expect expect_ = Expect::value;
    Token token_ = Token::none;
    bool isKey_ = false;
    std::size_t tokenStart_ = 0;
    bool keyEscaped_ = false;
    std::uint8_t escape_ = 0;  // 1 after "\", 2..5 reading the hex digits of \u
    std::uint16_t code_ = 0;
    bool wantLowSurrogate_ = false;
    std::uint8_t utf8Need_ = 0;
    unsigned char utf8Low_ = 0x80, utf8High_ = 0xBF;
    Num num_ = Num::minus;
    std::string_view literal_;
    std::size_t literalAt_ = 0;
    bool secretNext_ = false;  // the value after this ":" is a password
    int secretLevel_ = -1;     // depth at which the password value started, -1 none
    bool wholeCandidate_ = false;
    std::vector<std::pair<std::size_t, std::size_t>> infinities_;  // from the object's start

    // The last chunk's bytes in the buffer and their masking.
    std::size_t chunkBegin_ = 0;
    std::vector<Mark> marks_;
};

}  // namespace korvex
