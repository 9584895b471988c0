#pragma once

#include <QObject>
#include <QRgb>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"

namespace korvex {
class ConnectionHandler;
}

namespace korvex::device_controls {

// One command button of the System Controls.
struct SystemCommand {
    QString section;
    QString label;
    std::string key;
    int value;
    QString tooltip;
    QRgb color;
    std::optional<QString> confirmation;  // asked before sending
    bool shutdown = false;
};
// The six command buttons in their order on the panel.
const std::vector<SystemCommand>& systemCommands();
// The confirm button of a confirmation: "Shutdown", "Restart" or "Confirm".
QString confirmButtonText(const QString& label);

// Target names: 0 "KORVEX", 1..30 "LANE01".."LANE30"; the list entry reads "7 - LANE07" and
// "0 - KORVEX (Default)".
inline constexpr int kLastNameId = 30;
QString targetNameFor(int nameId);
QString nameChoiceLabel(int nameId);

// The System Controls' send routine and its delayed steps (the LED restore after the LED test,
// the exit after a shutdown). It belongs to the home screen's side: the delayed steps outlive the
// panel, and end with the home screen.
class SystemControls : public QObject {
    Q_OBJECT

public:
    static constexpr int kLedRestoreMs = 20'000;
    static constexpr int kExitDelayMs = 1'500;
    static constexpr int kFallbackBrightness = 75;

    struct Hooks {
        // Sends a map to the target; true when the link wrote it.
        std::function<bool(const Json&)> send;
        // The home screen's message log.
        std::function<void(const std::string&)> log;
        // Whether the link is up now.
        std::function<bool()> isConnected;
        // The current player's LED brightness (none without a player).
        std::function<std::optional<int>()> playerLedBrightness;
        // The stored led_brightness (none when unreadable or unset).
        std::function<std::optional<int>()> storedLedBrightness;
        // Closes the main window the normal way (a running session is saved on the way).
        std::function<void()> closeApplication;
        // The INIT value of a factory reset (the station's setting).
        std::function<int()> factoryResetGuard;
    };

    explicit SystemControls(Hooks hooks, QObject* parent = nullptr);

    // The home screen's send callback over a link: sendSettings, then "Sent test command: " with
    // the JSON text, only when written.
    static std::function<bool(const Json&)> sendThroughLink(
        ConnectionHandler& link, std::function<void(const std::string&)> log);

    // Sends the map unless the panel was built disconnected or the link refuses it; logs each
    // step; schedules the exit after a shutdown and the LED restore after the LED test. True
    // when the map was written.
    bool sendCommand(const QString& label, const Json& map, bool panelConnected,
                     bool shutdown = false);
    bool sendNameId(int nameId, bool panelConnected);
    bool sendFactoryReset(bool panelConnected);

    // The brightness the LED test restores, read when it restores: the player's, else the
    // stored one, else 75.
    int restoreBrightness() const;

    // Timer handlers (their timers call them; tests call them directly).
    void onLedRestore();
    void onExit();
    bool isLedRestorePending() const { return ledRestoreTimer_.isActive(); }
    bool isExitPending() const { return exitTimer_.isActive(); }

private:
    void log(const std::string& line) const;

    Hooks hooks_;
    QTimer ledRestoreTimer_;
    QTimer exitTimer_;
};

}  // namespace korvex::device_controls
