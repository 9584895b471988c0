/*
 * Paints a switch of fixed dimensions whose on/off state is the checked state of QAbstractButton.
 * Clicks and keys are left to that base class; paintEvent derives the thumb's place and the
 * colours from isChecked, isEnabled and the accent, so the thumb jumps between its two ends
 * without an animation.
 */
#include "ui/toggle_switch.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace korvex {

namespace {
constexpr int kWidth = 44;
constexpr int kHeight = 26;
constexpr int kTrackHeight = 14;
constexpr int kThumb = 20;
}  // namespace

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent), accent_(0x37, 0x41, 0x51) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ToggleSwitch::setAccent(const QColor& accent) {
    accent_ = accent;
    update();
}

QSize ToggleSwitch::sizeHint() const {
    return {kWidth, kHeight};
}

QSize ToggleSwitch::minimumSizeHint() const {
    return sizeHint();
}

bool ToggleSwitch::hitButton(const QPoint& pos) const {
    return rect().contains(pos);
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Centres the drawing if the widget is given another size than its hint: at 64 wide it starts
    // 10 pixels in.
    const QRectF area = QRectF(0, 0, kWidth, kHeight).translated(
        (width() - kWidth) / 2.0, (height() - kHeight) / 2.0);
    const bool on = isChecked();
    const bool enabled = isEnabled();
    const QColor grey(0x9C, 0xA3, 0xAF);

    // The track: a pill under the thumb's centre line, paler than the thumb so the thumb stands
    // out on it in either state.
    const double inset = (kThumb - kTrackHeight) / 2.0 + 1;
    // The inset is (20 - 14) / 2 + 1 = 4, so the track is 36 wide and its ends stay 3 pixels
    // inside the thumb's outer edge.
    const QRectF track(area.left() + inset, area.center().y() - kTrackHeight / 2.0,
                       area.width() - 2 * inset, kTrackHeight);
    QColor trackColour = on ? accent_ : grey;
    trackColour.setAlphaF(enabled ? 0.5 : 0.25);
    p.setPen(Qt::NoPen);
    p.setBrush(trackColour);
    p.drawRoundedRect(track, kTrackHeight / 2.0, kTrackHeight / 2.0);

    // The thumb, with a thin rim so a white thumb still shows on a white card.
    const double x = on ? area.right() - 1 - kThumb : area.left() + 1;
    // In a 44-pixel area the thumb spans 23 to 43 when on and 1 to 21 when off, which keeps one
    // pixel free for the rim.
    const QRectF thumb(x, area.center().y() - kThumb / 2.0, kThumb, kThumb);
    QColor thumbColour = on ? accent_ : QColor(Qt::white);
    if (!enabled)
        thumbColour = on ? accent_.lighter(160) : QColor(0xF3, 0xF4, 0xF6);
    p.setPen(QPen(on ? thumbColour.darker(115) : grey, 1));
    p.setBrush(thumbColour);
    p.drawEllipse(thumb);

    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }
}

}  // namespace korvex
