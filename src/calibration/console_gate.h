#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "calibration/command_console.h"
#include "core/json.h"
#include "core/settings/settings_service.h"

namespace korvex {

class ConnectionHandler;

// What the home screen lends the gate.
struct ConsoleGateHooks {
    std::function<bool()> isConnected;                   // the screen's connected flag
    std::function<void(const std::string&)> addMessage;  // a line of the message log
    std::function<void()> showPasswordDialog;            // "Command Console Access"
    std::function<void(const std::string& text, bool error)> showMessage;
    std::function<void()> openConsole;
};

// The home screen's way into the command console: a long press on "System" asks for the
// console password 10 s later, the right password opens the console, and the console sends
// through the two actions here. Owned by the home screen: destroying it cancels every pending
// dialog, as closing the screen should.
class ConsoleGate : public QObject {
    Q_OBJECT
public:
    static constexpr int kAccessDelayMs = 10'000;

    ConsoleGate(ConnectionHandler& link, SettingsService settings, ConsoleGateHooks hooks,
                QObject* parent = nullptr);

    // Every long press schedules its own dialog; nothing cancels one but the gate's end.
    void onSystemLongPress();
    int pendingAccessDelays() const { return static_cast<int>(delays_.size()); }
    // The oldest pending delay ended (its timer calls this; tests may too).
    void onAccessDelayElapsed();

    // "Access" in the password dialog; true when the console opened.
    bool submitPassword(const std::string& entry);

    // The console's map action: to the link as it stands; the link reports a refusal.
    bool sendMap(const Json& map);
    // The console's text action: JSON objects through the settings path, anything else raw.
    // True when the link wrote it. The lines it adds never show a Wi-Fi password.
    bool sendText(const std::string& text);

    // The senders and the password check of a console opened through this gate.
    void fillConsoleInputs(ConsoleInputs& inputs);

private:
    void addMessage(const std::string& line);

    QPointer<ConnectionHandler> link_;
    SettingsService settings_;
    ConsoleGateHooks hooks_;
    std::vector<QTimer*> delays_;
};

}  // namespace korvex
