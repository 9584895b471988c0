/*
 * Measures the contrast between colours and uses it to choose a text colour or adjust a shade.
 * contrastRatio rests on luminance, and both readable functions decide through it. As it ignores
 * alpha, a translucent colour has to go through blendOver first to be judged as it is seen.
 */
#include "core/theme/readable_colors.h"

#include <algorithm>
#include <cmath>

namespace korvex {

namespace {

int alphaOf(Argb c) { return int(c >> 24) & 0xFF; }
int redOf(Argb c) { return int(c >> 16) & 0xFF; }
int greenOf(Argb c) { return int(c >> 8) & 0xFF; }
int blueOf(Argb c) { return int(c) & 0xFF; }

Argb argb(int a, int r, int g, int b) {
    return (Argb(a) << 24) | (Argb(r) << 16) | (Argb(g) << 8) | Argb(b);
}

// Undoes the sRGB curve, since luminance may only be summed from linear light.
double channel(int value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(Argb c) {
    return 0.2126 * channel(redOf(c)) + 0.7152 * channel(greenOf(c)) +
           0.0722 * channel(blueOf(c));
}

}  // namespace

double contrastRatio(Argb a, Argb b) {
    const double la = luminance(a), lb = luminance(b);
    // Larger over smaller makes the argument order irrelevant, and 0.05 keeps the divisor above
    // zero: white on black is 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Argb readableTextOn(Argb background) {
    return contrastRatio(kWhiteText, background) >= contrastRatio(kDarkText, background)
               ? kWhiteText
               : kDarkText;
}

Argb readableShade(Argb color, Argb background, double minimum) {
    if (contrastRatio(color, background) >= minimum)
        return color;
    const bool darker = contrastRatio(kDarkText, background) >= contrastRatio(kWhiteText, background);
    // Darker: the channels scaled down together (the hue kept); lighter: mixed towards white.
    // In steps of 1/255, so the first that reads is the shade nearest the colour.
    for (int step = 1; step <= 255; ++step) {
        // At step 51 a channel of 200 becomes 200 * 204 / 255 = 160 when darkening, or 200 + 55 *
        // 51 / 255 = 211 when lightening.
        const auto shift = [step, darker](int v) {
            return darker ? v * (255 - step) / 255 : v + (255 - v) * step / 255;
        };
        const Argb shade = argb(alphaOf(color), shift(redOf(color)), shift(greenOf(color)),
                                shift(blueOf(color)));
        if (contrastRatio(shade, background) >= minimum)
            return shade;
    }
    // Reached when even step 255, pure black or white, misses `minimum`. The result keeps the
    // colour's alpha and may itself stay below `minimum`.
    return (color & 0xFF000000u) | (readableTextOn(background) & 0x00FFFFFFu);
}

// The background's alpha is ignored. White at alpha 0x80 over black gives 0xFF808080.
Argb blendOver(Argb color, Argb background) {
    const double a = alphaOf(color) / 255.0;
    const auto mix = [a](int top, int under) {
        return static_cast<int>(std::lround(top * a + under * (1 - a)));
    };
    return argb(255, mix(redOf(color), redOf(background)), mix(greenOf(color), greenOf(background)),
                mix(blueOf(color), blueOf(background)));
}

}  // namespace korvex
