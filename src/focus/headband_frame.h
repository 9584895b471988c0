#pragma once

#include <QByteArray>

#include <optional>

namespace korvex {

// One notification of the headband's data characteristic: 4 bytes, version 1, focus 0-100,
// distraction 0-100, flags (bit 0: a blink; the other bits are 0). Every link hands its frames to
// this one decoder.
struct HeadbandFrame {
    static constexpr int kSize = 4;
    static constexpr unsigned char kVersion = 1;
    static constexpr unsigned char kBlinkFlag = 0x01;

    int focus = 0;
    int distraction = 0;
    bool blink = false;

    // Nothing for a frame of the wrong length or version, unknown flag bits or a value over 100.
    static std::optional<HeadbandFrame> decode(const QByteArray& bytes);
    QByteArray encode() const;
};

}  // namespace korvex
