// The command console's sends, the administration commands and the console gate, over a real
// loopback link to a stand-in target.
#include <gtest/gtest.h>

#include "calibration/command_console.h"
#include "calibration/console_gate.h"
#include "core/settings/settings_service.h"
#include "emulator_fixture.h"

namespace korvex {
namespace {

using test::waitUntil;

class ConsoleTest : public test::EmulatorLinkTest {
protected:
    // The base set-up comes first because the gate is built on its link. The hooks write into the
    // fixture's members, so a test can check what the gate asked for without any real dialog.
    void SetUp() override {
        EmulatorLinkTest::SetUp();
        ConsoleGateHooks hooks;
        // This reads the fixture's flag and not the link, so a test can pretend to be connected
        // while the link is down.
        hooks.isConnected = [this] { return connected; };
        hooks.addMessage = [this](const std::string& l) { log.push_back(l); };
        hooks.showPasswordDialog = [this] { ++dialogs; };
        // The suffix puts the error flag into the text, so one comparison checks both.
        hooks.showMessage = [this](const std::string& text, bool error) {
            messages.push_back(text + (error ? " (red)" : ""));
        };
        hooks.openConsole = [this] { ++opened; };
        gate = std::make_unique<ConsoleGate>(*t->link, settings, hooks);
    }
    // The log is emptied last, so lines written while connecting do not count in a test's
    // expectations.
    void connectAll() {
        connectLink();
        connected = true;
        log.clear();
    }
    // The connected flag is copied when the console is made. A test that wants a connected console
    // has to call connectAll() first; one made earlier stays offline.
    std::unique_ptr<CommandConsole> makeConsole(MatchMode mode = MatchMode::practice) {
        ConsoleInputs in;
        in.connected = connected;
        in.eventType = EventType::airRifle10m;
        in.matchMode = mode;
        gate->fillConsoleInputs(in);
        return std::make_unique<CommandConsole>(in);
    }

    // Members are initialised in the order they are declared, and settings takes its file path
    // from dir, so dir has to stay above it.
    test::TempFolder dir;
    SettingsService settings{QString::fromStdString(dir.path("prefs.ini")), nullptr};
    std::unique_ptr<ConsoleGate> gate;
    bool connected = false;
    std::vector<std::string> log, messages;
    int dialogs = 0, opened = 0;
};

TEST_F(ConsoleTest, GateDelayPasswordAndClosing) {
    gate->onSystemLongPress();
    gate->onSystemLongPress();
    // Each long press starts a delay of its own; the second neither replaces nor restarts the
    // first.
    EXPECT_EQ(gate->pendingAccessDelays(), 2);
    EXPECT_EQ(gate->findChildren<QTimer*>().front()->interval(), 10'000);
    // Called directly so the test does not wait ten seconds for the timer.
    gate->onAccessDelayElapsed();
    EXPECT_EQ(dialogs, 1);
    // The comparison is exact: a trailing space and a change of case are both refused, and neither
    // attempt opens the console.
    EXPECT_FALSE(gate->submitPassword("TW583 "));
    EXPECT_FALSE(gate->submitPassword("tw583"));
    EXPECT_EQ(messages,
              (std::vector<std::string>{"Incorrect password (red)", "Incorrect password (red)"}));
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(gate->submitPassword("TW583"));
    EXPECT_EQ(opened, 1);
    // The home screen closes with a delay pending: no dialog afterwards.
    gate.reset();
    // Runs whatever is still queued, so a late call into the destroyed gate would show up as a
    // second dialog.
    test::drainEvents();
    EXPECT_EQ(dialogs, 1);
}

TEST_F(ConsoleTest, TextSenderPathsAndMaskedLines) {
    EXPECT_FALSE(gate->sendText(R"({"TEST":1})"));
    EXPECT_EQ(log, (std::vector<std::string>{"Cannot send command: Not connected"}));
    connectAll();
    struct Case {
        std::string text;
        bool written;
        std::string logStart;
    };
    // The log keeps the text as typed, spaces included, while the target gets it in compact form.
    // The STA_PWD value is masked in the log only; the target receives it whole. Malformed JSON is
    // not written, and its error line must not quote the value either.
    const Case cases[] = {
        {R"({"GET_NAME":0})", true, R"(Sent command: {"GET_NAME":0})"},
        {R"({ "TEST" : 6 })", true, R"(Sent command: { "TEST" : 6 })"},
        {"[1,2]", true, "Sent command: [1,2]"},
        {R"({"STA_SSID":"x","STA_PWD":"hunter22"})", true,
         R"(Sent command: {"STA_SSID":"x","STA_PWD":"********"})"},
        {R"({"STA_PWD":"hunter22",})", false, "Error sending command: "},
        {"{}", true, "Sent command: {}"},
    };
    std::vector<std::string> expectedBytes;
    for (const auto& c : cases) {
        log.clear();
        EXPECT_EQ(gate->sendText(c.text), c.written) << c.text;
        ASSERT_EQ(log.size(), 1u) << c.text;
        EXPECT_EQ(log[0].rfind(c.logStart, 0), 0u) << log[0];
        EXPECT_EQ(log[0].find("hunter22"), std::string::npos) << log[0];
    }
    // Six cases but five writes, since the malformed one never leaves.
    ASSERT_TRUE(waitForCommands(5));
    EXPECT_EQ(commands(),
              (std::vector<std::string>{R"({"GET_NAME":0})", R"({"TEST":6})", "[1,2]",
                                        R"({"STA_SSID":"x","STA_PWD":"hunter22"})", "{}"}));
}

TEST_F(ConsoleTest, CommandFieldModes) {
    // Made before connecting, so this console refuses the command and leaves the text in the field
    // for another try.
    auto offline = makeConsole();
    auto out = offline->sendCustomCommand(R"({"TEST":1})");
    EXPECT_EQ(out.notice->text, "Not connected to target");
    EXPECT_FALSE(out.clearField);

    connectAll();
    auto c = makeConsole();
    // The first two are valid JSON, but the map path accepts an object only. All three keep the
    // text in the field so it can be corrected.
    const std::pair<const char*, bool> invalid[] = {{"[1]", true}, {"5", true}, {"{bad", true}};
    for (auto [text, _] : invalid) {
        out = c->sendCustomCommand(text);
        ASSERT_TRUE(out.notice) << text;
        EXPECT_EQ(out.notice->text.rfind("Invalid JSON: ", 0), 0u);
        EXPECT_FALSE(out.clearField);
    }
    // Blank input is ignored: no notice, nothing sent, and the field is left as it is.
    out = c->sendCustomCommand("   ");
    EXPECT_FALSE(out.notice);
    EXPECT_FALSE(out.clearField);
    out = c->sendCustomCommand(R"(  {"TEST":1} )");
    EXPECT_TRUE(out.clearField);
    EXPECT_TRUE(log.empty()) << "the map path logs nothing of its own";
    // With JSON mode off the text goes through the gate's text sender, which logs the line itself.
    // That path also takes text that is not JSON.
    c->setJsonMode(false);
    out = c->sendCustomCommand(R"({"TEST":14})");
    EXPECT_TRUE(out.clearField);
    EXPECT_EQ(log, (std::vector<std::string>{R"(Sent command: {"TEST":14})"}));
    c->sendCustomCommand("raw text");
    ASSERT_TRUE(waitForCommands(3));
    // An exact match, so it also shows that the refused and blank inputs above wrote nothing.
    EXPECT_EQ(commands(),
              (std::vector<std::string>{R"({"TEST":1})", R"({"TEST":14})", "raw text"}));
}

TEST_F(ConsoleTest, AdminCommandsBytesAndTheirQuestions) {
    connectAll();
    auto c = makeConsole();
    EXPECT_FALSE(c->verifyAdminPassword("vault846 "));
    EXPECT_TRUE(c->verifyAdminPassword("vault846"));
    // A stored password replaces the built-in one at once, even for a console that is already
    // open, so it is read again at each check.
    ASSERT_TRUE(settings.setConsoleAdminPassword("n3w"));
    EXPECT_FALSE(c->verifyAdminPassword("vault846"));
    EXPECT_TRUE(c->verifyAdminPassword("n3w"));

    std::vector<std::string> expected;
    for (const auto& cmd : console_admin::kAdminCommands) {
        // An entry without a key has nothing to send. It still takes up a place in the table,
        // which is why index 8 is valid further down although only eight commands go out.
        if (cmd.key.empty())
            continue;
        EXPECT_TRUE(c->sendAdminCommand(cmd)) << cmd.label;
        expected.push_back(console_admin::commandText(cmd));
    }
    EXPECT_EQ(expected, (std::vector<std::string>{
                            R"({"TEST":1})", R"({"TEST":1})", R"({"TEST":6})", R"({"TEST":14})",
                            R"({"RESET":1})", R"({"FACTORY_RESET":1})", R"({"NONVOL_BACKUP":0})",
                            R"({"NONVOL_RESTORE":0})"}));
    ASSERT_TRUE(waitForCommands(expected.size()));
    EXPECT_EQ(commands(), expected);
    EXPECT_TRUE(t->link->isConnected()) << "a settings reset does not restart the target";
    // The emulator's calibration record has seven entries for the eight commands, because
    // FACTORY_RESET is not listed there.
    EXPECT_EQ(emu.calibration().records().join(QStringLiteral(",")).toStdString(),
              "TEST 1,TEST 1,TEST 6,TEST 14,RESET 1,NONVOL_BACKUP 0,NONVOL_RESTORE 0");

    using console_admin::Confirmation;
    const auto factory = console_admin::questionFor(Confirmation::factoryReset);
    EXPECT_EQ(factory->title, "Final Confirmation");
    EXPECT_EQ(factory->confirm, "Yes, Factory Reset");
    EXPECT_NE(factory->text.find("Are you absolutely sure?"), std::string::npos);
    EXPECT_EQ(console_admin::questionFor(Confirmation::storedSettings)->text,
              "Are you sure? This changes the settings stored in the target.");
    // These two indexes depend on the order of the table; moving an entry means changing them here
    // as well.
    EXPECT_EQ(console_admin::kAdminCommands[4].confirmation, Confirmation::storedSettings);
    EXPECT_EQ(console_admin::kAdminCommands[8].confirmation, Confirmation::storedSettings);
    EXPECT_EQ(console_admin::kAdminCommands[0].confirmation, Confirmation::none);
}

TEST_F(ConsoleTest, TypedValuesAreReadAsNumbersNeverPastedIntoJson) {
    connectAll();
    auto c = makeConsole();
    struct Case {
        const char* key;
        const char* text;
        std::optional<std::string> bytes;
        bool clears;
    };
    // The text must be one finite number, with spaces around it allowed. A value that tries to add
    // a second key is refused as a whole, 1e999 overflows a double, and nan has no JSON form. A
    // sent angle clears its field, while a sent offset stays visible.
    const Case cases[] = {
        {"ANGLE", "1.5", R"({"ANGLE":1.5})", true},
        {"ANGLE", " 12 ", R"({"ANGLE":12})", true},
        {"ANGLE", R"(1,"FACTORY_RESET":1)", std::nullopt, false},
        {"ANGLE", "1e999", std::nullopt, false},
        {"ANGLE", "nan", std::nullopt, false},
        {"ANGLE", "", std::nullopt, false},
        {"NORTH_X", "-3", R"({"NORTH_X":-3})", false},
        {"WEST_Y", "0.25", R"({"WEST_Y":0.25})", false},
        {"EAST_X", "abc", std::nullopt, false},
    };
    std::vector<std::string> expected;
    for (const auto& cs : cases) {
        log.clear();
        const auto out =
            std::string(cs.key) == "ANGLE" ? c->setAngle(cs.text) : c->sendOffset(cs.key, cs.text);
        EXPECT_EQ(out.sent, cs.bytes.has_value()) << cs.text;
        EXPECT_EQ(out.clearField, cs.clears) << cs.text;
        if (cs.bytes) {
            expected.push_back(*cs.bytes);
        } else if (*cs.text) {
            // Empty text is refused without a log line; other refused text names the key but does
            // not repeat what was typed.
            EXPECT_EQ(log, (std::vector<std::string>{std::string("Error sending command: ") +
                                                     cs.key + " must be a number"}));
        }
    }
    ASSERT_TRUE(waitForCommands(expected.size()));
    // Handles anything still queued before the comparison, so an unwanted extra command would be
    // seen.
    test::drainEvents();
    EXPECT_EQ(commands(), expected);
    EXPECT_EQ(emu.calibration().offsets()["NORTH_X"], -3);
    // The refused angles after it changed nothing, so 12, the last one accepted, still stands.
    EXPECT_EQ(*emu.calibration().angle(), 12);
}

TEST_F(ConsoleTest, TargetNameListAndSetName) {
    EXPECT_EQ(console_admin::nameEntry(0), "0 - KORVEX (Default)");
    EXPECT_EQ(console_admin::nameEntry(7), "7 - LANE07");
    EXPECT_EQ(console_admin::nameEntry(30), "30 - LANE30");
    // Ids run from 0 to 30, with lane numbers padded to two digits. Past the end the entry is an
    // empty string, not an error.
    EXPECT_EQ(console_admin::nameEntry(31), "");

    // The console was opened while connected, but the link has gone since.
    connected = true;
    auto stale = makeConsole();
    // The console believes it is connected, so the refusal has to come from the send itself.
    EXPECT_EQ(stale->setTargetName().text, "Not connected to target");

    connectAll();
    auto c = makeConsole();
    c->setSelectedNameId(12);
    const auto notice = c->setTargetName();
    EXPECT_EQ(notice.text, "Target name changed to LANE12");
    EXPECT_EQ(notice.kind, WizardNotice::Kind::success);
    ASSERT_TRUE(waitForCommands(1));
    // The target gets the number only; the emulator turns 12 into LANE12 by itself.
    EXPECT_EQ(commands()[0], R"({"NAME_ID":12})");
    EXPECT_EQ(emu.targetName().toStdString(), "LANE12");

    // An empty answer means the wizard may start; a notice holds the reason it may not.
    EXPECT_FALSE(c->launchCalibrationWizard());
    EXPECT_EQ(makeConsole(MatchMode::finals)->launchCalibrationWizard()->text,
              "Calibration is only available in Practice mode");
}

TEST_F(ConsoleTest, ConsoleHoldsLinesFromTheStreamAndCopiesWhatItHolds) {
    std::function<void(const std::string&)> feed;
    ConsoleInputs in;
    in.initialLines = {R"(>> SHOT JSON: {"x":1,"y":2,"shot":1})",
                       ">> SHOT DETECTED: Score=9.5 distance=3.00"};
    // Keeps the console's callback so the test can push lines in directly. No real connection is
    // made, so an empty one is returned.
    in.subscribe = [&](QObject*, std::function<void(const std::string&)> onLine) {
        feed = onLine;
        return QMetaObject::Connection();
    };
    CommandConsole c(in);
    EXPECT_TRUE(c.gridView());
    // The initial lines take the same path as live ones: the JSON line makes the card and the next
    // line gives it its score.
    ASSERT_EQ(c.log().shots().size(), 1u);
    EXPECT_EQ(c.log().shots()[0].score, 9.5);
    c.setFilterText("nothing matches");
    for (int i = 0; i < 1500; ++i)
        feed("line " + std::to_string(i));
    // 2 initial lines plus 1500 fed ones. The filter hides rows but removes nothing from the log,
    // so copying still works with no row showing.
    EXPECT_EQ(c.log().lines().size(), 1502u);
    EXPECT_EQ(c.logModel().rowCount(), 0);
    const auto text = c.copyText();
    ASSERT_TRUE(text);
    EXPECT_EQ(CommandConsole::copiedNotice(*text, c.log().lines().size()).text,
              "Copied 1502 lines (" + std::to_string(text->size()) + " chars) to clipboard");
    CommandConsole empty(ConsoleInputs{});
    // With no lines held there is no text at all, which differs from an empty string.
    EXPECT_FALSE(empty.copyText());
}

}  // namespace
}  // namespace korvex

namespace korvex {
namespace {

// A stand-in for the home screen's message log: a signal per line.
class LineSource : public QObject {
    Q_OBJECT
signals:
    // Q_OBJECT inside a .cpp file needs the moc output included at the end of that file, or the
    // signal does not link.
    void line(const QString& text);
};

ConsoleInputs fromSource(LineSource& source, bool connected) {
    ConsoleInputs in;
    in.connected = connected;
    in.lineSource = &source;
    // The receiver is the context object, so Qt drops the connection when it is destroyed and the
    // callback cannot outlive it.
    in.subscribe = [&source](QObject* receiver, std::function<void(const std::string&)> onLine) {
        return QObject::connect(&source, &LineSource::line, receiver,
                                [onLine](const QString& t) { onLine(t.toStdString()); });
    };
    return in;
}

TEST(ConsoleInputsUpdate, NewInputsKeepTheLinesAndFollowANewSource) {
    LineSource first, second;
    auto in = fromSource(first, false);
    in.initialLines = {"a"};
    CommandConsole c(in);
    emit first.line(QStringLiteral("b"));
    auto again = fromSource(first, true);
    // Initial lines count only when the console is built. Taking them again here would repeat or
    // replace lines already held.
    again.initialLines = {"ignored"};
    c.updateInputs(again);
    EXPECT_TRUE(c.inputs().connected);
    emit first.line(QStringLiteral("c"));
    // "c" appears once: an update with the same source must not leave two subscriptions running.
    EXPECT_EQ(c.log().lines(), (std::deque<std::string>{"a", "b", "c"}));

    // A different source ends the old subscription before lines are taken from the new one, and
    // the lines already held stay.
    c.updateInputs(fromSource(second, true));
    emit first.line(QStringLiteral("old source"));
    emit second.line(QStringLiteral("d"));
    EXPECT_EQ(c.log().lines(), (std::deque<std::string>{"a", "b", "c", "d"}));
}

}  // namespace
}  // namespace korvex

#include "console_test.moc"
