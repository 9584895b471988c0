// target_emulator: a stand-in target on loopback for tests and for trying the station without
// hardware. See README.md beside this file.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTextStream>
#include <cmath>
#include <cstdio>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include "control_runner.h"
#include "control_server.h"
#include "device/peer_check.h"
#include "target_emulator.h"
#include "range_mode_25m.h"

using namespace korvex::emulator;

namespace {

// Writes the line with its newline and flushes at once: standard output into a pipe is buffered in
// blocks, so a test waiting for the start line would otherwise not see it in time.
void printLine(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

bool isLoopback(const QHostAddress& address) {
    return address.isLoopback();
}

}  // namespace

// Checks options first, then opens ports, then wires the control runners and enters the event
// loop. Exit code 2 means a bad option value, script or identity line; 1 means the target,
// discovery or control port could not be opened, which for the last two includes a number out of
// range. Stations are served only from app.exec() on, so setup after listen() still comes before
// the first connection.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("target_emulator"));

    QCommandLineParser options;
    options.setApplicationDescription(
        QStringLiteral("A stand-in target that speaks the target's wire protocol."));
    options.addHelpOption();
    QCommandLineOption portOption(QStringList{"p", "port"},
                                  "TCP port of the target (default 10901).", "port",
                                  QString::number(kDefaultPort));
    QCommandLineOption listenOption("listen", "Address to listen on (default 127.0.0.1).",
                                    "address", "127.0.0.1");
    QCommandLineOption controlOption("control-port", "Also take control lines on 127.0.0.1:<port>.",
                                     "port");
    QCommandLineOption discoveryOption(
        "discovery-port",
        "Answer the discovery datagram on UDP <port> of the listen address "
        "(the target uses 10902).",
        "port");
    QCommandLineOption scriptOption(QStringList{"s", "script"},
                                    "Run the control lines of this file.", "file");
    QCommandLineOption noStdinOption("no-stdin", "Do not read control lines from standard input.");
    QCommandLineOption quietOption(QStringList{"q", "quiet"},
                                   "Do not print connections and traffic.");
    QCommandLineOption peerKeyOption(
        "peer-key", "Key of the identity marker (the station's peer-check key setting).", "key",
        QString::fromUtf8(korvex::peer_check::kDefaultKey.data(),
                          static_cast<int>(korvex::peer_check::kDefaultKey.size())));
    QCommandLineOption resetGuardOption(
        "reset-guard", "INIT value that confirms a factory reset (the station's default setting).",
        "number", QString::number(korvex::station_codes::kDefaultFactoryResetGuard));
    QCommandLineOption identityOption(
        "identity",
        "Identity reply fields, as the control line 'identity FIELD=VALUE...' takes them "
        "(repeatable).",
        "fields");
    QCommandLineOption networkOption(
        "network",
        "Network fields of the identity: direct, \"range [STA_IP]\" or \"lan [ETH_IP]\".", "mode");
    options.addOptions({portOption, listenOption, controlOption, discoveryOption, scriptOption,
                        noStdinOption, quietOption, peerKeyOption, resetGuardOption, identityOption,
                        networkOption});
    QCommandLineOption range25Option(
        "range25",
        "Run 25 m series as the range target does; the value is the length of a range second as a "
        "share of a real one (1 for real time).",
        "scale");
    options.addOption(range25Option);
    QCommandLineOption dopplerDefaultOption(
        "doppler-default",
        "DOPPLER value that {\"INIT\":1} restores (default 55.0 for models legacy and 1, 70.0 "
        "otherwise).",
        "value");
    options.addOption(dopplerDefaultOption);
    // process() ends the program itself for --help or an unknown option, so it must follow every
    // addOption() call, and nothing below runs in those cases.
    options.process(app);

    bool ok = false;
    const uint port = options.value(portOption).toUInt(&ok);
    // The upper bound keeps the later cast to quint16 from wrapping: 65537 would turn into 1. Port
    // 0 passes and lets the system pick a free port, which the start line prints from
    // emulator.port().
    if (!ok || port > 65535) {
        printLine(QStringLiteral("error: bad port '%1'").arg(options.value(portOption)));
        return 2;
    }
    QHostAddress address;
    if (!address.setAddress(options.value(listenOption))) {
        printLine(QStringLiteral("error: bad address '%1'").arg(options.value(listenOption)));
        return 2;
    }
    if (!isLoopback(address)) {
        printLine(QStringLiteral(
                      "warning: listening on %1, not loopback: anyone on that network can connect")
                      .arg(address.toString()));
    }

    // A script is checked whole before anything listens, so a typo costs nothing.
    QStringList scriptLines;
    const QString scriptPath = options.value(scriptOption);
    if (!scriptPath.isEmpty()) {
        QFile file(scriptPath);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            printLine(
                QStringLiteral("error: cannot read %1: %2").arg(scriptPath, file.errorString()));
            return 2;
        }
        // Splitting keeps empty pieces, so even an empty file gives one line, and scriptLines is
        // empty below only when no script was named. Text mode has already turned CRLF into plain
        // newlines.
        scriptLines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        const QStringList errors = validateScript(scriptLines, scriptPath);
        if (!errors.isEmpty()) {
            for (const QString& e : errors)
                printLine(QStringLiteral("error: %1").arg(e));
            return 2;
        }
    }

    bool guardOk = false;
    const qint64 resetGuard = options.value(resetGuardOption).toLongLong(&guardOk);
    if (!guardOk) {
        printLine(
            QStringLiteral("error: bad reset guard '%1'").arg(options.value(resetGuardOption)));
        return 2;
    }

    TargetEmulator emulator;
    emulator.setFactoryResetGuard(resetGuard);
    if (options.isSet(dopplerDefaultOption)) {
        bool dopplerOk = false;
        const double doppler = options.value(dopplerDefaultOption).toDouble(&dopplerOk);
        if (!dopplerOk || !std::isfinite(doppler)) {
            printLine(QStringLiteral("error: bad Doppler default '%1'")
                          .arg(options.value(dopplerDefaultOption)));
            return 2;
        }
        emulator.calibration().setDefaultDoppler(doppler);
    }
    // The identity options are control lines run before anything listens; a bad one stops the
    // start like a bad script line.
    QStringList identityLines;
    // Network lines run first, whatever the order on the command line, so a field given with
    // --identity has the last word over one the network mode sets.
    for (const QString& mode : options.values(networkOption))
        identityLines << QStringLiteral("network ") + mode;
    for (const QString& fields : options.values(identityOption))
        identityLines << QStringLiteral("identity ") + fields;
    {
        // This runner lives only for the block and its output signal is not connected, so an error
        // is printed from the reply and a success goes unreported.
        ControlRunner setup(emulator);
        for (const QString& line : identityLines) {
            const ControlReply reply = setup.execute(line);
            if (!reply.ok) {
                printLine(QStringLiteral("error: %1: %2").arg(line, reply.error));
                return 2;
            }
        }
    }
    // Sign the identity reply as our targets do, so a station's peer check passes by default;
    // "marker wrong" / "marker absent" still try the failures.
    const std::string peerKey = options.value(peerKeyOption).toStdString();
    // The marker is worked out for each identity reply from the identity as it stands then, so
    // fields changed later by control lines are signed too. The key is copied into the lambda; the
    // reference to the emulator holds because the emulator itself keeps the lambda.
    emulator.setMarkerProvider([&emulator, peerKey](const QString&) {
        return QString::fromStdString(korvex::peer_check::marker(emulator.identity(), peerKey));
    });
    if (!emulator.listen(quint16(port), address)) {
        printLine(QStringLiteral("error: cannot listen on %1:%2: %3")
                      .arg(address.toString())
                      .arg(port)
                      .arg(emulator.errorString()));
        return 1;
    }
    if (options.isSet(range25Option)) {
        bool scaleOk = false;
        const double scale = options.value(range25Option).toDouble(&scaleOk);
        // setTimeScale() does the range check, so 0, 101 or a negative scale ends the start here,
        // before the mode is switched on.
        if (!scaleOk || !emulator.range25().setTimeScale(scale)) {
            printLine(QStringLiteral("error: --range25 needs a scale above 0, up to 100"));
            return 2;
        }
        emulator.range25().setEnabled(true);
    }
    const bool quiet = options.isSet(quietOption);
    if (!quiet)
        printLine(QStringLiteral("target emulator on %1:%2")
                      .arg(address.toString())
                      .arg(emulator.port()));

    if (options.isSet(discoveryOption)) {
        const uint discoveryPort = options.value(discoveryOption).toUInt(&ok);
        if (!ok || discoveryPort > 65535 ||
            !emulator.discovery().listen(quint16(discoveryPort), address)) {
            printLine(QStringLiteral("error: cannot answer discovery on port %1: %2")
                          .arg(options.value(discoveryOption), emulator.discovery().errorString()));
            return 1;
        }
        if (!quiet) {
            printLine(QStringLiteral("discovery on %1:%2 (UDP)")
                          .arg(address.toString())
                          .arg(emulator.discovery().port()));
        }
    }

    // Built after the emulator it refers to and so destroyed before it, as are the runners below.
    // Without --control-port it never listens.
    ControlServer controlServer(emulator);
    if (options.isSet(controlOption)) {
        const uint controlPort = options.value(controlOption).toUInt(&ok);
        if (!ok || controlPort > 65535 || !controlServer.listen(quint16(controlPort))) {
            printLine(QStringLiteral("error: cannot open the control port %1: %2")
                          .arg(options.value(controlOption), controlServer.errorString()));
            return 1;
        }
        if (!quiet)
            printLine(QStringLiteral("control port on 127.0.0.1:%1").arg(controlServer.port()));
        QObject::connect(&controlServer, &ControlServer::quitRequested, &app,
                         &QCoreApplication::quit, Qt::QueuedConnection);
    }

    // Standard input: one runner that also prints the traffic unless told to be quiet.
    ControlRunner console(emulator);
    console.setWatch(!quiet);
    QObject::connect(&console, &ControlRunner::output, &printLine);
    QObject::connect(&console, &ControlRunner::quitRequested, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    std::unique_ptr<QSocketNotifier> stdinNotifier;
    QByteArray stdinBuffer;
    if (!options.isSet(noStdinOption)) {
#ifdef Q_OS_UNIX
        // The notifier tells the event loop when standard input has bytes or has ended, so waiting
        // for a line does not hold up the sockets.
        stdinNotifier = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
        // The captures by reference hold because main() stays inside app.exec() for as long as the
        // notifier can fire.
        QObject::connect(stdinNotifier.get(), &QSocketNotifier::activated, [&] {
            char buffer[4096];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            // At end of input the descriptor stays readable, so a notifier left on would call back
            // without pause. A read error, which gives a negative count, is treated the same.
            if (n <= 0) {
                // End of input: stop reading; the emulator keeps serving until it is ended.
                stdinNotifier->setEnabled(false);
                return;
            }
            stdinBuffer.append(buffer, qsizetype(n));
            qsizetype eol;
            // Bytes wait in the buffer until their newline comes: reads of "net" and "work
            // direct\n" give the one line "network direct". Decoding whole lines also keeps a
            // UTF-8 character intact when two reads share it. A last line without a newline is not
            // run.
            while ((eol = stdinBuffer.indexOf('\n')) >= 0) {
                QString line = QString::fromUtf8(stdinBuffer.left(eol));
                stdinBuffer.remove(0, eol + 1);
                // Lines piped in with CRLF endings would otherwise carry the carriage return into
                // the command.
                if (line.endsWith(QLatin1Char('\r')))
                    line.chop(1);
                console.enqueue(line);
            }
        });
#else
        // The event loop cannot watch a console here; the control port works everywhere.
        printLine(QStringLiteral(
            "note: control lines from standard input need a Unix system; use --control-port"));
#endif
    }

    ControlRunner script(emulator);
    script.setReportOk(false);
    QObject::connect(&script, &ControlRunner::output, &printLine);
    // Queued, because the script is started before app.exec(): a direct quit() has no effect until
    // the event loop runs, while a queued one waits for it.
    QObject::connect(&script, &ControlRunner::quitRequested, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // Comes last, so the script's first line finds the ports open and its output already
    // connected.
    if (!scriptLines.isEmpty())
        script.runScript(scriptLines, scriptPath, nullptr);

    return app.exec();
}
