/*
 * Works out what the headband widgets show and draws the bar chart of focus and distraction. The
 * free functions turn state, focus values, metrics and alert settings into texts, colours, tap
 * actions and panel geometry; they keep nothing between calls, so the same input gives the same
 * result. The painter lays its chart out from the size it is given and the values and font sizes
 * it holds, and shouldRepaint compares those same fields.
 */
#include "focus/lumivo_widget_model.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>

#include "core/format.h"

namespace korvex::lumivo_ui {

StatusBox statusBox(LumivoConnectionState state) {
    switch (state) {
    case LumivoConnectionState::scanning:
        return {"SCANNING...", kBlue, 0xFFFFFFFF, true};
    case LumivoConnectionState::deviceFound:
        return {"CONNECT", kAmber, 0xFF000000, false};
    case LumivoConnectionState::connecting:
        return {"CONNECTING...", kBlue, 0xFFFFFFFF, true};
    case LumivoConnectionState::error:
        return {"ERROR", kRed, 0xFFFFFFFF, false};
    case LumivoConnectionState::disconnected:
    // Connected shares the plain SCAN box with disconnected. With no default case, a compiler can
    // warn when a new state is left out.
    case LumivoConnectionState::connected:
        break;
    }
    return {"SCAN", kSlate, 0xFFFFFFFF, false};
}

// Each limit belongs to the higher band: 70 is green, 69.9 amber, 30 orange. The unrounded focus
// decides, whatever the label reads.
unsigned focusBandColor(double f) { return f >= 70 ? kGreen : f >= 50 ? kAmber : f >= 30 ? kOrange : kRed; }

QString focusLabel(double focus) { return QString::fromStdString(format::fixed(focus, 0)) + "%"; }

TapAction tapAction(LumivoConnectionState state) {
    switch (state) {
    case LumivoConnectionState::connected:
        return TapAction::connectedMenu;
    case LumivoConnectionState::scanning:
    case LumivoConnectionState::connecting:
        // Taps do nothing while a scan or a connection attempt is running.
        return TapAction::none;
    default:
        return TapAction::scanDialog;
    }
}

QString disconnectConfirmation(double focus, int blinks) {
    return "Current focus: " + focusLabel(focus) + "\nBlinks detected: " + QString::number(blinks);
}

std::optional<std::pair<double, double>> easeStep(double shownFocus, double targetFocus,
                                                  double shownDistraction, double targetDistraction) {
    // Each step covers a tenth of the remaining gap, so the motion slows towards the target: from
    // 50 towards 80 the first step gives 53, the next 55.7.
    const double nextFocus = shownFocus + 0.1 * (targetFocus - shownFocus);
    const double nextDistraction = shownDistraction + 0.1 * (targetDistraction - shownDistraction);
    // One value still moving is enough to return both. Once both gaps are down to about one point
    // there is no step, which lets the easing end instead of creeping on.
    if (std::abs(nextFocus - shownFocus) > 0.1 || std::abs(nextDistraction - shownDistraction) > 0.1)
        return std::make_pair(nextFocus, nextDistraction);
    return std::nullopt;
}

QPointF placePanel(QPointF position, QSizeF fullSize, QSizeF view) {
    // A panel larger than the view would make the limit negative, and std::clamp needs its upper
    // bound at or above the lower. Such a panel sits at 0; one 300 wide in a view of 800 can go no
    // further right than 500.
    const double maxX = std::max(0.0, view.width() - fullSize.width());
    const double maxY = std::max(0.0, view.height() - fullSize.height());
    return {std::clamp(position.x(), 0.0, maxX), std::clamp(position.y(), 0.0, maxY)};
}

QSizeF resizePanel(QSizeF size, QPointF delta) {
    // Width and height are limited separately, so a drag that has reached the limit in one
    // direction still resizes the other.
    return {std::clamp(size.width() + delta.x(), kMinPanelSize.width(), kMaxPanelSize.width()),
            std::clamp(size.height() + delta.y(), kMinPanelSize.height(), kMaxPanelSize.height())};
}

MetricTexts metricTexts(const FocusSessionMetrics& m) {
    const auto pct = [](double v) { return QString::fromStdString(format::fixed(v, 1)) + "%"; };
    // Part seconds are cut off and minutes do not turn into hours: 125.9 s reads "2m 5s" and 3700
    // s reads "61m 40s".
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(m.duration).count();
    return {pct(m.highestFocus), pct(m.lowestFocus), pct(m.averageFocus), pct(m.stability),
            QString::number(m.highFocusSeconds) + "s",
            QString::number(seconds / 60) + "m " + QString::number(seconds % 60) + "s"};
}

namespace {
QFont fontOf(const QPainter& painter, double size, QFont::Weight weight = QFont::Normal) {
    QFont f = painter.font();
    // Qt needs a pixel size above zero, so tiny sizes become 1; 11.5 rounds to 12.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    f.setWeight(weight);
    return f;
}
void drawCentred(QPainter& painter, const QString& text, const QFont& font, const QColor& color,
                 double cx, double top) {
    const QFontMetricsF m(font, painter.device());
    painter.setFont(font);
    painter.setPen(color);
    // drawText places text by its baseline, so the ascent is added to the wanted top edge.
    painter.drawText(QPointF(cx - m.horizontalAdvance(text) / 2, top + m.ascent()), text);
}
}  // namespace

void FocusBarPainter::paint(QPainter& painter, const QSizeF& size) const {
    const double w = size.width();
    const double h = size.height();
    // The scale's height: 20 is kept free above it and 40 below for the bar names and the title.
    // At a height of 260 it is 200, running from y 220 up to 20.
    const double P = h - 60;
    const double baseline = h - 40;
    // Too small for a scale or bars. Returning before save() keeps the painter's state stack
    // balanced.
    if (P <= 0 || w <= 100)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawLine(QPointF(60, 20), QPointF(60, baseline));
    painter.drawLine(QPointF(60, baseline), QPointF(w - 40, baseline));
    const QFont labelFont = fontOf(painter, labelFontSize);
    const QFontMetricsF labelMetrics(labelFont, painter.device());
    QColor grid(Qt::gray);
    grid.setAlphaF(0.2);
    for (int k = 0; k <= 4; ++k) {
        // Lines stand at 0, 25, 50, 75 and 100; at a height of 260 the 50 line is at 220 - 100 =
        // 120.
        const double y = baseline - k / 4.0 * P;
        const QString text = QString::number(k * 25);
        painter.setFont(labelFont);
        painter.setPen(Qt::gray);
        painter.drawText(QPointF(60 - 8 - labelMetrics.horizontalAdvance(text),
                                 y - labelMetrics.height() / 2 + labelMetrics.ascent()),
                         text);
        painter.setPen(QPen(grid, 0.5));
        painter.drawLine(QPointF(60, y), QPointF(w - 40, y));
    }
    // Each bar gets half the width between the margins of 60 and 40. At a width of 300 that is 100
    // with g at 30, so the bars are 55 wide and start at 75 and 175.
    const double S = (w - 100) / 2;
    const double g = 0.3 * S;
    const struct {
        const char* name;
        unsigned colour;
        double value;
    } bars[] = {{"Distraction", kDistraction, distractionValue}, {"Focus", kFocus, focusValue}};
    const QFont valueFont = fontOf(painter, valueFontSize, QFont::Bold);
    for (int i = 0; i < 2; ++i) {
        const double x = 60 + i * S + g / 2;
        const double bw = S - 1.5 * g;
        const double bh = std::max(0.0, bars[i].value / 100 * P);
        // A bar of zero height is not filled, but its value and name are still drawn.
        if (bh > 0) {
            QPainterPath path;
            path.addRoundedRect(QRectF(x, baseline - bh, bw, bh), 4, 4);
            painter.fillPath(path, QColor::fromRgba(bars[i].colour));
        }
        const QFontMetricsF vm(valueFont, painter.device());
        // Set by the text's height to end 4 above the bar, so the value moves with it.
        drawCentred(painter, QString::fromStdString(format::fixed(bars[i].value, 1)) + "%", valueFont,
                    Qt::white, x + bw / 2, baseline - bh - 4 - vm.height());
        drawCentred(painter, bars[i].name, labelFont, Qt::gray, x + bw / 2, baseline + 8);
    }
    drawCentred(painter, QStringLiteral("Focus Level"), fontOf(painter, titleFontSize, QFont::Medium),
                Qt::white, w / 2, h - 14);
    // Moves the origin to the left edge's middle and turns it, so centring on 0 makes the axis
    // title read upwards. restore() undoes both.
    painter.translate(12, h / 2);
    painter.rotate(-90);
    drawCentred(painter, QStringLiteral("Power"), labelFont, Qt::white, 0, -labelMetrics.height() / 2);
    painter.restore();
}

bool FocusBarPainter::shouldRepaint(const FocusBarPainter& o) const {
    return focusValue != o.focusValue || distractionValue != o.distractionValue ||
           labelFontSize != o.labelFontSize || valueFontSize != o.valueFontSize ||
           titleFontSize != o.titleFontSize;
}

QString thresholdText(double threshold) {
    // Cuts decimals off rather than rounding: 39.9 reads "39%".
    return QString::number(static_cast<long long>(std::trunc(threshold))) + "%";
}
// Whole seconds only: 2500 ms reads as 2.
QString cooldownLine(int ms) { return "Cooldown: " + QString::number(ms / 1000) + " seconds"; }
QString cooldownLabel(int ms) { return QString::number(ms / 1000) + "s"; }
QString modeLabel(FocusAlertMode mode) {
    switch (mode) {
    case FocusAlertMode::tone:
        return QStringLiteral("Tone");
    case FocusAlertMode::vibrate:
        return QStringLiteral("Vibrate");
    case FocusAlertMode::voice:
        // Voice shares the final return, so a value outside the enum also reads "Voice".
        break;
    }
    return QStringLiteral("Voice");
}

}  // namespace korvex::lumivo_ui
