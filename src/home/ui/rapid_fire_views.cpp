/*
 * Paints a rapid-fire series in two widgets, a column of score lines and a layout of target faces.
 * Each keeps its own RapidFireSeries, rebuilt from the shots its setter receives; the setters only
 * store state and schedule a repaint, and paintEvent reads it. In the layout, the rect methods
 * work from the current widget size and serve both painting and clicks, so a click is tested
 * against the boxes that are drawn. Whether expanded_ holds a target number decides between the
 * enlarged view and the overview, and mouseReleaseEvent is where it changes.
 */
#include "home/ui/rapid_fire_views.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "core/theme/readable_colour.h"
#include "home/ui/paint_util.h"
#include "ui/responsive.h"

namespace korvex {

using paint_util::color;

namespace {
QColor withOpacity(Argb argb, double opacity) {
    QColor c = color(argb);
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}

// The texts of both views in the theme's text colour: at full strength, or muted (a caption, a
// target without its shot). Muted stays readable at caption size on the column's shade and on
// the target area in either theme.
QColor strong(const HomeScreenThemeColors& pal) {
    return color(pal.textPrimary);
}
QColor muted(const HomeScreenThemeColors& pal) {
    return withOpacity(pal.textPrimary, 0.7);
}

// A score's colour as it reads on `background` (yellow and light green on the light theme's
// white darken to a shade that does).
QColor scoreColour(Argb score, Argb background) {
    return color(readableOn(score, background));
}

// The shade the column lays over the screen behind it: a dark veil on the dark theme, a faint
// one on the light theme (a dark one there turns its texts grey on grey).
QColor columnShade(const HomeScreenThemeColors& pal) {
    // The alphas are out of 255, so 13 is about 5 percent black and 77 about 30 percent.
    return pal == HomeScreenThemeColors::light() ? QColor(0, 0, 0, 13) : QColor(0, 0, 0, 77);
}
}  // namespace

RapidFireShotColumn::RapidFireShotColumn(QWidget* parent) : QWidget(parent) {}

// Rebuilds the series and repaints even when the shots are the same; there is no comparison here
// as there is for the palette.
void RapidFireShotColumn::setSeries(std::vector<Shot> shots, bool isFinals) {
    series_ = RapidFireSeries(std::move(shots), isFinals);
    update();
}

void RapidFireShotColumn::setThemeColors(const HomeScreenThemeColors& palette) {
    if (palette_ == palette)
        return;
    palette_ = palette;
    update();
}

QSize RapidFireShotColumn::sizeHint() const {
    const ResponsiveUtils r = responsiveUtilsFor(this);
    const double icon = r.smallIconSize();
    return QSize(wholePixels(2 * r.tinyPadding() + 0.7 * icon + r.tinyPadding() + 5.1 * icon),
                 wholePixels(2 * r.tinyPadding() + r.smallTextSize() * 1.6 +
                             5 * (r.bodySize() * 1.5 + 0.75 * r.tinyPadding())));
}

void RapidFireShotColumn::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ResponsiveUtils r = responsiveUtilsFor(this);
    const double pad = r.tinyPadding();
    const double icon = r.smallIconSize();
    const double radius = 0.5 * r.cardRadius();
    p.setPen(Qt::NoPen);
    p.setBrush(columnShade(palette_));
    p.drawRoundedRect(rect(), radius, radius);
    // The column's shade over the screen behind it, for the scores' colours.
    const Argb shaded = drawnOver(columnShade(palette_).rgba(), palette_.targetAreaBackground);
    const double titleHeight = r.smallTextSize() * 1.6;
    paint_util::drawFitted(p, QRectF(pad, pad, width() - 2 * pad, titleHeight),
                           QStringLiteral("Shots"), r.smallTextSize(), 700, muted(palette_),
                           Qt::AlignLeft | Qt::AlignVCenter);
    const double lineHeight = r.bodySize() * 1.5 + 0.75 * pad;
    for (int n = 1; n <= kRapidFireTargets; ++n) {
        const double y = pad + titleHeight + (n - 1) * lineHeight;
        const std::optional<Shot> shot = series_.columnShot(n);
        double x = pad;
        const double dot = 0.7 * icon;
        // The outline keeps the target's full colour in both cases; only the fill fades to 0.3
        // while the shot is still to come, so the line can be told by its colour from the start.
        p.setPen(QPen(color(RapidFireSeries::targetColor(n)), 1.5));
        p.setBrush(shot ? color(RapidFireSeries::targetColor(n))
                        : withOpacity(RapidFireSeries::targetColor(n), 0.3));
        p.drawEllipse(QRectF(x, y + (lineHeight - dot) / 2, dot, dot));
        x += dot + pad;
        paint_util::drawFitted(p, QRectF(x, y, 1.1 * icon, lineHeight),
                               QStringLiteral("T%1").arg(n), r.captionSize(), shot ? 600 : 400,
                               shot ? strong(palette_) : muted(palette_),
                               Qt::AlignLeft | Qt::AlignVCenter);
        x += 1.1 * icon;
        if (shot) {
            paint_util::drawFitted(p, QRectF(x, y, 1.9 * icon, lineHeight),
                                   RapidFireSeries::scoreText(*shot), r.bodySize(), 700,
                                   scoreColour(series_.scoreColor(shot->decimalScore), shaded),
                                   Qt::AlignRight | Qt::AlignVCenter);
            // The time's box starts where the score's ends, 1.9 icons after x. Both are
            // right-aligned, which keeps scores and times in straight columns down the five lines.
            paint_util::drawFitted(p, QRectF(x + 1.9 * icon, y, 2.1 * icon, lineHeight),
                                   RapidFireSeries::timeText(*shot), r.captionSize(), 400,
                                   muted(palette_), Qt::AlignRight | Qt::AlignVCenter);
        } else {
            paint_util::drawFitted(p, QRectF(x, y, 1.9 * icon, lineHeight), QStringLiteral("---"),
                                   r.bodySize(), 700, muted(palette_),
                                   Qt::AlignRight | Qt::AlignVCenter);
        }
    }
}

RapidFireTargetLayout::RapidFireTargetLayout(QWidget* parent) : QWidget(parent) {}

// Leaves expanded_ alone, so an enlarged target stays open and shows its new shot when the inputs
// change.
void RapidFireTargetLayout::setInputs(std::vector<Shot> shots, bool isFinals, bool isConnected,
                                      double zoomLevel, bool isGreenPhase) {
    series_ = RapidFireSeries(std::move(shots), isFinals);
    connected_ = isConnected;
    zoom_ = zoomLevel;
    green_ = isGreenPhase;
    update();
}

// Changes the frame's state without rebuilding the series, and skips the repaint when the phase is
// the one already shown.
void RapidFireTargetLayout::setGreenPhase(bool isGreenPhase) {
    if (green_ == isGreenPhase)
        return;
    green_ = isGreenPhase;
    update();
}

void RapidFireTargetLayout::setThemeColors(const HomeScreenThemeColors& palette) {
    if (palette_ == palette)
        return;
    palette_ = palette;
    update();
}

// Centres the whole overview vertically, not just this face: total stacks the face, the series
// total line, the small faces and their captions with the gaps between them. When the stack is
// taller than the widget the top stops at 0, so a stack of 500 in a height of 400 starts at 0
// instead of -50 and runs over at the bottom.
QRectF RapidFireTargetLayout::combinedRect() const {
    const double a = RapidFireSeries::combinedSide(width(), height());
    const ResponsiveUtils r = responsiveUtilsFor(this);
    const double b = RapidFireSeries::smallSide(width());
    const double total = a + r.tinyPadding() + r.bodySize() * 1.6 + r.mediumPadding() + b +
                         r.tinyPadding() + 2 * r.captionSize() * 1.4;
    const double top = std::max(0.0, (height() - total) / 2);
    return QRectF((width() - a) / 2, top, a, a);
}

// Five slots, each a face plus one padding, are centred across the widget, with half a padding on
// either side of a face. For a width of 500, a face of 90 and a padding of 5, a slot is 95 and the
// first face starts at 12.5 + 2.5 = 15; the fifth starts at 395 and ends at 485, leaving 15 there
// too. The top leaves room under the combined face for the total line, whose height paintEvent
// sets to the same 1.6 body sizes.
QRectF RapidFireTargetLayout::smallTargetRect(int target) const {
    const ResponsiveUtils r = responsiveUtilsFor(this);
    const double b = RapidFireSeries::smallSide(width());
    const double slot = b + r.tinyPadding();
    const double left = (width() - 5 * slot) / 2 + 0.5 * r.tinyPadding();
    const double top =
        combinedRect().bottom() + r.tinyPadding() + r.bodySize() * 1.6 + r.mediumPadding();
    return QRectF(left + (target - 1) * slot, top, b, b);
}

// Places the dot so that dot, gap and name are centred together under the face. The name is
// measured with the weight paintEvent draws it in, 700 with a shot and 400 without; if the two
// differed, the pair would sit off centre. With a dot of 4, a gap of 2 and a name 14 wide, the
// pair is 20 wide and the dot starts 10 left of the centre.
QRectF RapidFireTargetLayout::smallLabelDotRect(int target) const {
    const ResponsiveUtils r = responsiveUtilsFor(this);
    const QRectF box = smallTargetRect(target);
    const bool shot = series_.shotsByTarget()[static_cast<std::size_t>(target - 1)].has_value();
    const double dot = r.tinyPadding();
    const double gap = 0.5 * r.tinyPadding();
    // A name too wide for the face is counted only as wide as the room beside the dot, since
    // drawFitted will shrink it to that. The pair then fills the box exactly and the dot starts at
    // its left edge instead of outside it.
    const double text = std::min(
        QFontMetricsF(paint_util::font(r.captionSize(), shot ? 700 : 400))
            .horizontalAdvance(QStringLiteral("T%1").arg(target)),
        std::max(0.0, box.width() - dot - gap));
    const double rowTop = box.bottom() + 0.5 * r.tinyPadding();
    const double rowHeight = r.captionSize() * 1.4;
    const double left = box.center().x() - (dot + gap + text) / 2;
    return QRectF(left, rowTop + (rowHeight - dot) / 2, dot, dot);
}

// Returns the face alone, although title, face and score line are centred as one stack. paintEvent
// finds the title by going back up from this top by the same padding and title height, so these
// amounts must stay equal in both places.
QRectF RapidFireTargetLayout::largeRect() const {
    const ResponsiveUtils r = responsiveUtilsFor(this);
    const double side = RapidFireSeries::largeSide(width(), height());
    const double titleHeight = r.titleSize() * 1.5;
    const double total =
        titleHeight + r.mediumPadding() + side + r.mediumPadding() + 1.5 * r.titleSize() * 1.4;
    const double top = std::max(0.0, (height() - total) / 2) + titleHeight + r.mediumPadding();
    return QRectF((width() - side) / 2, top, side, side);
}

// Draws one face with its rounded frame. The face is painted from the origin of a painter moved to
// the inner corner, and clipped so that it does not show outside the rounded corners.
void RapidFireTargetLayout::paintFace(QPainter& p, const QRectF& box, std::vector<Shot> shots,
                                      Argb border, double borderWidth, double radius,
                                      FaceCache& cache) {
    const RapidFirePistolTargetPainter face(std::move(shots), zoom_, connected_, false, 5.6);
    p.save();
    QPainterPath clip;
    const QRectF inner = box.adjusted(borderWidth, borderWidth, -borderWidth, -borderWidth);
    clip.addRoundedRect(inner, radius, radius);
    p.setClipPath(clip);
    p.translate(inner.topLeft());
    // Only a face more than 100 pixels wide inside its border is given the cache; smaller ones are
    // painted with none.
    face.paint(p, inner.size(), inner.width() > 100 ? &cache : nullptr);
    // Drops the clip and the shift before the frame is drawn, because the frame is given in widget
    // coordinates and lies outside the clip.
    p.restore();
    p.setPen(QPen(color(border), borderWidth));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, radius, radius);
}

void RapidFireTargetLayout::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ResponsiveUtils r = responsiveUtilsFor(this);
    const double card = r.cardRadius();
    // The enlarged target replaces the whole overview: this branch ends with a return, so nothing
    // below it is painted.
    if (expanded_) {
        const int n = *expanded_;
        const QRectF big = largeRect();
        const double titleTop = big.top() - r.mediumPadding() - r.titleSize() * 1.5;
        const double dot = r.smallIconSize();
        p.setPen(Qt::NoPen);
        p.setBrush(color(RapidFireSeries::targetColor(n)));
        p.drawEllipse(QRectF(big.left(), titleTop + (r.titleSize() * 1.5 - dot) / 2, dot, dot));
        paint_util::drawFitted(p,
                               QRectF(big.left() + dot + r.tinyPadding(), titleTop,
                                      big.width() * 0.5, r.titleSize() * 1.5),
                               QStringLiteral("Target %1").arg(n), r.titleSize(), 700,
                               strong(palette_),
                               Qt::AlignLeft | Qt::AlignVCenter);
        paint_util::drawFitted(
            p, QRectF(big.center().x(), titleTop, big.width() * 0.5, r.titleSize() * 1.5),
            QStringLiteral("(tap to close)"), r.smallTextSize(), 400, muted(palette_),
            Qt::AlignRight | Qt::AlignVCenter);
        // shotsByTarget is indexed from 0 while targets count from 1. An empty slot hands
        // paintFace an empty list, which leaves the face without a hit.
        const auto& slot = series_.shotsByTarget()[static_cast<std::size_t>(n - 1)];
        std::vector<Shot> shots;
        if (slot)
            shots.push_back(*slot);
        paintFace(p, big, shots, RapidFireSeries::targetColor(n), 3, 0.75 * card, largeCache_);
        const QRectF below(big.left(), big.bottom() + r.mediumPadding(), big.width(),
                           1.5 * r.titleSize() * 1.4);
        if (!slot) {
            paint_util::drawFitted(p, below, QStringLiteral("No shot"), r.subtitleSize(), 400,
                                   muted(palette_));
        } else {
            QString text = RapidFireSeries::scoreText(*slot);
            paint_util::drawFitted(
                p, below, text, 1.5 * r.titleSize(), 700,
                scoreColour(series_.scoreColor(slot->decimalScore), palette_.targetAreaBackground));
            // The time shares the score's box but is right-aligned, so it stands on the same line
            // beside the centred score. A shot without a time shows its score alone.
            if (slot->shotTime)
                paint_util::drawFitted(p, below, RapidFireSeries::timeText(*slot), r.bodySize(),
                                       400, muted(palette_), Qt::AlignRight | Qt::AlignVCenter);
        }
        return;
    }
    const QRectF combined = combinedRect();
    // The first byte of these colours is the alpha: the green frame of the firing phase is about
    // half opaque, the grey one about 30 percent.
    paintFace(p, combined, series_.combinedShots(), green_ ? 0x804CAF50 : 0x4D9E9E9E, 2,
              0.75 * card, combinedCache_);
    // "Series Total: " 38.0 " (5/5)", each part in its own style, centred as one line.
    const double lineTop = combined.bottom() + r.tinyPadding();
    const double lineHeight = r.bodySize() * 1.6;
    struct Part {
        QString text;
        double size;
        int weight;
        QColor colour;
    };
    const Part parts[] = {{QStringLiteral("Series Total: "), r.bodySize(), 400, muted(palette_)},
                          {series_.totalText(), r.titleSize(), 700, strong(palette_)},
                          {series_.countText(), r.bodySize(), 400, muted(palette_)}};
    // A first pass measures the three parts at their full sizes, as the line can be centred only
    // once its whole width is known. Parts of 80, 40 and 30 in a width of 400 start at (400 - 150)
    // / 2 = 125.
    double lineWidth = 0;
    for (const Part& part : parts)
        lineWidth +=
            QFontMetricsF(paint_util::font(part.size, part.weight)).horizontalAdvance(part.text);
    double x = (width() - lineWidth) / 2;
    for (const Part& part : parts) {
        const double w =
            QFontMetricsF(paint_util::font(part.size, part.weight)).horizontalAdvance(part.text);
        // The extra pixel gives the text slack, so that a box of exactly its measured width does
        // not make drawFitted shrink it. x still advances by w alone, which keeps the parts evenly
        // joined.
        paint_util::drawFitted(p, QRectF(x, lineTop, w + 1, lineHeight), part.text, part.size,
                               part.weight, part.colour, Qt::AlignLeft | Qt::AlignVCenter);
        x += w;
    }
    for (int n = 1; n <= kRapidFireTargets; ++n) {
        const QRectF box = smallTargetRect(n);
        const auto& slot = series_.shotsByTarget()[static_cast<std::size_t>(n - 1)];
        std::vector<Shot> shots;
        if (slot)
            shots.push_back(*slot);
        // A target without a shot gets a thin grey frame; one with a shot gets a thicker frame in
        // its own colour.
        paintFace(p, box, shots, slot ? RapidFireSeries::targetColor(n) : 0x4D9E9E9E, slot ? 2 : 1,
                  0.5 * card, smallCache_);
        // The target's dot in its colour, then its name: the pair centred under the face.
        const QRectF dot = smallLabelDotRect(n);
        p.setPen(Qt::NoPen);
        p.setBrush(color(RapidFireSeries::targetColor(n)));
        p.drawEllipse(dot);
        // Uses the same offset and height as the row in smallLabelDotRect, which keeps the name
        // level with its dot.
        const QRectF label(box.left(), box.bottom() + 0.5 * r.tinyPadding(), box.width(),
                           r.captionSize() * 1.4);
        const double textLeft = dot.right() + 0.5 * r.tinyPadding();
        paint_util::drawFitted(p, QRectF(textLeft, label.top(), box.right() - textLeft,
                                         label.height()),
                               QStringLiteral("T%1").arg(n), r.captionSize(), slot ? 700 : 400,
                               slot ? strong(palette_) : muted(palette_),
                               Qt::AlignLeft | Qt::AlignVCenter);
        const QRectF score(box.left(), label.bottom(), box.width(), r.bodySize() * 1.4);
        if (slot) {
            paint_util::drawFitted(
                p, score, RapidFireSeries::scoreText(*slot), r.bodySize(), 700,
                scoreColour(series_.scoreColor(slot->decimalScore), palette_.targetAreaBackground));
        } else {
            paint_util::drawFitted(p, score, QStringLiteral("---"), r.bodySize(), 700,
                                   muted(palette_));
        }
    }
}

void RapidFireTargetLayout::mousePressEvent(QMouseEvent* event) {
    click_.press(*event);
}

void RapidFireTargetLayout::mouseReleaseEvent(QMouseEvent* event) {
    // The enlarged target closes on a click anywhere; a small one opens on a click on it.
    QRectF area = rect();
    // Stays empty when a target is already enlarged, and that is what closes it at the end.
    std::optional<int> target;
    if (!expanded_) {
        area = QRectF();
        // The press point picks the target, and that target's box becomes the area the release is
        // judged against. A press between the small faces leaves both the target and the area
        // empty.
        const std::optional<QPointF> from = click_.pressPoint();
        for (int n = 1; from && n <= kRapidFireTargets; ++n)
            if (smallTargetRect(n).contains(*from)) {
                target = n;
                area = smallTargetRect(n);
                break;
            }
    }
    if (!click_.release(*event, area))
        return;
    // One assignment serves both ways: a number opens that target, and an empty value returns to
    // the overview.
    expanded_ = target;
    update();
}

}  // namespace korvex
