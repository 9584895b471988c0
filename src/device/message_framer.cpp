#include "device/message_framer.h"

#include "core/json.h"

namespace korvex {

std::string MessageFramer::repairCommas(std::string_view text) {
    auto replaceAll = [](std::string_view in, std::string_view from, std::string_view to) {
        std::string out;
        out.reserve(in.size());
        std::size_t i = 0;
        while (true) {
            const std::size_t at = in.find(from, i);
            if (at == std::string_view::npos) break;
            out.append(in.substr(i, at - i));
            out.append(to);
            i = at + from.size();
        }
        out.append(in.substr(i));
        return out;
    };
    if (text.find(',') == std::string_view::npos) return std::string(text);
    return replaceAll(replaceAll(text, ", ,", ",,"), ",,", ",");
}

void MessageFramer::append(std::string_view chunk) {
    compact();
    buffer_.append(chunk);
    if (buffer_.find(",,") != std::string::npos || buffer_.find(", ,") != std::string::npos)
        buffer_ = repairCommas(buffer_);
}

void MessageFramer::compact() {
    if (pos_ == 0) return;
    buffer_.erase(0, pos_);
    pos_ = 0;
}

std::size_t MessageFramer::objectEnd(std::string_view text) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (--depth == 0) return i + 1;
        }
    }
    return text.size();
}

namespace {

// Reads JSON without building anything; remembers where the parser gave up.
struct FaultFinder : nlohmann::json_sax<Json> {
    std::size_t position = 0;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t pos, const std::string&, const nlohmann::detail::exception&) override {
        position = pos;
        return false;
    }
};

}  // namespace

MessageFramer::Scan MessageFramer::scan(std::string_view text) {
    // The parser stops at the end of the first complete value, so a scan costs the length of
    // the object, or of the text up to its fault; trailing messages are not read.
    FaultFinder finder;
    if (Json::sax_parse(text, &finder, nlohmann::detail::input_format_t::json, false))
        return {Scan::complete, objectEnd(text)};
    // The parser reports the position after the offending byte; running out of input is
    // reported past the end, and means later chunks may still complete the object.
    if (finder.position >= 1 && finder.position <= text.size())
        return {Scan::broken, finder.position - 1};
    return {Scan::incomplete, text.size()};
}

std::optional<std::string> MessageFramer::next() {
    while (pos_ < buffer_.size()) {
        const std::size_t start = buffer_.find('{', pos_);
        if (start == std::string::npos) {
            dropped_ += buffer_.size() - pos_;
            pos_ = buffer_.size();
            break;
        }
        dropped_ += start - pos_;
        pos_ = start;
        const std::string_view rest(buffer_.data() + pos_, buffer_.size() - pos_);
        const Scan s = scan(rest);
        if (s.state == Scan::complete) {
            std::string object(rest.substr(0, s.offset));
            pos_ += s.offset;
            return object;
        }
        if (s.state == Scan::incomplete) break;
        // Broken: a message cut short, or noise. Framing starts again at the last "{" up to the
        // fault (a new message that a truncated text swallowed), else at the next one after it;
        // either way the broken start costs only itself, never the messages behind it.
        std::size_t resume = rest.rfind('{', s.offset);
        if (resume == 0 || resume == std::string_view::npos) {
            resume = rest.find('{', s.offset + 1);
            if (resume == std::string_view::npos) resume = rest.size();
        }
        dropped_ += resume;
        pos_ += resume;
    }
    if (pos_ == buffer_.size()) {
        buffer_.clear();
        pos_ = 0;
    }
    return std::nullopt;
}

std::optional<std::size_t> MessageFramer::takeOverflow() {
    compact();
    if (buffer_.size() <= kMaxBuffered) return std::nullopt;
    const std::size_t size = buffer_.size();
    buffer_.clear();
    return size;
}

std::size_t MessageFramer::takeDropped() {
    const std::size_t n = dropped_;
    dropped_ = 0;
    return n;
}

}  // namespace korvex
