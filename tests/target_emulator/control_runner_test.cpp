/*
 * Drives a control runner with text lines and checks three ends: the reply it returns, the
 * emulator's state and the exact bytes a connected station receives. Most tests share a fixture
 * holding one emulator, one station socket and one runner on that emulator; execute answers at
 * once, while enqueue and runScript feed a queue that can wait for the station. Bytes and signals
 * arrive asynchronously, so a test waits for a condition before it checks what depends on them.
 * The last tests start the emulator as a separate program and judge it by exit code and standard
 * output.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QSignalSpy>

#include "emulator_test_support.h"
#include "target_emulator/control_runner.h"
#include "target_emulator/control_server.h"

namespace korvex::emulator {
namespace {

using korvex::test::waitUntil;
using test::EmulatorFixture;
using test::StationSocket;

class ControlRunnerTest : public EmulatorFixture {
protected:
    // The base SetUp comes first, so the emulator is listening and the station's connection id is
    // known before a test runs its first line. Connecting the output signal here lets a test see
    // what queued lines report, since they have no caller to hand a reply to.
    void SetUp() override {
        EmulatorFixture::SetUp();
        QObject::connect(&runner, &ControlRunner::output,
                         [this](const QString& l) { output << l; });
    }

    // The runner works on the emulator in the base class, which is constructed before this member
    // and destroyed after it, so it stays valid for the runner's whole life.
    ControlRunner runner{emulator};
    QStringList output;
};

TEST_F(ControlRunnerTest, FiresAShotByHand) {
    const ControlReply r = runner.execute("shot 1.2 -0.4");
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.text(), QStringList{"ok"});
    // waitFor compares everything received since the connection opened, so this also proves that
    // nothing else, not even a newline, went out with the shot.
    ASSERT_TRUE(station.waitFor(R"({"x":1.2,"y":-0.4})"));
}

TEST_F(ControlRunnerTest, DrivesTheEmulatorsModes) {
    // Each line goes through the text interface, but the checks below read the emulator directly,
    // so a reply of ok without effect would still fail. The first line sets three things at once:
    // model, name and a literal marker text.
    for (const char* line : {"identity model=2 name=LANE03 marker=abc", "silent on",
                             "answer acks on", "gap 0", "split 3", "join on"}) {
        ControlReply r = runner.execute(line);
        ASSERT_TRUE(r.ok) << line << ": " << r.error.toStdString();
    }
    EXPECT_EQ(emulator.identity()["MODEL"], 2);
    EXPECT_EQ(emulator.targetName(), "LANE03");
    EXPECT_EQ(emulator.markerMode(), MarkerMode::Value);
    EXPECT_EQ(emulator.markerText(), QString("abc"));
    EXPECT_TRUE(emulator.isSilent());
    EXPECT_TRUE(emulator.answers(Answer::Acks));
    EXPECT_EQ(emulator.gapMs(), 0);
    EXPECT_EQ(emulator.splitPoints(), QList<int>{3});
    EXPECT_TRUE(emulator.isJoining());

    EXPECT_TRUE(runner.execute("identity marker=none").ok);
    EXPECT_EQ(emulator.markerMode(), MarkerMode::Absent);
    EXPECT_TRUE(runner.execute("marker wrong").ok);
    EXPECT_EQ(emulator.markerMode(), MarkerMode::Wrong);
    // Without a scheme plugged in, a computed marker cannot be made.
    ControlReply r = runner.execute("marker computed");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains("no marker computation"));

    // The model was set to 2 above, so reading 1 afterwards shows that the reset restored the
    // default.
    EXPECT_TRUE(runner.execute("identity reset").ok);
    EXPECT_EQ(emulator.identity()["MODEL"], 1);
}

// The controller's own session comes from the relay lines sent in its name; a display's state
// request is answered from it, and its acknowledgements settle what the controller waits for.
TEST_F(ControlRunnerTest, PlaysTheRangeController) {
    for (const char* line : {"relay SESSION_START lane=7 msgId=s1",
                             "relay PHASE_CHANGE lane=7 msgId=p1 phase=FINAL",
                             "relay TIMER_PAUSE lane=7 msgId=7 elapsed=42"}) {
        const ControlReply r = runner.execute(line);
        ASSERT_TRUE(r.ok) << line << ": " << r.error.toStdString();
    }
    // The summary combines the three lines: the session start turns the session on, the phase
    // change supplies FINAL and the pause supplies 42. The unacknowledged messages are listed in
    // the order they were sent.
    EXPECT_EQ(runner.execute("controller").lines,
              QStringList{"session on, phase FINAL, paused at 42 s; awaiting DISPLAY_ACK for s1 "
                          "(SESSION_START) p1 (PHASE_CHANGE) 7 (TIMER_PAUSE)"});
    // What the three lines wrote reaches the station first.
    ASSERT_TRUE(waitUntil([&] { return station.received.count("\"type\"") == 3; }));
    // The buffer is emptied only after all three messages have arrived; otherwise a late one would
    // mix with the answer parsed below.
    station.received.clear();

    station.write(R"(>{"type":"STATE_REQUEST","lane":7,"data":{},"timestamp":1})");
    ASSERT_TRUE(waitUntil([&] { return station.received.endsWith('}'); }));
    const auto answer = json::tryParse(station.received.toStdString());
    ASSERT_TRUE(answer) << station.received.toStdString();
    EXPECT_EQ((*answer)["type"], "STATE_RESPONSE");
    EXPECT_EQ((*answer)["lane"], 7);
    // Comparing the dumped text also fixes member order and value types: elapsed=42 was typed as
    // text in the relay line but comes back as the number 42.
    EXPECT_EQ(json::dump((*answer)["data"]),
              R"({"isSessionActive":true,"phase":"FINAL","isPaused":true,"elapsed":42})");

    // Acknowledgements name the type and the id (a number stays a number); a wrong pair settles
    // nothing.
    station.write(R"(>{"type":"DISPLAY_ACK","lane":7,"data":{"ackedMsgId":"s1","ackedType":"SESSION_START"},"timestamp":2})"
                  R"(>{"type":"DISPLAY_ACK","lane":7,"data":{"ackedMsgId":7,"ackedType":"TIMER_PAUSE"},"timestamp":3})"
                  R"(>{"type":"DISPLAY_ACK","lane":7,"data":{"ackedMsgId":"p2","ackedType":"PHASE_CHANGE"},"timestamp":4})");
    // The count covers the whole connection: one state request plus three acknowledgements makes
    // 4.
    ASSERT_TRUE(waitForCommands(4));
    // The acknowledgements for s1 and for the number 7 match and drop out. The one for p2 has the
    // right type but an id that was never sent, so p1 stays on the list.
    EXPECT_EQ(runner.execute("controller").lines,
              QStringList{"session on, phase FINAL, paused at 42 s; awaiting DISPLAY_ACK for p1 "
                          "(PHASE_CHANGE)"});
    // The reset clears the session and also the p1 still waiting, so no old message is left to
    // settle.
    EXPECT_EQ(runner.execute("controller reset").lines,
              QStringList{"no session, phase none; every message acknowledged"});
}

TEST_F(ControlRunnerTest, EchoAndNameSendTheCurrentReplies) {
    emulator.setGapMs(0);
    ASSERT_TRUE(runner.execute("identity name=LANE09").ok);
    ASSERT_TRUE(runner.execute("name").ok);
    ASSERT_TRUE(runner.execute("echo").ok);
    // The name reply must come before the identity reply, in the order the lines were run, with
    // nothing between them.
    const QByteArray expected = R"({"NAME":"LANE09"})" + emulator.identityReply(id);
    ASSERT_TRUE(station.waitFor(expected)) << station.received.toStdString();
}

TEST_F(ControlRunnerTest, ReportsWhatCannotBeDone) {
    struct Case {
        const char* line;
        const char* error;
    };
    // The cases with @9 rely on 9 not being the id of the fixture's single connection. Only a
    // fragment of each error is compared, so the rest of the wording may change.
    for (const Case& c :
         {Case{"shoot", "unknown command 'shoot'"}, Case{"@9 shot 1 2", "no connection @9"},
          Case{"@9 close", "no connection @9"}, Case{"@9 join on", "leave out @9"},
          Case{"sleep 10", "only runs in a queue"},
          Case{"marker computed", "no marker computation"}}) {
        SCOPED_TRACE(c.line);
        ControlReply r = runner.execute(c.line);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains(c.error)) << r.error.toStdString();
        EXPECT_TRUE(r.text().back().startsWith("error: "));
    }
    // With the connection gone, a shot that names no connection has nowhere to go and must fail
    // rather than report ok.
    emulator.abort();
    ControlReply r = runner.execute("shot 1 2");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "no connection is open");
}

TEST_F(ControlRunnerTest, ListsConnectionsAndCommands) {
    // Two objects are sent back to back without a separator, and the emulator must still record
    // them as two commands.
    station.write(R"({"ECHO":1}{"STA_PWD":"hunter2"})");
    ASSERT_TRUE(waitForCommands(2));
    ControlReply r = runner.execute("commands");
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.lines.size(), 2);
    EXPECT_EQ(r.lines[0], QString(R"(#1 @%1 {"ECHO":1})").arg(id));
    // The password is masked in the listing. Seven characters went in and eight asterisks come
    // out, so the mask does not reveal the length.
    EXPECT_EQ(r.lines[1], QString(R"(#2 @%1 {"STA_PWD":"********"})").arg(id));
    // The number limits the list to the latest commands, and they keep their original numbering:
    // the single line is #2, not #1.
    r = runner.execute("commands 1");
    ASSERT_EQ(r.lines.size(), 1);
    EXPECT_TRUE(r.lines[0].startsWith("#2 "));

    r = runner.execute("connections");
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.lines.join('\n').contains(QString("@%1 127.0.0.1:").arg(id)))
        << r.lines.join('\n').toStdString();

    EXPECT_TRUE(runner.execute("clear").ok);
    EXPECT_EQ(runner.execute("commands").lines, QStringList{"no commands recorded"});
}

TEST_F(ControlRunnerTest, QueuedLinesWaitForTheStation) {
    // The fixture's station has to leave first, so that the script's wait for a connection is met
    // by the new socket below.
    station.socket.disconnectFromHost();
    ASSERT_TRUE(waitUntil([&] { return emulator.connectionCount() == 0; }));

    QStringList errors;
    // runScript returns once the lines are accepted, with the queue still held at its first wait;
    // that is why the runner is busy right afterwards.
    ASSERT_TRUE(runner.runScript({"# a short demo", "wait connect", "wait command ECHO",
                                  "shot 1.2 -0.4", "sleep 1", "legacy 0 0 miss=1", "close"},
                                 "demo.txt", &errors))
        << errors.join('\n').toStdString();
    EXPECT_TRUE(runner.isBusy());

    StationSocket next;
    ASSERT_TRUE(next.connectTo(emulator.port()));
    next.write(R"({"ECHO":1})");
    // The script's last line closes the connection, so once the socket has ended the received
    // bytes are complete and can be compared as a whole. The identity reply comes first because
    // the shot is held until ECHO has been seen.
    ASSERT_TRUE(waitUntil([&] { return next.ended; }));
    EXPECT_EQ(next.received,
              emulator.identityReply() + R"({"x":1.2,"y":-0.4}{"shot":{"x":0,"y":0,"miss":1}})");
    EXPECT_FALSE(runner.isBusy());
}

TEST_F(ControlRunnerTest, WaitForACommandSeesOnlyNewOnes) {
    station.write(R"({"ECHO":1})");
    ASSERT_TRUE(waitForCommands(1));
    // A wait takes commands that came after the runner's previous wait (or its making): the
    // first wait takes the ECHO above at once, the second needs a new one.
    QSignalSpy idle(&runner, &ControlRunner::idle);
    runner.enqueue("wait command ECHO");
    runner.enqueue("wait command ECHO");
    runner.enqueue("name");
    ASSERT_TRUE(waitUntil([&] { return station.received.size() > 0; }));
    const qsizetype identityOnly = station.received.size();
    // Still being busy shows that the second wait did not accept the ECHO already used by the
    // first, which keeps the name line back.
    EXPECT_TRUE(runner.isBusy());
    station.write(R"({"ECHO":1})");
    ASSERT_TRUE(waitUntil([&] { return idle.count() > 0; }));
    // Two equally long identity replies plus the 17 bytes of {"NAME":"KORVEX"}. The runner can go
    // idle before the last bytes reach the station, so the length is awaited separately.
    ASSERT_TRUE(station.waitForBytes(2 * identityOnly + 17));
    EXPECT_TRUE(station.received.endsWith(R"({"NAME":"KORVEX"})"));
}

TEST_F(ControlRunnerTest, AWaitCanTimeOut) {
    // The spy is created before anything is queued, so an early idle signal cannot be missed.
    QSignalSpy idle(&runner, &ControlRunner::idle);
    runner.setSource("s.txt");
    // The last word is the limit in milliseconds, and the second argument is the line number used
    // in messages: together with the source name it gives s.txt:4.
    runner.enqueue("wait command NEVER 1", 4);
    runner.enqueue("shot 5 5", 5);
    ASSERT_TRUE(waitUntil([&] { return idle.count() > 0; }));
    EXPECT_TRUE(output.contains("error: s.txt:4: wait timed out after 1 ms"))
        << output.join('\n').toStdString();
    // A timed-out wait is reported but does not stop the queue, so the shot after it is still
    // fired.
    ASSERT_TRUE(station.waitFor(R"({"x":5,"y":5})"));
}

TEST_F(ControlRunnerTest, AMalformedScriptRunsNothing) {
    QStringList errors;
    EXPECT_FALSE(runner.runScript({"shot 1 2", "shot 1", "join maybe"}, "bad.txt", &errors));
    EXPECT_EQ(errors, (QStringList{"bad.txt:2: shot needs x and y, as in 'shot 1.2 -0.4'",
                                   "bad.txt:3: join: expected on or off, got 'maybe'"}));
    EXPECT_FALSE(runner.isBusy());
    EXPECT_EQ(emulator.writeCount(id), 0);
}

TEST_F(ControlRunnerTest, WatchPassesTheEmulatorsLogLines) {
    runner.setWatch(true);
    station.write(R"({"GET_NAME":0})");
    // Once the reply has arrived, both directions have been logged: << marks what the station sent
    // and >> what the emulator wrote.
    ASSERT_TRUE(station.waitFor(R"({"NAME":"KORVEX"})"));
    EXPECT_TRUE(output.contains(QString(R"(event: [%1] << {"GET_NAME":0})").arg(id)))
        << output.join('\n').toStdString();
    EXPECT_TRUE(output.contains(QString(R"(event: [%1] >> {"NAME":"KORVEX"})").arg(id)));
}

TEST_F(ControlRunnerTest, ControlPortTakesLinesOverTcp) {
    ControlServer control(emulator);
    ASSERT_TRUE(control.listen(0)) << control.errorString().toStdString();
    StationSocket person;  // reads the replies the same way
    ASSERT_TRUE(person.connectTo(control.port()));
    // The prepend applies to the number alone, so the text ends in @ and the connection id without
    // a newline. That unfinished line must get no reply yet, which the exact comparison below
    // confirms.
    person.write("shot 1.2 -0.4\nfire\n" + QByteArray::number(id).prepend('@'));
    ASSERT_TRUE(person.waitFor("ok\nerror: unknown command 'fire' (try help)\n"))
        << person.received.toStdString();
    ASSERT_TRUE(station.waitFor(R"({"x":1.2,"y":-0.4})"));
    // The rest of a line arrives later.
    person.write(" name\n");
    ASSERT_TRUE(station.waitFor(R"({"x":1.2,"y":-0.4}{"NAME":"KORVEX"})"));
    ASSERT_TRUE(person.waitFor("ok\nerror: unknown command 'fire' (try help)\nok\n"));
}

TEST(TargetEmulatorProgram, RefusesAMalformedScriptBeforeListening) {
    korvex::test::TempFolder folder;
    const QString path = QString::fromStdString(folder.path("bad.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("wait connect\nshot 1\n");
    // Closing flushes the script to disk before the program opens it.
    file.close();

    QProcess program;
    program.start(KORVEX_TARGET_EMULATOR_EXE, {"--port", "0", "--no-stdin", "--script", path});
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitCode(), 2);
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QString("error: %1:2: shot needs x and y").arg(path)))
        << out.toStdString();
    EXPECT_FALSE(out.contains("target emulator on"));
}

TEST(TargetEmulatorProgram, IdentityAndNetworkFromTheCommandLine) {
    QProcess program;
    // The two identity options add up instead of the second replacing the first, and the network
    // option fills in the Ethernet members and clears STA_CONNECTED.
    program.start(KORVEX_TARGET_EMULATOR_EXE,
                  {"--port", "0", "--quiet", "--network", "lan 10.10.10.112", "--identity",
                   "name=LANE12 model=2", "--identity", "lock=1 MAC=02:00:00:00:00:12"});
    ASSERT_TRUE(program.waitForStarted(10000));
    program.write("identity\nquit\n");
    // Closing the channel ends the program's input once the pending lines have been written.
    program.closeWriteChannel();
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitCode(), 0);
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    for (const char* member :
         {R"("NAME":"LANE12")", R"("MODEL":2)", R"("CTRL_LOCKED":1)", R"("ETH_LINK":1)",
          R"("ETH_IP":"10.10.10.112")", R"("STA_CONNECTED":0)", R"("MAC":"02:00:00:00:00:12")"})
        EXPECT_TRUE(out.contains(member)) << member << " in " << out.toStdString();

    // A bad option stops the start before anything listens.
    QProcess bad;
    bad.start(KORVEX_TARGET_EMULATOR_EXE, {"--port", "0", "--no-stdin", "--network", "wifi"});
    ASSERT_TRUE(bad.waitForFinished(10000));
    EXPECT_EQ(bad.exitCode(), 2);
    const QString badOut = QString::fromUtf8(bad.readAllStandardOutput());
    EXPECT_TRUE(badOut.contains("error: network wifi: network needs")) << badOut.toStdString();
    EXPECT_FALSE(badOut.contains("target emulator on"));
}

TEST(TargetEmulatorProgram, RunsLinesFromStandardInput) {
    QProcess program;
    program.start(KORVEX_TARGET_EMULATOR_EXE, {"--port", "0", "--quiet"});
    ASSERT_TRUE(program.waitForStarted(10000));
    program.write("identity\nquit\n");
    program.closeWriteChannel();
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitCode(), 0);
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    // One ok belongs to identity and one to quit. Unlike the fixture's bare emulator, which
    // refuses a computed marker, the program has a scheme plugged in.
    EXPECT_TRUE(out.contains(R"(identity reply: {"ECHO":1,"NAME":"KORVEX")")) << out.toStdString();
    // The program signs its identity reply as our targets do unless told otherwise.
    EXPECT_TRUE(out.contains("marker: computed (key KX_AUTH)\nok\nok\n")) << out.toStdString();
}

}  // namespace
}  // namespace korvex::emulator
