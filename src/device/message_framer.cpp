/*
 * Turns a byte stream into decoded JSON objects with a state machine that can stop and resume at
 * any byte. append feeds a chunk through two chained comma repairs into buffer_, then scan passes
 * the bytes of a pending object to step, which works inside a token and leaves the bytes between
 * tokens to structural. When the outermost brace closes, objectClosed decodes the text and queues
 * it for next; a byte that cannot continue the object goes to fault, which picks a new starting
 * place. The positions start_, scan_, tokenStart_ and chunkBegin_ index buffer_, so code that
 * erases from its front must shift them together. maskedChunk describes the latest append and has
 * to be read before the next append or clear.
 */
#include "device/message_framer.h"

#include <charconv>
#include <cstring>
#include <limits>

#include "device/console_text.h"

namespace korvex {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Empty text counts as blank, so an object that fills its chunk exactly still passes the
// wholeChunk test in objectClosed.
bool allBlank(std::string_view text) {
    for (char c : text)
        if (!isBlank(c))
            return false;
    return true;
}

int hexValue(unsigned char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Whether a number token is too large for a double (1e999), as opposed to one too small (1e-999,
// read as 0 like any JSON reader does).
bool overflows(std::string_view token) {
    const std::size_t e = token.find_first_of("eE");
    // Without an exponent, fewer than 300 characters stay below 1e300, which a double holds, so
    // ordinary numbers skip the parse.
    if (e == std::string_view::npos && token.size() < 300)
        return false;
    double value = 0;
    const auto result = std::from_chars(token.data(), token.data() + token.size(), value);
    // from_chars gives the same error for too large and too small, so the error alone cannot
    // settle the answer.
    if (result.ec != std::errc::result_out_of_range)
        return false;
    // Out of range either way: the decimal exponent of the first significant digit decides.
    std::string_view mantissa = token.substr(0, e);
    if (!mantissa.empty() && mantissa[0] == '-')
        mantissa.remove_prefix(1);
    const std::size_t dot = mantissa.find('.');
    std::string_view whole = mantissa.substr(0, dot);
    const std::string_view fraction =
        dot == std::string_view::npos ? std::string_view() : mantissa.substr(dot + 1);
    // Leading zeros carry no magnitude; a whole part of "0" becomes empty and the fraction decides
    // instead.
    while (!whole.empty() && whole[0] == '0')
        whole.remove_prefix(1);
    // The value is read as 0.d... times ten to this power. For 12.5e400 the whole part "12" gives
    // 2, and 2 + 400 is above 0, so it overflows. For 0.001e-400 the fraction has two leading
    // zeros, giving -2, and -2 - 400 is below 0, so it is merely tiny.
    long magnitude = 0;
    if (!whole.empty()) {
        magnitude = static_cast<long>(whole.size());
    } else {
        const std::size_t first = fraction.find_first_not_of('0');
        if (first == std::string_view::npos)
            return false;  // zero
        magnitude = -static_cast<long>(first);
    }
    long exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view digits = token.substr(e + 1);
        bool negative = false;
        if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
            negative = digits[0] == '-';
            digits.remove_prefix(1);
        }
        for (char c : digits) {
            exponent = exponent * 10 + (c - '0');
            // Stopping here keeps a long run of exponent digits from overflowing the long; only
            // the sign of the final sum matters.
            if (exponent > 1'000'000)
                break;
        }
        if (negative)
            exponent = -exponent;
    }
    return magnitude + exponent > 0;
}

// Stands for an infinity while the object is decoded: a text no number can be confused with.
constexpr std::string_view kInfinityMarkerJson[] = {R"("\u0000+inf")", R"("\u0000-inf")"};
// The explicit length of 5 is needed because the text starts with a NUL, at which a plain C string
// would end.
const std::string kInfinityMarker[] = {std::string("\0+inf", 5), std::string("\0-inf", 5)};

// Walks the decoded tree recursively and swaps marker texts for infinities. Only values are
// visited, so object keys stay as they are. s refers into value and must not be used once value
// has been assigned.
void restoreInfinities(Json& value) {
    if (value.is_string()) {
        const auto& s = value.get_ref<const std::string&>();
        if (s == kInfinityMarker[0])
            value = std::numeric_limits<double>::infinity();
        else if (s == kInfinityMarker[1])
            value = -std::numeric_limits<double>::infinity();
    } else if (value.is_structured()) {
        for (auto& item : value)
            restoreInfinities(item);
    }
}

// The quotes belong to the mask, so a masked number, object or array also shows as a JSON text.
constexpr std::string_view kMaskedValue = "\"********\"";

}  // namespace

// Text that a replacement produced is not searched again by the same pass, so longer runs shrink
// without collapsing fully: ",,,," becomes ",,", and ", , ," becomes ",, ," and then ", ,". The
// streaming passes in append and put follow the same left-to-right rule.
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

// --- Reading a chunk ------------------------------------------------------------------------

void MessageFramer::put(char c) {
    // Second pass: ",," -> ",".
    if (pass2_) {
        // The comma held back from the previous call goes out first. If c is a comma too, the pair
        // has become that single one and nothing stays held, so a third comma starts a new pair.
        pass2_ = false;
        buffer_.push_back(',');
        if (c == ',')
            return;
    } else if (c == ',') {
        pass2_ = true;
        return;
    }
    buffer_.push_back(c);
}

void MessageFramer::append(std::string_view chunk) {
    // The held separators are the repair's unsettled output: they are settled again below.
    buffer_.resize(buffer_.size() - held_);
    held_ = 0;
    // What lies before start_ is done with; moved out once it is at least half the buffer, so
    // each byte is moved a bounded number of times.
    if (start_ > 0 && start_ >= buffer_.size() - start_) {
        buffer_.erase(0, start_);
        scan_ -= start_;
        // tokenStart_ may be left over from an object already finished and lie before start_; the
        // test keeps the unsigned subtraction from wrapping.
        tokenStart_ = tokenStart_ >= start_ ? tokenStart_ - start_ : 0;
        start_ = 0;
    }
    chunkBegin_ = buffer_.size();
    // An object already pending means this chunk can at best finish it, so it cannot be a whole
    // message by itself.
    wholeCandidate_ = !inObject_;

    // First pass: ", ," -> ",,", fed to the second.
    for (char c : chunk) {
        switch (pass1_) {
            case 0:
                if (c == ',')
                    pass1_ = 1;
                else
                    put(c);
                break;
            case 1:
                if (c == ' ') {
                    pass1_ = 2;
                } else if (c == ',') {
                    // The older comma goes out and the new one takes its place, so the state stays
                    // at 1.
                    put(',');
                } else {
                    put(',');
                    put(c);
                    pass1_ = 0;
                }
                break;
            default:
                // For ", ," both commas go out and the blank between them is lost, which leaves
                // ",," for the second pass. For any other byte, as in ", x", the comma and blank
                // are passed on unchanged.
                put(',');
                if (c == ',') {
                    put(',');
                } else {
                    put(' ');
                    put(c);
                }
                pass1_ = 0;
                break;
        }
    }

    // One mark for each settled byte this chunk added. Separators still held are added later and
    // get no mark, so maskedChunk shows them with the chunk that settles them.
    marks_.assign(buffer_.size() - chunkBegin_, Mark::plain);
    scan();

    // The comma in the second pass comes first because it left the first pass before whatever that
    // pass still holds.
    const std::string unsettled = std::string(pass2_ ? "," : "") + (pass1_ == 1   ? ","
                                                                    : pass1_ == 2 ? ", "
                                                                                  : "");
    if (!inObject_) {
        // Separators outside an object are dropped whatever the repair makes of them.
        dropped_ += unsettled.size();
        // Without clearing both passes, a comma already counted as dropped would be written in
        // front of the next chunk's first byte.
        pass1_ = 0;
        pass2_ = false;
    } else {
        // Added after scan, so buffer() shows them while the state machine has not acted on them
        // yet.
        buffer_ += unsettled;
        held_ = unsettled.size();
    }
}

// Outside an object memchr jumps straight to the next brace; inside one, each byte goes through
// step. A single call may close several objects, since objectClosed clears inObject_ and the loop
// then looks for the next brace.
void MessageFramer::scan() {
    const std::size_t end = buffer_.size();
    while (scan_ < end) {
        if (!inObject_) {
            const void* brace = std::memchr(buffer_.data() + scan_, '{', end - scan_);
            if (!brace) {
                dropped_ += end - scan_;
                start_ = scan_ = end;
                break;
            }
            const std::size_t at = static_cast<const char*>(brace) - buffer_.data();
            dropped_ += at - scan_;
            resetObject();
            inObject_ = true;
            stack_ = "{";
            expect_ = Expect::keyOrEnd;
            start_ = at;
            scan_ = at + 1;
            continue;
        }
        // scan_ moves on before step runs, because fault sets scan_ itself and a later increment
        // would skip the brace it chose.
        const std::size_t i = scan_++;
        if (!step(i))
            fault(i);
    }
}

// Leaves the stack empty, so scan pushes the opening brace afterwards. num_, literal_ and code_
// are not reset here because each is set when its token or escape begins.
void MessageFramer::resetObject() {
    stack_.clear();
    expect_ = Expect::keyOrEnd;
    token_ = Token::none;
    isKey_ = false;
    keyEscaped_ = false;
    escape_ = 0;
    wantLowSurrogate_ = false;
    utf8Need_ = 0;
    utf8Low_ = 0x80;
    utf8High_ = 0xBF;
    secretNext_ = false;
    secretLevel_ = -1;
    infinities_.clear();
}

// After a fault, scanning can resume in bytes of an earlier chunk, which have no mark any more and
// are ignored. A secretStart replaces whatever is there, while secret replaces only plain, so the
// byte that prints the mask keeps its mark.
void MessageFramer::mark(std::size_t i, Mark m) {
    if (i < chunkBegin_ || i - chunkBegin_ >= marks_.size())
        return;
    Mark& at = marks_[i - chunkBegin_];
    if (m == Mark::secretStart || at == Mark::plain)
        at = m;
}

bool MessageFramer::step(std::size_t i) {
    const auto c = static_cast<unsigned char>(buffer_[i]);
    switch (token_) {
        case Token::string: {
            if (secretLevel_ >= 0)
                mark(i, Mark::secret);
            if (utf8Need_) {
                // The limits are narrowed only for the byte right after certain lead bytes; once
                // that byte has passed they return to 0x80..0xBF.
                if (c < utf8Low_ || c > utf8High_)
                    return false;
                utf8Low_ = 0x80;
                utf8High_ = 0xBF;
                --utf8Need_;
                return true;
            }
            if (escape_ == 1) {
                if (c == 'u') {
                    escape_ = 2;
                    code_ = 0;
                    return true;
                }
                if (wantLowSurrogate_ || !std::strchr("\"\\/bfnrt", c) || c == 0)
                    return false;
                escape_ = 0;
                return true;
            }
            if (escape_ >= 2) {
                const int v = hexValue(c);
                if (v < 0)
                    return false;
                code_ = static_cast<std::uint16_t>(code_ * 16 + v);
                if (++escape_ < 6)
                    return true;
                escape_ = 0;
                if (wantLowSurrogate_) {
                    wantLowSurrogate_ = false;
                    return code_ >= 0xDC00 && code_ <= 0xDFFF;
                }
                if (code_ >= 0xD800 && code_ <= 0xDBFF)
                    wantLowSurrogate_ = true;
                return code_ < 0xDC00 || code_ > 0xDFFF;
            }
            if (wantLowSurrogate_) {
                if (c != '\\')
                    return false;
                escape_ = 1;
                return true;
            }
            if (c == '"')
                return endString(i);
            if (c == '\\') {
                escape_ = 1;
                if (isKey_)
                    keyEscaped_ = true;
                return true;
            }
            if (c < 0x20)
                return false;
            if (c < 0x80)
                return true;
            // The lead byte sets how many continuation bytes follow. 0xC0 and 0xC1 could only
            // start overlong forms and are refused. The narrowed limits exclude overlong forms
            // after 0xE0 and 0xF0, surrogates after 0xED and code points above U+10FFFF after
            // 0xF4.
            if (c >= 0xC2 && c <= 0xDF) {
                utf8Need_ = 1;
            } else if (c >= 0xE0 && c <= 0xEF) {
                utf8Need_ = 2;
                if (c == 0xE0)
                    utf8Low_ = 0xA0;
                if (c == 0xED)
                    utf8High_ = 0x9F;
            } else if (c >= 0xF0 && c <= 0xF4) {
                utf8Need_ = 3;
                if (c == 0xF0)
                    utf8Low_ = 0x90;
                if (c == 0xF4)
                    utf8High_ = 0x8F;
            } else {
                return false;
            }
            return true;
        }
        case Token::number: {
            const bool digit = c >= '0' && c <= '9';
            Num next = num_;
            bool continues = true;
            switch (num_) {
                case Num::minus:
                    next = c == '0' ? Num::zero : Num::integer;
                    continues = digit;
                    break;
                // A leading zero takes no further digit: in "01" the number ends after "0", and
                // structural then refuses the "1".
                case Num::zero:
                    continues = c == '.' || c == 'e' || c == 'E';
                    next = c == '.' ? Num::dot : Num::exponent;
                    break;
                case Num::integer:
                case Num::fraction:
                    if (digit)
                        break;
                    continues = (c == '.' && num_ == Num::integer) || c == 'e' || c == 'E';
                    next = c == '.' ? Num::dot : Num::exponent;
                    break;
                case Num::dot:
                    next = Num::fraction;
                    continues = digit;
                    break;
                case Num::exponent:
                    continues = digit || c == '+' || c == '-';
                    next = digit ? Num::expDigits : Num::expSign;
                    break;
                case Num::expSign:
                    next = Num::expDigits;
                    continues = digit;
                    break;
                case Num::expDigits:
                    continues = digit;
                    break;
            }
            if (continues) {
                num_ = next;
                if (secretLevel_ >= 0)
                    mark(i, Mark::secret);
                return true;
            }
            // Only these states form a complete number; "-", "1.", "1e" and "1e+" followed by
            // anything else break the object.
            if (num_ != Num::zero && num_ != Num::integer && num_ != Num::fraction &&
                num_ != Num::expDigits)
                return false;
            // A number has no closing byte of its own, so the byte that ends it, such as the "}"
            // in {"a":1}, still has to go through structural below. endNumber runs first, so that
            // byte is no longer masked when the number was a password.
            endNumber(i);
            break;
        }
        case Token::literal:
            if (secretLevel_ >= 0)
                mark(i, Mark::secret);
            if (c != static_cast<unsigned char>(literal_[literalAt_]))
                return false;
            if (++literalAt_ == literal_.size()) {
                token_ = Token::none;
                valueEnded(i);
            }
            return true;
        case Token::none:
            break;
    }
    return structural(i, static_cast<char>(c));
}

bool MessageFramer::structural(std::size_t i, char c) {
    if (isBlank(c))
        return true;
    // Must come before the switch: the bracket that closes a masked object or array belongs to the
    // value, and close ends the masking.
    if (secretLevel_ >= 0)
        mark(i, Mark::secret);
    // The stack is never empty here because scan pushes the first brace. A bracket of the wrong
    // kind breaks the object; the last one out hands it to objectClosed instead of reporting a
    // finished value.
    auto close = [&](char open) {
        if (stack_.back() != open)
            return false;
        stack_.pop_back();
        if (stack_.empty())
            objectClosed(i + 1);
        else
            valueEnded(i);
        return true;
    };
    auto startKey = [&] {
        token_ = Token::string;
        isKey_ = true;
        keyEscaped_ = false;
        tokenStart_ = i;
        return true;
    };
    switch (expect_) {
        case Expect::keyOrEnd:
            if (c == '}')
                return close('{');
            return c == '"' && startKey();
        case Expect::key:
            return c == '"' && startKey();
        case Expect::colon:
            if (c != ':')
                return false;
            expect_ = Expect::value;
            return true;
        case Expect::valueOrEnd:
            if (c == ']')
                return close('[');
            return startValue(i, c);
        case Expect::value:
            return startValue(i, c);
        case Expect::commaOrEnd:
            if (c == ',') {
                // After a comma a key or value is required, so {"a":1,} and [1,] break the object,
                // while {} and [] are accepted through keyOrEnd and valueOrEnd.
                expect_ = stack_.back() == '{' ? Expect::key : Expect::value;
                return true;
            }
            if (c == '}')
                return close('{');
            if (c == ']')
                return close('[');
            return false;
    }
    return false;
}

bool MessageFramer::startValue(std::size_t i, char c) {
    if (secretNext_) {
        secretNext_ = false;
        // The depth is taken before the value opens a container of its own. For a password given
        // as [1,2] directly in the outer object it is 1: both numbers end at depth 2 and keep the
        // masking on, and the "]" returns to depth 1 and ends it.
        secretLevel_ = static_cast<int>(stack_.size());
        mark(i, Mark::secretStart);
    }
    switch (c) {
        case '"':
            token_ = Token::string;
            isKey_ = false;
            return true;
        case '{':
            stack_.push_back('{');
            expect_ = Expect::keyOrEnd;
            return true;
        case '[':
            stack_.push_back('[');
            expect_ = Expect::valueOrEnd;
            return true;
        case 't':
            literal_ = "true";
            break;
        case 'f':
            literal_ = "false";
            break;
        case 'n':
            literal_ = "null";
            break;
        default:
            if (c != '-' && (c < '0' || c > '9'))
                return false;
            token_ = Token::number;
            tokenStart_ = i;
            num_ = c == '-' ? Num::minus : c == '0' ? Num::zero : Num::integer;
            return true;
    }
    token_ = Token::literal;
    // The switch has already matched the first letter.
    literalAt_ = 1;
    return true;
}

bool MessageFramer::endString(std::size_t i) {
    token_ = Token::none;
    if (!isKey_) {
        valueEnded(i);
        return true;
    }
    // tokenStart_ is the opening quote and i the closing one, so the range is the raw key between
    // them. The verdict waits in secretNext_ until startValue meets the value.
    secretNext_ = secretKey(tokenStart_ + 1, i);
    expect_ = Expect::colon;
    return true;
}

bool MessageFramer::secretKey(std::size_t begin, std::size_t end) const {
    const std::string_view raw(buffer_.data() + begin, end - begin);
    if (!keyEscaped_)
        return console::isSecretKey(raw);
    if (raw.size() > 64)
        return false;  // no spelling of a password key is this long
    // The range is widened by one on each side to take in the quotes, which makes it a complete
    // JSON text. Parsing runs without exceptions, and a failed parse is not a string, so it yields
    // false.
    const Json key =
        Json::parse(buffer_.begin() + static_cast<std::ptrdiff_t>(begin - 1),
                    buffer_.begin() + static_cast<std::ptrdiff_t>(end + 1), nullptr, false);
    return key.is_string() && console::isSecretKey(key.get_ref<const std::string&>());
}

// end is one past the last digit. The position is stored relative to start_, so it stays right
// when append erases the front of the buffer between chunks.
void MessageFramer::endNumber(std::size_t end) {
    token_ = Token::none;
    if (overflows(std::string_view(buffer_.data() + tokenStart_, end - tokenStart_)))
        infinities_.emplace_back(tokenStart_ - start_, end - tokenStart_);
    valueEnded(end - 1);
}

void MessageFramer::valueEnded(std::size_t) {
    expect_ = Expect::commaOrEnd;
    if (secretLevel_ >= 0 && static_cast<int>(stack_.size()) == secretLevel_)
        secretLevel_ = -1;
}

void MessageFramer::objectClosed(std::size_t end) {
    Object object;
    object.text.assign(buffer_, start_, end - start_);
    // No object was pending when the chunk began, so start_ is not before chunkBegin_ and the
    // first range is valid. The second range covers the rest of the chunk, which is already in the
    // buffer.
    if (wholeCandidate_) {
        const std::string_view all(buffer_);
        object.wholeChunk =
            allBlank(all.substr(chunkBegin_, start_ - chunkBegin_)) && allBlank(all.substr(end));
        wholeCandidate_ = false;
    }
    if (infinities_.empty()) {
        object.value = json::tryParse(object.text);
    } else {
        std::string text;
        // Each marker is 12 characters long, quotes included.
        text.reserve(object.text.size() + infinities_.size() * 12);
        std::size_t at = 0;
        for (const auto& [offset, length] : infinities_) {
            text.append(object.text, at, offset - at);
            text += kInfinityMarkerJson[object.text[offset] == '-' ? 1 : 0];
            at = offset + length;
        }
        text.append(object.text, at);
        object.value = json::tryParse(text);
        if (object.value)
            restoreInfinities(*object.value);
    }
    ready_.push_back(std::move(object));
    inObject_ = false;
    resetObject();
    start_ = end;
}

void MessageFramer::fault(std::size_t i) {
    // Framing starts again at the last "{" up to the fault, else at the next one after it.
    const std::size_t end = buffer_.size();
    std::size_t resume = buffer_.rfind('{', i);
    // The pending object's own brace is excluded because starting there again would hit the same
    // fault forever. In {"a":"x{"b":1} the fault is at the b, index 9; the last brace before it is
    // at 7, so 7 bytes are dropped and {"b":1} is framed.
    if (resume == std::string::npos || resume <= start_) {
        const void* brace =
            i + 1 < end ? std::memchr(buffer_.data() + i + 1, '{', end - i - 1) : nullptr;
        resume = brace ? static_cast<std::size_t>(static_cast<const char*>(brace) - buffer_.data())
                       : end;
    }
    dropped_ += resume - start_;
    inObject_ = false;
    resetObject();
    // The chunk held broken bytes, so an object found later in it is not the whole chunk.
    wholeCandidate_ = false;
    start_ = scan_ = resume;
}

// --- Handing out ----------------------------------------------------------------------------

std::optional<MessageFramer::Object> MessageFramer::next() {
    if (ready_.empty())
        return std::nullopt;
    Object object = std::move(ready_.front());
    ready_.pop_front();
    return object;
}

std::string MessageFramer::maskedChunk() const {
    std::string out;
    out.reserve(marks_.size());
    for (std::size_t k = 0; k < marks_.size(); ++k) {
        switch (marks_[k]) {
            case Mark::plain:
                out += buffer_[chunkBegin_ + k];
                break;
            case Mark::secretStart:
                out += kMaskedValue;
                break;
            case Mark::secret:
                break;
        }
    }
    return out;
}

// Also discards decoded objects still queued and the marks, so maskedChunk is empty afterwards.
// dropped_ is kept for the next takeDropped.
void MessageFramer::clear() {
    buffer_.clear();
    start_ = scan_ = held_ = 0;
    pass1_ = 0;
    pass2_ = false;
    inObject_ = false;
    resetObject();
    ready_.clear();
    chunkBegin_ = 0;
    marks_.clear();
}

std::optional<std::size_t> MessageFramer::takeOverflow() {
    const std::size_t size = buffer_.size() - start_;
    // Held separators count too. Exactly kMaxBuffered bytes may stay; one more empties everything,
    // and the size is taken beforehand so it can be returned.
    if (size <= kMaxBuffered)
        return std::nullopt;
    clear();
    return size;
}

std::size_t MessageFramer::takeDropped() {
    const std::size_t n = dropped_;
    dropped_ = 0;
    return n;
}

}  // namespace korvex
