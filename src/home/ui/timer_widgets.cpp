/*
 * Draws two small match widgets: a clock with its buttons, and a rounded phase chip. MatchTimer
 * gets its state from outside through setState, which compares it with the stored flags, while
 * restyle derives fonts and sizes from the responsive values on the first state and on each
 * resize. A click only leaves as a signal; nothing here counts time. The chip keeps the label and
 * colour of its phase, and sizeHint and paintEvent must agree on the room they give that label.
 */
#include "home/ui/timer_widgets.h"

#include <QHBoxLayout>
#include <algorithm>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

#include "core/theme/readable_colour.h"
#include "home/ui/paint_util.h"
#include "ui/app_fonts.h"
#include "ui/material_icons.h"
#include "ui/responsive.h"

namespace korvex {

namespace {

// The buttons' white glyphs of the shipped icon font.
QIcon buttonIcon(char16_t glyph) {
    return AppFonts::glyphIcon(glyph, 32, Qt::white);
}

}  // namespace

MatchTimer::MatchTimer(QWidget* parent)
    : QWidget(parent),
      time_(new QLabel(this)),
      playPause_(new QToolButton(this)),
      reset_(new QToolButton(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(time_);
    row->addWidget(playPause_);
    row->addWidget(reset_);
    time_->setTextFormat(Qt::PlainText);
    reset_->setToolTip(
        QStringLiteral("Reset match (will clear all shots and start from first series)"));
    connect(playPause_, &QToolButton::clicked, this, &MatchTimer::playPause);
    connect(reset_, &QToolButton::clicked, this, &MatchTimer::reset);
    // Sets the icon, the hidden reset button and the first styling, so the widget is complete
    // before its owner sends a state.
    setState(false, std::chrono::milliseconds(0), false);
}

QString MatchTimer::timeText() const {
    return time_->text();
}

void MatchTimer::setState(bool isPaused, std::chrono::milliseconds displayTime,
                          bool showResetButton) {
    // Only what changed is touched: the clock ticks every second and must repaint nothing else.
    const QString text = matchClockText(displayTime);
    if (time_->text() != text)
        time_->setText(text);
    // The flags start out equal to the first state the constructor sends, so without stateSet_ the
    // comparison would find no change and the button would get no icon.
    if (!stateSet_ || paused_ != isPaused)
        playPause_->setIcon(buttonIcon(isPaused ? MaterialIcons::kPlayArrow : MaterialIcons::kPause));
    if (!stateSet_ || showReset_ != showResetButton)
        reset_->setVisible(showResetButton);
    // Runs while stateSet_ is still false, so restyle leaves out the play or pause icon that was
    // set just above.
    if (!stateSet_)
        restyle();
    stateSet_ = true;
    paused_ = isPaused;
    showReset_ = showResetButton;
}

void MatchTimer::resizeEvent(QResizeEvent*) {
    restyle();
}

void MatchTimer::restyle() {
    const ResponsiveUtils r = responsiveUtilsFor(this);
    const bool narrow = r.isPhone();
    time_->setFont(paint_util::font(narrow ? r.bodySize() : r.titleSize(), 700));
    time_->setStyleSheet(
        QStringLiteral("background: #6B7280; color: white; border-radius: 6px; padding: 2px 8px;"));
    const int side = wholePixels(narrow ? 0.6 * r.buttonHeight() : r.buttonHeight());
    // The glyphs fill most of the square, as the style's own icons did not.
    const int glyph = std::max(12, static_cast<int>(0.6 * side));
    // A side of 40 gives a glyph of 24; a side of 15 would give 9 and is raised to 12.
    playPause_->setIconSize(QSize(glyph, glyph));
    reset_->setIconSize(QSize(glyph, glyph));
    if (stateSet_)
        playPause_->setIcon(buttonIcon(paused_ ? MaterialIcons::kPlayArrow : MaterialIcons::kPause));
    reset_->setIcon(buttonIcon(MaterialIcons::kRefresh));
    for (QToolButton* b : {playPause_, reset_}) {
        b->setFixedSize(side, side);
        b->setStyleSheet(
            QStringLiteral("QToolButton { background: #6B7280; border-radius: 6px; }"));
    }
}

PhaseIndicatorCompact::PhaseIndicatorCompact(QWidget* parent) : QWidget(parent) {}

void PhaseIndicatorCompact::setPhase(CompetitionPhase25m phase) {
    chip_ = phaseChip(phase);
    // The label sets the width, so the layout has to ask for the size hint again.
    updateGeometry();
    update();
}

QSize PhaseIndicatorCompact::sizeHint() const {
    const ResponsiveUtils r = responsiveUtilsFor(this);
    const QFontMetrics m(paint_util::font(r.smallTextSize(), 600));
    // For a label 60 wide in a font 16 high this is 92 by 24. paintEvent then keeps 24 on the left
    // for the dot and leaves 92 - 31.2 = 60.8 for the text, so the label just fits.
    return QSize(m.horizontalAdvance(chip_.label) + m.height() * 2, m.height() + 8);
}

void PhaseIndicatorCompact::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ResponsiveUtils r = responsiveUtilsFor(this);
    p.setPen(Qt::NoPen);
    p.setBrush(paint_util::color(chip_.color));
    p.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
    // The halo has a radius of 0.24 of the height and the dot 0.15, both centred in the square at
    // the left end: 5.76 and 3.6 on a chip 24 high.
    const double dot = height() * 0.3;
    const QPointF c(height() / 2.0, height() / 2.0);
    p.setBrush(QColor(255, 255, 255, 153));
    p.drawEllipse(c, dot * 0.8, dot * 0.8);
    p.setBrush(Qt::white);
    p.drawEllipse(c, dot / 2, dot / 2);
    // White on the grey, red and blue chips; the green one takes the dark text colour (white was
    // 3.3:1 on it).
    paint_util::drawFitted(p, QRectF(height(), 0, width() - height() * 1.3, height()), chip_.label,
                           r.smallTextSize(), 600, paint_util::color(textOn(chip_.color)));
}

}  // namespace korvex
