// Feeds arbitrary chunks to the device link as if the target had sent them: the framer, the
// router and every handler behind it (identity, shots, legacy shots, 25 m, relay, training,
// firmware update replies). A crash, a sanitizer report, or a receive buffer beyond its bound is
// a finding.
//
// Input layout: byte 0 picks the session (event and target type), whether an identity reply
// comes first and whether anyone reads the console lines (the link builds them only then); the
// rest is cut into chunks at every 0x1F byte, so the fuzzer chooses where TCP splits and joins.
#include <QCoreApplication>
#include <QLoggingCategory>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include "device/competition_relay.h"
#include "device/connection_handler.h"
#include "device/device_detection_service.h"

namespace korvex {

// Sets the session the way a connect would, without a socket.
struct ConnectionHandlerTestAccess {
    static void setSession(ConnectionHandler& link, std::optional<EventType> event,
                           TargetType targetType) {
        link.eventType_ = event;
        link.targetType_ = targetType;
    }
};

}  // namespace korvex

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

struct Sinks : korvex::OtaResponseHandler {
    std::size_t seen = 0;
    void handleOtaResponse(const korvex::Json& m) override { seen += m.size(); }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    qInstallMessageHandler(quiet);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace korvex;
    if (size == 0) return 0;
    const uint8_t config = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);

    DeviceDetectionService detection;
    Sinks sinks;
    LinkServices services;
    services.detection = &detection;
    services.ota = &sinks;
    services.logError = [](const std::string&, const std::string&) {};
    std::size_t delivered = 0, lines = 0;
    ConnectionHandler::MessageCallback onMessage;
    if ((config / 10) & 1)
        onMessage = [&](const std::string& line) { lines += line.size(); };
    ConnectionHandler link([] {}, [](const DeviceInfo&, EventType) {}, onMessage,
                           [&](const Shot& shot) { delivered += shot.score >= 0 ? 1 : 2; }, [] {},
                           LinkSettings{}, services);

    CompetitionRelay relay({[&](const Json& m) { link.sendRelayCommand(m); },
                            [](const std::string&) {}, [] { return true; }, [](bool) {}});
    link.onRelayMessage = [&](const Json& m) { relay.handleRelayMessage(m); };
    link.onTrainingMessage = [](const Json&) {};
    link.on25mMessage = [](const std::string&) {};
    if (config & 0x80) link.onCalibrationShot = [&](const Shot&) { ++delivered; };

    const int eventChoice = config % 10;  // 0..8 an event, 9 none
    const std::optional<EventType> event =
        eventChoice < 9 ? enumFromIndex<EventType>(eventChoice) : std::nullopt;
    ConnectionHandlerTestAccess::setSession(
        link, event, (config & 0x10) ? TargetType::airPistol : TargetType::airRifle);
    if (config & 0x20) link.handleSocketData(R"({"ECHO":1,"NAME":"LANE07","MODEL":2,"CTRL_LOCKED":1})");
    if (config & 0x40) {
        DeviceInfo info;
        info.name = "LANE07";
        info.ctrlLocked = true;
        relay.checkCompetitionMode(info);
    }

    while (true) {
        const std::size_t cut = rest.find('\x1f');
        link.handleSocketData(rest.substr(0, cut));
        if (link.receiveBuffer().size() > MessageFramer::kMaxBuffered) std::abort();
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    QCoreApplication::sendPostedEvents();
    return 0;
}
