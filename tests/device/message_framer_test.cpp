/*
 * Feeds a stream framer with joined, split, damaged and oversized input and checks which JSON
 * objects come out. Bytes go in through append, and next is called until it returns nothing, so
 * one chunk can yield several objects or none. A framed object carries its text, its decoded value
 * and a flag for having filled its chunk alone. What stays behind is read from buffer and empty,
 * while takeDropped and takeOverflow report discarded bytes. The split tests use a single-chunk
 * run as the reference for the cut runs.
 */
#include <gtest/gtest.h>

#include <limits>

#include "device/message_framer.h"

namespace korvex {
namespace {

// Calls next until it comes back empty, because a single append may have completed several
// objects. An unfinished tail stays in the framer, so a later append can complete it.
std::vector<std::string> drain(MessageFramer& f) {
    std::vector<std::string> out;
    while (auto o = f.next())
        out.push_back(o->text);
    return out;
}

TEST(MessageFramer, RepairsDoubledSeparators) {
    // Separators with only a blank between them count as doubled too: both ", ," and ",," shrink
    // to a single comma.
    EXPECT_EQ(MessageFramer::repairCommas(R"({"a":1, ,"b":2,,"c":3})"), R"({"a":1,"b":2,"c":3})");
    EXPECT_EQ(MessageFramer::repairCommas("no commas"), "no commas");
}

TEST(MessageFramer, CutsJoinedAndSplitObjects) {
    MessageFramer f;
    f.append(R"(junk{"NAME":"A"}{"x":1,)");
    EXPECT_EQ(drain(f), (std::vector<std::string>{R"({"NAME":"A"})"}));
    // The started object stays in the buffer with its trailing comma, since the next chunk may
    // supply the member that follows it.
    EXPECT_EQ(f.buffer(), R"({"x":1,)");
    f.append(R"("y":2})");
    EXPECT_EQ(drain(f), (std::vector<std::string>{R"({"x":1,"y":2})"}));
    EXPECT_TRUE(f.empty());
    // Only the four bytes of "junk" count as dropped. The framed objects do not, nor does the one
    // that arrived in two pieces.
    EXPECT_EQ(f.takeDropped(), 4u);
}

TEST(MessageFramer, BracesInsideTextsDoNotCount) {
    MessageFramer f;
    // The escaped quote does not end the text, so the brace after it is still text. Counting
    // braces blindly would cut the first object in the wrong place.
    f.append(R"({"NAME":"a{b\"}"}{"x":1,"y":2})");
    EXPECT_EQ(drain(f), (std::vector<std::string>{R"({"NAME":"a{b\"}"})", R"({"x":1,"y":2})"}));
}

TEST(MessageFramer, BrokenObjectDoesNotHoldBackTheNext) {
    // In the second case the quote before x closes the text "trunc{", and x cannot follow a value
    // there. Framing then resumes at the brace inside that text, which yields {"x":1,"y":2}.
    const std::pair<const char*, const char*> cases[] = {
        {R"({abc{"x":1,"y":2})", R"({"x":1,"y":2})"},                  // garbage after a brace
        {R"({"NAME":"trunc{"x":1,"y":2})", R"({"x":1,"y":2})"},              // text cut mid-message
        {"{\x01\xff{\"x\":1,\"y\":2}", R"({"x":1,"y":2})"},            // binary bytes
        {R"({"a":1e999{"x":1,"y":2})", R"({"x":1,"y":2})"},            // overflowing number
    };
    for (const auto& [input, expected] : cases) {
        MessageFramer f;
        f.append(input);
        const auto out = drain(f);
        ASSERT_FALSE(out.empty()) << input;
        // Only the last framed object is compared, so the test does not fix whether something is
        // framed before it.
        EXPECT_EQ(out.back(), expected) << input;
        EXPECT_TRUE(f.empty()) << input;
    }
}

TEST(MessageFramer, WaitsForAnIncompleteValidObject) {
    // Each partial could still become valid: an open text, a number, the literal true, and the
    // first byte of a two-byte UTF-8 character. The framer must wait and keep the bytes unchanged.
    for (const char* partial : {R"({"NAME":"ab)", R"({"x":12)", R"({"a":tr)", "{\"a\":\"\xc3"}) {
        MessageFramer f;
        f.append(partial);
        EXPECT_FALSE(f.next()) << partial;
        EXPECT_EQ(f.buffer(), partial);
    }
    MessageFramer f;  // a UTF-8 character split between chunks is joined again
    f.append("{\"NAME\":\"J\xc3");
    EXPECT_FALSE(f.next());
    f.append("\xbcrg\"}");
    auto joined = f.next();
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->text, "{\"NAME\":\"J\xc3\xbcrg\"}");
    EXPECT_EQ(joined->value->at("NAME"), "J\xc3\xbcrg");
}

TEST(MessageFramer, OverflowBoundary) {
    MessageFramer f;
    const std::string head = R"({"NAME":")";
    // The head is 9 bytes long, so 8183 letters fill the buffer to exactly 8192.
    f.append(head + std::string(MessageFramer::kMaxBuffered - head.size(), 'a'));
    EXPECT_FALSE(f.next());
    EXPECT_FALSE(f.takeOverflow());  // exactly 8192 stays
    f.append("a");
    EXPECT_FALSE(f.next());
    // The reported size is the whole buffered length, 8193, not just the one byte above the limit.
    // The unfinished text is discarded with it.
    EXPECT_EQ(f.takeOverflow(), MessageFramer::kMaxBuffered + 1);
    EXPECT_TRUE(f.empty());
}

// A stream of messages, and what it must frame to, however TCP cuts it: at every single split
// point and byte by byte. The cuts fall inside texts, escapes (a surrogate pair among them),
// multi-byte characters, numbers, literals and doubled separators.
TEST(MessageFramer, EverySplitPointFramesTheSameObjects) {
    struct Case {
        std::string stream;
        std::vector<std::string> texts;  // framed objects
    };
    const Case cases[] = {
        {R"({"NAME":"a{b\"}\\","x":-1.5e+2,"ok":true,"n":null}{"y":[1,{"z":"]}"}]})",
         {R"({"NAME":"a{b\"}\\","x":-1.5e+2,"ok":true,"n":null})", R"({"y":[1,{"z":"]}"}]})"}},
        {"{\"NAME\":\"J\xc3\xbcrg \xe2\x82\xac \xf0\x9f\x98\x80\",\"e\":\"\\u00e9\\ud83d\\ude00\"}",
         {"{\"NAME\":\"J\xc3\xbcrg \xe2\x82\xac "
          "\xf0\x9f\x98\x80\",\"e\":\"\\u00e9\\ud83d\\ude00\"}"}},
        {R"(noise{"a":1, ,"b":2,,"c":3}  {"d":0})", {R"({"a":1,"b":2,"c":3})", R"({"d":0})"}},
        {R"({"NAME":"trunc{"x":1,"y":2}{"a":tru{"b":false})",
         {R"({"x":1,"y":2})", R"({"b":false})"}},
    };
    for (const Case& c : cases) {
        // The uncut stream gives the reference values. They are first checked against the expected
        // texts, so a mistake common to cut and uncut runs would still show.
        MessageFramer whole;
        whole.append(c.stream);
        std::vector<Json> expectedValues;
        for (auto o = whole.next(); o; o = whole.next()) {
            ASSERT_TRUE(o->value) << o->text;
            expectedValues.push_back(*o->value);
        }
        ASSERT_EQ(expectedValues.size(), c.texts.size()) << c.stream;
        for (std::size_t i = 0; i < c.texts.size(); ++i)
            EXPECT_EQ(expectedValues[i], Json::parse(c.texts[i])) << c.stream;

        // Drains after each chunk, as a live link would, so the framer has to carry its state
        // across calls to next that find nothing.
        auto check = [&](const std::vector<std::string_view>& chunks, const std::string& how) {
            MessageFramer f;
            std::vector<std::string> texts;
            std::vector<Json> values;
            for (std::string_view chunk : chunks) {
                f.append(chunk);
                while (auto o = f.next()) {
                    texts.push_back(o->text);
                    // A missing value becomes JSON null, which then fails the comparison with the
                    // expected object instead of reading an empty optional.
                    values.push_back(o->value.value_or(Json()));
                }
                EXPECT_FALSE(f.takeOverflow());
            }
            EXPECT_EQ(texts, c.texts) << how << " of " << c.stream;
            EXPECT_EQ(values, expectedValues) << how << " of " << c.stream;
            EXPECT_TRUE(f.empty()) << how << " of " << c.stream;
        };
        const std::string_view all(c.stream);
        // Starts at 1 and stops before the size, so neither piece is ever empty.
        for (std::size_t at = 1; at < all.size(); ++at)
            check({all.substr(0, at), all.substr(at)}, "split at " + std::to_string(at));
        std::vector<std::string_view> bytes;
        for (std::size_t i = 0; i < all.size(); ++i)
            bytes.push_back(all.substr(i, 1));
        check(bytes, "byte by byte");
    }
}

// The faults include a leading zero, an unknown escape, a raw control character, lone surrogates,
// overlong UTF-8 and a brace closing an array. The buffer ends empty because no later opening
// brace offers a new start.
TEST(MessageFramer, ObjectsThatCanNeverBeValidAreDroppedAsTheFaultArrives) {
    // Each fault is seen in the byte that makes it: the object is dropped at once, not when a
    // closing brace comes.
    for (const char* broken :
         {R"({"a":01)", R"({"a":1.})", R"({"a":"\x")", "{\"a\":\"\x01", R"({"a":"\udc00")",
          R"({"a":"\ud800x")", "{\"a\":\"\xc0\xaf", "{\"a\":\"\xed\xa0\x80", R"({"a" 1)", R"({:)",
          R"({"a":[1}}"})", R"({"a":nul1)"}) {
        MessageFramer f;
        f.append(broken);
        EXPECT_FALSE(f.next()) << broken;
        EXPECT_TRUE(f.empty()) << broken;
    }
}

TEST(MessageFramer, OverflowingNumbersDecodeAsInfinities) {
    MessageFramer f;
    // The cut falls inside a number: -1 and 0e400 join to -10e400, which is below the range of a
    // double.
    f.append(R"({"x":1e999,"y":-1)");
    // A number can overflow by its digits alone: 1 followed by 400 zeros has no exponent but
    // exceeds the largest double, about 1.8e308. In the other direction, 1e-999 becomes 0.
    f.append(R"(0e400,"s":[2E+9999],"tiny":1e-999,"big":1)" + std::string(400, '0') + "}");
    auto o = f.next();
    ASSERT_TRUE(o && o->value);
    const Json& v = *o->value;
    EXPECT_EQ(v["x"].get<double>(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(v["y"].get<double>(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(v["s"][0].get<double>(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(v["tiny"].get<double>(), 0.0);
    EXPECT_EQ(v["big"].get<double>(), std::numeric_limits<double>::infinity());
}

// Blanks and line ends around an object still leave it alone in its chunk. A second object, a
// split over two chunks or leading junk clears the flag.
TEST(MessageFramer, WholeChunkTellsAloneFromJoined) {
    MessageFramer f;
    f.append(" {\"a\":1}\r\n");
    EXPECT_TRUE(f.next()->wholeChunk);
    f.append(R"({"a":1}{"b":2})");
    EXPECT_FALSE(f.next()->wholeChunk);
    EXPECT_FALSE(f.next()->wholeChunk);
    f.append(R"({"a":)");
    f.append(R"(1})");
    EXPECT_FALSE(f.next()->wholeChunk);
    f.append(R"(x{"a":1})");
    EXPECT_FALSE(f.next()->wholeChunk);
}

}  // namespace
}  // namespace korvex
