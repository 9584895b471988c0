/*
 * Shows the headband's link state or live focus in a toolbar box and runs the menu and dialogs
 * behind it. The service's signals lead to a repaint or a rebuild, and the label, colour and
 * choice of action are read from it afresh each time. A tap goes through tapAction() to the
 * connected menu or the scan dialog, a long press to the disconnect question, and both ways of
 * disconnecting meet in disconnectHeadband(). The scan dialog starts scanning as it is
 * constructed, refills its body as states and found devices change, and stops the scan in done()
 * before its result reaches the controls.
 */
#include "focus/ui/lumivo_controls.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <cmath>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/theme/readable_colour.h"
#include "focus/lumivo_widget_model.h"
#include "focus/ui/focus_icons.h"
#include "ui/app_fonts.h"
#include "ui/layer_dialogs.h"
#include "ui/modal_overlay.h"
#include "ui/button_text.h"
#include "ui/responsive.h"
#include "ui/text_fit.h"

namespace korvex {

namespace {
QString glyph(char16_t g) { return QString(QChar(g)); }

// The format is fixed as plain: QLabel otherwise guesses, and a text that looks like markup would
// be shown as rich text.
QLabel* plainLabel(const QString& text, QWidget* parent, const QString& style = {}) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (!style.isEmpty())
        label->setStyleSheet(style);
    return label;
}

constexpr QRgb kScanBlue = 0xFF1565C0;  // blue 800: the status blue is too faint on white

// The scanning circle at pulse value `t` (0 to 1): a blue fill and ring that deepen with it,
// the Bluetooth mark in their middle. The radius is half the side: a round circle.
QString scanCircleStyle(double t, int side) {
    // At t = 0.5 the fill has alpha 0.15 and the ring 0.45; a side of 60 gives a radius of 30.
    return QStringLiteral("color: %1; background: rgba(33, 150, 243, %2); "
                          "border: 2px solid rgba(33, 150, 243, %3); border-radius: %4px;")
        .arg(QColor::fromRgba(kScanBlue).name())
        .arg(0.1 + 0.1 * t)
        .arg(0.3 + 0.3 * t)
        .arg(side / 2);
}

// The glyph is drawn from the icon font, which bodyText() also uses to tell icons from words. The
// colour is written with its alpha, so a translucent one stays translucent.
QLabel* iconLabel(char16_t g, int size, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(glyph(g), parent);
    label->setFont(AppFonts::icons(size));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name(QColor::HexArgb)));
    label->setAlignment(Qt::AlignCenter);
    return label;
}
}  // namespace

// ---- Toolbar control --------------------------------------------------------------------------

LumivoControls::LumivoControls(LumivoService& service, Callbacks callbacks, QWidget* parent)
    : QWidget(parent), service_(service), callbacks_(std::move(callbacks)) {
    AppFonts::ensureLoaded();
    setObjectName(QStringLiteral("lumivoControls"));
    // Each loop eases from 1.0 down to 0.7 and then starts again at 1.0; it does not swing back.
    // Halfway, at 400 ms, the value is 0.85. The loop count of -1 repeats it until
    // updateAnimationState() stops it.
    pulse_.setDuration(800);
    pulse_.setStartValue(1.0);
    pulse_.setEndValue(0.7);
    pulse_.setEasingCurve(QEasingCurve::InOutQuad);
    pulse_.setLoopCount(-1);
    connect(&pulse_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    longPress_.setSingleShot(true);
    longPress_.setInterval(kLongPressMs);
    // The flag is set before the action, so the release that ends this press is not taken for a
    // tap as well.
    connect(&longPress_, &QTimer::timeout, this, [this] {
        longPressed_ = true;
        handleLongPress();
    });
    // The repaint is asked for on its own: without a running pulse no tick would redraw the box in
    // its new state.
    connect(&service_, &LumivoService::connectionStateChanged, this, [this] {
        updateAnimationState();
        update();
    });
    connect(&service_, &LumivoService::focusChanged, this, qOverload<>(&QWidget::update));
    connect(&service_, &LumivoService::blinkCountChanged, this, qOverload<>(&QWidget::update));
    setToolTip(QStringLiteral("Lumivo focus headband"));
    // The service may already be in a pulsing state when the controls are made, and no signal
    // would announce it.
    updateAnimationState();
}

void LumivoControls::updateAnimationState() {
    // A connected headband never pulses, whatever its status box says; paintEvent() applies the
    // same rule.
    const bool pulsing = lumivo_ui::statusBox(service_.connectionState()).pulsing &&
                         service_.connectionState() != LumivoConnectionState::connected;
    // Acts only when the wish and the animation differ, so a change between two pulsing states
    // does not restart the pulse.
    if (pulsing && pulse_.state() != QAbstractAnimation::Running) {
        pulse_.start();
    } else if (!pulsing && pulse_.state() == QAbstractAnimation::Running) {
        pulse_.stop();
        // stop() leaves the value where it was; going back to time 0 restores 1.0.
        pulse_.setCurrentTime(0);
    }
}

QString LumivoControls::boxLabel() const {
    if (service_.isConnected())
        return lumivo_ui::focusLabel(service_.currentFocus());
    return lumivo_ui::statusBox(service_.connectionState()).label;
}

QColor LumivoControls::boxColor() const {
    if (service_.isConnected())
        return QColor::fromRgba(lumivo_ui::focusBandColor(service_.currentFocus()));
    return QColor::fromRgba(lumivo_ui::statusBox(service_.connectionState()).boxColor);
}

// Both size hints, boxRect() and paintEvent() ask this, so the room kept for the caption and its
// drawing agree.
bool LumivoControls::showsCaption() const { return !responsiveUtilsFor(this).isPhone(); }

namespace {

// "Lumivo" under the box: the display face at the caption size, made legible (the face's
// capitals are half its size: at 12 px they stood 6 px high).
QFont captionFont(const ResponsiveUtils& r) {
    QFont caption = AppFonts::display(r.captionSize());
    caption.setWeight(QFont::Medium);
    return text_fit::legible(caption);
}

// Rounded up, so that a fraction of a pixel does not cost the caption part of its line.
double captionHeight(const ResponsiveUtils& r) {
    return std::ceil(QFontMetricsF(captionFont(r)).height());
}

}  // namespace

// The 4 pixels are 2 above the box and 2 between box and caption, as boxRect() and paintEvent()
// lay them out. With a button height of 40 and a caption of 14 the sum is 26 + 14 + 4 = 44.
QSize LumivoControls::sizeHint() const {
    const ResponsiveUtils r = responsiveUtilsFor(this);
    const double captionH = showsCaption() ? captionHeight(r) : 0;
    return QSize(wholePixels(1.0 * r.buttonWidth()), wholePixels(0.65 * r.buttonHeight() + captionH + 4));
}

// Gives way in width only, down to 0.65 of a button; the height is that of sizeHint().
QSize LumivoControls::minimumSizeHint() const {
    const ResponsiveUtils r = responsiveUtilsFor(this);
    const double captionH = showsCaption() ? captionHeight(r) : 0;
    return QSize(wholePixels(0.65 * r.buttonWidth()), wholePixels(0.65 * r.buttonHeight() + captionH + 4));
}

QRectF LumivoControls::boxRect() const {
    const ResponsiveUtils r = responsiveUtilsFor(this);
    const double captionH = showsCaption() ? captionHeight(r) : 0;
    // With a button width of 80 the box is 52 to 96 wide: a widget of 150 gets 96, centred at x =
    // 27. In a widget of 40 the lower bound of 52 would stick out, so the width is cut again below
    // to 38, at x = 1.
    const double w = std::clamp<double>(width() - 4, 0.65 * r.buttonWidth(), 1.2 * r.buttonWidth());
    // A toolbar lower than the box and its caption ask gives the box less height: the caption
    // keeps the line it needs to be read.
    const double h = std::max(0.5 * r.buttonHeight(), height() - captionH - 4);
    return QRectF((width() - std::min<double>(w, width() - 2)) / 2, 2, std::min<double>(w, width() - 2), h);
}

void LumivoControls::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ResponsiveUtils r = responsiveUtilsFor(this);
    QRectF box = boxRect();
    const bool connected = service_.isConnected();
    const lumivo_ui::StatusBox status = lumivo_ui::statusBox(service_.connectionState());
    const bool pulsing = !connected && status.pulsing;
    const double pulse = pulsing ? pulse_.currentValue().toDouble() : 1.0;
    // Box and contents fade together, and the box shrinks a little about its centre: at a pulse of
    // 0.7 the opacity is 0.7 and the scale 0.985.
    if (pulsing) {
        p.setOpacity(pulse);
        const double s = 0.95 + 0.05 * pulse;
        const QPointF c = box.center();
        box = QRectF(c.x() - box.width() * s / 2, c.y() - box.height() * s / 2, box.width() * s, box.height() * s);
    }
    const QColor fill = boxColor();
    QColor border = fill;
    border.setAlphaF(0.8);
    QPainterPath path;
    path.addRoundedRect(box, 6, 6);
    p.fillPath(path, fill);
    // Drawn over the fill with the same colour at alpha 0.8, and thicker while pulsing.
    p.setPen(QPen(border, pulsing ? 2 : 1));
    p.drawPath(path);

    QString label = boxLabel();
    // Connected, the box takes the focus band's colour: white where white reads on it, the dark
    // text colour on the lighter bands (white was 2.8:1 on the green).
    QColor labelColor = connected ? QColor::fromRgba(textOn(fill.rgba()))
                                  : QColor::fromRgba(status.labelColor);
    // Sized by the box at rest: the pulse shrinks the box, never the label below a legible size.
    const double restHeight = boxRect().height();
    QFont font = AppFonts::display(std::max(8.0, restHeight * 0.5));
    font.setBold(true);
    font = text_fit::legible(font);
    // The floor for the shrinking below. It has the label's face and weight and passes the same
    // legibility step, so the two pixel sizes can be compared.
    QFont least = AppFonts::display(8.0);
    least.setBold(true);
    const int leastPixels = text_fit::legible(least).pixelSize();
    const QFont small = AppFonts::display(std::max(7.0, box.height() * 0.4));
    // An empty string stands for no blinks to show: it makes the icon size 0, which leaves out
    // both the eye and the number.
    const QString blinks = connected && service_.blinkCount() > 0 ? QString::number(service_.blinkCount()) : QString();
    const double iconSize = blinks.isEmpty() ? 0 : box.height() * 0.4;
    // The ring needs a box that is not connected and the blinks a connected one, so the two do not
    // appear together.
    const double ringSize = pulsing ? box.height() * 0.35 : 0;
    // Scaled down to fit on one line.
    const auto contentWidth = [&] {
        // The font is captured by reference, so each call measures the size the loop has reached.
        // A label of 50 with a ring of 14 takes 50 + 14 + 4 = 68. With blinks, the last 4 is the
        // gap between label and eye.
        return QFontMetricsF(font).horizontalAdvance(label) + (ringSize > 0 ? ringSize + 4 : 0) +
               (iconSize > 0 ? iconSize + 2 + QFontMetricsF(small).horizontalAdvance(blinks) + 4 : 0);
    };
    // Leaves 4 pixels free on each side. The second condition ends the loop at the least legible
    // size, even if the text is still too wide.
    while (contentWidth() > box.width() - 8 && font.pixelSize() > leastPixels)
        font.setPixelSize(font.pixelSize() - 1);
    // Measured again after the shrinking. From here x moves right past each part drawn, so the
    // parts must be drawn in the order ring, label, eye, number.
    double x = box.center().x() - contentWidth() / 2;
    const double cy = box.center().y();
    if (ringSize > 0) {
        p.setPen(QPen(labelColor, 1.5));
        // Qt counts arc angles in sixteenths of a degree. As the pulse falls from 1.0 to 0.7 the
        // start goes from 360 to about 252 degrees, and the open quarter of the ring turns with
        // it.
        const int startAngle = static_cast<int>(pulse * 360 * 16);
        p.drawArc(QRectF(x, cy - ringSize / 2, ringSize, ringSize), startAngle, 270 * 16);
        x += ringSize + 4;
    }
    const QFontMetricsF fm(font);
    p.setFont(font);
    p.setPen(labelColor);
    p.drawText(QPointF(x, cy - fm.height() / 2 + fm.ascent()), label);
    x += fm.horizontalAdvance(label) + 4;
    if (iconSize > 0) {
        QColor faded = labelColor;
        faded.setAlphaF(0.8);
        const QFont icon = AppFonts::icons(iconSize);
        const QFontMetricsF im(icon);
        p.setFont(icon);
        p.setPen(faded);
        p.drawText(QPointF(x, cy - im.height() / 2 + im.ascent()), glyph(FocusIcons::kVisibility));
        x += iconSize + 2;
        const QFontMetricsF sm(small);
        p.setFont(small);
        p.drawText(QPointF(x, cy - sm.height() / 2 + sm.ascent()), blinks);
    }
    // Ends the pulse's fading here, so that the caption stays at full strength.
    p.setOpacity(1);
    if (showsCaption()) {
        const QFont caption = captionFont(r);
        // A toolbar lower than even the smaller box and the caption's line leaves the caption
        // less room: it shrinks to what is left below the box rather than hang out of the bar.
        const QString name = QStringLiteral("Lumivo");
        // Measured from the box at rest and not from the shrunken one, so the caption does not
        // move with the pulse.
        const QRectF below(0, boxRect().bottom() + 2, width(), height() - boxRect().bottom() - 2);
        p.setFont(text_fit::fitted(caption, name, below.size()));
        p.setPen(Qt::white);
        p.drawText(below, Qt::AlignHCenter | Qt::AlignTop, name);
    }
}

void LumivoControls::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // Clears the mark of an earlier long press, without which the next tap would be ignored.
    longPressed_ = false;
    longPress_.start();
}

void LumivoControls::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // A release before 500 ms cancels the long press. The tap counts only if the pointer is still
    // over the widget, so a press can be taken back by dragging away.
    longPress_.stop();
    if (!longPressed_ && rect().contains(event->position().toPoint()))
        handleTap();
}

void LumivoControls::handleTap() {
    switch (lumivo_ui::tapAction(service_.connectionState())) {
    case lumivo_ui::TapAction::connectedMenu:
        showConnectedMenu();
        break;
    case lumivo_ui::TapAction::scanDialog:
        // dialog_ also holds the disconnect question, so no scan dialog opens while either of them
        // is visible.
        if (dialog_ && dialog_->isVisible())
            return;
        dialog_ = LumivoScanDialog::show(service_, this, [this](bool connected) {
            if (connected && callbacks_.onConnected)
                callbacks_.onConnected();
        });
        break;
    case lumivo_ui::TapAction::none:
        break;
    }
}

void LumivoControls::showConnectedMenu() {
    // popup() returns at once, so the menu must outlive this call: it lives on the heap and
    // deletes itself on closing, which also clears the guarded pointer menu_.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(AppFonts::glyphIcon(FocusIcons::kVisibility, 20, QColor::fromRgba(lumivo_ui::kBlue)),
                    QStringLiteral("Toggle Focus Widget"), this, [this] {
                        if (callbacks_.onToggleOverlay)
                            callbacks_.onToggleOverlay();
                    });
    menu->addAction(AppFonts::glyphIcon(FocusIcons::kBluetoothDisabled, 20, QColor::fromRgba(lumivo_ui::kRed)),
                    QStringLiteral("Disconnect"), this, [this] { disconnectHeadband(); });
    menu_ = menu;
    // Opens at the lower left corner of the controls, below the box and its caption.
    menu->popup(mapToGlobal(QPoint(0, height())));
}

void LumivoControls::handleLongPress() {
    // Without a connection a long press does nothing, and its release is no tap either, as the
    // flag is already set.
    if (service_.isConnected())
        showDisconnectConfirmation();
}

void LumivoControls::showDisconnectConfirmation() {
    auto* dialog = new QDialog(window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("lumivoDisconnectDialog"));
    dialog->setWindowTitle(QStringLiteral("Disconnect Lumivo?"));
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 20, 20, 16);
    column->addWidget(layerDialogTitle(QStringLiteral("Disconnect Lumivo?"), dialog));
    // Focus and blink count are read once here; the text does not follow later changes while the
    // dialog is open.
    column->addWidget(plainLabel(lumivo_ui::disconnectConfirmation(service_.currentFocus(), service_.blinkCount()), dialog));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* cancel = layerDialogButton(QStringLiteral("Cancel"), false, dialog);
    // Within this function the name hides QObject::disconnect().
    auto* disconnect = layerDialogButton(QStringLiteral("Disconnect"), true, dialog);
    disconnect->setStyleSheet(QStringLiteral(
        "QPushButton { background: #D32F2F; color: white; border: none; border-radius: 4px;"
        " padding: 6px 16px; font-weight: 600; }"));
    row->addWidget(cancel);
    row->addWidget(disconnect);
    column->addLayout(row);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // The dialog is a child of the window, not of these controls, and closing it can run other
    // code first. The guarded pointer turns null if the controls are gone by then.
    QPointer<LumivoControls> self(this);
    connect(disconnect, &QPushButton::clicked, dialog, [dialog, self] {
        dialog->accept();
        if (self)
            self->disconnectHeadband();
    });
    styleAsLayerCard(dialog);
    dialog_ = dialog;
    // A tap outside closes it as "Cancel" does. It goes with these controls.
    openDialogInLayer(dialog, this, true);
}

void LumivoControls::disconnectHeadband() {
    // The callback runs before the service is told to disconnect, so it still finds the service as
    // it was during the connection.
    if (callbacks_.onDisconnect)
        callbacks_.onDisconnect();
    service_.disconnect();
}

// ---- Scan dialog ------------------------------------------------------------------------------

LumivoScanDialog::LumivoScanDialog(LumivoService& service, QWidget* parent)
    : QDialog(parent), service_(service), serviceAlive_(&service) {
    AppFonts::ensureLoaded();
    setObjectName(QStringLiteral("lumivoScanDialog"));
    // The card the window's dialogs are drawn on (it opens in the window's modal layer).
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#lumivoScanDialog { background: white; border-radius: 12px; }"));
    setWindowTitle(QStringLiteral("Lumivo"));
    // Measured on the parent, as the dialog has no laid-out size of its own yet.
    const ResponsiveUtils r = responsiveUtilsFor(parent ? parent : this);
    // A width of 700 gives a dialog of 350, 1000 is held to 400 and 500 is raised to 280. The
    // height works likewise: 600 gives a maximum of 390.
    const double w = std::clamp(0.5 * r.width(), 280.0, 400.0);
    const double h = std::clamp(0.65 * r.height(), 300.0, 520.0);
    setFixedWidth(wholePixels(w));
    setMaximumHeight(wholePixels(h));
    setMinimumHeight(wholePixels(std::min(h, 300.0)));

    auto* column = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    // The Bluetooth mark in blue on a round blue tint.
    auto* headerIcon = iconLabel(FocusIcons::kBluetoothSearching, 24, QColor::fromRgba(kScanBlue), this);
    headerIcon->setObjectName(QStringLiteral("scanHeaderIcon"));
    headerIcon->setFixedSize(40, 40);
    // Replaces the style iconLabel() set. The radius of 20 is half the fixed side of 40, which
    // makes the tint a circle.
    headerIcon->setStyleSheet(
        QStringLiteral("color: %1; background: rgba(33, 150, 243, 31); border-radius: 20px;")
            .arg(QColor::fromRgba(kScanBlue).name()));
    header->addWidget(headerIcon);
    auto* titles = new QVBoxLayout;
    auto* title = plainLabel(QStringLiteral("Lumivo"), this);
    QFont titleFont = AppFonts::display(r.subtitleSize());
    titleFont.setBold(true);
    title->setFont(titleFont);
    titles->addWidget(title);
    titles->addWidget(plainLabel(QStringLiteral("Focus Tracker"), this, QStringLiteral("color: #616161;")));
    header->addLayout(titles, 1);
    close_ = new QPushButton(this);
    AppFonts::setGlyph(close_, FocusIcons::kClose, 20);
    close_->setFlat(true);
    close_->setToolTip(QStringLiteral("Close"));
    header->addWidget(close_);
    column->addLayout(header);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    // rebuildBody() refills only this widget; the header and its close button stay as long as the
    // dialog does.
    body_ = new QWidget(this);
    bodyLayout_ = new QVBoxLayout(body_);
    column->addWidget(body_, 1);
    connect(close_, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });

    pulse_.setDuration(1500);
    pulse_.setStartValue(0.0);
    pulse_.setEndValue(1.0);
    pulse_.setLoopCount(-1);
    // The circle exists only while a scan is shown, so a tick between scans finds null and does
    // nothing.
    connect(&pulse_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        if (indicator_)
            indicator_->setStyleSheet(scanCircleStyle(v.toDouble(), indicator_->width()));
    });
    pulse_.start();
    connect(&service_, &LumivoService::connectionStateChanged, this, [this](LumivoConnectionState state) {
        // A connection closes the dialog only if it was asked for here, through chooseDevice().
        // The flag is cleared first, and the return skips a rebuild of a body that is closing.
        if (isConnecting_ && state == LumivoConnectionState::connected) {
            isConnecting_ = false;
            done(QDialog::Accepted);
            return;
        }
        // A failed or lost connection ends the attempt, and the rebuild below enables the device
        // lines again.
        if (state == LumivoConnectionState::error || state == LumivoConnectionState::disconnected)
            isConnecting_ = false;
        rebuildBody();
    });
    // Headbands show as they are found, not only at the next change of state.
    connect(&service_, &LumivoService::foundDevicesChanged, this, [this] { rebuildBody(); });
    // Built before the scan starts, so the dialog has a body even if startScan() leads to no
    // signal. The signals are already connected, so what the scan reports is shown.
    rebuildBody();
    startScan();
}

LumivoScanDialog::~LumivoScanDialog() {
    pulse_.stop();
    // A dialog that goes without an answer (with the widget that opened it) leaves no scan of its
    // own running either. After done() the scan running, if any, is a later dialog's.
    if (!finished_ && serviceAlive_) {
        // Cut off first: stopping the scan may signal a change of state, which would rebuild the
        // body of a dialog being destroyed.
        disconnect(serviceAlive_, nullptr, this, nullptr);
        if (serviceAlive_->isScanning())
            serviceAlive_->stopScan();
    }
}

LumivoScanDialog* LumivoScanDialog::show(LumivoService& service, QWidget* parent,
                                         std::function<void(bool)> onResult) {
    auto* dialog = new LumivoScanDialog(service, parent);
    // Connected before the dialog opens, so that no answer is missed. A dialog destroyed without
    // done() emits no finished(), and onResult is then not called.
    connect(dialog, &QDialog::finished, dialog, [onResult = std::move(onResult)](int result) {
        if (onResult)
            onResult(result == QDialog::Accepted);
    });
    // Over the dimmed window as every other dialog; a tap outside does not close it.
    openDialogInLayer(dialog, parent, false);
    return dialog;
}

void LumivoScanDialog::done(int result) {
    // accept() and reject() end here too. The mark keeps the destructor from stopping a scan
    // again, and the scan is stopped before QDialog::done() tells the caller the result.
    finished_ = true;
    pulse_.stop();
    if (service_.isScanning())
        service_.stopScan();
    QDialog::done(result);
}

void LumivoScanDialog::startScan() { service_.startScan(); }

void LumivoScanDialog::chooseDevice(const LumivoDevice& device) {
    if (service_.isScanning())
        service_.stopScan();
    // Set only after the scan was stopped: a change to disconnected caused by the stop would clear
    // it again.
    isConnecting_ = true;
    service_.connectToDevice(device);
    // connectToDevice() may report its outcome before it returns. The state handler has then
    // cleared the flag and dealt with the body, and there is nothing to redraw.
    if (isConnecting_)
        rebuildBody();
}

std::vector<QPushButton*> LumivoScanDialog::deviceButtons() const {
    std::vector<QPushButton*> out;
    // Found by object name, which rebuildBody() takes away from the lines it replaces.
    for (QPushButton* b : body_->findChildren<QPushButton*>(QStringLiteral("lumivoDevice")))
        out.push_back(b);
    return out;
}

QString LumivoScanDialog::bodyText() const {
    QStringList texts;
    // Labels in the icon font are left out, as their text is a glyph. If the icon family has no
    // name, no label is left out.
    for (QLabel* l : body_->findChildren<QLabel*>())
        if (l->font().family() != AppFonts::iconFamily() || AppFonts::iconFamily().isEmpty())
            texts << l->text();
    for (QPushButton* b : body_->findChildren<QPushButton*>())
        texts << b->text();
    return texts.join('\n');
}

void LumivoScanDialog::rebuildBody() {
    // Cleared first, so that the pulse and the button getters do not hand on a widget that is
    // about to be deleted.
    indicator_ = nullptr;
    scanAgain_ = nullptr;
    stopScan_ = nullptr;
    cancel_ = nullptr;
    // The old body goes at once from view; a button being clicked is deleted only later.
    const auto drop = [](QWidget* w) {
        w->hide();
        w->deleteLater();
    };
    // takeAt() hands over the item but not its widget, so the two are disposed of separately. One
    // level of nesting is enough: the row of actions is the only layout inside, and it holds only
    // buttons and a stretch.
    while (QLayoutItem* item = bodyLayout_->takeAt(0)) {
        if (QWidget* w = item->widget())
            drop(w);
        if (QLayout* l = item->layout()) {
            while (QLayoutItem* inner = l->takeAt(0)) {
                if (QWidget* w = inner->widget())
                    drop(w);
                delete inner;
            }
        }
        delete item;
    }
    // Done before the new widgets are made, so only the old ones lose their names.
    for (QObject* child : body_->children())
        if (auto* w = qobject_cast<QWidget*>(child))
            w->setObjectName(QString());  // on their way out: not found by tests any more
    const ResponsiveUtils r = responsiveUtilsFor(parentWidget() ? parentWidget() : this);
    const bool scanning = service_.isScanning();
    const auto& found = service_.foundDevices();
    if (scanning) {
        // A tenth of the width, within 44 to 60: a width of 500 gives a circle of 50 with a glyph
        // of 25.
        const int d = wholePixels(std::clamp(0.1 * r.width(), 44.0, 60.0));
        // Blue 800: the status blue is too faint on the dialog's light page.
        indicator_ = iconLabel(FocusIcons::kBluetoothSearching, d / 2, QColor::fromRgba(kScanBlue), body_);
        indicator_->setObjectName(QStringLiteral("scanIndicator"));
        indicator_->setFixedSize(d, d);
        // Drawn at once at the pulse's present value: the pulse only restyles it on its ticks.
        const QVariant now = pulse_.currentValue();
        indicator_->setStyleSheet(scanCircleStyle(now.isValid() ? now.toDouble() : 0.0, d));
        bodyLayout_->addWidget(indicator_, 0, Qt::AlignHCenter);
        auto* text = plainLabel(QStringLiteral("Scanning for Lumivo devices..."), body_);
        text->setAlignment(Qt::AlignCenter);
        bodyLayout_->addWidget(text);
        if (!found.empty()) {
            auto* count = plainLabel(QString::number(found.size()) + " device(s) found", body_,
                                     QStringLiteral("color: #1565C0;"));
            count->setAlignment(Qt::AlignCenter);
            bodyLayout_->addWidget(count);
        }
    }
    // The lines appear during a scan and after it; the "none found" text has to wait until the
    // scan is over.
    if (!found.empty()) {
        for (const LumivoDevice& device : found) {
            auto* line = new QPushButton(body_);
            line->setObjectName(QStringLiteral("lumivoDevice"));
            // Green 800: the status green is too faint on the dialog's light buttons.
            line->setIcon(AppFonts::glyphIcon(FocusIcons::kHeadset, 20, QColor(0xFF2E7D32)));
            line->setText(buttonText(QString::fromStdString(device.name)));
            line->setStyleSheet(QStringLiteral("text-align: left; padding: 6px;"));
            // Disabled during an attempt, so that a second headband cannot be chosen meanwhile.
            line->setEnabled(!isConnecting_);
            // The device is captured by value, as the service's list may change before the click.
            connect(line, &QPushButton::clicked, this, [this, device] { chooseDevice(device); });
            bodyLayout_->addWidget(line);
        }
    } else if (!scanning) {
        bodyLayout_->addWidget(iconLabel(FocusIcons::kBluetoothDisabled, 40, Qt::gray, body_), 0, Qt::AlignHCenter);
        auto* none = plainLabel(QStringLiteral("No Lumivo devices found"), body_);
        none->setAlignment(Qt::AlignCenter);
        bodyLayout_->addWidget(none);
        auto* hint = plainLabel(QStringLiteral("Make sure your device is powered on\nand in range"), body_,
                                QStringLiteral("color: grey;"));
        hint->setAlignment(Qt::AlignCenter);
        bodyLayout_->addWidget(hint);
    }
    if (isConnecting_) {
        auto* connecting = plainLabel(QStringLiteral("Connecting..."), body_, QStringLiteral("color: #2196F3;"));
        connecting->setAlignment(Qt::AlignCenter);
        bodyLayout_->addWidget(connecting);
    }
    bodyLayout_->addStretch(1);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    // One of the two buttons is made each time; the getter of the other returns null.
    if (scanning) {
        stopScan_ = new QPushButton(QStringLiteral("Stop Scan"), body_);
        connect(stopScan_, &QPushButton::clicked, this, [this] { service_.stopScan(); });
        actions->addWidget(stopScan_);
    } else {
        scanAgain_ = new QPushButton(AppFonts::glyphIcon(FocusIcons::kRefresh, 18, Qt::white),
                                     QStringLiteral("Scan Again"), body_);
        // No new scan can be started from here while a connection is being made.
        scanAgain_->setEnabled(!isConnecting_);
        connect(scanAgain_, &QPushButton::clicked, this, [this] { startScan(); });
        actions->addWidget(scanAgain_);
    }
    cancel_ = new QPushButton(QStringLiteral("Cancel"), body_);
    connect(cancel_, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    actions->addWidget(cancel_);
    bodyLayout_->addLayout(actions);
}

}  // namespace korvex
