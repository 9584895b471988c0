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
    buffer_.append(chunk);
    if (buffer_.find(",,") != std::string::npos || buffer_.find(", ,") != std::string::npos)
        buffer_ = repairCommas(buffer_);
}

void MessageFramer::dropFront(std::size_t n) {
    dropped_ += n;
    buffer_.erase(0, n);
}

std::optional<std::size_t> MessageFramer::objectEnd() const {
    int depth = 0;
    bool inString = false, escaped = false;
    for (std::size_t i = 0; i < buffer_.size(); ++i) {
        const char c = buffer_[i];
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
    return std::nullopt;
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

std::optional<std::size_t> MessageFramer::faultOffset() const {
    FaultFinder finder;
    if (Json::sax_parse(buffer_, &finder, nlohmann::detail::input_format_t::json, false)) {
        return std::nullopt;  // cannot happen for an unbalanced object; treat as waiting
    }
    // The parser reports one past the offending byte; running out of input is reported past the
    // end, and means the object may still be completed by later chunks.
    if (finder.position > buffer_.size() || finder.position == 0) return std::nullopt;
    return finder.position - 1;
}

std::optional<std::string> MessageFramer::next() {
    while (true) {
        const std::size_t start = buffer_.find('{');
        if (start == std::string::npos) {
            dropFront(buffer_.size());
            return std::nullopt;
        }
        if (start > 0) dropFront(start);
        if (auto end = objectEnd()) {
            std::string object = buffer_.substr(0, *end);
            buffer_.erase(0, *end);
            return object;
        }
        // Incomplete: wait for more, unless it can no longer become valid JSON.
        const auto fault = faultOffset();
        if (!fault) return std::nullopt;
        // Resume at the next "{" from the fault on (the fault itself may be a new object's "{").
        std::size_t resume = buffer_.find('{', std::max<std::size_t>(*fault, 1));
        dropFront(resume == std::string::npos ? buffer_.size() : resume);
    }
}

std::optional<std::size_t> MessageFramer::takeOverflow() {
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
