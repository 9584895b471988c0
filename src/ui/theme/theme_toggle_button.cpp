/*
 * Draws a sun or moon button that switches the theme through a ThemeService and follows that
 * service's state. A click starts the icon's turn and asks for the toggle; the service's changed
 * signal, whoever caused it, refreshes the tooltip and calls the same turnTowards. The animation
 * writes turn_ and requests repaints, while the choice of sun or moon is read from the service in
 * paintEvent. The service is held by reference and must outlive the button.
 */
#include "ui/theme/theme_toggle_button.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "core/logging/app_logger.h"
#include "core/theme/theme_service.h"
#include "ui/transient_message.h"

namespace korvex {

namespace {

constexpr double kHalfTurnRadians = 3.14159;
constexpr const char* kTag = "THEME_TOGGLE";

}  // namespace

ThemeToggleButton::ThemeToggleButton(double size, double padding, QColor color,
                                     ThemeService* service, QWidget* parent)
    : QAbstractButton(parent),
      service_(service != nullptr ? *service : ThemeService::instance()),
      size_(size),
      padding_(padding),
      color_(color) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Set to the resting position of the current mode before onServiceChanged runs below, so
    // turnTowards finds nothing to do and the icon does not spin when the button is created.
    turn_ = service_.isDarkMode() ? 1.0 : 0.0;
    animation_.setDuration(kTurnDurationMs);
    animation_.setStartValue(0.0);
    animation_.setEndValue(1.0);
    // This curve overshoots its end value before settling, so turn_ can pass 1 for a moment and
    // the icon swings a little beyond the half turn.
    animation_.setEasingCurve(QEasingCurve::OutElastic);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        turn_ = value.toDouble();
        update();
    });
    connect(this, &QAbstractButton::clicked, this, &ThemeToggleButton::onClicked);
    connect(&service_, &ThemeService::changed, this, &ThemeToggleButton::onServiceChanged);
    onServiceChanged();
}

void ThemeToggleButton::setCornerRadius(double radius) {
    if (cornerRadius_ == radius)
        return;
    cornerRadius_ = radius;
    update();
}

void ThemeToggleButton::setIconPixels(double size) {
    if (size_ == size)
        return;
    size_ = size;
    // sizeHint is computed from the icon's size, so the layout has to ask again; a new corner
    // radius needs just a repaint.
    updateGeometry();
    update();
}

QSize ThemeToggleButton::sizeHint() const {
    // Rounded up so that a fractional size is not cut: 24 with a padding of 8 gives 40, and 24.5
    // gives 41.
    const int side = static_cast<int>(std::ceil(size_ + 2 * padding_));
    return {side, side};
}

void ThemeToggleButton::onClicked() {
    // Exceptions must not leave a slot and pass through Qt's signal delivery, so they end here as
    // a log entry and a message.
    try {
        if (!service_.isInitialized()) {
            showMessage(QStringLiteral("Theme service is loading..."), kLoadingMessageMs);
            return;
        }
        // Started before the service is asked. When its changed signal then reports the same mode,
        // turnTowards sees this turn under way and does not restart it.
        turnTowards(!service_.isDarkMode());
        service_.toggleTheme();
        AppLogger::log(std::string("Theme toggle button pressed - New mode: ") +
                           (service_.isDarkMode() ? "Dark" : "Light"),
                       kTag);
    } catch (const std::exception& e) {
        AppLogger::log(std::string("Failed to toggle theme from button: ") + e.what(), kTag,
                       LogLevel::error);
        showMessage(QStringLiteral("Failed to change theme"), kFailureMessageMs);
    } catch (...) {
        AppLogger::log("Failed to toggle theme from button: unknown error", kTag,
                       LogLevel::error);
        showMessage(QStringLiteral("Failed to change theme"), kFailureMessageMs);
    }
}

void ThemeToggleButton::onServiceChanged() {
    const bool dark = service_.isDarkMode();
    setToolTip(dark ? QStringLiteral("Switch to Light Mode") : QStringLiteral("Switch to Dark Mode"));
    setAccessibleName(toolTip());
    // A change that the button did not start (start-up, a store that failed and switched back)
    // turns the icon the same way a tap does.
    turnTowards(dark);
    update();
}

void ThemeToggleButton::turnTowards(bool dark) {
    const auto direction = dark ? QAbstractAnimation::Forward : QAbstractAnimation::Backward;
    const double target = dark ? 1.0 : 0.0;
    const bool running = animation_.state() == QAbstractAnimation::Running;
    // Two cases need nothing: a turn already heading the right way, and an icon at rest on its
    // target. Otherwise the animation is stopped first, because start() begins a stopped animation
    // at the end its direction calls for: 0 forward, 1 backward. A reversal in mid-turn therefore
    // plays the full duration.
    if (running && animation_.direction() == direction) return;
    if (!running && turn_ == target) return;
    animation_.stop();
    animation_.setDirection(direction);
    animation_.start();
}

void ThemeToggleButton::showMessage(const QString& text, int durationMs) {
    emit transientMessage(text, durationMs);
    // The window's message bar, where every other short message of the program shows.
    TransientStyle style;
    style.durationMs = durationMs;
    showTransientMessage(this, text, style);
}

void ThemeToggleButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor iconColor = color_.isValid()
                                 ? color_
                                 : QColor::fromRgba(service_.homeScreenColors().textPrimary);
    // The wash is painted before the painter is moved and rotated, so it stays level with the
    // button while the icon turns.
    if (underMouse() || isDown() || hasFocus()) {
        QColor wash = iconColor;
        wash.setAlphaF(isDown() ? 0.24 : 0.12);
        painter.setPen(Qt::NoPen);
        painter.setBrush(wash);
        painter.drawRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
    }
    // With the origin at the centre, the rotation spins the icon in place and both shapes can be
    // drawn around (0, 0). A turn_ of 0.5 gives about 90 degrees.
    painter.translate(QRectF(rect()).center());
    painter.rotate(turn_ * kHalfTurnRadians * 180.0 / M_PI);
    painter.setPen(Qt::NoPen);
    painter.setBrush(iconColor);
    const double radius = size_ / 2.0;
    if (service_.isDarkMode())
        paintSun(painter, radius);
    else
        paintMoon(painter, radius);
}

void ThemeToggleButton::paintSun(QPainter& painter, double radius) const {
    painter.drawEllipse(QPointF(0, 0), radius * 0.42, radius * 0.42);
    // The pen takes its colour from the brush set by paintEvent and never gets thinner than 1. For
    // a radius of 12 the rays are 1.68 wide and run from 7.44 to 10.8 from the centre, clear of
    // the disc, which ends at 5.04.
    QPen ray(painter.brush().color(), std::max(1.0, radius * 0.14), Qt::SolidLine, Qt::RoundCap);
    painter.setPen(ray);
    for (int i = 0; i < 8; ++i) {
        const double angle = i * M_PI / 4.0;
        const QPointF dir(std::cos(angle), std::sin(angle));
        painter.drawLine(dir * radius * 0.62, dir * radius * 0.9);
    }
}

void ThemeToggleButton::paintMoon(QPainter& painter, double radius) const {
    QPainterPath disc;
    disc.addEllipse(QPointF(0, 0), radius * 0.8, radius * 0.8);
    QPainterPath bite;
    // The bite sits up and to the right, as y grows downwards, and reaches past the disc's edge,
    // which leaves a crescent. For a radius of 12, the disc's radius is 9.6 and the bite's 8.16,
    // centred at (4.56, -3.6).
    bite.addEllipse(QPointF(radius * 0.38, -radius * 0.3), radius * 0.68, radius * 0.68);
    painter.drawPath(disc.subtracted(bite));
}

}  // namespace korvex
