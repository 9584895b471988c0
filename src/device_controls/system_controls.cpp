/*
 * Sends the System Controls' commands to the target and runs what has to follow them later. Named
 * commands, name changes and factory resets pass through sendCommand, which inspects the map
 * itself to decide whether to arm the exit timer or the LED restore timer. The hooks are optional,
 * so each one is tested before it is called. The delayed handlers ask the hooks again when they
 * run instead of keeping values from the time of sending.
 */
#include "device_controls/system_controls.h"

#include "device/connection_handler.h"

namespace korvex::device_controls {

namespace {
constexpr QRgb kGreen = 0xFF4CAF50;
constexpr QRgb kOrange = 0xFFFF9800;
constexpr QRgb kBlue = 0xFF2196F3;
constexpr QRgb kGrey = 0xFF6B7280;
}  // namespace

// Built on the first call and kept until the program ends, so callers may hold the reference.
const std::vector<SystemCommand>& systemCommands() {
    static const std::vector<SystemCommand> commands{
        {QStringLiteral("Power Controls"), QStringLiteral("Turn On Machine"), "GET_NAME", 0,
         QStringLiteral("Turn on the target machine and get device info"), kGreen, std::nullopt},
        {QStringLiteral("Power Controls"), QStringLiteral("Shutdown Machine"), "BYE", 0,
         QStringLiteral("Safely shutdown the target machine and exit app"), kOrange,
         QStringLiteral("Are you sure you want to turn off the machine and exit app?"), true},
        {QStringLiteral("Power Controls"), QStringLiteral("Restart Target"), "RESET", 0,
         QStringLiteral("Restart the target device"), kBlue,
         QStringLiteral("Are you sure you want to restart the target?")},
        {QStringLiteral("Hardware Tests"), QStringLiteral("Connection Check"), "ECHO", 0,
         QStringLiteral("Tests basic communication"), kGrey, std::nullopt},
        {QStringLiteral("Hardware Tests"), QStringLiteral("Test Paper"), "TEST", 6,
         QStringLiteral("Tests paper feed mechanism"), kGrey, std::nullopt},
        {QStringLiteral("Hardware Tests"), QStringLiteral("Test LED"), "TEST", 14,
         QStringLiteral("Tests target illumination"), kGrey, std::nullopt},
    };
    return commands;
}

// The choice rests on a case-sensitive word in the label: "Restart Target" gives "Restart", so
// renaming a button can change its confirmation text.
QString confirmButtonText(const QString& label) {
    if (label.contains(QLatin1String("Shutdown")))
        return QStringLiteral("Shutdown");
    if (label.contains(QLatin1String("Restart")))
        return QStringLiteral("Restart");
    return QStringLiteral("Confirm");
}

QString targetNameFor(int nameId) {
    if (nameId == 0)
        return QStringLiteral("KORVEX");
    return QStringLiteral("LANE%1").arg(nameId, 2, 10, QLatin1Char('0'));
}

QString nameChoiceLabel(int nameId) {
    return QStringLiteral("%1 - %2").arg(nameId).arg(
        nameId == 0 ? QStringLiteral("KORVEX (Default)") : targetNameFor(nameId));
}

SystemControls::SystemControls(Hooks hooks, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)) {
    ledRestoreTimer_.setSingleShot(true);
    exitTimer_.setSingleShot(true);
    connect(&ledRestoreTimer_, &QTimer::timeout, this, &SystemControls::onLedRestore);
    connect(&exitTimer_, &QTimer::timeout, this, &SystemControls::onExit);
}

std::function<bool(const Json&)> SystemControls::sendThroughLink(
    ConnectionHandler& link, std::function<void(const std::string&)> log) {
    // The link is captured by reference and must outlive the returned function; the log callback
    // is moved in and owned by it.
    return [&link, log = std::move(log)](const Json& map) {
        if (!link.sendSettings(map))
            return false;
        if (log)
            log("Sent test command: " + json::dump(map));
        return true;
    };
}

void SystemControls::log(const std::string& line) const {
    if (hooks_.log)
        hooks_.log(line);
}

bool SystemControls::sendCommand(const QString& label, const Json& map, bool panelConnected,
                                 bool shutdown) {
    // A refused send is reported as such, and nothing that follows a sent command happens.
    if (!panelConnected || !hooks_.send || !hooks_.send(map)) {
        log("Please connect to ZAD first");
        return false;
    }
    log("Sent command: " + label.toStdString());
    // The flag alone does not close the application: the map must also carry an integer BYE of 0,
    // and the send has already succeeded here.
    const Json* bye = json::child(map, "BYE");
    if (shutdown && bye && bye->is_number_integer() && bye->get<long long>() == 0) {
        log("Device shutdown initiated - App will exit in " + std::to_string(kExitDelayMs) + "ms");
        exitTimer_.start(kExitDelayMs);
    }
    const Json* test = json::child(map, "TEST");
    if (test && test->is_number_integer() && test->get<long long>() == 14) {
        // The line says what a restore now would set; the restore reads it again when it runs,
        // so a brightness chosen during the test is the one the target gets back.
        log("LED test initiated - will restore to " + std::to_string(restoreBrightness()) +
            "% brightness after completion");
        // Starting a running timer begins its wait again, so a second LED test within 20 seconds
        // leads to one restore, counted from the later test.
        ledRestoreTimer_.start(kLedRestoreMs);
    }
    return true;
}

bool SystemControls::sendNameId(int nameId, bool panelConnected) {
    // Out-of-range ids, such as 31, are refused before anything is logged or sent.
    if (nameId < 0 || nameId > kLastNameId)
        return false;
    log("Sending NAME_ID command with value: " + std::to_string(nameId));
    Json map = Json::object();
    map["NAME_ID"] = nameId;
    return sendCommand(QStringLiteral("Set Target Name"), map, panelConnected);
}

bool SystemControls::sendFactoryReset(bool panelConnected) {
    Json map = Json::object();
    map["INIT"] = hooks_.factoryResetGuard ? hooks_.factoryResetGuard() : 0;
    return sendCommand(QStringLiteral("Factory Reset"), map, panelConnected);
}

// Falls through on a missing hook as well as on an empty answer; a brightness of 0 is a real value
// and is returned as 0.
int SystemControls::restoreBrightness() const {
    if (hooks_.playerLedBrightness)
        if (auto value = hooks_.playerLedBrightness())
            return *value;
    if (hooks_.storedLedBrightness)
        if (auto value = hooks_.storedLedBrightness())
            return *value;
    return kFallbackBrightness;
}

void SystemControls::onLedRestore() {
    // Stopping first keeps a direct call from being followed by the timer's own run.
    ledRestoreTimer_.stop();
    const int brightness = restoreBrightness();
    Json map = Json::object();
    map["LED_BRIGHT"] = brightness;
    // The link may have dropped during the wait, so it is asked now; a refused send takes the same
    // path as no connection.
    if (hooks_.isConnected && hooks_.isConnected() && hooks_.send && hooks_.send(map)) {
        log(">> LED test completed - brightness restored to " + std::to_string(brightness) + "%");
        return;
    }
    log(">> LED test: brightness not restored - target not connected");
}

void SystemControls::onExit() {
    exitTimer_.stop();
    if (hooks_.closeApplication)
        hooks_.closeApplication();
}

}  // namespace korvex::device_controls
