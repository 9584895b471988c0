/*
 * Turns a long press on a small bulb widget into access to the troubleshooting tools, and builds
 * the dialogs and the sheet that follow. The indicator times the press and drives a HoldIndicator,
 * whose hooks open the activation dialog or call onDevTool. openDevTool chains the password dialog
 * to the injector sheet, then passes the sheet's fire request to the run and its lock request to
 * the service. The locked state lives in the shared AdvancedFeaturesService: the activation dialog
 * unlocks it, the sheet's lock request locks it, the indicator asks it. Dialogs and sheet don't
 * close themselves; they emit closeRequested, which their opener connects to the surface around
 * them.
 */
#include "device_controls/ui/troubleshooting_ui.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleHints>
#include <QVBoxLayout>

#include "device_controls/advanced_features_service.h"
#include "device_controls/ui/device_icons.h"
#include "device_controls/ui/panel_kit.h"
#include "platform/haptics.h"
#include "ui/app_fonts.h"
#include "ui/bottom_sheet.h"
#include "ui/material_icons.h"
#include "ui/transient_message.h"

namespace korvex::device_controls {

namespace {
// Written as 0xAARRGGBB, so the leading FF is full opacity and QColor::fromRgba keeps it: kOrange
// is red 255, green 152, blue 0.
constexpr QRgb kOrange = 0xFFFF9800;
constexpr QRgb kDarkOrange = 0xFFE65100;
constexpr QRgb kGreen = 0xFF4CAF50;
constexpr QRgb kRed = 0xFFF44336;
constexpr QRgb kBlue = 0xFF2196F3;

// A plain label that breaks its lines, so that a long sentence grows downwards instead of widening
// the dialog to fit it on one line.
QLabel* wrapped(const QString& text, QWidget* parent, const QString& style = {}) {
    QLabel* l = plainLabel(text, parent, style);
    l->setWordWrap(true);
    return l;
}
}  // namespace

// --- Indicator
// ------------------------------------------------------------------------------------

AdvancedLedIndicator::AdvancedLedIndicator(AdvancedFeaturesService& service, Haptics* haptics,
                                           int iconSize, QWidget* parent)
    : QWidget(parent),
      service_(service),
      hold_(
          [this, haptics] {
              // Filled in a lambda that is called on the spot, so hold_ is constructed with its
              // full set of hooks. They capture this and read service_ at each call, so a change
              // of the lock state made elsewhere is seen at the next press.
              HoldIndicator::Hooks h;
              h.isUnlocked = [this] { return service_.isUnlocked(); };
              h.canAttemptUnlock = [this] { return service_.canAttemptUnlock(); };
              h.remainingAttempts = [this] { return service_.getRemainingAttempts(); };
              h.openDevTool = [this] {
                  // Looked up when the hook runs, not when it is made, so the owner may set
                  // onDevTool after construction. Calling an empty std::function would throw,
                  // hence the test.
                  if (onDevTool)
                      onDevTool();
              };
              h.showActivationDialog = [this, haptics] {
                  // Opened by the bulb, so that it goes with the screen that holds it.
                  ActivationDialog::open(this, service_, haptics);
              };
              h.showMessage = [this](const std::string& text, HoldIndicator::Notice kind,
                                     int durationMs) {
                  using Notice = HoldIndicator::Notice;
                  // Hint and success are matched by name and whatever is left falls to red; the
                  // icon below is chosen by the same order, so a new kind of notice needs a branch
                  // in both.
                  const QRgb color = kind == Notice::hint      ? kDarkOrange
                                     : kind == Notice::success ? kGreen
                                                               : kRed;
                  const char16_t icon = kind == Notice::hint      ? MaterialIcons::kLightbulb
                                        : kind == Notice::success ? MaterialIcons::kCheckCircle
                                                                  : MaterialIcons::kWarning;
                  // Hosted by the top-level window because the bulb is only iconSize pixels a
                  // side, too small to hold a message.
                  showTransientMessage(window(), QString::fromStdString(text),
                                       TransientStyle{.background = QColor::fromRgba(color),
                                                      .durationMs = durationMs,
                                                      .icon = icon});
              };
              // update() only schedules a repaint, and several calls may merge into one. That
              // loses nothing, since paintEvent reads the progress afresh.
              h.redraw = [this] { update(); };
              h.haptics = haptics;
              return h;
          }(),
          this),
      iconSize_(iconSize) {
    resize(iconSize, iconSize);
    // Without single shot the timer would fire again after each further interval with the button
    // down, and start the hold anew every time.
    pressTimer_.setSingleShot(true);
    connect(&pressTimer_, &QTimer::timeout, this, &AdvancedLedIndicator::longPressRecognised);
}

void AdvancedLedIndicator::longPressRecognised() {
    // Tells mouseReleaseEvent that a hold was begun and has to be ended.
    recognised_ = true;
    hold_.longPressStart();
}

void AdvancedLedIndicator::mousePressEvent(QMouseEvent* e) {
    // The base class ignores the event, so a press of another button goes on to the parent widget.
    // A left press stays accepted here, which is what brings its release back to this widget.
    if (e->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(e);
    // Each press starts with a clean flag, so an earlier hold whose release never arrived can't be
    // ended by this press.
    recognised_ = false;
    // The platform's delay splits tap from hold. If it were 800 ms, a release after 300 ms would
    // be a tap, while one after 2000 ms would end a hold that had run for 1200 ms.
    pressTimer_.start(QGuiApplication::styleHints()->mousePressAndHoldInterval());
}

void AdvancedLedIndicator::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(e);
    // A running timer means that the delay hasn't passed and no hold was started. It must be
    // stopped, or the long press would be recognised after the finger has gone.
    if (pressTimer_.isActive()) {
        pressTimer_.stop();
        // A tap is a press and a release on the bulb: a finger that slides off before lifting
        // takes the tap back, as on the status bar and the headband button.
        if (rect().contains(e->position().toPoint()))
            emit tapped();
        return;
    }
    // longPressEnd() is paired with a longPressStart(): a release without a recognised press does
    // not reach it.
    if (recognised_)
        hold_.longPressEnd();
    recognised_ = false;
}

void AdvancedLedIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The ring, the glyphs and the percent text are all scaled from the shorter side, so the
    // drawing fits whatever size the layout gives.
    const double size = std::min(width(), height());
    const double progress = hold_.progress();
    const bool holding = hold_.isHolding();
    if (holding && progress > 0) {
        // A pen is centred on its path, so the ring is inset by half the stroke to stay inside the
        // widget. At size 40 the stroke is 4 and the path runs from 2 to 38, which paints from 0
        // to 40.
        const double stroke = size * 0.1;
        const QRectF ring(stroke / 2, stroke / 2, size - stroke, size - stroke);
        // The full circle is a faint white track (77 of 255, about 30%); the arc for the progress
        // is then drawn over it.
        p.setPen(QPen(QColor(255, 255, 255, 77), stroke));
        p.drawEllipse(ring);
        p.setPen(QPen(QColor::fromRgba(HoldIndicator::ringColor(progress)), stroke));
        // Qt counts arc angles in sixteenths of a degree, from three o'clock and anticlockwise. 90
        // * 16 therefore starts at the top and the negative span runs clockwise: progress 0.25
        // gives -1440, a quarter turn that ends at three o'clock.
        p.drawArc(ring, 90 * 16, -static_cast<int>(progress * 360 * 16));
    }
    p.setPen(Qt::white);
    p.setFont(AppFonts::icons(size));
    p.drawText(rect(), Qt::AlignCenter, QString(QChar(icons::kLightbulbOutline)));
    if (holding && HoldIndicator::showsPercent(progress)) {
        QFont f = font();
        // setPixelSize needs a value above zero, and a very small bulb would truncate to 0: size 2
        // gives 0.6.
        f.setPixelSize(std::max(1, static_cast<int>(size * 0.3)));
        f.setWeight(QFont::Bold);
        p.setFont(f);
        // Truncated, not rounded, so 0.999 still reads 99% and 100% appears only once the progress
        // has reached 1.
        const QString text = QStringLiteral("%1%").arg(static_cast<int>(progress * 100));
        // A dark copy one pixel down and to the right goes first as a shadow, which keeps the
        // white digits legible on a light ground.
        p.setPen(QColor(0, 0, 0, 179));
        p.drawText(rect().translated(1, 1), Qt::AlignHCenter | Qt::AlignBottom, text);
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignHCenter | Qt::AlignBottom, text);
    }
    // Painted last so that the open padlock lies over the bulb at the same centre.
    if (holding && HoldIndicator::showsPadlock(progress)) {
        p.setFont(AppFonts::icons(size * 0.4));
        p.setPen(QColor::fromRgba(0xFF69F0AE));
        p.drawText(rect(), Qt::AlignCenter, QString(QChar(icons::kLockOpen)));
    }
}

// --- Activation dialog
// ----------------------------------------------------------------------------

ActivationDialog::ActivationDialog(AdvancedFeaturesService& service, Haptics* haptics,
                                   QWidget* parent)
    : QFrame(parent), service_(service), haptics_(haptics) {
    setObjectName(QStringLiteral("activationDialog"));
    // The selector names this one object. Without it the background and the rounded corners would
    // also apply to the labels and buttons inside.
    setStyleSheet(QStringLiteral("#activationDialog { background: white; border-radius: 8px; }"));
    auto* v = new QVBoxLayout(this);
    auto* title = new QHBoxLayout;
    auto* bulb = new QLabel(QString(QChar(icons::kLightbulbOutline)), this);
    bulb->setFont(AppFonts::icons(29));
    bulb->setStyleSheet(QStringLiteral("color:%1;").arg(css(QColor::fromRgba(kOrange))));
    title->addWidget(bulb);
    title->addWidget(plainLabel(QStringLiteral("Advanced Features Unlocked"), this,
                                QStringLiteral("font-weight:700; font-size:18px;")),
                     1);
    v->addLayout(title);
    v->addWidget(
        wrapped(QStringLiteral("You've discovered the hardware troubleshooting tools!"), this,
                QStringLiteral(
                    "color:#2E7D32; background:#E8F5E9; border:1px solid #4CAF50; padding:8px;")));
    v->addWidget(plainLabel(QStringLiteral("🎯 UNLOCKED FEATURES:"), this,
                            QStringLiteral("font-weight:700;")));
    const struct {
        const char* title;
        const char* text;
    } features[] = {
        {"Shot Correction System",
         "Undo shots affected by electrical surges and hardware anomalies"},
        {"Advanced Analytics", "Hardware health monitoring and anomaly detection insights"},
        {"Diagnostic Tools", "Troubleshooting utilities for target systems"},
    };
    // The table's texts go through fromLatin1, so they must stay within Latin-1; a text with an
    // emoji needs QStringLiteral, as the notices around it have.
    for (const auto& f : features) {
        v->addWidget(
            plainLabel(QString::fromLatin1(f.title), this, QStringLiteral("font-weight:700;")));
        v->addWidget(wrapped(QString::fromLatin1(f.text), this, QStringLiteral("color:#757575;")));
    }
    v->addWidget(wrapped(
        QStringLiteral("⚠️ IMPORTANT NOTICE\n• FOR TRAINING & TROUBLESHOOTING ONLY\n"
                       "• NOT for official ISSF competitions\n• Full audit trail maintained\n"
                       "• Coach notifications enabled\n• Can be disabled at any time"),
        this,
        QStringLiteral(
            "color:#B71C1C; background:#FFEBEE; border:2px solid #F44336; padding:8px;")));
    v->addWidget(
        plainLabel(QStringLiteral("💡 WHEN TO USE:"), this, QStringLiteral("font-weight:700;")));
    v->addWidget(wrapped(
        QStringLiteral("Enable this if you're experiencing frequent incorrect scores due to "
                       "electrical grounding issues at your shooting range."),
        this, QStringLiteral("color:#424242;")));
    v->addWidget(
        wrapped(QStringLiteral("These features help address electrical surge issues but should not "
                               "replace proper hardware maintenance and grounding."),
                this, QStringLiteral("color:#0D47A1; background:#E3F2FD; padding:8px;")));
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    cancel_ = textButton(QStringLiteral("CANCEL"), Qt::darkGray, this);
    enable_ =
        filledButton(QStringLiteral("ENABLE FEATURES"), QColor::fromRgba(kOrange), Qt::white, this);
    actions->addWidget(cancel_);
    actions->addWidget(enable_);
    v->addLayout(actions);
    // CANCEL only asks to be closed and leaves the service untouched, so the features stay locked.
    connect(cancel_, &QPushButton::clicked, this, &ActivationDialog::closeRequested);
    connect(enable_, &QPushButton::clicked, this, &ActivationDialog::enableFeatures);
}

void ActivationDialog::enableFeatures() {
    // Both buttons are off while unlock() runs, so that the step can't be repeated or cancelled
    // halfway. Only a failure turns them on again; after success the dialog is asked to close.
    enable_->setEnabled(false);
    cancel_->setEnabled(false);
    enable_->setText(QStringLiteral("ENABLING..."));
    QWidget* host = window();
    const bool ok = service_.unlock();
    if (ok) {
        // The haptics are optional, and a std::exception from them is swallowed: the unlock has
        // already been done, so the message and the closing must still follow.
        if (haptics_) {
            try {
                haptics_->impact(Haptics::Impact::medium);
            } catch (const std::exception&) {
            }
        }
        // Stays until dismissed; its action only dismisses it.
        showTransientMessage(
            host, QStringLiteral("✅ Advanced features unlocked!\nCheck Settings for new options."),
            TransientStyle{.background = QColor::fromRgba(kGreen),
                           .durationMs = 0,
                           .action = QStringLiteral("SETTINGS"),
                           .icon = MaterialIcons::kCheckCircle,
                           .bold = true});
        emit closeRequested();
        return;
    }
    // Nothing is closed on failure: the buttons and the label return to their first state, so the
    // user can try again or cancel.
    showTransientMessage(host, QStringLiteral("❌ Failed to unlock advanced features"),
                         QColor::fromRgba(kRed));
    enable_->setEnabled(true);
    cancel_->setEnabled(true);
    enable_->setText(QStringLiteral("ENABLE FEATURES"));
}

ActivationDialog* ActivationDialog::open(QWidget* host, AdvancedFeaturesService& service,
                                         Haptics* haptics) {
    // Created without a parent and handed to openModal. One connection covers both ways out, since
    // CANCEL and a successful unlock emit the same signal.
    auto* dialog = new ActivationDialog(service, haptics);
    ModalOverlay* overlay = openModal(host, dialog, false, {480, 700});
    connect(dialog, &ActivationDialog::closeRequested, overlay, &ModalOverlay::closeOverlay);
    return dialog;
}

// --- Password dialog
// -------------------------------------------------------------------------------

DevToolPasswordDialog::DevToolPasswordDialog(SettingsService settings, QWidget* parent)
    : QFrame(parent), settings_(std::move(settings)) {
    setObjectName(QStringLiteral("devToolPasswordDialog"));
    setStyleSheet(
        QStringLiteral("#devToolPasswordDialog { background: white; border-radius: 8px; }"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(plainLabel(QStringLiteral("Dev Tool"), this,
                            QStringLiteral("font-weight:700; font-size:18px;")));
    field_ = new QLineEdit(this);
    field_->setPlaceholderText(QStringLiteral("Password"));
    field_->setEchoMode(QLineEdit::Password);
    v->addWidget(field_);
    // Hidden until the first wrong entry, so the layout keeps no empty row for it.
    error_ = plainLabel({}, this, QStringLiteral("color:%1;").arg(css(QColor::fromRgba(kRed))));
    error_->hide();
    v->addWidget(error_);
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    auto* cancel = textButton(QStringLiteral("Cancel"), Qt::darkGray, this);
    auto* enter = filledButton(QStringLiteral("Enter"), QColor::fromRgba(kBlue), Qt::white, this);
    actions->addWidget(cancel);
    actions->addWidget(enter);
    v->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, &DevToolPasswordDialog::closeRequested);
    connect(enter, &QPushButton::clicked, this, &DevToolPasswordDialog::enter);
    // The return key in the field takes the same path as the Enter button, so both get the same
    // check.
    connect(field_, &QLineEdit::returnPressed, this, &DevToolPasswordDialog::enter);
    field_->setFocus();
}

void DevToolPasswordDialog::enter() {
    // Compared as typed; the entry is never logged or kept.
    if (settings_.checkDevToolPassword(field_->text().toStdString())) {
        // Emptied before accepted() is emitted, because the listener closes this dialog.
        // accepted() only reports the match; what opens next is decided by the listener.
        field_->clear();
        emit accepted();
        return;
    }
    // A wrong entry leaves the dialog open with the message shown and the field blank for the next
    // try. The message stays until the dialog closes.
    error_->setText(QStringLiteral("Wrong password"));
    error_->show();
    field_->clear();
}

// --- Shot injector sheet
// -----------------------------------------------------------------------------

ShotInjectorSheet::ShotInjectorSheet(int shotsRemaining, DevToolRandom& random, QWidget* parent)
    : QFrame(parent), form_(ShotInjectorForm::initial(shotsRemaining)), random_(random) {
    setObjectName(QStringLiteral("shotInjectorSheet"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(plainLabel(QStringLiteral("Virtual Shot Injector"), this,
                            QStringLiteral("font-weight:700; font-size:18px;")));
    auto* segments = new QHBoxLayout;
    auto* manualSeg = new QPushButton(QStringLiteral("Manual"), this);
    auto* targetSeg = new QPushButton(QStringLiteral("Target Score"), this);
    manualSeg->setObjectName(QStringLiteral("manualSegment"));
    targetSeg->setObjectName(QStringLiteral("targetSegment"));
    segments->addWidget(manualSeg);
    segments->addWidget(targetSeg);
    v->addLayout(segments);
    connect(manualSeg, &QPushButton::clicked, this,
            [this] { setMode(ShotInjectorForm::Mode::manual); });
    connect(targetSeg, &QPushButton::clicked, this,
            [this] { setMode(ShotInjectorForm::Mode::targetScore); });

    // Both pages are built up front and only shown or hidden, so what was typed in one mode is
    // still there after a visit to the other.
    manual_ = new QWidget(this);
    auto* mh = new QHBoxLayout(manual_);
    // Builds a captioned field tied to one string of form_. The raw pointer stays valid because
    // form_ is a member of the sheet that owns the fields. textEdited reports the user's typing
    // only, so the form takes the text exactly as typed, with no check until Fire.
    const auto field = [this](QWidget* parent, QHBoxLayout* into, const QString& label,
                              std::string* bound) {
        auto* col = new QVBoxLayout;
        col->addWidget(plainLabel(label, parent));
        auto* edit = new QLineEdit(QString::fromStdString(*bound), parent);
        edit->setAccessibleName(label);
        connect(edit, &QLineEdit::textEdited, this,
                [bound](const QString& t) { *bound = t.toStdString(); });
        col->addWidget(edit);
        into->addLayout(col);
        return edit;
    };
    shots_ = field(manual_, mh, QStringLiteral("Shots"), &form_.shots);
    lowest_ = field(manual_, mh, QStringLiteral("Min Score"), &form_.lowest);
    highest_ = field(manual_, mh, QStringLiteral("Max Score"), &form_.highest);
    v->addWidget(manual_);

    target_ = new QWidget(this);
    auto* tv = new QVBoxLayout(target_);
    targetLabel_ = plainLabel(QString::fromStdString(form_.targetLabel()), target_);
    tv->addWidget(targetLabel_);
    total_ = new QLineEdit(target_);
    total_->setPlaceholderText(QStringLiteral("e.g. 587"));
    connect(total_, &QLineEdit::textEdited, this,
            [this](const QString& t) { form_.target = t.toStdString(); });
    tv->addWidget(total_);
    auto* chips = new QHBoxLayout;
    // The index links three things: chip i shows kScores[i] and switches allowed[i], so both
    // arrays must keep the same order.
    for (std::size_t i = 0; i < ShotInjectorForm::kScores.size(); ++i) {
        auto* chip = new QPushButton(QString::number(ShotInjectorForm::kScores[i]), target_);
        chip->setObjectName(QStringLiteral("chip%1").arg(ShotInjectorForm::kScores[i]));
        chip->setCheckable(true);
        // Set before toggled is connected. Otherwise a chip that starts checked would run the
        // handler during construction, and refresh() uses error_, which is created further down.
        chip->setChecked(form_.allowed[i]);
        connect(chip, &QPushButton::toggled, this, [this, i](bool on) {
            form_.allowed[i] = on;
            // A message about the earlier choice of scores no longer applies once the choice
            // changes.
            form_.error.reset();
            refresh();
        });
        chips->addWidget(chip);
    }
    tv->addLayout(chips);
    v->addWidget(target_);

    auto* row = new QHBoxLayout;
    row->addWidget(plainLabel(QStringLiteral("Delay: "), this));
    auto* delay = new QComboBox(this);
    // The number travels as item data, so the handler never has to parse the "1s" style text back.
    for (double d : ShotInjectorForm::kDelays)
        delay->addItem(QStringLiteral("%1s").arg(d), d);
    // Also set before its connect, so the form isn't written here: its own starting delay has to
    // agree with kDelays[1] for the box to show the true value.
    delay->setCurrentIndex(1);
    connect(delay, &QComboBox::currentIndexChanged, this, [this, delay](int i) {
        // The index is -1 when the box has no current item, and itemData would then give no
        // number; one second stands in.
        form_.delaySeconds = i < 0 ? 1.0 : delay->itemData(i).toDouble();
    });
    row->addWidget(delay);
    row->addStretch();
    fire_ = filledButton(QStringLiteral("Fire"), QColor::fromRgba(kGreen), Qt::white, this);
    connect(fire_, &QPushButton::clicked, this, &ShotInjectorSheet::fire);
    row->addWidget(fire_);
    v->addLayout(row);
    error_ = plainLabel(
        {}, this, QStringLiteral("color:%1; font-size:13px;").arg(css(QColor::fromRgba(kRed))));
    v->addWidget(error_);
    lock_ = textButton(QStringLiteral("Disable Troubleshooting Features"), QColor::fromRgba(kRed),
                       this);
    connect(lock_, &QPushButton::clicked, this, &ShotInjectorSheet::lockRequested);
    v->addWidget(lock_);
    // Brings the freshly built widgets in line with the form. Until this call neither page is
    // hidden.
    refresh();
}

void ShotInjectorSheet::setMode(ShotInjectorForm::Mode mode) {
    form_.mode = mode;
    // The error belonged to the mode that is being left.
    form_.error.reset();
    refresh();
    // Focus comes after refresh(), once the target page is the visible one.
    if (mode == ShotInjectorForm::Mode::targetScore)
        total_->setFocus();
}

void ShotInjectorSheet::fire() {
    // The form either yields a complete request or nothing. refresh() runs in both cases, so a
    // refusal shows its reason and a success removes an older one.
    const auto request = form_.fire(random_);
    refresh();
    if (!request)
        return;
    // The request goes out before the sheet asks to close, so the run is started while the sheet
    // and its connections still exist.
    emit fireRequested(*request);
    emit closeRequested();
}

void ShotInjectorSheet::refresh() {
    // Exactly one page matches the mode, and the error row takes up space only while the form has
    // an error.
    manual_->setVisible(form_.mode == ShotInjectorForm::Mode::manual);
    target_->setVisible(form_.mode == ShotInjectorForm::Mode::targetScore);
    error_->setText(QString::fromStdString(form_.error.value_or("")));
    error_->setVisible(form_.error.has_value());
}

void openDevTool(QWidget* host, SettingsService settings, DevToolRun& run, DevToolRandom& random,
                 AdvancedFeaturesService& service, int shotsRemaining) {
    auto* dialog = new DevToolPasswordDialog(std::move(settings));
    ModalOverlay* overlay = openModal(host, dialog, true, {380, 260});
    QObject::connect(dialog, &DevToolPasswordDialog::closeRequested, overlay,
                     &ModalOverlay::closeOverlay);
    // Either object may be destroyed while the user is still typing, and a QPointer then turns
    // null. random and service are captured by plain reference instead, so they must outlive both
    // the dialog and the sheet.
    QPointer<QWidget> target(host);
    QPointer<DevToolRun> runner(&run);
    QObject::connect(
        dialog, &DevToolPasswordDialog::accepted, overlay,
        [overlay, target, runner, &random, &service, shotsRemaining] {
            // The password dialog is told to close before the sheet opens. If the host is gone by
            // then, the chain ends here.
            overlay->closeOverlay();
            if (!target)
                return;
            // shotsRemaining was copied when openDevTool was called, so the sheet starts from the
            // count of that moment.
            auto* sheet = new ShotInjectorSheet(shotsRemaining, random);
            BottomSheet* bottom = BottomSheet::open(target, sheet);
            QObject::connect(sheet, &ShotInjectorSheet::closeRequested, bottom,
                             &BottomSheet::closeSheet);
            QObject::connect(sheet, &ShotInjectorSheet::fireRequested, sheet,
                             [runner](const ShotInjectorForm::FireRequest& r) {
                                 if (runner)
                                     runner->start(r.count, r.delay, r.lowest, r.highest,
                                                   r.planned);
                             });
            QObject::connect(
                sheet, &ShotInjectorSheet::lockRequested, sheet, [sheet, target, &service] {
                    // The outcome picks the text, and the last argument of the message is true
                    // only when locking failed. The sheet closes only on success, through the
                    // connection made above; after a failure it stays open for another try.
                    const bool locked = service.lock();
                    if (target)
                        showTransientMessage(
                            target,
                            locked ? QStringLiteral("Troubleshooting features disabled")
                                   : QStringLiteral("Could not disable troubleshooting features"),
                            !locked);
                    if (locked)
                        emit sheet->closeRequested();
                });
        });
}

}  // namespace korvex::device_controls
