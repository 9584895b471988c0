#include "ui/text_fit.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace korvex::text_fit {

namespace {

int startPixelSize(const QFont& font) {
    return std::max(1, font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize());
}

QFont atPixels(QFont font, int pixels) {
    font.setPixelSize(std::max(1, pixels));
    return font;
}

}  // namespace

bool fits(const QFont& font, const QString& text, const QSizeF& box) {
    const QFontMetricsF m(font);
    return m.horizontalAdvance(text) <= box.width() && m.ascent() + m.descent() <= box.height();
}

int fittedPixelSize(const QFont& font, const QString& text, const QSizeF& box) {
    const int start = startPixelSize(font);
    if (text.isEmpty() || fits(atPixels(font, start), text, box))
        return start;
    // Start from the size in proportion to the box (advance and line height grow about
    // linearly with the size, not exactly: hinting and whole-pixel metrics), then step whole
    // pixels down until the measured text fits, and up while the next one still does.
    const QFontMetricsF m(atPixels(font, start));
    const double width = m.horizontalAdvance(text);
    const double height = m.ascent() + m.descent();
    double ratio = 1;
    if (width > 0)
        ratio = std::min(ratio, box.width() / width);
    if (height > 0)
        ratio = std::min(ratio, box.height() / height);
    int size = std::clamp(static_cast<int>(std::ceil(start * std::max(0.0, ratio))), 1, start);
    while (size > 1 && !fits(atPixels(font, size), text, box))
        --size;
    while (size < start && fits(atPixels(font, size + 1), text, box))
        ++size;
    return size;
}

QFont fitted(const QFont& font, const QString& text, const QSizeF& box) {
    return atPixels(font, fittedPixelSize(font, text, box));
}

int commonPixelSize(const std::vector<Item>& items, int fallback) {
    int size = 0;
    for (const Item& item : items) {
        if (item.text.isEmpty())
            continue;
        const int needed = fittedPixelSize(item.font, item.text, item.box);
        size = size == 0 ? needed : std::min(size, needed);
    }
    return size == 0 ? fallback : size;
}

QFont legible(const QFont& font) {
    QFont out = font;
    if (out.pixelSize() <= 0)
        out.setPixelSize(QFontInfo(font).pixelSize());
    while (QFontMetricsF(out).capHeight() < kLegibleCapHeight && out.pixelSize() < 200)
        out.setPixelSize(out.pixelSize() + 1);
    return out;
}

}  // namespace korvex::text_fit
