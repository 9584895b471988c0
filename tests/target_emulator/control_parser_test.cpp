/*
 * Fixes the control language of the emulator: which typed line gives which action, which exact
 * bytes a message line sends, and what a refused line says. The tests call parseControlLine on one
 * line at a time and read the verb and fields of the action it returns, or the error when there is
 * none; validateScript is checked on a whole script. Tables cover the messages, the settings and
 * the malformed lines, and tests of their own cover NUL bytes, the identity fields and the network
 * modes. The help text is checked for naming the commands.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "target_emulator/control_parser.h"

namespace korvex::emulator {
namespace {

// Lines that send a message, and the exact bytes they put on the wire.
struct MessageCase {
    // What is typed, given to the parser as UTF-8.
    const char* line;
    // Compared byte for byte, so key order, number form and the absence of blanks all count.
    const char* bytes;
};

// Failures then show the typed line itself instead of two pointers.
void PrintTo(const MessageCase& c, std::ostream* os) {
    *os << c.line;
}

class MessageLines : public ::testing::TestWithParam<MessageCase> {};

TEST_P(MessageLines, BuildTheExactBytes) {
    ParsedLine p = parseControlLine(QString::fromUtf8(GetParam().line));
    // Stops here when the line was refused, as the checks below read through the action.
    ASSERT_TRUE(p.action) << p.error.toStdString();
    // Whatever the command word, a line that sends a message ends up as the same verb; only the
    // bytes differ.
    EXPECT_EQ(p.action->verb, Verb::Send);
    EXPECT_EQ(p.action->message.toStdString(), GetParam().bytes);
}

// Some rules the cases fix: a bare flag such as error becomes 1, none leaves a key out, and keys
// without a special meaning go through as typed. shot25 fills in S as 1 and T as 0 unless given.
// In relay lines lane, timestamp and msgId sit beside data and other keys go inside it. After raw
// one blank is the separator and the rest is kept, so two blanks send one.
INSTANTIATE_TEST_SUITE_P(
    Messages, MessageLines,
    ::testing::Values(
        // Numbers keep the form they were typed in, and the target's y is sent as it stands.
        MessageCase{"shot 1.2 -0.4", R"({"x":1.2,"y":-0.4})"},
        MessageCase{"shot 0 0", R"({"x":0,"y":0})"},
        MessageCase{"shot 3 4 score=9", R"({"x":3,"y":4,"score":9})"},
        MessageCase{"shot 3 4 score=9 decimal=9.4 inner=false",
                    R"({"x":3,"y":4,"score":9,"decimalScore":9.4,"isInnerTen":false})"},
        MessageCase{"shot 0.1 0 score=10 decimal=10.9 inner=true",
                    R"({"x":0.1,"y":0,"score":10,"decimalScore":10.9,"isInnerTen":true})"},
        MessageCase{"shot 3 4 miss=1", R"({"x":3,"y":4,"miss":1})"},
        MessageCase{"shot 3 4 miss=true", R"({"x":3,"y":4,"miss":true})"},
        MessageCase{"shot 0 0 error", R"({"x":0,"y":0,"error":1})"},
        MessageCase{"shot 1e999 0", R"({"x":1e999,"y":0})"},
        MessageCase{R"(shot "12" 0)", R"({"x":"12","y":0})"},
        MessageCase{"shot 1 2 MODEL=2", R"({"x":1,"y":2,"MODEL":2})"},
        MessageCase{"legacy 1.5 -2", R"({"shot":{"x":1.5,"y":-2}})"},
        MessageCase{"legacy 0 0 miss=1", R"({"shot":{"x":0,"y":0,"miss":1}})"},
        MessageCase{"legacy 0 0 error", R"({"shot":{"x":0,"y":0,"error":1}})"},
        MessageCase{"legacy 1 1 type=sighter index=4",
                    R"({"shot":{"x":1,"y":1,"type":"sighter","index":4}})"},
        MessageCase{"shot25 12.5 -3", R"({"S":1,"X":12.5,"Y":-3,"T":0})"},
        MessageCase{"shot25 0 0 S=4 T=3 shot time=1.2",
                    R"({"S":4,"X":0,"Y":0,"T":3,"shot":1,"time":1.2})"},
        MessageCase{"shot25 0 0 T=none", R"({"S":1,"X":0,"Y":0})"},
        MessageCase{"state25 GREEN C=150 SERIES=2 SHOTS=0",
                    R"({"STATE":"GREEN","C":150,"SERIES":2,"SHOTS":0})"},
        MessageCase{"state25 null STAGE=8SEC", R"({"STATE":null,"STAGE":"8SEC"})"},
        MessageCase{
            "relay SESSION_START lane=3 msgId=a1 timestamp=1700000000000 phase=MATCH",
            R"({"type":"SESSION_START","lane":3,"data":{"phase":"MATCH"},"timestamp":1700000000000,"msgId":"a1"})"},
        MessageCase{
            R"(relay SESSION_CONFIG timestamp=5 data={"shooter": {"name": "Ann Lee"}})",
            R"({"type":"SESSION_CONFIG","lane":0,"data":{"shooter":{"name":"Ann Lee"}},"timestamp":5})"},
        MessageCase{"relay TIMER_PAUSE lane=none timestamp=none elapsed=42",
                    R"({"type":"TIMER_PAUSE","data":{"elapsed":42}})"},
        MessageCase{"training TABATA_OFF", R"({"TABATA_OFF":1})"},
        MessageCase{"training STAMINA_BLINK 0", R"({"STAMINA_BLINK":0})"},
        MessageCase{"name LANE07", R"({"NAME":"LANE07"})"},
        MessageCase{"name My Target", R"({"NAME":"My Target"})"},
        MessageCase{"name 7", R"({"NAME":7})"},
        MessageCase{"version 1.0.9", R"({"VERSION":"1.0.9"})"},
        MessageCase{"status READY", R"({"STATUS":"READY"})"},
        MessageCase{"keepalive", R"({"ACK":"KEEP_ALIVE"})"},
        MessageCase{"send OTA_ACK=3", R"({"OTA_ACK":3})"},
        MessageCase{R"(send {"OTA_ERROR": "bad checksum"})", R"({"OTA_ERROR":"bad checksum"})"},
        MessageCase{R"(raw {"x":1, "y":nan} tail)", R"({"x":1, "y":nan} tail)"},
        MessageCase{"raw  two blanks", " two blanks"},
        MessageCase{"hex 7b 22 41 22 3a 31 7d", R"({"A":1})"}),
    [](const auto& info) { return "line" + std::to_string(info.index); });

// A test of its own, because the table holds its bytes as C strings, which end at the first NUL.
TEST(ControlParser, HexKeepsNulBytes) {
    ParsedLine p = parseControlLine("hex 7b00ff7d");
    ASSERT_TRUE(p.action);
    // The length is given because the constructor would otherwise stop at the NUL and hold the
    // brace alone.
    EXPECT_EQ(p.action->message, QByteArray("{\x00\xff}", 4));
}

TEST(ControlParser, SettingsLines) {
    // A command that takes no switch or number leaves on at false and number at 0, and the rows
    // check that too, so a value set by mistake is noticed.
    struct Case {
        const char* line;
        Verb verb;
        bool on;
        int number;
    };
    // Some rows fix defaults and special forms: commands alone means 20, split off is a split with
    // number 0, and JOIN shows that the command word may be typed in capitals.
    for (const Case& c : {Case{"join on", Verb::Join, true, 0},
                          Case{"JOIN off", Verb::Join, false, 0},
                          Case{"flush", Verb::Flush, false, 0},
                          Case{"silent on", Verb::Silent, true, 0},
                          Case{"gap 0", Verb::Gap, false, 0},
                          Case{"gap 25", Verb::Gap, false, 25},
                          Case{"split every 3", Verb::Split, false, 3},
                          Case{"split off", Verb::Split, false, 0},
                          Case{"accept off", Verb::Accept, false, 0},
                          Case{"close", Verb::Close, false, 0},
                          Case{"abort", Verb::Abort, false, 0},
                          Case{"commands", Verb::Commands, false, 20},
                          Case{"commands 5", Verb::Commands, false, 5},
                          Case{"sleep 100", Verb::Sleep, false, 100},
                          Case{"wait connect", Verb::WaitConnect, false, 0},
                          Case{"wait connect 500", Verb::WaitConnect, false, 500},
                          Case{"echo", Verb::SendIdentity, false, 0},
                          Case{"name", Verb::SendName, false, 0},
                          Case{"identity", Verb::ShowIdentity, false, 0},
                          Case{"identity reset", Verb::ResetIdentity, false, 0},
                          Case{"quit", Verb::Quit, false, 0}}) {
        // Names the line in each failure, as all rows run in one test.
        SCOPED_TRACE(c.line);
        ParsedLine p = parseControlLine(c.line);
        ASSERT_TRUE(p.action) << p.error.toStdString();
        EXPECT_EQ(p.action->verb, c.verb);
        EXPECT_EQ(p.action->on, c.on);
        EXPECT_EQ(p.action->number, c.number);
    }
}

TEST(ControlParser, SplitOffsetsConnectionAndWaitKey) {
    // The @2 in front picks the connection and is taken off before the command is read; the split
    // offsets keep their typed order.
    ParsedLine p = parseControlLine("@2 split 5 12");
    ASSERT_TRUE(p.action);
    EXPECT_EQ(p.action->connection, 2);
    EXPECT_EQ(p.action->offsets, (QList<int>{5, 12}));

    // For a wait on a command the key goes to text and the time to number, the field that also
    // takes the time of sleep and wait connect.
    p = parseControlLine("wait command DISPLAY_ACK 2000");
    ASSERT_TRUE(p.action);
    EXPECT_EQ(p.action->verb, Verb::WaitCommand);
    EXPECT_EQ(p.action->text, "DISPLAY_ACK");
    EXPECT_EQ(p.action->number, 2000);

    p = parseControlLine("answer acks on");
    ASSERT_TRUE(p.action);
    EXPECT_EQ(p.action->answer, Answer::Acks);
    EXPECT_TRUE(p.action->on);
}

TEST(ControlParser, NetworkLinesSetTheIdentitysNetworkFields) {
    using Changes = std::vector<std::pair<std::string, std::optional<Json>>>;
    // Builds the four changes each network mode makes, in the order the parser gives them. All
    // four are set each time, so switching from range to lan also clears the station fields and
    // nothing of the mode before is left.
    const auto fields = [](int sta, const char* staIp, int eth, const char* ethIp) {
        return Changes{{"STA_CONNECTED", Json(sta)},
                       {"STA_IP", Json(staIp)},
                       {"ETH_LINK", Json(eth)},
                       {"ETH_IP", Json(ethIp)}};
    };
    const struct {
        const char* line;
        Changes changes;
    } cases[] = {
        {"network direct", fields(0, "0.0.0.0", 0, "0.0.0.0")},
        {"network range", fields(1, "192.168.1.105", 0, "0.0.0.0")},
        {"network RANGE 192.168.0.120", fields(1, "192.168.0.120", 0, "0.0.0.0")},
        {"network lan", fields(0, "0.0.0.0", 1, "10.10.10.105")},
        {"network lan 10.10.10.150", fields(0, "0.0.0.0", 1, "10.10.10.150")},
    };
    // Without an address range and lan use a fixed one, and an address typed after the mode
    // replaces it. The mode word may be in capitals.
    for (const auto& c : cases) {
        const ParsedLine p = parseControlLine(c.line);
        ASSERT_TRUE(p.action) << c.line << ": " << p.error.toStdString();
        EXPECT_EQ(p.action->verb, Verb::Identity) << c.line;
        // The lists are compared in order, so the same fields in another sequence would fail.
        EXPECT_EQ(p.action->identityChanges, c.changes) << c.line;
    }
    // Missing and unknown modes, an address where direct takes none, text that is no address, and
    // a second address all get the same kind of error.
    for (const char* bad : {"network", "network wifi", "network direct 10.0.0.1",
                            "network lan ten.ten", "network range 1.2.3.4 5.6.7.8"}) {
        const ParsedLine p = parseControlLine(bad);
        EXPECT_FALSE(p.action) << bad;
        EXPECT_TRUE(p.error.startsWith("network needs")) << bad << ": " << p.error.toStdString();
    }

    // The network and status fields by their short names.
    const ParsedLine p = parseControlLine(
        "identity sta=1 staip=192.168.1.9 eth=0 ethip=0.0.0.0 apip=192.168.4.1 "
        "mac=02:00:00:00:00:09 shots=12 lock=1");
    ASSERT_TRUE(p.action) << p.error.toStdString();
    // The short names become the field names of the identity, and plain digits become numbers:
    // lock=1 gives 1, where lock=true gives a boolean. Addresses stay text, although they begin
    // with digits.
    const Changes expected = {{"STA_CONNECTED", Json(1)},     {"STA_IP", Json("192.168.1.9")},
                              {"ETH_LINK", Json(0)},          {"ETH_IP", Json("0.0.0.0")},
                              {"AP_IP", Json("192.168.4.1")}, {"MAC", Json("02:00:00:00:00:09")},
                              {"TOTAL_SHOTS", Json(12)},      {"CTRL_LOCKED", Json(1)}};
    EXPECT_EQ(p.action->identityChanges, expected);
}

TEST(ControlParser, IdentityFieldsAndMarker) {
    ParsedLine p = parseControlLine(
        R"(identity model=2 kx="109" name=LANE07 lock=true doppler=55.5 sn=none MAC=AA:BB marker=k3y markerkey=SIG)");
    ASSERT_TRUE(p.action) << p.error.toStdString();
    const auto& ch = p.action->identityChanges;
    // Nine pairs are typed but only seven are field changes: marker and markerkey go to
    // markerValue and text instead. The size is asserted first because the lines below use fixed
    // indexes.
    ASSERT_EQ(ch.size(), 7u);
    EXPECT_EQ(ch[0].first, "MODEL");
    EXPECT_EQ(*ch[0].second, Json(2));
    EXPECT_EQ(ch[1].first, "KX_VERSION");
    // The quotes make the value a string. Unquoted, as in model=2, digits give a number.
    EXPECT_EQ(*ch[1].second, Json("109"));
    EXPECT_EQ(*ch[2].second, Json("LANE07"));
    EXPECT_EQ(ch[3].first, "CTRL_LOCKED");
    EXPECT_EQ(*ch[3].second, Json(true));
    EXPECT_EQ(*ch[4].second, Json(55.5));
    EXPECT_EQ(ch[5].first, "SN");
    // An entry without a value asks for the field to be removed, which is different from setting
    // it to null or to empty text.
    EXPECT_FALSE(ch[5].second.has_value());
    // The field's full name is accepted as well as the short mac.
    EXPECT_EQ(ch[6].first, "MAC");
    EXPECT_EQ(*ch[6].second, Json("AA:BB"));
    EXPECT_EQ(p.action->markerValue, QString("k3y"));
    EXPECT_EQ(p.action->text, "SIG");

    // The marker's text is taken whole, brackets and quotes included.
    p = parseControlLine(R"(marker value ab{"c d)");
    // The unbalanced bracket and quote in this line would be refused in a shot or send line, so
    // the text must not go through the usual splitting into words.
    ASSERT_TRUE(p.action) << p.error.toStdString();
    EXPECT_EQ(p.action->verb, Verb::SetMarker);
    EXPECT_EQ(p.action->markerMode, MarkerMode::Value);
    EXPECT_EQ(p.action->markerValue, QString(R"(ab{"c d)"));
    // The first element fixes the list's type, and the braced pairs after it are converted to the
    // same type. These three modes take no further text.
    for (auto [line, mode] : {std::pair{"marker absent", MarkerMode::Absent},
                              {"marker wrong", MarkerMode::Wrong},
                              {"marker computed", MarkerMode::Computed}}) {
        p = parseControlLine(line);
        ASSERT_TRUE(p.action);
        EXPECT_EQ(p.action->markerMode, mode);
    }
    p = parseControlLine("marker challenge NONCE");
    ASSERT_TRUE(p.action);
    // A different verb from the other marker lines, as it hands over a key in text and does not
    // choose a mode.
    EXPECT_EQ(p.action->verb, Verb::ChallengeKey);
    EXPECT_EQ(p.action->text, "NONCE");
}

// Such lines are in order and yet give no action, so ok() alone does not allow reading the action;
// a caller has to look at blank or at the action itself.
TEST(ControlParser, BlankAndCommentLinesDoNothing) {
    for (const char* line : {"", "   ", "# a comment", "  # indented comment"}) {
        ParsedLine p = parseControlLine(line);
        EXPECT_TRUE(p.blank) << line;
        EXPECT_TRUE(p.ok());
        EXPECT_FALSE(p.action);
    }
}

// Malformed lines name what is wrong; nothing is half-done.
struct BadCase {
    // Given to the parser as UTF-8, like the message lines.
    const char* line;
    const char* error;  // a part of the message
};

// Shows the refused line in the failure output.
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.line;
}

class MalformedLines : public ::testing::TestWithParam<BadCase> {};

// Both ok() and the action are checked, so a line cannot report an error and still hand over
// something to run.
TEST_P(MalformedLines, GiveAClearError) {
    ParsedLine p = parseControlLine(QString::fromUtf8(GetParam().line));
    EXPECT_FALSE(p.ok());
    EXPECT_FALSE(p.action);
    // Looks for a part only, as messages can have the command's name in front, for example "join:
    // expected on or off".
    EXPECT_TRUE(p.error.contains(QString::fromUtf8(GetParam().error))) << p.error.toStdString();
}

// Among the limits fixed here: a decimal comma is refused instead of being read as two numbers, a
// key may be given once, split offsets must rise and start above 0, a gap may be 10000 at most,
// and connections count from 1. Tests are named by index because the lines hold blanks and quotes
// that test names cannot have, so a row put in the middle renames the ones after it.
INSTANTIATE_TEST_SUITE_P(
    Errors, MalformedLines,
    ::testing::Values(
        BadCase{"fire 1 2", "unknown command 'fire'"},
        BadCase{"controller stop", "controller takes nothing, or 'reset'"}, BadCase{"shot", "shot needs x and y"},
        BadCase{"shot 1", "shot needs x and y"},
        BadCase{"shot abc 1", "x must be a number or a JSON value, got 'abc'"},
        BadCase{"shot 1,2 -0.4", "x must be a number or a JSON value, got '1,2'"},
        BadCase{"shot 1 2 bogus", "unknown flag 'bogus'"},
        BadCase{"shot 1 2 score=", "score= needs a value"},
        BadCase{"shot 1 2 score=1 score=2", "score given twice"},
        BadCase{"shot 1 2 =3", "no key before '='"}, BadCase{R"(shot "1 2)", "unterminated string"},
        BadCase{R"(send A={"b":1)", "unbalanced brackets"},
        BadCase{"send A=1}", "unbalanced brackets"}, BadCase{"send", "send needs"},
        BadCase{"send A", "expected KEY=VALUE"}, BadCase{R"(send {"a":})", "not a JSON object"},
        BadCase{"relay", "relay needs a type"},
        BadCase{"relay SESSION_START data=[1]", "data must be a JSON object"},
        BadCase{"training TABATA", "unknown key 'TABATA'"},
        BadCase{"training", "training needs KEY"}, BadCase{"state25", "state25 needs a state"},
        BadCase{"raw", "raw needs the text"}, BadCase{"hex 7", "pairs of hex digits"},
        BadCase{"hex zz", "pairs of hex digits"}, BadCase{"version", "version needs a value"},
        BadCase{"join", "join needs on or off"},
        BadCase{"join maybe", "expected on or off, got 'maybe'"}, BadCase{"split", "split needs"},
        BadCase{"split 12 5", "must rise"}, BadCase{"split 0", "must rise and be above 0"},
        BadCase{"split every 0", "1 or more"}, BadCase{"split -3", "whole number of 0 or more"},
        BadCase{"gap soon", "whole number of 0 or more, got 'soon'"},
        BadCase{"gap 999999", "at most 10000"}, BadCase{"sleep", "sleep needs a time"},
        BadCase{"wait", "wait needs"}, BadCase{"wait command", "wait needs"},
        BadCase{"answer echo", "answer needs"}, BadCase{"answer pings on", "unknown kind 'pings'"},
        BadCase{"identity colour=red", "unknown field 'colour'"},
        BadCase{"identity name", "expected FIELD=VALUE"},
        BadCase{"identity name=", "needs a value (none removes it)"},
        BadCase{"marker", "marker needs"}, BadCase{"marker value", "needs the marker's text"},
        BadCase{"marker sometimes", "marker needs"},
        BadCase{"close now", "close takes no arguments"},
        BadCase{"@x shot 1 2", "bad connection '@x'"},
        BadCase{"@0 shot 1 2", "bad connection '@0'"}, BadCase{"@2", "needs a command after it"}),
    [](const auto& info) { return "line" + std::to_string(info.index); });

// Line numbers count from 1 and include blank lines and comments, so they match what an editor
// shows: "shoot" is the fourth entry, and "join maybe" the sixth, after an empty line. The check
// goes on after the first error.
TEST(ControlParser, ScriptCheckNamesEveryBadLine) {
    const QStringList script = {"# demo", "wait connect", "shot 1 2", "shoot 1 2",
                                "",       "join maybe"};
    const QStringList errors = validateScript(script, "demo.txt");
    // Asserted, since both entries are read below.
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].startsWith("demo.txt:4: unknown command 'shoot'"))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[1].startsWith("demo.txt:6: join: expected on or off"))
        << errors[1].toStdString();
}

TEST(ControlParser, HelpMentionsEveryVerb) {
    const QString help = controlHelp().join('\n');
    // Kept by hand: a command added to the parser is checked here only once its word is in this
    // list.
    for (const char* verb :
         {"shot",     "legacy",  "shot25", "state25",   "relay",       "training", "echo",
          "name",     "version", "status", "keepalive", "send",        "raw",      "hex",
          "identity", "marker",  "silent", "answer",    "join",        "flush",    "split",
          "gap",      "close",   "abort",  "accept",    "connections", "commands", "clear",
          "watch",    "sleep",   "wait",   "quit",      "network"}) {
        // The word borders keep one command from standing in for another: shot is not found in
        // shot25, so each needs a mention of its own.
        EXPECT_TRUE(help.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(verb))))
            << verb;
    }
}

TEST(ControlParser, TrainingAutoTakesAPeriod) {
    // One row per typed period, valid and refused ones together, so that the border between them
    // is seen in one place.
    struct Case {
        const char* line;
        std::optional<int> ms;  // none: refused
    };
    // 0 is a valid period and is accepted, while a missing, negative or non-numeric one is
    // refused.
    for (const Case c : {Case{"training auto 250", 250}, Case{"training auto 0", 0},
                         Case{"training auto", std::nullopt}, Case{"training auto -5", std::nullopt},
                         Case{"training auto soon", std::nullopt}}) {
        const ParsedLine p = parseControlLine(QString::fromLatin1(c.line));
        // Compares whether there is an action with whether one is expected, which makes both reads
        // below valid.
        ASSERT_EQ(p.action.has_value(), c.ms.has_value()) << c.line;
        if (!c.ms) {
            EXPECT_TRUE(p.error.contains(QStringLiteral("training auto needs"))) << c.line;
            continue;
        }
        EXPECT_EQ(p.action->verb, Verb::TrainingAuto);
        EXPECT_EQ(p.action->number, *c.ms);
    }
}

}  // namespace
}  // namespace korvex::emulator
