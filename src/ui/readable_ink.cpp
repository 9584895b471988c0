#include "ui/readable_ink.h"

#include <algorithm>
#include <cmath>

namespace korvex {

namespace {

double channel(int v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c) {
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

}  // namespace

QColor laidOver(const QColor& top, const QColor& bottom) {
    const QColor t = top.toRgb(), b = bottom.toRgb();
    const double a = t.alphaF();
    const auto mix = [a](int over, int under) {
        return static_cast<int>(std::lround(over * a + under * (1 - a)));
    };
    return QColor(mix(t.red(), b.red()), mix(t.green(), b.green()), mix(t.blue(), b.blue()));
}

double inkContrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor textOn(const QColor& fill) {
    const QColor white(Qt::white);
    return inkContrast(white, fill) >= 4.5 ? white : QColor(0x21, 0x21, 0x21);
}

QColor readableInk(const QColor& ink, const QColor& background, double minimum) {
    const QColor back = background.toRgb();
    const QColor drawn = ink.alpha() == 255 ? ink.toRgb() : laidOver(ink, back);
    if (inkContrast(drawn, back) >= minimum)
        return ink.alpha() == 255 ? ink : drawn;
    // Darker or lighter in HSL lightness, by the smallest step that is enough: contrast grows
    // with the distance from the background's luminance, so the first lightness that passes is
    // the closest shade that does.
    const bool lighten = luminance(back) < 0.18;
    float h = 0, s = 0, l = 0, a = 0;
    drawn.getHslF(&h, &s, &l, &a);
    QColor out = drawn;
    for (int step = 1; step <= 100; ++step) {
        const float shade = lighten ? l + (1.0f - l) * step / 100.0f : l * (1.0f - step / 100.0f);
        out = QColor::fromHslF(h, s, std::clamp(shade, 0.0f, 1.0f)).toRgb();
        if (inkContrast(out, back) >= minimum)
            return out;
    }
    return out;
}

}  // namespace korvex
