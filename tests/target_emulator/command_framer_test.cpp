/*
 * Feeds byte chunks to a CommandFramer and checks how it cuts the stream into commands. The table
 * tests push all chunks of a case through one framer and compare the collected pieces in order;
 * the two single tests look at what is kept between feeds and at the size limit. Each piece is
 * either a decoded object or has an error text, never both.
 */
#include <gtest/gtest.h>

#include "target_emulator/command_framer.h"

namespace korvex::emulator {
namespace {

// One expected piece: bytes is compared exactly, relay marks come with a leading '>' that stays in
// the bytes, and decoded false means an error text instead of an object.
struct Framed {
    std::string bytes;
    bool relay;
    bool decoded;
};

struct FramerCase {
    const char* name;
    std::vector<std::string> chunks;
    std::vector<Framed> expected;
};

// Lets GoogleTest print a case by its name instead of dumping the bytes of the struct.
void PrintTo(const FramerCase& c, std::ostream* os) { *os << c.name; }

class FramerTable : public ::testing::TestWithParam<FramerCase> {};

TEST_P(FramerTable, CutsTheStationsStreamIntoCommands) {
    const FramerCase& c = GetParam();
    CommandFramer framer;
    std::vector<FramedCommand> out;
    // One framer takes all chunks, so a command cut between two of them has to be joined from what
    // the framer kept.
    for (const auto& chunk : c.chunks) {
        for (auto& f : framer.feed(QByteArray::fromStdString(chunk))) out.push_back(std::move(f));
    }
    // Has to stop the test on a mismatch, since the loop uses the same index for both lists.
    ASSERT_EQ(out.size(), c.expected.size());
    for (size_t i = 0; i < out.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(out[i].bytes.toStdString(), c.expected[i].bytes);
        EXPECT_EQ(out[i].relay, c.expected[i].relay);
        EXPECT_EQ(out[i].object.has_value(), c.expected[i].decoded) << out[i].error.toStdString();
        EXPECT_EQ(out[i].error.isEmpty(), c.expected[i].decoded);
    }
}

// Blanks around pieces do not appear in the expected bytes: "hello {...} tail" gives "hello", the
// object and "tail". The cases also fix that braces inside strings do not count, escaped quotes
// included, and that a chunk may end inside a UTF-8 character.
INSTANTIATE_TEST_SUITE_P(
    Cases, FramerTable,
    ::testing::Values(
        FramerCase{"one", {R"({"ECHO":1})"}, {{R"({"ECHO":1})", false, true}}},
        FramerCase{"joined",
                   {R"({"ECHO":1}{"GET_NAME":0})"},
                   {{R"({"ECHO":1})", false, true}, {R"({"GET_NAME":0})", false, true}}},
        FramerCase{"relay_between_commands",
                   {R"({"A":1}>{"type":"DISPLAY_ACK","lane":3,"data":{"ackedMsgId":"a1"}}{"B":2})"},
                   {{R"({"A":1})", false, true},
                    {R"(>{"type":"DISPLAY_ACK","lane":3,"data":{"ackedMsgId":"a1"}})", true, true},
                    {R"({"B":2})", false, true}}},
        FramerCase{"split_anywhere",
                   {">", R"({"type":"DISPLAY_PI)", R"(NG","data":{}})"},
                   {{R"(>{"type":"DISPLAY_PING","data":{}})", true, true}}},
        FramerCase{"braces_inside_strings",
                   {R"({"STA_SSID":"a}b{","STA_PWD":"q\"}"})"},
                   {{R"({"STA_SSID":"a}b{","STA_PWD":"q\"}"})", false, true}}},
        FramerCase{"blanks_between_are_dropped",
                   {"{\"A\":1}\r\n  {\"B\":2}\n"},
                   {{R"({"A":1})", false, true}, {R"({"B":2})", false, true}}},
        FramerCase{"stray_text_is_reported",
                   {R"(hello {"A":1} tail)"},
                   {{"hello", false, false}, {R"({"A":1})", false, true}, {"tail", false, false}}},
        FramerCase{"balanced_but_not_json", {R"({nope})"}, {{"{nope}", false, false}}},
        FramerCase{"relay_mark_without_object",
                   {R"(>x{"A":1})"},
                   {{">x", false, false}, {R"({"A":1})", false, true}}},
        FramerCase{"utf8_split_inside_a_character",
                   {"{\"NAME\":\"\xC3", "\xA9t\xC3\xA9\"}"},
                   {{"{\"NAME\":\"\xC3\xA9t\xC3\xA9\"}", false, true}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Nothing comes out while the closing brace is missing, and pending() shows the kept bytes; once
// the object is complete, nothing is left over.
TEST(CommandFramer, KeepsAnUnfinishedCommandUntilItsEnd) {
    CommandFramer framer;
    EXPECT_TRUE(framer.feed(R"({"GET_NAME":)").empty());
    EXPECT_EQ(framer.pending(), QByteArray(R"({"GET_NAME":)"));
    auto out = framer.feed("0}");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ((*out[0].object)["GET_NAME"], 0);
    EXPECT_TRUE(framer.pending().isEmpty());
}

TEST(CommandFramer, GivesUpAnEndlessCommandAndRecovers) {
    CommandFramer framer;
    // The opening is 6 bytes long, so the input is the limit plus 6. The command takes the limit
    // plus 1, which leaves 5 x for the second piece.
    QByteArray endless = "{\"A\":\"" + QByteArray(CommandFramer::kMaxCommandBytes, 'x');
    auto out = framer.feed(endless);
    // The command is given up once it passes the limit; the bytes after that point are stray.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_FALSE(out[0].object);
    EXPECT_EQ(out[0].bytes.size(), CommandFramer::kMaxCommandBytes + 1);
    EXPECT_TRUE(out[0].error.contains("longer than"));
    EXPECT_EQ(out[1].bytes, QByteArray(endless.size() - CommandFramer::kMaxCommandBytes - 1, 'x'));
    // The next object is found again.
    out = framer.feed("xx\"}{\"B\":1}");
    // The rest of the abandoned string, xx"}, comes out as one stray piece. Its quote opens no new
    // string, or the object after it would be swallowed.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_FALSE(out[0].object);
    EXPECT_EQ(out[1].bytes, QByteArray("{\"B\":1}"));
}

}  // namespace
}  // namespace korvex::emulator
