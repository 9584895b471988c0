/*
 * Converts between the headband's four bytes and a frame; decode refuses malformed input, while
 * encode casts unchecked, so its caller keeps both values within 0 to 100.
 */
#include "focus/headband_frame.h"

namespace korvex {

std::optional<HeadbandFrame> HeadbandFrame::decode(const QByteArray& bytes) {
    if (bytes.size() != kSize)
        return std::nullopt;
    // Unsigned, so a byte of 0x80 or more counts as over 100, not as negative.
    const auto byte = [&](int i) { return static_cast<unsigned char>(bytes[i]); };
    if (byte(0) != kVersion || byte(1) > 100 || byte(2) > 100 || (byte(3) & ~kBlinkFlag) != 0)
        return std::nullopt;
    return HeadbandFrame{byte(1), byte(2), (byte(3) & kBlinkFlag) != 0};
}

QByteArray HeadbandFrame::encode() const {
    QByteArray bytes(kSize, '\0');
    bytes[0] = static_cast<char>(kVersion);
    bytes[1] = static_cast<char>(focus);
    bytes[2] = static_cast<char>(distraction);
    bytes[3] = static_cast<char>(blink ? kBlinkFlag : 0);
    return bytes;
}

}  // namespace korvex
