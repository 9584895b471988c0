#include "core/theme/readable_colour.h"

#include <algorithm>
#include <cmath>

namespace korvex {

namespace {

int channel(Argb c, int shift) {
    return static_cast<int>((c >> shift) & 0xFF);
}

Argb rgb(int r, int g, int b) {
    return 0xFF000000u | (Argb(r) << 16) | (Argb(g) << 8) | Argb(b);
}

// `colour` composited over the opaque `background`.
Argb over(Argb colour, Argb background) {
    const double a = channel(colour, 24) / 255.0;
    auto mix = [&](int shift) {
        return static_cast<int>(
            std::lround(channel(colour, shift) * a + channel(background, shift) * (1 - a)));
    };
    return rgb(mix(16), mix(8), mix(0));
}

double linear(int c) {
    const double s = c / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

double luminance(Argb c) {
    return 0.2126 * linear(channel(c, 16)) + 0.7152 * linear(channel(c, 8)) +
           0.0722 * linear(channel(c, 0));
}

double ratioOpaque(Argb a, Argb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `t` of the way from `from` to `to`.
Argb mixed(Argb from, Argb to, double t) {
    auto at = [&](int shift) {
        return static_cast<int>(
            std::lround(channel(from, shift) + (channel(to, shift) - channel(from, shift)) * t));
    };
    return rgb(at(16), at(8), at(0));
}

}  // namespace

Argb disabledGlyph(Argb colour) {
    const auto alpha = static_cast<Argb>(std::lround(channel(colour, 24) * kDisabledGlyphOpacity));
    return (colour & 0x00FFFFFFu) | alpha << 24;
}

Argb drawnOver(Argb colour, Argb background) {
    return over(colour, background | 0xFF000000u);
}

double contrastRatio(Argb colour, Argb background) {
    const Argb behind = background | 0xFF000000u;
    return ratioOpaque(over(colour, behind), behind);
}

Argb readableOn(Argb colour, Argb background, double minimum) {
    // A little to spare: a tint drawn a shade apart from the blend computed for it still reads.
    minimum += 0.15;
    const Argb behind = background | 0xFF000000u;
    const Argb shown = over(colour, behind);
    if (ratioOpaque(shown, behind) >= minimum)
        return shown;
    const Argb white = rgb(255, 255, 255), black = rgb(0, 0, 0);
    const Argb towards = ratioOpaque(white, behind) >= ratioOpaque(black, behind) ? white : black;
    // The least mix that reads: contrast grows steadily along the way to the far end.
    double low = 0, high = 1;
    for (int i = 0; i < 16; ++i) {
        const double mid = (low + high) / 2;
        (ratioOpaque(mixed(shown, towards, mid), behind) >= minimum ? high : low) = mid;
    }
    return mixed(shown, towards, high);
}

Argb textOn(Argb fill) {
    const Argb white = rgb(255, 255, 255);
    // Grey 900 of the light theme: #212121 fell just short on the status red.
    return contrastRatio(white, fill) >= kReadableText ? white : rgb(0x11, 0x18, 0x27);
}

}  // namespace korvex
