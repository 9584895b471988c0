// The home screen's connection state: connect and disconnect, the handshake after a connection,
// the mode and address changes, the lost link, and the hooks run on each new target identity.
#include "device/home/home_connection.h"

#include <QPointer>
#include <exception>

#include "device/debug_log.h"

namespace korvex {

using device::debugLog;

namespace {

// Marks the line that proves the target has answered; handleLinkMessage() sets responseSeen_ on
// it.
constexpr const char* kTargetNamePrefix = ">> TARGET NAME: ";

std::string hostPort(const std::string& host, int port) {
    return host + ":" + std::to_string(port);
}

}  // namespace

HomeConnection::Options HomeConnection::Options::fromSettings(const SettingsService& settings) {
    Options out;
    // Just the link settings come from the store; the other options keep their defaults.
    out.link = LinkSettings::fromSettings(settings);
    return out;
}

// The scanner and the device store are abstract and held by reference, so the caller owns them and
// must keep them alive longer than this object. The hooks are optional: each is tested before it
// is called.
HomeConnection::HomeConnection(SettingsService settings, TargetScanner& scanner,
                               SavedDeviceStore& savedDevices, HomeConnectionHooks hooks,
                               Options options, QObject* parent)
    : QObject(parent),
      settings_(std::move(settings)),
      scanner_(scanner),
      savedDevices_(savedDevices),
      hooks_(std::move(hooks)),
      options_(std::move(options)) {
    // A starting address until loadConnectionSettings() replaces it with the stored one.
    host_ = accessPoint();
    port_ = options_.defaultPort;

    // The link comes before the competition relay, whose send hook uses link_. These callbacks go
    // through guarded() so that an exception in a hook does not travel back into the link's code.
    link_ = std::make_unique<ConnectionHandler>(
        [this] { handleDisconnect(); },
        [this](const DeviceInfo& info, EventType event) { handleIncompatibleDevice(info, event); },
        [this](const std::string& line) { handleLinkMessage(line); },
        [this](const Shot& shot) {
            guarded("Shot delivery", [&] {
                if (!disposed_ && hooks_.handleShot) hooks_.handleShot(shot);
            });
        },
        [this] { handleUnauthorizedHardware(); }, options_.link, options_.services);
    competition_ = std::make_unique<CompetitionRelay>(CompetitionRelay::Hooks{
        .sendRelayCommand = [this](const Json& m) { link_->sendRelayCommand(m); },
        .addMessage = [this](const std::string& line) { log(line); },
        .isConnected = [this] { return isConnected_; },
        .setPaused =
            [this](bool paused) {
                if (hooks_.setClockPaused) hooks_.setClockPaused(paused);
            }});
    // Every change of the lane redraws the screen (banner, withheld controls).
    QObject::connect(competition_.get(), &CompetitionRelay::stateChanged, this,
                     [this] { guarded("Competition state", [&] { changed(); }); });
    // A wrongly typed controller message throws here, so the link's routing drops it whole.
    link_->onRelayMessage = [this](const Json& message) {
        if (!disposed_) competition_->handleRelayMessage(message);
    };
    // Connected without a wrapper because onDeviceInfoChanged() guards itself; onLinkChanged()
    // does not, so the connections below add the guard.
    QObject::connect(link_.get(), &ConnectionHandler::deviceInfoChanged, this,
                     &HomeConnection::onDeviceInfoChanged);
    QObject::connect(link_.get(), &ConnectionHandler::statusChanged, this,
                     [this] { guarded("Link status", [&] { onLinkChanged(); }); });
    QObject::connect(link_.get(), &ConnectionHandler::targetNameChanged, this,
                     [this] { guarded("Target name", [&] { onLinkChanged(); }); });
    QObject::connect(link_.get(), &ConnectionHandler::reconnectingChanged, this,
                     [this] { guarded("Reconnection", [&] { onLinkChanged(); }); });
    QObject::connect(link_.get(), &ConnectionHandler::peerCheckPassed, this,
                     [this] { guarded("Peer check", [&] { onLinkChanged(); }); });

    // The handlers stop their own timer first, so a direct call also cancels a pending shot and
    // the work does not run twice.
    const auto oneShot = [this](QTimer& timer, int ms, void (HomeConnection::*handler)()) {
        timer.setSingleShot(true);
        timer.setInterval(ms);
        QObject::connect(&timer, &QTimer::timeout, this, handler);
    };
    oneShot(autoConnectRetryTimer_, kAutoConnectRetryMs, &HomeConnection::onAutoConnectRetry);
    oneShot(recoveryTimer_, kRecoveryStepDelayMs, &HomeConnection::onRecoveryTimer);
    oneShot(recoveryAfterDisconnectTimer_, kRecoveryAfterDisconnectMs,
            &HomeConnection::onRecoveryAfterDisconnect);
    oneShot(nameFallbackTimer_, kNameFallbackMs, &HomeConnection::onNameFallback);
    oneShot(troubleshootTimer_, kTroubleshootCheckMs, &HomeConnection::onTroubleshootCheck);
    oneShot(settingsPushGapTimer_, kSettingsPushGapMs, &HomeConnection::onSettingsPushGap);
    oneShot(settingsReconfirmTimer_, kSettingsReconfirmMs, &HomeConnection::onSettingsReconfirm);
    // The one repeating timer: it ticks until it is stopped. Setting the interval does not start
    // it.
    backgroundPollTimer_.setInterval(kBackgroundPollIntervalMs);
    QObject::connect(&backgroundPollTimer_, &QTimer::timeout, this,
                     &HomeConnection::backgroundPollTick);
}

HomeConnection::~HomeConnection() { dispose(); }

void HomeConnection::dispose() {
    if (disposed_) return;
    // Set before the teardown, so that callbacks arriving during it return early, and a second
    // call, such as the destructor's after an explicit dispose(), does nothing.
    disposed_ = true;
    for (QTimer* timer : {&autoConnectRetryTimer_, &recoveryTimer_, &recoveryAfterDisconnectTimer_,
                          &backgroundPollTimer_, &nameFallbackTimer_, &troubleshootTimer_,
                          &settingsPushGapTimer_, &settingsReconfirmTimer_})
        timer->stop();
    pushSteps_.clear();
    competition_->dispose();
    ++recoveryRun_;
    ++pollRun_;
    // Cut before the link is disposed, so signals from its cleanup no longer reach this object.
    // The callbacks passed at construction stay in place and rely on the disposed_ check.
    QObject::disconnect(link_.get(), nullptr, this, nullptr);
    link_->dispose();
}

bool HomeConnection::isTimerActive(Timer timer) const {
    switch (timer) {
        case Timer::autoConnectRetry: return autoConnectRetryTimer_.isActive();
        case Timer::recovery: return recoveryTimer_.isActive();
        case Timer::recoveryAfterDisconnect: return recoveryAfterDisconnectTimer_.isActive();
        case Timer::backgroundPoll: return backgroundPollTimer_.isActive();
        case Timer::nameFallback: return nameFallbackTimer_.isActive();
        case Timer::troubleshoot: return troubleshootTimer_.isActive();
        case Timer::settingsPushGap: return settingsPushGapTimer_.isActive();
        case Timer::settingsReconfirm: return settingsReconfirmTimer_.isActive();
    }
    return false;
}

// --- Small helpers --------------------------------------------------------------------------

void HomeConnection::guarded(const char* what, const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& e) {
        debugLog(std::string("[HomeScreen] ") + what + " failed: " + e.what());
    } catch (...) {
        debugLog(std::string("[HomeScreen] ") + what + " failed: unknown error");
    }
}

void HomeConnection::log(const std::string& line) {
    if (hooks_.addMessage) hooks_.addMessage(line);
}

// Snapshot of the state the screen depends on. onLinkChanged() compares it with the last reported
// one, so a value missing here would not cause a redraw when it changes on its own.
HomeConnection::Shown HomeConnection::shown() const {
    return {isConnected_,
            isConnecting_,
            link_->isConnected(),
            link_->targetNameValue(),
            link_->deviceInfo().has_value(),
            link_->hardwareVerified(),
            link_->isReconnecting()};
}

void HomeConnection::changed() {
    // Stored before the hook runs, so a link signal raised from inside the hook finds nothing new
    // and does not report again.
    reported_ = shown();
    if (hooks_.stateChanged) hooks_.stateChanged();
}

void HomeConnection::onLinkChanged() {
    if (disposed_) return;
    // May take over a link that came back by itself, and then reports through markConnected(); the
    // comparison below keeps that from being reported twice.
    syncWithLink();
    // A link going down tells its owner through the disconnect callback right after its
    // cleanup, and that reports the drop; reporting the cleanup's steps too would show the
    // screen a link that is down and still counted as connected.
    if (isConnected_ && !link_->isConnected()) return;
    if (shown() == reported_) return;
    changed();
}

void HomeConnection::clearHold() { hold_ = Hold::none; }

std::optional<EventType> HomeConnection::playerEvent() const {
    return hooks_.playerEvent ? hooks_.playerEvent() : std::nullopt;
}

TargetType HomeConnection::targetType() const {
    return hooks_.targetType ? hooks_.targetType() : TargetType::airRifle;
}

bool HomeConnection::isInAccessPointSubnet(const std::string& address) const {
    const std::string& ap = accessPoint();
    const auto lastDot = ap.rfind('.');
    if (lastDot == std::string::npos) return false;
    // A starts-with test on the text up to and including the last dot, so it assumes that the
    // first three parts name the subnet. Keeping the dot stops a third part of 1 from matching 12.
    return address.rfind(ap.substr(0, lastDot + 1), 0) == 0;
}

// --- Start-up -------------------------------------------------------------------------------

void HomeConnection::loadConnectionSettings() {
    if (disposed_) return;
    // Replaces the constructor's starting values. A link that is already open is not touched; the
    // next connect uses the new address.
    host_ = settings_.getIpAddress();
    port_ = settings_.getPort();
    networkMode_ = settings_.getConnectionMode();
    ledBrightness_ = settings_.getLedBrightness();
    changed();
}

void HomeConnection::start() {
    loadConnectionSettings();
    if (!disposed_ && autoConnect_ && !isConnected_) startAutoConnect();
}

void HomeConnection::onApplicationResumed() {
    // Coming back to the program is no reason to undo the user's disconnect.
    if (!disposed_ && autoConnect_ && !isConnected_ && hold_ == Hold::none) startAutoConnect();
}

// --- Link callbacks ---------------------------------------------------------------------------

void HomeConnection::handleLinkMessage(const std::string& line) {
    // The take-over has to come before the name test: markConnected() clears responseSeen_, so in
    // the other order a name line that is the first sign of a new link would be forgotten, and the
    // fallback request and the troubleshooting dialog would follow for nothing.
    guarded("Link message", [&] {
        if (disposed_) return;
        // The link's own reconnection announces itself with its first line.
        syncWithLink();
        // Only the target's answer names it; the station's own GET_NAME lines do not count.
        if (line.rfind(kTargetNamePrefix, 0) == 0) responseSeen_ = true;
        // The hook replaces the plain log when it is set, so a line is not shown twice.
        if (hooks_.linkLine)
            hooks_.linkLine(line);
        else
            log(line);
    });
}

void HomeConnection::handleIncompatibleDevice(const DeviceInfo& info, EventType event) {
    guarded("Incompatible target", [&] {
        if (disposed_) return;
        // Reconnecting would only meet the same target again: stay down until the user acts.
        hold_ = Hold::refusedTarget;
        // The hook may dispose this object, which is why disposed_ is tested again before the
        // dialog is offered.
        if (hooks_.handleIncompatibleDevice) hooks_.handleIncompatibleDevice(info, event);
        // The link dropped the target on its own: the user is told why and what to do, as when
        // the match's event is found unsupported after the link was made.
        if (!disposed_) offerWrongDeviceChoice(info, event);
    });
}

void HomeConnection::handleUnauthorizedHardware() {
    guarded("Unauthorized target", [&] {
        if (disposed_) return;
        // Keeps the delayed recovery and a resumed application from dialling the refused target
        // again.
        hold_ = Hold::refusedTarget;
        if (hooks_.showUnauthorizedHardwareDialog) hooks_.showUnauthorizedHardwareDialog();
    });
}

void HomeConnection::syncWithLink() {
    // During an attempt of our own the link may already be up, but onConnectFinished() does the
    // bookkeeping then; taking over here as well would run the handshake twice.
    if (disposed_ || isConnected_ || attemptPending_ || !link_->isConnected()) return;
    debugLog("[HomeScreen] Link reconnected by itself; taking it over");
    // Recovery and polling stop first, so neither goes on searching for a target that is already
    // connected.
    cancelPhasedRecovery();
    stopBackgroundPoll();
    markConnected();
    performPostConnectionHandshake();
}

// --- Connect ------------------------------------------------------------------------------------

void HomeConnection::connect() {
    if (disposed_) return;
    if (isConnected_) {
        // The connect action doubles as the user's disconnect.
        hold_ = Hold::userDisconnect;
        // Closing the link can run handleDisconnect(), which starts the recovery timer when
        // automatic connection is on. The hold set above is what makes that timer's handler give
        // up. The state is cleared again below in case the callback did not run.
        link_->disconnect();
        if (disposed_) return;
        isConnected_ = false;
        changed();
        return;
    }
    if (attemptPending_) {
        debugLog("[HomeScreen] Connect ignored: a connection attempt is running");
        return;
    }
    // Copied because the user may change the address while the attempt runs; the result must be
    // recorded for the address that was dialled.
    const std::string host = host_;
    const int port = port_;
    isConnecting_ = true;
    // Separate from isConnecting_, which is for display: this flag blocks a second attempt and the
    // take-over until onConnectFinished() clears it.
    attemptPending_ = true;
    changed();
    log("Connecting to target at " + hostPort(host, port) + "...");
    // Paired with endHandshake() in onConnectFinished(); it comes before the dial so that
    // discovery keeps off the address from the start.
    scanner_.beginHandshake(host);
    // The link may answer after this object is gone; the guarded pointer is then null and the
    // answer is dropped.
    QPointer<HomeConnection> self(this);
    link_->connect(host, port, targetType(), playerEvent(),
                   [self, host, port](const std::optional<std::string>& error) {
                       if (self) self->onConnectFinished(host, port, error);
                   });
}

void HomeConnection::onConnectFinished(const std::string& host, int port,
                                       const std::optional<std::string>& error) {
    guarded("Connect", [&] {
        // The attempt is closed and the scanner released before the disposed_ test, since
        // discovery would otherwise go on avoiding the address after a disposal in mid-attempt.
        attemptPending_ = false;
        scanner_.endHandshake();
        if (disposed_) return;
        // No error text means success. Both this path and syncWithLink() go through
        // markConnected() and the handshake, so a dialled link and a recovered one end in the same
        // state.
        if (!error) {
            stopBackgroundPoll();
            lastConnectedHost_ = host;
            lastConnectedPort_ = port;
            markConnected();
            performPostConnectionHandshake();
            return;
        }
        isConnected_ = false;
        isConnecting_ = false;
        changed();
        log("Connection failed: " + *error);
        // Comes last, when both flags are already down, so that recovery is free to dial again.
        triggerPhasedRecovery();
    });
}

void HomeConnection::markConnected() {
    isConnected_ = true;
    isConnecting_ = false;
    // Each connection has to earn its own answer; a name seen on the previous link must not
    // silence the checks of this one.
    responseSeen_ = false;
    // Being connected ends any hold, so a later loss of this link is recovered as usual.
    clearHold();
    // A link that is up again needs neither the delayed recovery nor a pending retry.
    recoveryAfterDisconnectTimer_.stop();
    autoConnectRetryTimer_.stop();
    if (hooks_.startClockIfIdle) hooks_.startClockIfIdle();
    changed();
}

void HomeConnection::performPostConnectionHandshake() {
    if (disposed_) return;
    log("Successfully connected to target system");
    // Both timers start together and test responseSeen_ when they fire, so a name line that
    // arrives in time makes both do nothing without stopping them.
    nameFallbackTimer_.start(kNameFallbackMs);
    troubleshootTimer_.start(kTroubleshootCheckMs);
    if (hooks_.send25mEventCommandIfNeeded) hooks_.send25mEventCommandIfNeeded();
}

void HomeConnection::onNameFallback() {
    nameFallbackTimer_.stop();
    guarded("Name request", [&] {
        // A silent target is the one case that needs the request; the answer comes back through
        // handleLinkMessage().
        if (disposed_ || !isConnected_ || responseSeen_) return;
        link_->sendRawCommand(R"({"GET_NAME":0})");
        log("Requesting target name using fallback method");
    });
}

void HomeConnection::onTroubleshootCheck() {
    troubleshootTimer_.stop();
    guarded("Troubleshooting check", [&] {
        // An answer to the fallback request also sets responseSeen_, so the dialog appears just
        // for a target that has stayed silent through both steps.
        if (disposed_ || !isConnected_ || responseSeen_) return;
        if (hooks_.showTroubleshootingDialog) hooks_.showTroubleshootingDialog();
    });
}

// --- Mode and address -------------------------------------------------------------------------

void HomeConnection::updateConnectionMode(NetworkMode mode) {
    // Choosing the current mode again returns here, so it does not drop a working link.
    if (disposed_ || mode == networkMode_) return;
    networkMode_ = mode;
    // Direct mode needs an address in the access point's subnet. One that already lies there keeps
    // its port as well; otherwise both are reset. The other modes leave the address alone.
    if (mode == NetworkMode::direct && !isInAccessPointSubnet(host_)) {
        host_ = accessPoint();
        port_ = options_.defaultPort;
    }
    // A failed write is just logged: the new mode still applies for as long as this object lives.
    if (!settings_.setConnectionMode(mode))
        debugLog("[HomeScreen] Could not store the connection mode");
    log("Connection mode: " + std::string(label(mode)) + " — " + std::string(description(mode)));
    // Searches begun under the old mode end before the new one starts its own.
    stopBackgroundPoll();
    cancelPhasedRecovery();
    // Changing the mode is an action by the user, so it lifts an earlier disconnect or refusal.
    clearHold();
    changed();
    if (isConnected_) {
        // The old link goes down before the automatic connection starts, because that is meant for
        // the new mode's address.
        link_->disconnect();
        if (disposed_) return;
        isConnected_ = false;
        changed();
    }
    if (autoConnect_) startAutoConnect();
}

void HomeConnection::updateConnectionSettings(const std::string& host, int port) {
    if (disposed_) return;
    // Taken over without comparison, so saving the same address again also drops the link and
    // dials anew.
    host_ = host;
    port_ = port;
    changed();
    if (!settings_.saveConnectionSettings(host, port))
        debugLog("[HomeScreen] Could not store the connection settings");
    log("Connection settings updated to " + hostPort(host, port));
    clearHold();
    if (isConnected_) {
        link_->disconnect();
        if (disposed_) return;
        isConnected_ = false;
        changed();
    }
    if (autoConnect_) startAutoConnect();
}

// --- Lost link ------------------------------------------------------------------------------

void HomeConnection::handleDisconnect() {
    guarded("Disconnect handling", [&] {
        if (disposed_) return;
        // The settings belong to one connection: clearing this lets the next identity push them
        // again.
        settingsPushed_ = false;
        settingsReconfirmTimer_.stop();
        // What was not sent yet would only fail, and its closing line would claim success.
        settingsPushGapTimer_.stop();
        pushSteps_.clear();
        if (hooks_.leaveImmersiveView) hooks_.leaveImmersiveView();

        isConnected_ = false;
        // A drop during an attempt leaves the connecting display on; onConnectFinished() settles
        // it with the outcome.
        if (!attemptPending_) isConnecting_ = false;
        log("Disconnected from target system");
        // A clock paused already, or stopped for good at the match's end, is left as it stands:
        // nothing is logged, and nothing stored again.
        const bool paused = hooks_.isClockPaused ? hooks_.isClockPaused() : false;
        // The session is saved just when this call really paused the clock, as the hook's result
        // tells.
        if (!paused && hooks_.pauseClock && hooks_.pauseClock()) {
            log("Timer paused due to connection loss");
            if (hooks_.saveSessionState) hooks_.saveSessionState();
        }
        competition_->handleDisconnect();
        changed();
        // The hold is tested when the timer fires, not here, so a refusal that the link reports
        // after the drop still prevents the recovery.
        if (autoConnect_) recoveryAfterDisconnectTimer_.start(kRecoveryAfterDisconnectMs);
    });
}

void HomeConnection::onRecoveryAfterDisconnect() {
    recoveryAfterDisconnectTimer_.stop();
    guarded("Recovery start", [&] {
        // The link may have returned during the delay, by its own reconnection or by a new
        // connect.
        if (disposed_ || isConnected_ || link_->isConnected()) return;
        if (hold_ != Hold::none) {
            debugLog(hold_ == Hold::userDisconnect
                         ? "[HomeScreen] No recovery: the user disconnected"
                         : "[HomeScreen] No recovery: the target was refused");
            return;
        }
        triggerPhasedRecovery();
    });
}

// --- Identity hooks -------------------------------------------------------------------------

void HomeConnection::onDeviceInfoChanged() {
    guarded("Identity change", [&] {
        if (disposed_) return;
        // Runs first because it may take over a reconnected link and so set isConnected_, which
        // the test below depends on.
        onLinkChanged();
        const std::optional<DeviceInfo>& info = link_->deviceInfo();
        if (!info || !isConnected_) return;
        // The steps run after the link has finished with this reply: a reply that makes the
        // link refuse the target must not be saved or sent settings first.
        const DeviceInfo copy = *info;
        QMetaObject::invokeMethod(
            this,
            [this, copy] {
                guarded("Identity hooks", [&] {
                    // Tested again because the event loop ran in between: the link may have
                    // dropped or blocked the target. Qt discards the queued call itself if this
                    // object is destroyed first.
                    if (disposed_ || !isConnected_ || !link_->isConnected() || link_->isBlocked())
                        return;
                    showWrongDeviceDialogIfNeeded(copy);
                    saveConnectedDevice(copy);
                    pushPlayerSettingsOnConnect(false);
                    // The dialog may have been answered at once and closed the link, so the state
                    // is tested again; the settings push makes the same test itself.
                    if (isConnected_) competition_->checkCompetitionMode(copy);
                });
            },
            Qt::QueuedConnection);
    });
}

void HomeConnection::showWrongDeviceDialogIfNeeded(const DeviceInfo& info) {
    const std::optional<EventType> event = hooks_.matchEvent ? hooks_.matchEvent() : std::nullopt;
    // Without a match event there is nothing to compare, and the target is accepted as it is.
    if (!event) return;
    const TargetModel model = info.targetModel();
    const std::string modelName(displayName(model));
    const std::string eventName(enumName(*event));
    debugLog("[HomeScreen] Checking device compatibility: Model=" + modelName +
             ", Event=" + eventName);
    if (supportsEvent(model, *event)) return;
    debugLog("[HomeScreen] Device-event mismatch: " + modelName + " does not support " +
             eventName);
    offerWrongDeviceChoice(info, *event);
}

void HomeConnection::offerWrongDeviceChoice(const DeviceInfo& info, EventType event) {
    if (!hooks_.showWrongDeviceDialog) return;
    // The answer may come long after this call, when the screen is already gone.
    QPointer<HomeConnection> self(this);
    hooks_.showWrongDeviceDialog(info, event, [self](std::optional<WrongDeviceAction> action) {
        // A dialog closed without a choice leaves the link up and sets no hold.
        if (!self || self->disposed_ || !action) return;
        self->guarded("Wrong-target choice", [&] {
            if (*action == WrongDeviceAction::changeEvent && self->hooks_.showWarning)
                self->hooks_.showWarning(
                    "Please start a new session with a compatible event for this target.");
            // Either way the user chose to leave this target: nothing brings it back by itself.
            self->hold_ = Hold::refusedTarget;
            self->link_->disconnect();
            if (self->disposed_) return;
            self->isConnected_ = false;
            self->changed();
        });
    });
}

void HomeConnection::saveConnectedDevice(const DeviceInfo& info) {
    // Caught here and not by the caller's guard, so a failing store does not keep the settings
    // push and the competition check from running.
    try {
        // Prefers the address the link reports, because host_ may have been edited since the
        // connect.
        savedDevices_.saveFromConnection(info, link_->host().value_or(host_),
                                         link_->port().value_or(port_));
        debugLog("[HomeScreen] Saved device to repository: " + info.name.value_or("Unknown"));
    } catch (const std::exception& e) {
        debugLog(std::string("[HomeScreen] Error saving device: ") + e.what());
    } catch (...) {
        debugLog("[HomeScreen] Error saving device: unknown error");
    }
}

void HomeConnection::pushPlayerSettingsOnConnect(bool isReconfirm) {
    if (disposed_ || !isConnected_) return;
    const std::optional<HardwarePreferences> prefs =
        hooks_.hardwarePreferences ? hooks_.hardwarePreferences() : std::nullopt;
    // Leaves settingsPushed_ false, so a later identity on the same connection can still push once
    // preferences exist.
    if (!prefs) return;
    if (!isReconfirm) {
        // A target may send its identity several times per connection, but the first push is
        // enough. The re-confirmation skips this test, otherwise it would send nothing.
        if (settingsPushed_) return;
        settingsPushed_ = true;
    }
    Json led = Json::object();
    led["LED_BRIGHT"] = prefs->ledBrightness;
    pushSteps_.emplace_back(std::move(led), isReconfirm);
    Json paper = Json::object();
    // The V2 form sends a zero PAPER_TIME along with its step values; the other form sends the
    // time alone.
    if (prefs->useV2Paper) {
        paper["PAPER_TIME"] = 0;
        paper["STEP_TIME"] = prefs->stepTime;
        paper["STEP_COUNT"] = prefs->stepCount;
    } else {
        paper["PAPER_TIME"] = prefs->paperTime;
    }
    pushSteps_.emplace_back(std::move(paper), isReconfirm);
    if (prefs->paperEco > 0) {
        Json eco = Json::object();
        eco["PAPER_ECO"] = prefs->paperEco;
        pushSteps_.emplace_back(std::move(eco), isReconfirm);
    }
    // An entry without a command marks the end of a push and triggers its closing line. With
    // PAPER_ECO set the queue gets four entries, without it three.
    pushSteps_.emplace_back(std::nullopt, isReconfirm);
    // An active gap timer means that the queue is already being sent; the new entries then wait at
    // its end and keep the spacing.
    if (!settingsPushGapTimer_.isActive()) sendNextSetting();
}

void HomeConnection::sendNextSetting() {
    // Sends one command per call and leaves the rest to the gap timer. With three commands they go
    // out at 0, 1 and 2 gaps, and the closing line follows at 3.
    while (!pushSteps_.empty() && !disposed_) {
        auto [command, isReconfirm] = std::move(pushSteps_.front());
        // Removed before sending, so the step is not repeated and stays valid in the local copy
        // even if a drop during the send clears the queue.
        pushSteps_.pop_front();
        if (command) {
            link_->sendSettings(*command);
            settingsPushGapTimer_.start(kSettingsPushGapMs);
            return;
        }
        if (isReconfirm) {
            log(">> Player settings re-confirmed to hardware");
        } else {
            log(">> Player settings synced to hardware");
            // Started after the first push and not after the re-confirmation, so the settings are
            // sent twice per connection and not endlessly.
            settingsReconfirmTimer_.start(kSettingsReconfirmMs);
        }
    }
}

void HomeConnection::onSettingsPushGap() {
    settingsPushGapTimer_.stop();
    guarded("Settings push", [&] { sendNextSetting(); });
}

void HomeConnection::onSettingsReconfirm() {
    settingsReconfirmTimer_.stop();
    guarded("Settings re-confirmation", [&] {
        // Queues the full set again with the preferences as they are now, so a change made since
        // the first push is included.
        if (disposed_ || !isConnected_) return;
        pushPlayerSettingsOnConnect(true);
    });
}

}  // namespace korvex
