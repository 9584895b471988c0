/*
 * Draws a speaker button whose icon follows the announcer's state and builds its settings menu
 * anew for each click. The menu's controls start from the current values and are connected only
 * after that, so filling them in triggers no callback. Score, stage, volume and speed changes are
 * written straight into the service and then reported; the on/off switch and the voice are kept in
 * the button's own fields and handed out through the callbacks. In the other direction, the
 * service's signals refresh the icon and the error line.
 */
#include "match/ui/announcement_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <cmath>

#include "match/announcement_service.h"
#include "ui/app_fonts.h"
#include "ui/material_icons.h"
#include "ui/unticked_box.h"

namespace korvex {

namespace {

constexpr int kRowHeight = 48;
// Grey 400, the "off" speaker: grey 500 stood at 2.85:1 on the toolbar, too faint to read as
// a control at all; this one stands at 4:1 there, and the cross still tells it from "on".
const QColor kGrey(0xBD, 0xBD, 0xBD);
const QColor kOrange(0xFF, 0x98, 0x00);
// Green 400: the status green stands out too little on the toolbar's grey.
const QColor kGreen(0x66, 0xBB, 0x6A);

// Paints the icon in code, with all coordinates as fractions of the size so that it scales. The
// body is filled without an outline; the waves or the cross are then stroked without a fill.
QPixmap speakerIcon(int size, const QColor& color, bool on) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    const double s = size;
    QPolygonF body;
    body << QPointF(0.12 * s, 0.38 * s) << QPointF(0.30 * s, 0.38 * s)
         << QPointF(0.52 * s, 0.18 * s) << QPointF(0.52 * s, 0.82 * s)
         << QPointF(0.30 * s, 0.62 * s) << QPointF(0.12 * s, 0.62 * s);
    p.drawPolygon(body);
    // The stroke grows with the icon but stays visible on small ones: size 24 gives 2.0, size 12
    // would give 1.0 and is raised to 1.5.
    QPen pen(color, std::max(1.5, s / 12.0), Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (on) {
        // Qt counts arc angles in sixteenths of a degree from three o'clock, so -60 with a span of
        // 120 is a wave centred on the right-hand side.
        p.drawArc(QRectF(0.45 * s, 0.30 * s, 0.25 * s, 0.40 * s), -60 * 16, 120 * 16);
        p.drawArc(QRectF(0.45 * s, 0.18 * s, 0.42 * s, 0.64 * s), -60 * 16, 120 * 16);
    } else {
        p.drawLine(QPointF(0.62 * s, 0.36 * s), QPointF(0.88 * s, 0.64 * s));
        p.drawLine(QPointF(0.88 * s, 0.36 * s), QPointF(0.62 * s, 0.64 * s));
    }
    return pm;
}

// Fixes the format to plain text, since a QLabel would otherwise guess and could render markup
// found in a string, such as the service's error text.
QLabel* plain(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// One menu row: title (and subtitle) on the left, the control on the right, 48 high.
QWidget* row(QMenu* menu, const QString& title, const QString& subtitle, QWidget* control,
             bool active, const QString& name) {
    auto* w = new QWidget(menu);
    w->setObjectName(name);
    w->setFixedHeight(kRowHeight);
    w->setMinimumWidth(280);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(12, 2, 12, 2);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(plain(title, w));
    if (!subtitle.isEmpty()) {
        auto* sub = plain(subtitle, w);
        QFont f = sub->font();
        f.setPointSizeF(f.pointSizeF() * 0.8);
        sub->setFont(f);
        sub->setStyleSheet("color: #6B7280;");
        texts->addWidget(sub);
    }
    h->addLayout(texts, 1);
    // A heading passes no control and gets a row of text alone.
    if (control) {
        control->setParent(w);
        h->addWidget(control);
        // The style's unticked box is lost on the menu's white: outlined in the title's colour.
        if (auto* box = qobject_cast<QCheckBox*>(control))
            outlineUntickedBox(box, w->palette().color(QPalette::WindowText));
    }
    w->setEnabled(active);
    auto* action = new QWidgetAction(menu);
    // The action takes ownership of the row and is itself a child of the menu, so deleting the
    // menu frees the control as well.
    action->setDefaultWidget(w);
    action->setEnabled(active);
    menu->addAction(action);
    return w;
}

}  // namespace

AnnouncementControls::AnnouncementControls(AnnouncementService& service, bool isEnabled,
                                           VoicePreferences voice, Callbacks callbacks,
                                           int iconSize, QWidget* parent)
    : QToolButton(parent),
      service_(service),
      isEnabled_(isEnabled),
      gender_(voice.gender),
      accent_(voice.accent),
      callbacks_(std::move(callbacks)),
      iconSize_(iconSize) {
    setToolTip("Announcement Settings");
    setAutoRaise(true);
    setIconSize(QSize(iconSize, iconSize));
    setMinimumSize(iconSize + 8, iconSize + 8);
    connect(&service_, &AnnouncementService::initializedChanged, this, [this] { refreshIcon(); });
    // Switched elsewhere too (a player's preferences loaded): the button follows the announcer.
    connect(&service_, &AnnouncementService::enabledChanged, this, [this](bool on) {
        // A change that began in this button comes back with the value already held and is dropped
        // here. setEnabledValue() calls no callback, so following the service cannot start a loop.
        if (on != isEnabled_)
            setEnabledValue(on);
    });
    connect(this, &QToolButton::clicked, this, [this] {
        QMenu* menu = buildMenu();
        // The menu is a child of the button; without this, each click would leave another one
        // alive until the button goes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(mapToGlobal(QPoint(0, height())));
    });
    refreshIcon();
}

void AnnouncementControls::setEnabledValue(bool enabled) {
    isEnabled_ = enabled;
    refreshIcon();
}

// Only stores the values: the icon doesn't depend on the voice, and the combo boxes read the
// fields when the next menu is built.
void AnnouncementControls::setVoicePreferences(const VoicePreferences& voice) {
    if (voice.gender == gender_ && voice.accent == accent_)
        return;
    gender_ = voice.gender;
    accent_ = voice.accent;
}

// The switch is tested first, so a disabled button is grey whether or not the engine is ready.
QColor AnnouncementControls::iconColor() const {
    if (!isEnabled_)
        return kGrey;
    return service_.isInitialized() ? kGreen : kOrange;
}

bool AnnouncementControls::iconShowsSpeakerOn() const {
    return isEnabled_ && service_.isInitialized();
}

void AnnouncementControls::refreshIcon() {
    setIcon(QIcon(speakerIcon(iconSize_, iconColor(), iconShowsSpeakerOn())));
}

QMenu* AnnouncementControls::buildMenu() {
    auto* menu = new QMenu(this);
    // Taken once for the whole menu: ticking the switch while the menu is open leaves the other
    // rows as they were until it is opened again.
    const bool active = isEnabled_;

    auto* enable = new QCheckBox;
    enable->setChecked(isEnabled_);
    // Active even when announcements are off, or there would be no way to turn them on from here.
    row(menu, "Enable Announcements", {}, enable, true, "enable");
    connect(enable, &QCheckBox::toggled, this, [this](bool on) {
        // Set before the callback runs, so that an enabledChanged signal caused by the owner finds
        // the same value and is ignored.
        isEnabled_ = on;
        refreshIcon();
        if (callbacks_.onToggle)
            callbacks_.onToggle(on);
    });

    auto* scores = new QCheckBox;
    scores->setChecked(service_.announceScores);
    row(menu, "Announce Scores", "With clock position", scores, active, "scores");
    connect(scores, &QCheckBox::toggled, this, [this](bool on) {
        // Written first, so a callback that reads the service sees the new setting.
        service_.announceScores = on;
        if (callbacks_.onSettingsChanged)
            callbacks_.onSettingsChanged();
    });

    auto* stages = new QCheckBox;
    stages->setChecked(service_.announceStages);
    row(menu, "Announce Stages", "Finals, preparation, etc.", stages, active, "stages");
    connect(stages, &QCheckBox::toggled, this, [this](bool on) {
        service_.announceStages = on;
        if (callbacks_.onSettingsChanged)
            callbacks_.onSettingsChanged();
    });

    // QSlider holds integers, so a position v stands for offset + v * step. With step and offset
    // 0.1, a value of 0.5 sits at position 4, and moving to 4 gives 0.1 + 4 * 0.1 = 0.5, shown as
    // 50%. The set argument picks the service's setter.
    auto sliderRow = [&](const QString& title, int min, int max, double value, double step,
                         double offset, const QString& name,
                         void (AnnouncementService::*set)(double)) {
        auto* box = new QWidget;
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        auto* slider = new QSlider(Qt::Horizontal, box);
        slider->setObjectName(name + "Slider");
        slider->setRange(min, max);
        slider->setValue(static_cast<int>(std::lround((value - offset) / step)) + 0);
        slider->setFixedWidth(120);
        // Shows the real value, not the rounded position: a volume of 0.72 reads 72% with the
        // slider at 7, until the slider is moved.
        auto* valueLabel = plain(QString::number(std::lround(value * 100)) + "%", box);
        valueLabel->setObjectName(name + "Label");
        valueLabel->setMinimumWidth(40);
        h->addWidget(slider);
        h->addWidget(valueLabel);
        row(menu, title, {}, box, active, name);
        // Step, offset and setter are captured by value because the slider outlives this
        // function's locals.
        connect(slider, &QSlider::valueChanged, this, [this, valueLabel, step, offset, set](int v) {
            const double x = offset + v * step;
            (service_.*set)(x);
            valueLabel->setText(QString::number(std::lround(x * 100)) + "%");
            if (callbacks_.onSettingsChanged)
                callbacks_.onSettingsChanged();
        });
    };
    sliderRow("Volume", 0, 10, service_.volume(), 0.1, 0.0, "volume",
              &AnnouncementService::setVolume);
    // Positions 0 to 9 with the offset of 0.1 give 10% to 100%, so the speed can't be set to zero.
    sliderRow("Speed", 0, 9, service_.rate(), 0.1, 0.1, "speed", &AnnouncementService::setRate);

    auto* heading = row(menu, "Voice Settings", {}, nullptr, false, "voiceHeading");
    if (auto* l = heading->findChild<QLabel*>()) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        // A heading, not a choice: its row takes no click, yet it reads as the titles around
        // it do, not in the greyed colour of a disabled entry.
        l->setStyleSheet(QStringLiteral("color: %1;")
                             .arg(l->palette().color(QPalette::Active, QPalette::WindowText).name()));
    }

    // The member pointer tells which field a choice goes into, so gender and accent share this
    // code.
    auto comboRow = [&](const QString& title,
                        const std::vector<std::pair<QString, std::string>>& items,
                        const std::string& current, const QString& name,
                        std::string AnnouncementControls::*field) {
        auto* combo = new QComboBox;
        combo->setObjectName(name + "Combo");
        for (const auto& [text, value] : items)
            combo->addItem(text, QString::fromStdString(value));
        // findData() returns -1 for an unknown value; the first entry is then shown, while the
        // field keeps its value until the user chooses.
        combo->setCurrentIndex(std::max(0, combo->findData(QString::fromStdString(current))));
        row(menu, title, {}, combo, active, name);
        // activated is emitted for a user's choice only, not for setCurrentIndex(). The callback
        // gets both fields, the changed one and the other as it stands.
        connect(combo, &QComboBox::activated, this, [this, combo, field](int i) {
            this->*field = combo->itemData(i).toString().toStdString();
            if (callbacks_.onVoiceChange)
                callbacks_.onVoiceChange(VoicePreferences{gender_, accent_});
        });
    };
    comboRow("Voice Gender", {{"Male", "male"}, {"Female", "female"}}, gender_, "gender",
             &AnnouncementControls::gender_);
    comboRow("Voice Accent",
             {{"Indian English", "indian"}, {"US English", "us"}, {"UK English", "uk"}}, accent_,
             "accent", &AnnouncementControls::accent_);

    auto* play = new QPushButton;
    play->setObjectName("testVoiceButton");
    // The shipped icon face's play arrow, in the menu's text colour (it follows the theme).
    play->setIcon(AppFonts::glyphIcon(MaterialIcons::kPlayArrow, 20,
                                      menu->palette().color(QPalette::WindowText)));
    play->setFlat(true);
    row(menu, "Test Voice", "Hear a sample announcement", play, active, "testVoice");
    connect(play, &QPushButton::clicked, this, [this, menu] {
        // Checked again at the click, because the switch may have been unticked in this same menu
        // while the row stayed active.
        if (!isEnabled_)
            return;
        service_.announce("9.8 at 3 o'clock. Excellent shot!");
        menu->close();
    });

    auto* error = plain({}, menu);
    error->setObjectName("lastError");
    error->setStyleSheet("color: #DC2626; padding: 4px 12px;");
    QFont ef = error->font();
    ef.setPointSizeF(ef.pointSizeF() * 0.8);
    error->setFont(ef);
    auto showError = [error](const QString& text) {
        error->setText(text.isEmpty() ? QString() : "Last Error: " + text);
        error->setVisible(!text.isEmpty());
    };
    showError(QString::fromStdString(service_.lastError()));
    // The label is the connection's context: once the menu and its label are deleted, the service
    // no longer calls showError.
    connect(&service_, &AnnouncementService::lastErrorChanged, error, showError);
    auto* errorAction = new QWidgetAction(menu);
    errorAction->setDefaultWidget(error);
    errorAction->setEnabled(false);
    menu->addAction(errorAction);
    return menu;
}

}  // namespace korvex
