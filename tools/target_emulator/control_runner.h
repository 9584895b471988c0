#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>

#include "control_parser.h"
#include "target_emulator.h"

namespace korvex::emulator {

// The answer to one control line: information lines, then "ok" or "error: <why>".
struct ControlReply {
    bool ok = true;
    QStringList lines;
    QString error;
    QStringList text() const;
};

// Runs control lines against an emulator. Each control channel (stdin, a control-port client,
// a script) has its own runner, so a "sleep" or "wait" in one holds only that channel's later
// lines.
class ControlRunner : public QObject {
    Q_OBJECT

public:
    explicit ControlRunner(TargetEmulator& emulator, QObject* parent = nullptr);

    // Runs one line now. sleep and wait need the queue and are refused here.
    ControlReply execute(const QString& line);
    ControlReply execute(const ControlAction& action);

    // Queues a line; queued lines run in order as soon as nothing holds them. lineNumber > 0
    // puts "<source>:<line>: " in front of its error.
    void enqueue(const QString& line, int lineNumber = 0);
    bool isBusy() const { return waiting_ || !queue_.empty(); }

    // Checks a whole script first and queues it only when every line is well formed.
    bool runScript(const QStringList& lines, const QString& source, QStringList* errors);

    void setSource(const QString& source) { source_ = source; }
    // Whether a bare "ok" is written after a line that succeeded (off for scripts).
    void setReportOk(bool on) { reportOk_ = on; }
    // Whether the emulator's log lines are passed on, as "event: <line>".
    void setWatch(bool on) { watch_ = on; }
    bool isWatching() const { return watch_; }

signals:
    void output(const QString& line);
    void quitRequested();
    void idle();

private:
    struct Pending {
        QString line;
        int lineNumber = 0;
    };

    void runQueue();
    void finishWait(const QString& error);
    bool waitConditionMet();
    void report(const ControlReply& reply, int lineNumber);
    QString where(int lineNumber) const;

    TargetEmulator& emulator_;
    std::deque<Pending> queue_;
    QString source_;
    bool reportOk_ = true;
    bool watch_ = false;
    bool running_ = false;

    // The wait in progress (sleep, wait connect, wait command).
    bool waiting_ = false;
    ControlAction waitAction_;
    int waitLine_ = 0;
    QTimer waitTimer_;
    qint64 cursor_ = 0;  // commands up to this sequence number were seen by an earlier wait
    QMetaObject::Connection waitConnection_;
};

}  // namespace korvex::emulator
