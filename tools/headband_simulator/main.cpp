// headband_simulator: a stand-in focus headband on loopback, for the station's simulated link and
// its tests. See README.md beside this file.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <cstdio>
#include <memory>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include "headband_simulator.h"

using namespace korvex::headband_sim;

namespace {
// The flush matters when stdout is a pipe, where output is otherwise held until a buffer fills: a
// process waiting for the listening line would wait on.
void printLine(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("headband_simulator"));

    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("A stand-in focus headband on 127.0.0.1."));
    options.addHelpOption();
    QCommandLineOption portOption(QStringList{"p", "port"},
                                  "TCP port on 127.0.0.1 (default 10903; 0 picks a free one).",
                                  "port", QString::number(kDefaultPort));
    QCommandLineOption nameOption("name", "Advertised name (default LumiBand-SIM01).", "name",
                                  QStringLiteral("LumiBand-SIM01"));
    QCommandLineOption seedOption("seed", "Seed of the noise (default 1).", "n", "1");
    QCommandLineOption scriptOption(QStringList{"s", "script"}, "Run the control lines of this file.",
                                    "file");
    QCommandLineOption noStdinOption("no-stdin", "Do not read control lines from standard input.");
    options.addOptions({portOption, nameOption, seedOption, scriptOption, noStdinOption});
    options.process(app);

    // One flag serves both numeric options. The upper limit must be checked before the later cast
    // to quint16, where 65536 would wrap to 0 and quietly mean "pick a free port".
    bool ok = false;
    const uint port = options.value(portOption).toUInt(&ok);
    if (!ok || port > 65535) {
        printLine(QStringLiteral("error: --port takes 0 to 65535"));
        return 2;
    }
    const uint seed = options.value(seedOption).toUInt(&ok);
    if (!ok) {
        printLine(QStringLiteral("error: --seed takes a whole number"));
        return 2;
    }
    HeadbandSimulator::Options simOptions;
    simOptions.name = options.value(nameOption);
    simOptions.seed = seed;
    HeadbandSimulator simulator(simOptions);
    // Connected before the script and listen() run, so that log lines they cause are printed too.
    QObject::connect(&simulator, &HeadbandSimulator::log, [](const QString& line) { printLine(line); });

    // The script runs before the port is opened, so its settings are in place when the first
    // station connects. The first bad line ends the program with status 2; other replies are not
    // printed.
    if (options.isSet(scriptOption)) {
        QFile script(options.value(scriptOption));
        if (!script.open(QIODevice::ReadOnly | QIODevice::Text)) {
            printLine("error: cannot read " + script.fileName());
            return 2;
        }
        int number = 0;
        while (!script.atEnd()) {
            ++number;
            const QString reply = simulator.handleCommand(QString::fromUtf8(script.readLine()));
            if (reply.startsWith(QStringLiteral("error: "))) {
                // mid(7) drops the seven characters of "error: ", so that the file and the line
                // number, counted from 1, can stand in front of the reason.
                printLine(QStringLiteral("error: %1:%2: %3").arg(script.fileName()).arg(number).arg(reply.mid(7)));
                return 2;
            }
        }
    }
    if (!simulator.listen(static_cast<quint16>(port))) {
        printLine(QStringLiteral("error: cannot listen on 127.0.0.1:%1").arg(port));
        return 1;
    }
    // The port is asked of the simulator because with --port 0 the real number is known only after
    // listen().
    printLine(QStringLiteral("headband %1 on 127.0.0.1:%2").arg(simOptions.name).arg(simulator.port()));

    // Both live in main's scope because the lambda below holds references to them for as long as
    // app.exec() runs.
    std::unique_ptr<QSocketNotifier> stdinNotifier;
    QByteArray stdinBuffer;
#ifdef Q_OS_UNIX
    if (!options.isSet(noStdinOption)) {
        stdinNotifier = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(stdinNotifier.get(), &QSocketNotifier::activated, [&] {
            char buffer[4096];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            // At end of input or on a read error the notifier is switched off, since it would
            // otherwise keep firing. The simulator itself goes on running.
            if (n <= 0) {
                stdinNotifier->setEnabled(false);
                return;
            }
            stdinBuffer.append(buffer, qsizetype(n));
            qsizetype newline;
            // A read can bring several lines or part of one: "focus 50\nbli" runs the first
            // command and keeps "bli" for the next read. Decoding whole lines also keeps a UTF-8
            // character split between two reads intact.
            while ((newline = stdinBuffer.indexOf('\n')) >= 0) {
                const QString line = QString::fromUtf8(stdinBuffer.left(newline));
                stdinBuffer.remove(0, newline + 1);
                const QString reply = simulator.handleCommand(line);
                if (!reply.isEmpty())
                    printLine(reply);
            }
        });
    }
#endif
    return app.exec();
}
