/*
 * Builds one row widget for a saved target and turns mouse input on it into callbacks. The static
 * helpers work out the texts and the dot state, and the constructor lays out the child widgets
 * from them once. Nothing updates those widgets later, so a changed target, a new connection state
 * or an ageing "5m ago" needs a new card. A left press starts the hold timer; either the timer
 * fires and reports a long press, or the release comes first and can count as a tap. The callbacks
 * are public members set after construction, and an empty one is skipped.
 */
#include "discovery/ui/saved_device_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/clock.h"
#include "discovery/saved_devices/lane_name.h"
#include "discovery/ui/mode_style.h"
#include "ui/app_fonts.h"
#include "ui/material_icons.h"

namespace korvex {

namespace {

// Gives a style sheet colour with alpha in plain two-decimal form, so 0.5 becomes "0.50". The
// alpha held in the colour itself is ignored.
QString rgba(const QColor& c, double alpha = 1.0) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(alpha, 0, 'f', 2);
}

}  // namespace

std::string SavedDeviceCard::laneName(const SavedDevice& device, const AddressPlan& plan) {
    // The qualifier is needed: inside the class the bare name finds this static member, not the
    // free function.
    return korvex::laneName(device.ipAddress, plan);
}

std::string SavedDeviceCard::title(const SavedDevice& device, const AddressPlan& plan) {
    return device.name.empty() ? laneName(device, plan) : device.name;
}

std::string SavedDeviceCard::subtitle(const SavedDevice& device, const DateTime& now) {
    const std::string last = device.lastConnectedDisplay(now);
    if (!device.model)
        return last;
    return std::string(shortModelLabel(*device.model)) + " \u2022 " + last;
}

// Connected wins over the online flag, so dot(true, false) is still connected.
SavedDeviceCard::Dot SavedDeviceCard::dot(bool isConnected, bool isOnline) {
    if (isConnected)
        return Dot::connected;
    return isOnline ? Dot::online : Dot::offline;
}

// The device argument is moved into device_, so the body must read device_. The plan is used only
// for the title and is not kept.
SavedDeviceCard::SavedDeviceCard(SavedDevice device, bool isConnected, bool isOnline, bool compact,
                                 AddressPlan plan, QWidget* parent)
    : QFrame(parent),
      device_(std::move(device)),
      isConnected_(isConnected),
      isOnline_(isOnline),
      compact_(compact) {
    setObjectName(QStringLiteral("savedDeviceCard"));
    setCursor(Qt::PointingHandCursor);
    // The object name set above ties the background to the card alone, while the QLabel rule
    // reaches its child labels.
    setStyleSheet(
        QStringLiteral("#savedDeviceCard { border-radius:8px; background:%1; }"
                       "QLabel { color:#F9FAFB; }")
            .arg(isConnected_ ? rgba(mode_style::kSuccess, 0.12) : QStringLiteral("transparent")));
    longPressTimer_.setSingleShot(true);
    longPressTimer_.setInterval(kLongPressMs);
    connect(&longPressTimer_, &QTimer::timeout, this, [this] {
        // Set before the callback runs, so a release handled while the callback is still busy
        // already sees the hold as used.
        longPressFired_ = true;
        longPress();
    });

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, compact_ ? 4 : 8, 8, compact_ ? 4 : 8);

    const Dot state = dot(isConnected_, isOnline_);
    const QColor dotColour = state == Dot::connected ? mode_style::kGreenAccent
                             : state == Dot::online  ? mode_style::kSuccess
                                                     : mode_style::kError;
    auto* statusDot = new QLabel(this);
    statusDot->setObjectName(QStringLiteral("statusDot"));
    statusDot->setFixedSize(8, 8);
    // A radius of 4 on the 8 by 8 label makes it a circle. Only the connected and online dots get
    // the half-transparent rim.
    statusDot->setStyleSheet(
        QStringLiteral("background:%1; border-radius:4px;%2")
            .arg(rgba(dotColour),
                 state == Dot::offline
                     ? QString()
                     : QStringLiteral(" border:1px solid %1;").arg(rgba(dotColour, 0.5))));
    row->addWidget(statusDot);

    const QColor modeColour = isConnected_
                                  ? mode_style::kGreenAccent
                                  : mode_style::color(device_.lastNetworkMode, mode_style::kNone);
    auto* symbol = mode_style::glyphLabel(device_.lastNetworkMode, 18, modeColour, this);
    symbol->setObjectName(QStringLiteral("modeSymbol"));
    row->addWidget(symbol);

    auto* lines = new QVBoxLayout;
    auto* name = new QLabel(QString::fromStdString(title(device_, plan)), this);
    name->setObjectName(QStringLiteral("cardTitle"));
    // QLabel would otherwise detect markup by itself and render a name containing tags as rich
    // text.
    name->setTextFormat(Qt::PlainText);
    name->setStyleSheet(isConnected_ ? QStringLiteral("font-weight:bold;") : QString());
    name->setMinimumWidth(0);
    auto* sub = new QLabel(QString::fromStdString(subtitle(device_, Clock::nowLocal())), this);
    sub->setObjectName(QStringLiteral("cardSubtitle"));
    sub->setStyleSheet(QStringLiteral("color:#D1D5DB; font-size:11px;"));
    lines->addWidget(name);
    lines->addWidget(sub);
    // The stretch gives the texts all spare width, which keeps the star and the check mark at the
    // right edge.
    row->addLayout(lines, 1);

    auto* star = new QToolButton(this);
    star->setObjectName(QStringLiteral("favoriteStar"));
    // The icon face's stars: filled amber for a favourite, an outline otherwise; drawn flat on
    // the card (the tool button's own dark box hid the outlined star).
    star->setIcon(AppFonts::glyphIcon(
        device_.isFavorite ? MaterialIcons::kStar : MaterialIcons::kStarBorder, 20,
        device_.isFavorite ? mode_style::kAmber : QColor(0xD1, 0xD5, 0xDB)));
    star->setIconSize(QSize(20, 20));
    star->setStyleSheet(
        QStringLiteral("QToolButton { background: transparent; border: none; }"));
    // The click only reports the wish to toggle. The icon and device_ keep the state the card was
    // built with.
    connect(star, &QToolButton::clicked, this, [this] {
        if (onFavoriteToggle)
            onFavoriteToggle();
    });
    row->addWidget(star);

    if (isConnected_) {
        auto* check = new QLabel(QString(QChar(MaterialIcons::kCheckCircle)), this);
        check->setObjectName(QStringLiteral("connectedCheck"));
        check->setTextFormat(Qt::PlainText);
        check->setFont(AppFonts::icons(18));
        check->setStyleSheet(QStringLiteral("color:%1; background: transparent;")
                                 .arg(rgba(mode_style::kGreenAccent)));
        row->addWidget(check);
    }
}

// Only the tap is blocked for the connected target; its long press still works.
void SavedDeviceCard::tap() {
    if (isConnected_)
        return;  // already the target in use
    if (onTap)
        onTap();
}

void SavedDeviceCard::longPress() {
    if (onLongPress)
        onLongPress();
}

void SavedDeviceCard::mousePressEvent(QMouseEvent* event) {
    event->accept();
    click_.press(*event);
    // The left button alone taps or holds, as on a button.
    if (event->button() != Qt::LeftButton)
        return;
    // Cleared on each left press, or one earlier hold would block every later tap.
    longPressFired_ = false;
    longPressTimer_.start();
}

void SavedDeviceCard::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    // Read before stop(), which makes the timer inactive. A release after 200 ms finds it running
    // and may tap; after 600 ms it has fired at 500, so the release does nothing more.
    const bool wasPending = longPressTimer_.isActive();
    longPressTimer_.stop();
    if (click_.release(*event, rect()) && wasPending && !longPressFired_)
        tap();
}

}  // namespace korvex
