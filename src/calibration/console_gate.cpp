/*
 * Guards the way into the command console and carries what the console sends. A long press starts
 * a delay, its end asks for the password dialog, and a correct entry opens the console through a
 * hook. Log lines written here pass through one private method that masks secrets first. Hooks may
 * be unset and the link may be destroyed earlier than the gate, so both are tested before they are
 * called.
 */
#include "calibration/console_gate.h"

#include <QPointer>

#include "device/connection_handler.h"
#include "device/console_text.h"

namespace korvex {

ConsoleGate::ConsoleGate(ConnectionHandler& link, SettingsService settings, ConsoleGateHooks hooks,
                         QObject* parent)
    : QObject(parent), link_(&link), settings_(std::move(settings)), hooks_(std::move(hooks)) {}

void ConsoleGate::onSystemLongPress() {
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(kAccessDelayMs);
    connect(timer, &QTimer::timeout, this, &ConsoleGate::onAccessDelayElapsed);
    delays_.push_back(timer);
    timer->start();
}

// Takes the front timer without asking which one fired: all share one interval, so the first
// started is the first due. deleteLater is needed because this normally runs inside that timer's
// own timeout signal.
void ConsoleGate::onAccessDelayElapsed() {
    if (delays_.empty())
        return;
    QTimer* timer = delays_.front();
    delays_.erase(delays_.begin());
    timer->stop();
    timer->deleteLater();
    if (hooks_.showPasswordDialog)
        hooks_.showPasswordDialog();
}

bool ConsoleGate::submitPassword(const std::string& entry) {
    if (!settings_.checkConsolePassword(entry)) {
        if (hooks_.showMessage)
            hooks_.showMessage("Incorrect password", true);
        return false;
    }
    if (hooks_.openConsole)
        hooks_.openConsole();
    return true;
}

void ConsoleGate::addMessage(const std::string& line) {
    if (hooks_.addMessage)
        hooks_.addMessage(console::maskSecrets(line));
}

bool ConsoleGate::sendMap(const Json& map) {
    return link_ && link_->sendSettings(map);
}

bool ConsoleGate::sendText(const std::string& text) {
    // An unset isConnected hook counts as not connected.
    if (!hooks_.isConnected || !hooks_.isConnected() || !link_) {
        addMessage("Cannot send command: Not connected");
        return false;
    }
    bool written = false;
    // The text is not trimmed here: a blank after the closing brace sends it down the raw path.
    if (!text.empty() && text.front() == '{' && text.back() == '}') {
        Json value;
        try {
            value = json::parse(text);
        } catch (const std::exception& e) {
            addMessage(std::string("Error sending command: ") + e.what());
            return false;
        }
        if (!value.is_object()) {
            addMessage("Error sending command: the command is not a JSON object");
            return false;
        }
        written = link_->sendSettings(value);
    } else {
        written = link_->sendRawCommand(text);
    }
    // A refused write is reported by the link itself; only a written command is "sent".
    if (written)
        addMessage("Sent command: " + text);
    return written;
}

void ConsoleGate::fillConsoleInputs(ConsoleInputs& inputs) {
    // The lambdas may outlive the gate, so they hold a QPointer: once the gate is gone, the
    // senders return false and messages are dropped. The password check captures its own settings
    // object and does not need the gate.
    QPointer<ConsoleGate> self(this);
    inputs.sendMap = [self](const Json& map) { return self && self->sendMap(map); };
    inputs.sendText = [self](const std::string& text) { return self && self->sendText(text); };
    inputs.addMessage = [self](const std::string& line) {
        if (self)
            self->addMessage(line);
    };
    const SettingsService settings = settings_;
    inputs.checkAdminPassword = [settings](const std::string& entry) {
        return settings.checkConsoleAdminPassword(entry);
    };
    inputs.link = link_;
}

}  // namespace korvex
