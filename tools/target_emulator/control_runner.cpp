/*
 * Executes control-language actions against a TargetEmulator, either at once through execute,
 * which returns a ControlReply, or in order through a queue whose results go out as output
 * signals. runScript and enqueue feed queue_, and runQueue drains it until it is empty or a sleep
 * or wait line sets waiting_. A wait ends in finishWait, reached from the timer or from an
 * emulator signal, and finishWait resumes the queue. The cursor_ sequence number carries over from
 * one command wait to the next, so a received command satisfies at most one of them.
 */
#include "control_runner.h"

#include "range_mode_25m.h"

namespace korvex::emulator {

// The status comes last, after all body lines, so a reply always ends in either "ok" or a line
// starting with "error: ". A reply without body lines is just that one line.
QStringList ControlReply::text() const {
    QStringList out = lines;
    out << (ok ? QStringLiteral("ok") : QStringLiteral("error: %1").arg(error));
    return out;
}

namespace {

ControlReply failure(const QString& error) {
    ControlReply r;
    r.ok = false;
    r.error = error;
    return r;
}

// The wording follows the target: with no "@N" prefix the failure means that nothing is connected
// at all, while "@3" names the one id that was not found.
QString connectionText(int connection) {
    return connection == TargetEmulator::kAllConnections
               ? QStringLiteral("no connection is open")
               : QStringLiteral("no connection @%1").arg(connection);
}

QString onOff(bool on) {
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

}  // namespace

// Starting cursor_ at the emulator's last sequence number keeps a command wait from matching
// anything received before this runner existed.
ControlRunner::ControlRunner(TargetEmulator& emulator, QObject* parent)
    : QObject(parent), emulator_(emulator), cursor_(emulator.lastSequence()) {
    waitTimer_.setSingleShot(true);
    // One timer serves both sleeps and time limits. For a sleep, running out is the normal end and
    // carries no error; for either wait verb it means the condition was not met in time.
    connect(&waitTimer_, &QTimer::timeout, this, [this] {
        if (waitAction_.verb == Verb::Sleep) {
            finishWait(QString());
        } else {
            finishWait(QStringLiteral("%1 timed out after %2 ms")
                           .arg(waitAction_.label)
                           .arg(waitAction_.number));
        }
    });
    // The connection to the log stays in place for the runner's lifetime; watch_ is tested for
    // each line, so switching watch on or off takes effect with the next event.
    connect(&emulator_, &TargetEmulator::logLine, this, [this](const QString& line) {
        if (watch_)
            emit output(QStringLiteral("event: %1").arg(line));
    });
}

// Builds the prefix of an error message, for example "demo.txt:12: ", or "line:12: " when no
// script has set source_. A line number of zero or below means the line has no position, and the
// prefix is empty.
QString ControlRunner::where(int lineNumber) const {
    if (lineNumber <= 0)
        return QString();
    return QStringLiteral("%1:%2: ")
        .arg(source_.isEmpty() ? QStringLiteral("line") : source_)
        .arg(lineNumber);
}

// Errors are always put out, but a plain "ok" only when reportOk_ is set. Body lines come first,
// in the same order as in ControlReply::text.
void ControlRunner::report(const ControlReply& reply, int lineNumber) {
    for (const QString& line : reply.lines)
        emit output(line);
    if (!reply.ok)
        emit output(QStringLiteral("error: %1%2").arg(where(lineNumber), reply.error));
    else if (reportOk_)
        emit output(QStringLiteral("ok"));
}

// Runs one line immediately, past the queue, even while the queue is waiting. A blank or comment
// line gives an empty successful reply, and a malformed one gives the parser's error without
// touching the emulator.
ControlReply ControlRunner::execute(const QString& line) {
    ParsedLine parsed = parseControlLine(line);
    if (parsed.blank)
        return {};
    if (!parsed.action)
        return failure(parsed.error);
    return execute(*parsed.action);
}

ControlReply ControlRunner::execute(const ControlAction& a) {
    ControlReply r;
    const int conn = a.connection;
    // An "@N" that names no open connection is refused before anything changes. Three verbs are
    // exempt: the waits, because the connection may still be to come, and the command list,
    // because it reads recorded commands by id and does not need the connection open.
    if (conn != TargetEmulator::kAllConnections && !emulator_.hasConnection(conn) &&
        a.verb != Verb::WaitConnect && a.verb != Verb::WaitCommand && a.verb != Verb::Commands) {
        // Verbs that act on a single connection report the missing id. The others set or show
        // state of the whole emulator, so their message tells the user to drop the prefix instead.
        switch (a.verb) {
            case Verb::Send:
            case Verb::SendIdentity:
            case Verb::SendName:
            case Verb::Flush:
            case Verb::Close:
            case Verb::Abort:
            case Verb::Step:
                return failure(connectionText(conn));
            default:
                return failure(QStringLiteral("%1 applies to every connection; leave out @%2")
                                   .arg(a.label)
                                   .arg(conn));
        }
    }
    // There is no default case, so a compiler that checks enum switches can point out a Verb added
    // without handling here. Cases that change something and then show it fall through to the case
    // that prints.
    switch (a.verb) {
        case Verb::Send:
            if (emulator_.send(a.message, conn) == 0)
                return failure(connectionText(conn));
            // With join on, the bytes are accepted but not yet written, so the reply says so;
            // otherwise a script writer would look for data that only a flush releases.
            if (emulator_.isJoining())
                r.lines << QStringLiteral("held until flush (join on)");
            return r;
        case Verb::SendIdentity: {
            // The identity reply is built per connection id, so sending to all means one call for
            // each open connection rather than a single broadcast of the same bytes.
            const QList<int> ids = conn == TargetEmulator::kAllConnections
                                       ? emulator_.connectionIds()
                                       : QList<int>{conn};
            if (ids.isEmpty())
                return failure(connectionText(conn));
            for (int id : ids)
                emulator_.send(emulator_.identityReply(id), id);
            return r;
        }
        case Verb::SendName: {
            const QByteArray reply = emulator_.nameReply();
            if (reply.isEmpty())
                return failure(QStringLiteral("the identity has no NAME"));
            if (emulator_.send(reply, conn) == 0)
                return failure(connectionText(conn));
            return r;
        }
        case Verb::Identity:
            // Changes are applied in the order given, then the marker value and marker key, and
            // only then does the fall-through print the resulting reply. An absent markerValue
            // leaves the marker alone, while the text "none" removes it.
            for (const auto& [key, value] : a.identityChanges)
                emulator_.setIdentityField(key, value);
            if (a.markerValue) {
                if (*a.markerValue == QLatin1String("none"))
                    emulator_.setMarkerAbsent();
                else
                    emulator_.setMarkerValue(*a.markerValue);
            }
            if (!a.text.isEmpty())
                emulator_.setMarkerKey(a.text);
            [[fallthrough]];
        case Verb::ShowIdentity:
            // The reply is passed through maskSecrets before it is shown, as are the received
            // commands listed below. Keep that step in any new output that quotes protocol text.
            r.lines << QStringLiteral("identity reply: %1")
                           .arg(maskSecrets(QString::fromUtf8(emulator_.identityReply())));
            r.lines << QStringLiteral("marker: %1 (key %2)")
                           .arg(markerModeName(emulator_.markerMode()), emulator_.markerKey());
            return r;
        case Verb::ResetIdentity:
            emulator_.resetIdentity();
            return r;
        case Verb::SetMarker:
            // Checked before the mode is changed, so a refused request leaves the current marker
            // as it was.
            if (a.markerMode == MarkerMode::Computed && !emulator_.hasMarkerProvider())
                return failure(
                    QStringLiteral("no marker computation is plugged in; use marker value TEXT"));
            if (a.markerMode == MarkerMode::Value)
                emulator_.setMarkerValue(a.markerValue.value_or(QString()));
            else
                emulator_.setMarkerMode(a.markerMode);
            return r;
        case Verb::MarkerKey:
            emulator_.setMarkerKey(a.text);
            return r;
        case Verb::ChallengeKey:
            emulator_.setChallengeKey(a.text);
            return r;
        case Verb::Join:
            emulator_.setJoin(a.on);
            return r;
        case Verb::Flush:
            if (emulator_.connectionCount() == 0)
                return failure(connectionText(conn));
            emulator_.flush(conn);
            return r;
        case Verb::Split:
            // Explicit offsets win over a fixed interval, and an action with neither turns
            // splitting off. For example, empty offsets with number 4 split every 4 bytes, and
            // empty offsets with number 0 clear the split.
            if (!a.offsets.isEmpty())
                emulator_.setSplitPoints(a.offsets);
            else if (a.number > 0)
                emulator_.setSplitEvery(a.number);
            else
                emulator_.clearSplit();
            return r;
        case Verb::Gap:
            // Manual pacing leaves the stored gap untouched, because number carries no gap in that
            // case. Giving a gap in milliseconds ends manual pacing as well.
            emulator_.setManualPacing(a.on);
            if (!a.on)
                emulator_.setGapMs(a.number);
            return r;
        case Verb::Step:
            if (emulator_.step(conn) == 0)
                return failure(QStringLiteral("no write is waiting"));
            return r;
        case Verb::Silent:
            emulator_.setSilent(a.on);
            return r;
        case Verb::SetAnswer:
            emulator_.setAnswer(a.answer, a.on);
            return r;
        case Verb::Close:
            if (emulator_.close(conn) == 0)
                return failure(connectionText(conn));
            return r;
        case Verb::Abort:
            if (emulator_.abort(conn) == 0)
                return failure(connectionText(conn));
            return r;
        case Verb::Accept:
            if (!emulator_.setAccepting(a.on))
                return failure(emulator_.errorString());
            return r;
        case Verb::Connections: {
            r.lines << QStringLiteral("listening on %1:%2 (%3)")
                           .arg(emulator_.address().toString())
                           .arg(emulator_.port())
                           .arg(emulator_.isAccepting() ? QStringLiteral("accepting")
                                                        : QStringLiteral("refusing"));
            QString split = QStringLiteral("off");
            if (emulator_.splitEvery() > 0)
                split = QStringLiteral("every %1").arg(emulator_.splitEvery());
            else if (!emulator_.splitPoints().isEmpty()) {
                QStringList at;
                for (int o : emulator_.splitPoints())
                    at << QString::number(o);
                split = at.join(QLatin1Char(' '));
            }
            r.lines << QStringLiteral("join %1, split %2, gap %3, silent %4")
                           .arg(onOff(emulator_.isJoining()), split,
                                emulator_.isManuallyPaced()
                                    ? QStringLiteral("manual")
                                    : QStringLiteral("%1 ms").arg(emulator_.gapMs()),
                                onOff(emulator_.isSilent()));
            for (int id : emulator_.connectionIds()) {
                r.lines << QStringLiteral("@%1 %2, %3 writes, %4 pending")
                               .arg(id)
                               .arg(emulator_.peerText(id))
                               .arg(emulator_.writeCount(id))
                               .arg(emulator_.pendingWrites(id));
            }
            if (emulator_.connectionCount() == 0)
                r.lines << QStringLiteral("no connections");
            return r;
        }
        case Verb::Commands: {
            const auto& all = emulator_.commands();
            QList<const ReceivedCommand*> picked;
            // Walks from the newest command backwards and prepends, so the result holds the latest
            // matches in order of arrival: with number 2 and sequences 1 to 5, it lists 4 and then
            // 5. The connection filter is applied before counting, so other connections do not use
            // up the limit.
            for (auto it = all.rbegin(); it != all.rend() && picked.size() < a.number; ++it) {
                if (conn == TargetEmulator::kAllConnections || it->connection == conn)
                    picked.prepend(&*it);
            }
            for (const ReceivedCommand* c : picked) {
                QString line = QStringLiteral("#%1 @%2 %3")
                                   .arg(c->sequence)
                                   .arg(c->connection)
                                   .arg(maskSecrets(QString::fromUtf8(c->bytes())));
                if (!c->command.error.isEmpty())
                    line += QStringLiteral("   (%1)").arg(c->command.error);
                r.lines << line;
            }
            if (picked.isEmpty())
                r.lines << QStringLiteral("no commands recorded");
            return r;
        }
        case Verb::Clear:
            emulator_.clearCommands();
            return r;
        case Verb::Sleep:
        case Verb::WaitConnect:
        case Verb::WaitCommand:
            // These verbs need the event loop to run before they can finish, while execute has to
            // return its reply at once. runQueue handles them itself and never passes them here.
            return failure(QStringLiteral("%1 only runs in a queue of lines").arg(a.label));
        case Verb::Watch:
            watch_ = a.on;
            return r;
        case Verb::Ota:
            emulator_.firmware().setFault(a.fault, a.number);
            return r;
        case Verb::OtaReset:
            emulator_.firmware().reset();
            return r;
        case Verb::OtaStatus: {
            const FirmwareReceiver& f = emulator_.firmware();
            // Indexed by the integer value of the receiver's state, so the names must stay in the
            // order of that enum, and a new state needs an entry here.
            static const char* states[] = {"idle", "receiving", "complete", "failed"};
            r.lines << QStringLiteral("update %1: %2 chunks, %3 of %4 bytes, version %5%6")
                           .arg(QLatin1String(states[int(f.state())]))
                           .arg(f.chunksReceived())
                           .arg(f.image().size())
                           .arg(f.announcedSize())
                           .arg(f.version().isEmpty() ? QStringLiteral("-") : f.version(),
                                f.lastError().isEmpty()
                                    ? QString()
                                    : QStringLiteral(", error: %1").arg(f.lastError()));
            return r;
        }
        case Verb::DiscoveryListen: {
            DiscoveryResponder& d = emulator_.discovery();
            if (!a.on) {
                d.stop();
                return r;
            }
            // Discovery listens on the same address as the emulator, or on the local host while
            // the emulator has none. A port number of 0 selects the default port, and the reply
            // shows the port actually in use.
            const QHostAddress address = emulator_.address().isNull()
                                             ? QHostAddress(QHostAddress::LocalHost)
                                             : emulator_.address();
            if (!d.listen(a.number ? quint16(a.number) : DiscoveryResponder::kDefaultPort, address))
                return failure(
                    QStringLiteral("cannot listen for discovery: %1").arg(d.errorString()));
            r.lines << QStringLiteral("discovery on %1:%2").arg(address.toString()).arg(d.port());
            return r;
        }
        case Verb::DiscoverySilent:
            emulator_.discovery().setSilent(a.on);
            return r;
        case Verb::DiscoveryReply:
            // Sets the fixed reply text, or with nullopt goes back to a reply made from the
            // fields. It then falls through, so fields carried by the same action are applied too
            // and the final reply is printed.
            emulator_.discovery().setReplyText(a.replyText);
            [[fallthrough]];
        case Verb::DiscoveryFields:
            for (const auto& [field, value] : a.discoveryFields)
                emulator_.discovery().setField(field, value);
            [[fallthrough]];
        case Verb::DiscoveryShow: {
            const DiscoveryResponder& d = emulator_.discovery();
            r.lines << (d.isListening()
                            ? QStringLiteral("discovery on port %1%2")
                                  .arg(d.port())
                                  .arg(d.isSilent() ? QStringLiteral(" (silent)") : QString())
                            : QStringLiteral("discovery off"));
            r.lines << QStringLiteral("reply: %1").arg(d.replyText());
            return r;
        }
        case Verb::Help:
            r.lines = controlHelp();
            return r;
        case Verb::Quit:
            emit quitRequested();
            return r;
        case Verb::Range25: {
            RangeMode25m& range = emulator_.range25();
            // Any text other than the four tested here changes nothing and only prints the status
            // line. The values are read with at(), so a scale action must carry one number and a
            // shot action two; a missing one throws.
            if (a.text == QLatin1String("on") || a.text == QLatin1String("off")) {
                range.setEnabled(a.text == QLatin1String("on"));
            } else if (a.text == QLatin1String("scale")) {
                if (!range.setTimeScale(a.values.at(0)))
                    return failure(QStringLiteral("range25: the scale lies above 0, up to 100"));
            } else if (a.text == QLatin1String("shot")) {
                // fireShot returns a reason when it refuses the shot and nothing when it accepts
                // it, so a set result is the failure case.
                if (const auto why = range.fireShot(a.values.at(0), a.values.at(1)))
                    return failure(QStringLiteral("range25 shot: %1").arg(*why));
            }
            r.lines << range.statusLine();
            return r;
        }
        case Verb::TrainingAuto:
            emulator_.setTrainingAuto(a.number);
            r.lines << (a.number > 0 ? QStringLiteral("TABATA_OFF every %1 ms while STAMINA_ENABLE is on")
                                           .arg(a.number)
                                     : QStringLiteral("training auto off"));
            return r;
        case Verb::Calibration: {
            CalibrationMemory& memory = emulator_.calibration();
            // "model" drops the default Doppler value, any other text that is not empty is read as
            // a number and stored, and empty text only shows the memory. The description is made
            // against the current identity.
            if (a.text == QLatin1String("model"))
                memory.setDefaultDoppler(std::nullopt);
            else if (!a.text.isEmpty())
                memory.setDefaultDoppler(a.text.toDouble());
            r.lines << memory.describe(emulator_.identity());
            return r;
        }
        case Verb::Controller:
            if (a.text == QLatin1String("reset"))
                emulator_.controller().reset();
            r.lines << emulator_.controller().describe();
            return r;
    }
    return r;
}

void ControlRunner::enqueue(const QString& line, int lineNumber) {
    queue_.push_back({line, lineNumber});
    runQueue();
}

// All or nothing: every line is checked first, and one malformed line keeps the whole script out
// of the queue. Lines that can run do so during this call, so true means the script was accepted,
// not that it has finished; after a sleep or wait the rest runs later from the event loop.
bool ControlRunner::runScript(const QStringList& lines, const QString& source,
                              QStringList* errors) {
    const QStringList problems = validateScript(lines, source);
    if (!problems.isEmpty()) {
        if (errors)
            *errors = problems;
        return false;
    }
    source_ = source;
    for (int i = 0; i < lines.size(); ++i)
        enqueue(lines[i], i + 1);
    return true;
}

void ControlRunner::runQueue() {
    // Re-entrance (a slot that enqueues while a line runs) only adds to the queue.
    if (running_)
        return;
    running_ = true;
    while (!waiting_ && !queue_.empty()) {
        // Taken out of the queue before it runs, because running it may enqueue more lines, which
        // this same loop then picks up.
        Pending next = queue_.front();
        queue_.pop_front();
        ParsedLine parsed = parseControlLine(next.line);
        if (parsed.blank)
            continue;
        if (!parsed.action) {
            report(failure(parsed.error), next.lineNumber);
            continue;
        }
        const ControlAction& a = *parsed.action;
        if (a.verb == Verb::Sleep || a.verb == Verb::WaitConnect || a.verb == Verb::WaitCommand) {
            // The wait state is stored before the condition is tested, since waitConditionMet
            // reads waitAction_. Setting waiting_ also ends the loop at the next continue, leaving
            // later lines queued.
            waiting_ = true;
            waitAction_ = a;
            waitLine_ = next.lineNumber;
            if (a.verb == Verb::Sleep) {
                waitTimer_.start(a.number);
                continue;
            }
            // The condition may already hold, for instance when the command came in while earlier
            // lines ran. Then no timer or connection is set up and the loop goes straight on.
            if (waitConditionMet()) {
                waiting_ = false;
                continue;
            }
            // A limit of 0 starts no timer, so the wait lasts until its condition is met.
            if (a.number > 0)
                waitTimer_.start(a.number);
            auto check = [this] {
                // A successful test moves cursor_, so the connection is cut at once; otherwise a
                // second matching command arriving before the queued finishWait would be used up
                // by the same wait. waiting_ stays true until then, which holds back lines
                // enqueued in between.
                if (!waiting_ || !waitConditionMet())
                    return;
                QObject::disconnect(waitConnection_);
                waitTimer_.stop();
                // The emulator's signal is still being delivered: the lines that follow run on
                // a fresh turn of the event loop, never inside the emulator's own handler.
                QMetaObject::invokeMethod(
                    this, [this] { finishWait(QString()); }, Qt::QueuedConnection);
            };
            if (a.verb == Verb::WaitConnect) {
                waitConnection_ =
                    connect(&emulator_, &TargetEmulator::connectionOpened, this, check);
            } else {
                waitConnection_ =
                    connect(&emulator_, &TargetEmulator::commandReceived, this, check);
            }
            continue;
        }
        report(execute(a), next.lineNumber);
    }
    running_ = false;
    if (!waiting_ && queue_.empty())
        emit idle();
}

// Not a pure test: a match for a command wait is consumed by moving cursor_ to it. With cursor_ at
// 4 and commands 5 (A), 6 (B) and 7 (A), waiting for B moves it to 6, so a following wait for A
// passes over 5 and matches 7.
bool ControlRunner::waitConditionMet() {
    const ControlAction& a = waitAction_;
    if (a.verb == Verb::WaitConnect) {
        return a.connection == TargetEmulator::kAllConnections
                   ? emulator_.connectionCount() > 0
                   : emulator_.hasConnection(a.connection);
    }
    if (a.verb != Verb::WaitCommand)
        return false;
    const std::string key = a.text.toStdString();
    for (const auto& c : emulator_.commands()) {
        if (c.sequence <= cursor_)
            continue;
        if (a.connection != TargetEmulator::kAllConnections && c.connection != a.connection)
            continue;
        if (c.matches(key)) {
            cursor_ = c.sequence;
            return true;
        }
    }
    return false;
}

// The single exit from a wait, for success and timeout alike; the guard makes a late call
// harmless. A timeout is reported under the waiting line's number and does not stop the script, as
// the queue resumes either way. waiting_ must be cleared before runQueue, or its loop would not
// start.
void ControlRunner::finishWait(const QString& error) {
    if (!waiting_)
        return;
    QObject::disconnect(waitConnection_);
    waitTimer_.stop();
    waiting_ = false;
    if (!error.isEmpty())
        report(failure(error), waitLine_);
    runQueue();
}

}  // namespace korvex::emulator
