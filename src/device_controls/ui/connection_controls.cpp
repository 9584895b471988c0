#include "device_controls/ui/connection_controls.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <cmath>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/clock.h"
#include "device_controls/ui/panel_kit.h"
#include "ui/app_fonts.h"
#include "ui/material_icons.h"
#include "ui/responsive.h"
#include "ui/text_fit.h"
#include "ui/transient_message.h"

namespace korvex::device_controls {

// How the box is drawn: at the pulse's opacity and scale (about its centre), over a soft shadow
// that darkens while the box is active. Box and shadow are faded together, as one picture, so the
// shadow never shows through the box. Still an opacity effect: whatever reads a widget's fade
// reads the box's.
class StatusBoxEffect : public QGraphicsOpacityEffect {
public:
    // How far the shadow falls below the box, and how far its soft edge reaches around it.
    static constexpr int kDrop = 2;
    static constexpr int kBlur = 4;
    // The shadow's darkness next to the box, at rest and while the box is active.
    static constexpr double kResting = 0.22;
    static constexpr double kActive = 0.45;

    // Solid at rest (an opacity effect starts at 0.7).
    explicit StatusBoxEffect(QObject* parent) : QGraphicsOpacityEffect(parent) { setOpacity(1.0); }

    void setScale(double scale) {
        if (scale == scale_)
            return;
        scale_ = scale;
        update();
    }
    void setActive(bool active) {
        if (active == active_)
            return;
        active_ = active;
        update();
    }

protected:
    QRectF boundingRectFor(const QRectF& rect) const override {
        return rect.united(rect.translated(0, kDrop).adjusted(-kBlur, -kBlur, kBlur, kBlur));
    }

    void draw(QPainter* painter) override {
        QPoint offset;
        const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, NoPad);
        if (source.isNull())
            return;
        const qreal ratio = source.devicePixelRatio();
        const QRectF box(QPointF(offset), QSizeF(source.size()) / ratio);
        const QRectF whole = boundingRectFor(box);
        // The shadow and the box, unfaded and unscaled.
        QPixmap layer((whole.size() * ratio).toSize());
        layer.setDevicePixelRatio(ratio);
        layer.fill(Qt::transparent);
        {
            QPainter p(&layer);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(-whole.topLeft());
            // Rings of the box's outline laid over each other: darkest next to the box, fading
            // out over kBlur pixels.
            const double strength = active_ ? kActive : kResting;
            const double each = 1.0 - std::pow(1.0 - strength, 1.0 / kBlur);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromRgbF(0, 0, 0, static_cast<float>(each)));
            const QRectF fall = box.translated(0, kDrop);
            for (int i = kBlur; i >= 1; --i)
                p.drawRoundedRect(fall.adjusted(-i, -i, i, i), kBoxRadius + i, kBoxRadius + i);
            p.drawPixmap(box.topLeft(), source);
        }
        painter->save();
        painter->setOpacity(painter->opacity() * opacity());
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        const QPointF centre = box.center();
        painter->translate(centre);
        painter->scale(scale_, scale_);
        painter->translate(-centre);
        painter->drawPixmap(whole.topLeft(), layer);
        painter->restore();
    }

private:
    static constexpr double kBoxRadius = 6;  // the box's own corners
    double scale_ = 1.0;
    bool active_ = false;
};

namespace {
// The side of the status box's data dot.
constexpr int kStatusDotSide = 8;

long long nowMs() {
    return Clock::nowLocal().millisecondsSinceEpoch();
}

// The settings panel's layer: the window dimmed and blocked like any modal layer, with the panel
// hung below the bars at the box's end of the window rather than centred, so it reads as the
// box's own panel.
class SettingsPanelLayer : public ModalOverlay {
public:
    SettingsPanelLayer(QWidget* host, std::function<QRect(const QSize&)> place)
        : ModalOverlay(host, true), place_(std::move(place)) {
        setObjectName(QStringLiteral("connectionSettingsLayer"));
    }

protected:
    QRect panelGeometry() const override { return place_(size()); }
    void resizeEvent(QResizeEvent* event) override {
        ModalOverlay::resizeEvent(event);
        // The layer follows the window before the window lays out the bars and the box the
        // panel hangs from: place it again once they stand where the new size puts them.
        placePanelLater();
    }

private:
    std::function<QRect(const QSize&)> place_;
};
// A small ring turning while a connection attempt runs.
class ProgressRing : public QWidget {
public:
    explicit ProgressRing(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("statusRing"));
        setFixedSize(12, 12);
        // A child, so that whoever looks for the screen's running animations finds it.
        spin_.setParent(this);
        spin_.setStartValue(0.0);
        spin_.setEndValue(360.0);
        spin_.setDuration(1000);
        spin_.setLoopCount(-1);
        QObject::connect(&spin_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            angle_ = v.toDouble();
            update();
        });
    }
    void setColour(const QColor& colour) {
        if (colour_ == colour)
            return;
        colour_ = colour;
        update();
    }

protected:
    void showEvent(QShowEvent*) override { spin_.start(); }
    void hideEvent(QHideEvent*) override { spin_.stop(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(colour_, 2, Qt::SolidLine, Qt::RoundCap));
        // Three quarters of a circle, turned by the animation (Qt's angles are 1/16 degrees,
        // counter-clockwise).
        p.drawArc(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), static_cast<int>(-angle_ * 16),
                  270 * 16);
    }

private:
    QVariantAnimation spin_;
    double angle_ = 0;
    QColor colour_ = Qt::white;
};
}  // namespace

ConnectionControls::ConnectionControls(SettingsService settings, AddressPlan plan, Inputs inputs,
                                       QWidget* parent)
    : QFrame(parent),
      settings_(std::move(settings)),
      plan_(std::move(plan)),
      inputs_(std::move(inputs)) {
    setObjectName(QStringLiteral("connectionControls"));
    auto* column = new QVBoxLayout(this);
    // Room for the box's shadow around it.
    constexpr int blur = StatusBoxEffect::kBlur, drop = StatusBoxEffect::kDrop;
    column->setContentsMargins(blur, blur - drop, blur, blur + drop);
    box_ = new QFrame(this);
    box_->setObjectName(QStringLiteral("statusBox"));
    auto* row = new QHBoxLayout(box_);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);
    // A small disc in the text's colour (refreshBox), not a text character.
    dot_ = new QLabel(box_);
    dot_->setObjectName(QStringLiteral("statusDot"));
    dot_->setFixedSize(kStatusDotSide, kStatusDotSide);
    row->addWidget(dot_, 0, Qt::AlignVCenter);
    ring_ = new ProgressRing(box_);
    ring_->hide();
    row->addWidget(ring_, 0, Qt::AlignVCenter);
    status_ = plainLabel({}, box_);
    status_->setObjectName(QStringLiteral("statusText"));
    status_->setFont(AppFonts::display(16));
    status_->setAlignment(Qt::AlignCenter);
    // The label takes the width the box gives it; its text shrinks to fit (a long target name).
    status_->setMinimumWidth(1);
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    status_->installEventFilter(this);
    row->addWidget(status_, 1);
    look_ = new StatusBoxEffect(box_);
    box_->setGraphicsEffect(look_);
    // As wide as the column lets it, up to its widest (the layout centres it then).
    column->addWidget(box_);
    caption_ = plainLabel(QStringLiteral("Target Status"), this,
                          QStringLiteral("color: #D1D5DB; font-size: 11px;"));
    caption_->setAlignment(Qt::AlignCenter);
    column->addWidget(caption_);

    panel_ = new QFrame(this);
    panel_->setObjectName(QStringLiteral("connectionSettingsPanel"));
    panel_->setStyleSheet(
        QStringLiteral("#connectionSettingsPanel { background: white; border-radius: 8px; }"));
    // White in either theme, as the other panels over the scoring screen are: its texts and
    // fields take dark colours of their own rather than the screen's light ones.
    QPalette light = panel_->palette();
    light.setColor(QPalette::Window, Qt::white);
    light.setColor(QPalette::WindowText, QColor(0x37, 0x41, 0x51));
    light.setColor(QPalette::Base, QColor(0xF3, 0xF4, 0xF6));
    light.setColor(QPalette::Text, QColor(0x11, 0x18, 0x27));
    light.setColor(QPalette::PlaceholderText, QColor(0x6B, 0x72, 0x80));
    light.setColor(QPalette::Button, QColor(0xE5, 0xE7, 0xEB));
    light.setColor(QPalette::ButtonText, QColor(0x37, 0x41, 0x51));
    panel_->setPalette(light);
    auto* form = new QVBoxLayout(panel_);
    auto* header = new QHBoxLayout;
    header->addWidget(plainLabel(QStringLiteral("Connection Settings"), panel_,
                                 QStringLiteral("font-weight: bold;")),
                      1);
    auto* close = textButton(QString(), QColor(0x6B, 0x72, 0x80), panel_);
    AppFonts::setGlyph(close, MaterialIcons::kClose, 22);
    close->setToolTip(QStringLiteral("Close"));
    connect(close, &QPushButton::clicked, this, &ConnectionControls::toggleSettingsPanel);
    header->addWidget(close);
    form->addLayout(header);
    form->addWidget(plainLabel(QStringLiteral("IP Address"), panel_));
    address_ = new QLineEdit(QString::fromStdString(inputs_.host), panel_);
    address_->setObjectName(QStringLiteral("addressField"));
    address_->setPlaceholderText(QString::fromStdString(plan_.targetAccessPointAddress));
    form->addWidget(address_);
    form->addWidget(plainLabel(QStringLiteral("Port"), panel_));
    port_ = new QLineEdit(QString::number(inputs_.port), panel_);
    port_->setObjectName(QStringLiteral("portField"));
    port_->setPlaceholderText(QString::number(kDefaultTargetPort));
    port_->setInputMethodHints(Qt::ImhDigitsOnly);
    form->addWidget(port_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* reset = textButton(QStringLiteral("Reset to Default"), QColor(0x37, 0x41, 0x51), panel_);
    connect(reset, &QPushButton::clicked, this, &ConnectionControls::resetToDefaultSettings);
    auto* apply =
        filledButton(QStringLiteral("Apply"), QColor(0x37, 0x41, 0x51), Qt::white, panel_);
    connect(apply, &QPushButton::clicked, this, &ConnectionControls::applySettings);
    buttons->addWidget(reset);
    buttons->addWidget(apply);
    form->addLayout(buttons);
    panel_->setFixedWidth(300);
    panel_->setAutoFillBackground(true);
    panel_->hide();
    // Presses on the panel's labels and blank surface reach the panel; its fields and buttons
    // keep theirs.
    panel_->installEventFilter(this);

    // The pulse: 1.0 down to 0.7 and back, without end, while the box is active. A child, so
    // that whoever looks for the screen's running animations finds it.
    pulse_.setParent(this);
    pulse_.setObjectName(QStringLiteral("statusPulse"));
    pulse_.setStartValue(1.0);
    pulse_.setKeyValueAt(0.5, 0.7);
    pulse_.setEndValue(1.0);
    pulse_.setDuration(800);
    pulse_.setEasingCurve(QEasingCurve::InOutQuad);
    pulse_.setLoopCount(-1);
    connect(&pulse_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { showPulse(v.toDouble()); });

    pressTimer_.setSingleShot(true);
    pressTimer_.setInterval(500);
    connect(&pressTimer_, &QTimer::timeout, this, &ConnectionControls::longPressRecognised);
    refreshBox();
}

ConnectionControls::~ConnectionControls() {
    // The layer stands over the window, not inside this box: it goes with the box, and the
    // panel with it.
    if (panelOverlay_) {
        panelOverlay_->disconnect(this);
        panelOverlay_->closeOverlay();
    }
}

void ConnectionControls::setInputs(const Inputs& inputs) {
    const bool wasActive = isBoxActive(inputs_.isConnecting, inputs_.isReceivingData);
    const bool active = isBoxActive(inputs.isConnecting, inputs.isReceivingData);
    // A field whose input did not change keeps what the user typed.
    if (inputs.host != inputs_.host)
        address_->setText(QString::fromStdString(inputs.host));
    if (inputs.port != inputs_.port)
        port_->setText(QString::number(inputs.port));
    inputs_ = inputs;
    if (!wasActive && active)
        pulse_.start();
    if (wasActive && !active) {
        pulse_.stop();
        showPulse(1.0);
    }
    refreshBox();
}

void ConnectionControls::setTargetName(const std::optional<std::string>& name) {
    inputs_.targetName = name;
    refreshBox();
}

void ConnectionControls::refreshBox() {
    const StatusBox box = statusBox(inputs_.isConnecting, inputs_.isConnected, inputs_.targetName,
                                    inputs_.isVerified, inputs_.isReconnecting);
    status_->setText(box.text);
    const QColor background = QColor::fromRgba(box.background);
    const bool active = box.animated && isBoxActive(inputs_.isConnecting, inputs_.isReceivingData);
    box_->setStyleSheet(
        QStringLiteral("#statusBox { background: %1; border: %2px solid %3; border-radius: 6px; }"
                       "#statusText { color: %4; font-weight: bold; }"
                       " #statusDot { background: %4; border-radius: %5px; }")
            .arg(css(background))
            .arg(active ? 2 : 1)
            .arg(tint(background, 0.8), css(QColor::fromRgba(box.textColor)))
            .arg(kStatusDotSide / 2));
    // Data arriving: a dot; else a connection attempt under way: the turning ring.
    dot_->setVisible(box.animated && inputs_.isReceivingData);
    ring_->setVisible(box.animated && !inputs_.isReceivingData && inputs_.isConnecting);
    static_cast<ProgressRing*>(ring_)->setColour(QColor::fromRgba(box.textColor));
    look_->setActive(active);
    if (!box.animated && isPulsing()) {
        pulse_.stop();
        showPulse(1.0);
    }
    refreshSizes();
    fitStatus();
}

void ConnectionControls::showPulse(double value) {
    look_->setOpacity(value);
    look_->setScale(0.95 + 0.05 * value);
}

void ConnectionControls::refreshSizes() {
    const QWidget* w = window();
    caption_->setVisible(std::min(w->width(), w->height()) >= 600);
    // Between 1.3 and 2.5 button heights wide, at least 0.45 of one high.
    const double button = responsiveUtilsFor(this).buttonHeight();
    const int least = static_cast<int>(std::lround(1.3 * button));
    const int most = static_cast<int>(std::lround(2.5 * button));
    const int high = static_cast<int>(std::lround(0.45 * button));
    if (box_->minimumWidth() != least || box_->maximumWidth() != most) {
        box_->setMinimumWidth(least);
        box_->setMaximumWidth(most);
    }
    if (box_->minimumHeight() != high)
        box_->setMinimumHeight(high);
}

void ConnectionControls::fitStatus() {
    QFont font = AppFonts::display(16);
    font.setBold(true);
    // Only the width binds: the box grows to the line's height.
    const QSizeF room(status_->contentsRect().width(), 1000);
    if (room.width() > 1)
        font = text_fit::fitted(font, status_->text(), room);
    if (status_->font() != font)
        status_->setFont(font);
}

void ConnectionControls::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    refreshSizes();
}

void ConnectionControls::mousePressEvent(QMouseEvent* event) {
    event->accept();
    click_.press(*event);
    // The left button alone taps or holds, as on a button.
    if (event->button() != Qt::LeftButton)
        return;
    pressRecognised_ = false;
    if (box_->geometry().contains(event->position().toPoint()))
        pressTimer_.start();
}

void ConnectionControls::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    pressTimer_.stop();
    const bool tapped = click_.release(*event, rect()) && !pressRecognised_;
    if (pressRecognised_)
        longPressEnded();
    pressRecognised_ = false;
    if (tapped && onTap)
        onTap();
}

bool ConnectionControls::eventFilter(QObject* watched, QEvent* event) {
    if (watched == status_ && event->type() == QEvent::Resize) {
        fitStatus();
        return QFrame::eventFilter(watched, event);
    }
    if (watched == panel_) {
        if (event->type() == QEvent::MouseButtonPress) {
            panelClick_.feed(*event, panel_->rect());
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            if (panelClick_.feed(*event, panel_->rect()) && onTap)
                onTap();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void ConnectionControls::longPressRecognised() {
    pressRecognised_ = true;
    gate_.pressRecognised(nowMs());
    qDebug().noquote() << "Target name bar long press started at:" << gate_.startMs();
}

void ConnectionControls::longPressEnded() {
    const long long now = nowMs();
    const long long held = gate_.heldMs(now);
    qDebug().noquote()
        << QStringLiteral("Target name bar long press ended. Duration: %1 ms").arg(held);
    if (!gate_.opens(now)) {
        qDebug().noquote() << QStringLiteral(
                                  "Long press too short (%1ms). Need %2ms for admin access")
                                  .arg(held)
                                  .arg(kAdminHoldMs);
        return;
    }
    qDebug().noquote() << "10-second threshold reached, opening admin settings";
    showPasswordDialog();
}

void ConnectionControls::showPasswordDialog() {
    auto* dialog = new QFrame;
    dialog->setObjectName(QStringLiteral("connectionSettingsAccess"));
    auto* column = new QVBoxLayout(dialog);
    column->addWidget(plainLabel(QStringLiteral("Connection Settings Access"), dialog,
                                 QStringLiteral("font-weight: bold;")));
    auto* field = new QLineEdit(dialog);
    field->setObjectName(QStringLiteral("passwordField"));
    field->setEchoMode(QLineEdit::Password);
    field->setPlaceholderText(QStringLiteral("Password"));
    field->setFocusPolicy(Qt::ClickFocus);
    column->addWidget(field);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* cancel = textButton(QStringLiteral("Cancel"), Qt::gray, dialog);
    auto* access = textButton(QStringLiteral("Access"), QColor(0x37, 0x41, 0x51), dialog);
    access->setObjectName(QStringLiteral("accessButton"));
    row->addWidget(cancel);
    row->addWidget(access);
    column->addLayout(row);
    passwordDialog_ = dialog;
    passwordOverlay_ = openModal(this, dialog, true);
    connect(cancel, &QPushButton::clicked, passwordOverlay_.data(), &ModalOverlay::closeOverlay);
    connect(access, &QPushButton::clicked, this, [this, field] { submitPassword(field->text()); });
}

void ConnectionControls::submitPassword(const QString& entry) {
    const bool accepted = settings_.checkConsolePassword(entry.toStdString());
    if (passwordOverlay_)
        passwordOverlay_->closeOverlay();
    passwordDialog_ = nullptr;
    if (!accepted) {
        showTransientMessage(this, QStringLiteral("Incorrect password"), true);
        return;
    }
    toggleSettingsPanel();
}

void ConnectionControls::toggleSettingsPanel() {
    qDebug().noquote() << "Toggle settings panel called. Current state:" << panelOpen_;
    qDebug().noquote() << (panelOpen_ ? "Closing settings panel" : "Opening settings panel");
    if (panelOpen_)
        closeSettingsPanel();
    else
        openSettingsPanel();
}

void ConnectionControls::openSettingsPanel() {
    panelOpen_ = true;
    auto* layer = new SettingsPanelLayer(
        this, [this](const QSize& size) { return settingsPanelGeometry(size); });
    layer->setPanel(panel_);
    panelOverlay_ = layer;
    // A press outside the panel or Escape closes it, as the close button does.
    connect(layer, &ModalOverlay::dismissRequested, this, &ConnectionControls::closeSettingsPanel);
    // The panel is this box's: it comes back, with what was typed, when its layer goes.
    connect(layer, &ModalOverlay::closed, this, [this] {
        panelOpen_ = false;
        panel_->hide();
        panel_->setParent(this);
    });
    layer->open();
}

void ConnectionControls::closeSettingsPanel() {
    if (panelOverlay_)
        panelOverlay_->closeOverlay();
    panelOpen_ = false;
}

QRect ConnectionControls::settingsPanelGeometry(const QSize& layer) const {
    constexpr int margin = ModalOverlay::kMargin;
    const QWidget* w = window();
    const QRect box(box_->mapTo(w, QPoint()), box_->size());
    int top = box.bottom() + 1;
    if (panelBelow_ && panelBelow_->isVisible() && panelBelow_->window() == w)
        top = std::max(top, panelBelow_->mapTo(w, QPoint(0, panelBelow_->height())).y());
    top += margin;
    // At the window's right end, where the box stands: over the side of the screen with the
    // scores, clear of the target face beside it even on a 4:3 screen.
    const int width = std::min(panel_->width(), layer.width() - 2 * margin);
    const int left = std::max(margin, layer.width() - margin - width);
    const int height =
        std::min(panel_->sizeHint().height(), std::max(0, layer.height() - top - margin));
    return {left, top, std::max(width, 0), height};
}

void ConnectionControls::hideEvent(QHideEvent* event) {
    // A box that leaves the screen (bars collapsed, a page over it) takes its panel along.
    if (!event->spontaneous() && panelOpen_)
        closeSettingsPanel();
    QFrame::hideEvent(event);
}

void ConnectionControls::applySettings() {
    if (const auto entry = entryToApply(address_->text(), port_->text())) {
        if (onSettingsChanged)
            onSettingsChanged(entry->address, entry->port);
    }
    toggleSettingsPanel();
}

void ConnectionControls::resetToDefaultSettings() {
    address_->setText(QString::fromStdString(plan_.targetAccessPointAddress));
    port_->setText(QString::number(kDefaultTargetPort));
    if (onSettingsChanged)
        onSettingsChanged(plan_.targetAccessPointAddress, kDefaultTargetPort);
}

}  // namespace korvex::device_controls
