// The scoring screen's device controls: the toolbar's System, LED, Paper and Training panels, the
// header's follow-through switch, the LED indicator with the developer tool, and the command
// console gate. The collaborators decide; this file only hands them the match and the link.

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "calibration/console_gate.h"
#include "core/theme/readable_colour.h"
#include "device_controls/advanced_features_service.h"
#include "device_controls/dev_tool.h"
#include "device_controls/player_settings.h"
#include "device_controls/system_controls.h"
#include "device_controls/training_control.h"
#include "device_controls/ui/device_controls_wiring.h"
#include "device_controls/ui/hardware_panels_ui.h"
#include "device_controls/ui/system_controls_panel.h"
#include "device_controls/ui/training_controls_panel.h"
#include "device_controls/ui/troubleshooting_ui.h"
#include "home/home_texts.h"
#include "home/ui/home_screen.h"
#include "home/ui/home_screen_device_parts.h"
#include "home/ui/home_views.h"
#include "home/ui/paint_util.h"
#include "match/announcement_service.h"
#include "ui/navigator.h"
#include "ui/transient_message.h"
#include "ui/unticked_box.h"

namespace korvex {

using namespace device_controls;

namespace {

// How long System must be held before the console gate's delay starts.
constexpr int kSystemLongPressMs = 500;

}  // namespace

// Must run before installDeviceControls, which dereferences device_ without a test. It fills in
// only the hooks the caller left empty, so a rhythm or backup already set is kept. The pointers it
// stores lead into device_, so device_ has to live as long as anything that uses these hooks.
void HomeScreen::prepareDeviceControls(MatchHooks& hooks) {
    device_ = std::make_unique<DeviceParts>();
    if (!hooks.rhythm)
        hooks.rhythm = &device_->rhythm;
    // Without a backup trigger among the services the hook stays empty, rather than pointing at a
    // backup part that has nothing to call.
    if (!hooks.backup && services_.triggerBackup) {
        device_->backup.trigger = services_.triggerBackup;
        hooks.backup = &device_->backup;
    }
}

// Builds a new set of callbacks on each call, for the developer tool, the training control, the
// player settings and the panels. The callbacks may be kept longer than the screen lives, so they
// hold guarded pointers instead of this. Once the screen or its session is gone, the getters
// answer with a neutral value (no player, 0 shots, not connected) and the setters do nothing.
DeviceControlsHooks HomeScreen::deviceControlsHooks() {
    QPointer<HomeScreen> self(this);
    // Tested anew at each call, not once when the hooks are built, so hooks made early still
    // follow the session and the connection as they are later.
    auto live = [self] { return self && self->session_ && self->connection_; };
    DeviceControlsHooks h;
    h.currentPlayer = [self]() -> std::optional<Player> {
        return self && self->session_ ? self->session_->currentPlayer() : std::nullopt;
    };
    h.setCurrentPlayer = [self](const Player& p) {
        if (self && self->session_)
            self->session_->setCurrentPlayer(p);
    };
    h.addMessage = [self](const std::string& line) {
        if (self && self->session_)
            self->session_->addMessage(line);
    };
    h.isConnected = [self, live] { return live() && self->connection_->isConnected(); };
    // Returns false without touching the link when the screen, its session or its connection is
    // gone; otherwise the result is what sendSettings reports.
    h.send = [self, live](const Json& map) {
        return live() && self->connection_->link().sendSettings(map);
    };
    h.trainingState = [self]() -> SessionTrainingState {
        return self && self->session_ ? self->session_->trainingState() : SessionTrainingState{};
    };
    h.setTrainingState = [self](const SessionTrainingState& state) {
        if (self && self->session_)
            self->session_->setTrainingState(state);
    };
    // A closing screen counts as no longer shown even while the object still exists, so closing_
    // is tested before isStillShown.
    h.stillShown = [self] { return self && !self->closing_ && isStillShown(self); };
    // These two hooks are set only when there is an announcer; without one they stay as the
    // struct's defaults leave them.
    if (AnnouncementService* a = services_.announcer) {
        QPointer<AnnouncementService> announcer(a);
        h.applyAnnouncementPreferences = [announcer](const AnnouncementPreferences& p) {
            if (announcer)
                announcer->applyPreferences(p);
        };
        h.applyVoicePreferences = [announcer](const VoicePreferences& v) {
            if (announcer)
                announcer->applyVoicePreferences(v);
        };
    }
    // What is stored is what the announcer runs now; without one, what the player has.
    h.currentAnnouncementPreferences = [self,
                                        announcer = QPointer<AnnouncementService>(
                                            services_.announcer)]() -> AnnouncementPreferences {
        if (announcer)
            return announcer->getCurrentPreferences();
        // Reached when there was no announcer to begin with or when it has been destroyed since.
        // Default preferences are the last resort, when there is no current player either.
        if (self && self->session_ && self->session_->currentPlayer())
            return self->session_->currentPlayer()->announcementPreferences;
        return {};
    };
    h.pushPlayerSettings = [self, live] {
        if (live())
            self->connection_->pushPlayerSettingsOnConnect();
    };
    // Without a session, handled runs at once, so the caller still gets its answer. With one,
    // handled is queued on the session object, and Qt drops a queued call whose context object is
    // destroyed before delivery; handled does not run then.
    h.handleDevToolShot = [self](const Shot& shot, std::function<void()> handled) {
        if (!self || !self->session_) {
            handled();
            return;
        }
        self->session_->handleShot(shot, false, true);
        // The session files a shot in a queued call of its own; this one, queued after it, runs
        // once the shot is filed and the match has ended if it was the last.
        QMetaObject::invokeMethod(self->session_.get(), std::move(handled), Qt::QueuedConnection);
    };
    h.shotsRemaining = [self] {
        return self && self->session_ ? self->session_->shotsRemaining() : 0;
    };
    h.phase = [self] {
        return self && self->session_ ? self->session_->currentPhase() : MatchPhase::match;
    };
    h.remainingTime = [self] {
        return self && self->session_ ? self->session_->remainingTime() : Duration{0};
    };
    h.setRemainingTime = [self](Duration d) {
        if (self && self->session_)
            self->session_->setRemainingTime(d);
    };
    // The session offers a toggle, so the test for isPaused turns it into a plain pause. Two calls
    // in a row leave the clock stopped; without the test the second would start it again.
    h.pauseClock = [self] {
        if (self && self->session_ && !self->session_->isPaused())
            self->session_->togglePause();
    };
    // The running session's event comes before the one in the screen's configuration, which serves
    // only while there is no session.
    h.matchEvent = [self]() -> std::optional<EventType> {
        if (!self)
            return std::nullopt;
        return self->session_ ? self->session_->event() : self->config_.eventType;
    };
    // The count is dropped: the session is told that simulated shots were fired, not how many.
    h.simulatedShotsFired = [self](int) {
        if (self && self->session_)
            self->session_->markSimulatedShots();
    };
    h.firingChanged = [self] {
        if (self)
            self->refresh();
    };
    return h;
}

// Builds the collaborators first and the buttons after them, because a button's enabled state is
// read from whether its collaborator exists. It needs device_, connection_ and session_ in place.
// The refresh at the end gives the switch its first state without waiting for a signal.
void HomeScreen::installDeviceControls() {
    DeviceParts& d = *device_;
    // Created before the run that takes it. openDevTool passes this same generator on, so both
    // start from the one seed in the services.
    d.random = std::make_unique<DevToolRandom>(services_.devToolSeed);
    d.devTool = std::make_unique<DevToolRun>(deviceControlsHooks(), *d.random);
    // Without a database neither the training control nor the player settings exist. The LED,
    // Paper and Training buttons are then disabled and the follow-through switch is not built.
    // Training comes first because PlayerSettings takes it as an argument.
    if (services_.database) {
        d.training = std::make_unique<TrainingControl>(deviceControlsHooks(), *services_.database);
        d.player = std::make_unique<PlayerSettings>(deviceControlsHooks(), *services_.database,
                                                    services_.settings(), *d.training);
        // The rhythm part has existed since prepareDeviceControls, before there was a training
        // control to give it.
        d.rhythm.training = d.training.get();
        QPointer<TrainingControl> training(d.training.get());
        // The link keeps this callback, so the guard makes a message that arrives after the
        // training control is destroyed do nothing.
        connection_->link().onTrainingMessage = [training](const Json& m) {
            if (training)
                training->handleTrainingMessage(m);
        };
    }
    QPointer<HomeScreen> self(this);
    d.system = makeSystemControls(
        this, *connection_, services_.settings(),
        [self](const std::string& line) {
            if (self && self->session_)
                self->session_->addMessage(line);
        },
        [self]() -> std::optional<int> {
            // Without a session or a current player the answer is nullopt, so the caller can tell
            // "no stored brightness" from a brightness of 0.
            if (self && self->session_ && self->session_->currentPlayer())
                return self->session_->currentPlayer()->hardwarePreferences.ledBrightness;
            return std::nullopt;
        });

    // Collected here and moved into the gate below, so gateHooks must not be used after that.
    ConsoleGateHooks gateHooks;
    gateHooks.isConnected = [self] { return self && self->connection_->isConnected(); };
    gateHooks.addMessage = [self](const std::string& line) {
        if (self)
            self->session_->addMessage(line);
    };
    // The gate does not exist yet when this callback is made; it is looked up through device_ only
    // when the dialog is asked for.
    gateHooks.showPasswordDialog = [self] {
        if (self && isStillShown(self) && self->services_.showConsolePasswordDialog)
            self->services_.showConsolePasswordDialog(*self, *self->device_->gate);
    };
    // "Incorrect password": red, for the standard 4 s, in the screen's window.
    gateHooks.showMessage = [self](const std::string& text, bool error) {
        if (self)
            showTransientMessage(self, QString::fromStdString(text), error);
    };
    gateHooks.openConsole = [self] {
        if (!self || !isStillShown(self) || !self->services_.openCommandConsole)
            return;
        ConsoleInputs in;
        in.connected = self->connection_->isConnected();
        // The lines so far are copied as they stand now; later ones reach the console through
        // subscribe.
        in.initialLines.assign(self->session_->messages().begin(),
                               self->session_->messages().end());
        MatchSession* session = self->session_.get();
        in.subscribe = [session](QObject* receiver,
                                 std::function<void(const std::string&)> onLine) {
            // With receiver as the connection's context, Qt ends the subscription when either the
            // receiver or the session is destroyed. The returned handle lets the caller end it
            // sooner.
            return QObject::connect(session, &MatchSession::messageAdded, receiver,
                                    [onLine](const QString& line) { onLine(line.toStdString()); });
        };
        in.lineSource = session;
        in.link = &self->connection_->link();
        in.eventType = self->session_->event();
        in.matchMode = self->config_.mode;
        // The gate adds its own share to the inputs, so this has to come before they are moved
        // into the call that opens the console.
        self->device_->gate->fillConsoleInputs(in);
        self->services_.openCommandConsole(*self, std::move(in));
    };
    d.gate = std::make_unique<ConsoleGate>(connection_->link(), services_.settings(),
                                           std::move(gateHooks));

    // The toolbar's device buttons.
    d.systemHold.setSingleShot(true);
    d.systemHold.setInterval(kSystemLongPressMs);
    connect(&d.systemHold, &QTimer::timeout, this, &HomeScreen::onSystemHoldElapsed);
    // A press starts the timer and a release stops it; Qt emits clicked after released. Released
    // after 300 ms, the timer never fires, systemHeld is still false and the click opens the
    // panel. Released after 700 ms, the timer fired at 500 ms and set systemHeld, so the click
    // opens nothing.
    if (QToolButton* b = toolbar_->button(QStringLiteral("System"))) {
        b->setEnabled(true);
        connect(b, &QToolButton::pressed, this, [this] {
            // A hold that ends with the pointer off the button gives no clicked, which would leave
            // the flag set. Without this reset the next short tap would be swallowed.
            device_->systemHeld = false;
            device_->systemHold.start();
        });
        connect(b, &QToolButton::released, this, [this] { device_->systemHold.stop(); });
        connect(b, &QToolButton::clicked, this, [this] {
            if (!device_->systemHeld)
                openSystemPanel();
            device_->systemHeld = false;
        });
    }
    if (QToolButton* b = toolbar_->button(QStringLiteral("LED"))) {
        b->setEnabled(d.player != nullptr);
        connect(b, &QToolButton::clicked, this, &HomeScreen::openLedPanel);
        if (services_.advancedFeatures) {
            // The lightbulb takes the icon's place: a tap opens the panel, a hold leads to the
            // unlock or, once unlocked, to the developer tool.
            d.ledIndicator = new AdvancedLedIndicator(*services_.advancedFeatures,
                                                      services_.haptics, b->iconSize().height(), b);
            d.ledIndicator->setObjectName("ledIndicator");
            d.ledIndicator->onDevTool = [self] {
                if (self)
                    self->openDevTool();
            };
            // The indicator covers the button's icon, so its tap is led to the same slot as the
            // button's click and both places behave alike.
            connect(d.ledIndicator, &AdvancedLedIndicator::tapped, this, &HomeScreen::openLedPanel);
            toolbar_->setIconOverlay(QStringLiteral("LED"), d.ledIndicator);
        }
    }
    // Paper commands and the saved paper mode both go through PlayerSettings, so without it the
    // button has nothing to work with.
    if (QToolButton* b = toolbar_->button(QStringLiteral("Paper"))) {
        b->setEnabled(d.player != nullptr);
        connect(b, &QToolButton::clicked, this, &HomeScreen::openPaperPanel);
    }
    if (QToolButton* b = toolbar_->button(QStringLiteral("Training"))) {
        b->setEnabled(d.training != nullptr);
        connect(b, &QToolButton::clicked, this, &HomeScreen::openTrainingPanel);
    }

    // The header's follow-through switch.
    if (d.training) {
        // If the header has no such slot, no switch is made and refreshDeviceControls returns
        // early at its null test.
        if (QWidget* slot = header_->findChild<QWidget*>("followThroughSlot")) {
            auto* row = new QHBoxLayout(slot);
            row->setContentsMargins(0, 0, 0, 0);
            d.followThroughLabel = new QLabel(slot);
            d.followThroughLabel->setObjectName("followThroughLabel");
            d.followThroughLabel->setTextFormat(Qt::PlainText);
            d.followThrough = new QCheckBox(slot);
            d.followThrough->setObjectName("followThroughSwitch");
            // Clicking the switch leaves the keyboard focus where it was.
            d.followThrough->setFocusPolicy(Qt::NoFocus);
            row->addWidget(d.followThroughLabel);
            row->addWidget(d.followThrough);
            d.followThroughRow = slot;
            // The empty slot took no room; now it holds the switch and sizes to it.
            slot->setMinimumSize(0, 0);
            slot->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            // Uses clicked, not toggled: Qt emits clicked for the user's action but not for
            // setChecked, so the refresh can move the tick without sending a command. The refresh
            // afterwards sets the box back to the session's state: if the user ticks it and
            // followThroughOn is still false, the tick goes away again.
            connect(d.followThrough, &QCheckBox::clicked, this, [this](bool on) {
                if (device_->training)
                    device_->training->setFollowThrough(on);
                refreshDeviceControls();
            });
        }
    }
    connect(session_.get(), &MatchSession::stateChanged, this, &HomeScreen::refreshDeviceControls);
    connect(this, &HomeScreen::linkStateChanged, this, &HomeScreen::refreshDeviceControls);
    refreshDeviceControls();
}

// Runs on every state change of the session and the link, so visibility, text, style sheet and
// tick are compared first and written only when they differ. That spares needless layout and
// restyling. Does nothing until the switch has been built.
void HomeScreen::refreshDeviceControls() {
    if (!device_ || !device_->followThrough)
        return;
    // The switch shows what the target runs.
    const bool on = session_->trainingState().followThroughOn;
    const home_texts::FollowThroughSwitch ft = home_texts::followThroughSwitch(
        connection_->isConnected(),
        home_texts::is25mEvent(session_->event()),
        competitionLaneActive(), session_->currentPlayer(), on);
    // isVisibleTo asks whether the row would show if the screen did. Plain isVisible is false for
    // everything on a hidden screen, so the comparison would go wrong there.
    if (device_->followThroughRow->isVisibleTo(this) != ft.shown)
        device_->followThroughRow->setVisible(ft.shown);
    QLabel* label = device_->followThroughLabel;
    if (label->text() != ft.label)
        label->setText(ft.label);
    const HomeScreenThemeColors& palette =
        lightPalette() ? HomeScreenThemeColors::light() : HomeScreenThemeColors::dark();
    // The follow-through orange, in the shade of it that reads on the header of either theme
    // (the orange itself stood at 3.1:1 on the light theme's white, 4.47:1 on the dark grey).
    const QRgb headerBackground = lightPalette() ? 0xFFFFFFFF : 0xFF2D2D2D;
    // The plain colour is written with HexArgb to keep its alpha: a value of 0xDE000000 becomes
    // #de000000, while the default name() would give #000000 and lose the transparency.
    const QString sheet =
        ft.highlighted
            ? QStringLiteral("color:%1;font-weight:700")
                  .arg(QColor::fromRgba(readableOn(0xFFEF6C00, headerBackground)).name())
            : QStringLiteral("color:%1;font-weight:500")
                  .arg(paint_util::color(palette.textPrimary).name(QColor::HexArgb));
    if (label->styleSheet() != sheet)
        label->setStyleSheet(sheet);
    // The style's unticked box is lost on the light theme's white.
    outlineUntickedBox(device_->followThrough, paint_util::color(palette.textSecondary));
    if (device_->followThrough->isChecked() != on)
        device_->followThrough->setChecked(on);
}

// Null before prepareDeviceControls has run and when there is no database. device_ keeps
// ownership, so callers must not delete the result.
TrainingControl* HomeScreen::trainingControl() const {
    return device_ ? device_->training.get() : nullptr;
}
PlayerSettings* HomeScreen::playerSettings() const {
    return device_ ? device_->player.get() : nullptr;
}
SystemControls* HomeScreen::systemControls() const {
    return device_ ? device_->system : nullptr;
}
DevToolRun* HomeScreen::devToolRun() const {
    return device_ ? device_->devTool.get() : nullptr;
}

bool HomeScreen::isDevToolFiring() const {
    const DevToolRun* run = devToolRun();
    return run && run->isFiring();
}
ConsoleGate* HomeScreen::consoleGate() const {
    return device_ ? device_->gate.get() : nullptr;
}
QCheckBox* HomeScreen::followThroughSwitch() const {
    return device_ ? device_->followThrough : nullptr;
}
// The System, LED, Paper and Training panels share this one field, so it gives the one opened
// last. The developer tool's window is not recorded here.
QWidget* HomeScreen::openDevicePanel() const {
    return device_ ? device_->panel.data() : nullptr;
}

// The connected flag is read once, at opening, and passed as a plain value.
void HomeScreen::openSystemPanel() {
    if (!device_->system || !isStillShown(this))
        return;
    device_->panel = SystemControlsPanel::showFor(this, *device_->system, services_.settings(),
                                                  connection_->isConnected(),
                                                  firmwareLink(), services_.ota);
}

// A link supplied by the services takes precedence over the screen's own; the result is null when
// there is neither.
FirmwareLink* HomeScreen::firmwareLink() const {
    return services_.firmwareLink ? services_.firmwareLink : ownFirmwareLink_.get();
}

void HomeScreen::openLedPanel() {
    // A tap during a simulated run stops it; the panel stays closed then.
    if (device_->devTool && device_->devTool->stopOnLedTap())
        return;
    PlayerSettings* player = device_->player.get();
    if (!player || !isStillShown(this))
        return;
    // The send callback below keeps a copy of these hooks, so it stays usable after this method
    // returns.
    const DeviceControlsHooks h = deviceControlsHooks();
    LedControls::Inputs in;
    in.connected = connection_->isConnected();
    // The result of the send is discarded here, so the panel is not told when a command could not
    // be sent.
    in.send = [h](const Json& map) { h.send(map); };
    in.log = h.addMessage;
    in.brightness = player->ledPanelStart();
    // The panel's callback can be called after the player settings are gone; the guard then drops
    // the change.
    QPointer<PlayerSettings> keep(player);
    in.brightnessChanged = [keep](int n) {
        if (keep)
            keep->onLedBrightnessSent(n);
    };
    device_->panel = LedControlsPanel::showFor(this, std::move(in));
}

void HomeScreen::openPaperPanel() {
    PlayerSettings* player = device_->player.get();
    if (!player || !isStillShown(this))
        return;
    // Read once, so the paper time, step time, step count and paper mode shown by the panel all
    // come from the same reading.
    const PaperPanelStart start = player->paperPanelStart();
    QPointer<PlayerSettings> keep(player);
    PaperControls::Inputs in;
    in.connected = connection_->isConnected();
    // Unlike the LED panel, which sends through the general hook, paper commands pass through
    // PlayerSettings.
    in.send = [keep](const Json& map) {
        if (keep)
            keep->sendPaperCommand(map);
    };
    in.log = deviceControlsHooks().addMessage;
    in.paperTime = start.paperTime;
    in.stepTime = start.stepTime;
    in.stepCount = start.stepCount;
    in.useV2Paper = start.useV2Paper;
    in.modeChanged = [keep](bool v2) {
        if (keep)
            keep->savePaperModeToPlayerProfile(v2);
    };
    device_->panel = PaperControlsPanel::showFor(this, std::move(in));
}

void HomeScreen::openTrainingPanel() {
    TrainingControl* training = device_->training.get();
    if (!training || !isStillShown(this))
        return;
    QPointer<TrainingControl> keep(training);
    const DeviceControlsHooks h = deviceControlsHooks();
    TrainingPanel::Inputs in;
    in.isConnected = connection_->isConnected();
    in.onSendCommand = [keep](const Json& map) {
        if (keep)
            keep->sendFromPanel(map);
    };
    in.onTabataStateChanged = [keep](const TabataState& s) {
        if (keep)
            keep->onPanelTabataState(s);
    };
    in.onAddMessage = h.addMessage;
    // The session's current player comes first; the one from the screen's configuration stands in
    // while the session has none.
    in.player = session_->currentPlayer() ? session_->currentPlayer() : config_.player;
    in.onPreferencesUpdated = [keep](const Player& p) {
        if (keep)
            keep->onPanelPlayer(p);
    };
    in.onStaminaConfig = [keep](const StaminaProgressionConfig& c) {
        if (keep)
            keep->handOverStaminaConfig(c);
    };
    // Handed over as a callback, not as its result, so the panel gets the session's present state
    // each time it calls it.
    in.trainingState = h.trainingState;
    in.database = services_.database;
    device_->panel = TrainingControlsPanel::showFor(this, std::move(in));
}

void HomeScreen::openDevTool() {
    if (!services_.advancedFeatures || !isStillShown(this))
        return;
    // The namespace is needed: inside this method the bare name finds the member function, not the
    // free one. The shots remaining are counted at this moment, as the tool opens.
    device_controls::openDevTool(this, services_.settings(), *device_->devTool, *device_->random,
                                 *services_.advancedFeatures, session_->shotsRemaining());
}

void HomeScreen::onSystemHoldElapsed() {
    if (!device_)
        return;
    // Set before the gate is told, so that the click that follows the release does not open the
    // System panel as well.
    device_->systemHeld = true;
    onSystemLongPress();
}

// The hold has already lasted 500 ms when the timer leads here; any further delay is the gate's
// own.
void HomeScreen::onSystemLongPress() {
    if (device_ && device_->gate)
        device_->gate->onSystemLongPress();
}

}  // namespace korvex
