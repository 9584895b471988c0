#include <gtest/gtest.h>

#include "device/message_framer.h"

namespace korvex {
namespace {

std::vector<std::string> drain(MessageFramer& f) {
    std::vector<std::string> out;
    while (auto o = f.next()) out.push_back(*o);
    return out;
}

TEST(MessageFramer, RepairsDoubledSeparators) {
    EXPECT_EQ(MessageFramer::repairCommas(R"({"a":1, ,"b":2,,"c":3})"), R"({"a":1,"b":2,"c":3})");
    EXPECT_EQ(MessageFramer::repairCommas("no commas"), "no commas");
}

TEST(MessageFramer, CutsJoinedAndSplitObjects) {
    MessageFramer f;
    f.append(R"(junk{"NAME":"A"}{"x":1,)");
    EXPECT_EQ(drain(f), (std::vector<std::string>{R"({"NAME":"A"})"}));
    EXPECT_EQ(f.buffer(), R"({"x":1,)");
    f.append(R"("y":2})");
    EXPECT_EQ(drain(f), (std::vector<std::string>{R"({"x":1,"y":2})"}));
    EXPECT_TRUE(f.empty());
    EXPECT_EQ(f.takeDropped(), 4u);
}

TEST(MessageFramer, BracesInsideTextsDoNotCount) {
    MessageFramer f;
    f.append(R"({"NAME":"a{b\"}"}{"x":1,"y":2})");
    EXPECT_EQ(drain(f), (std::vector<std::string>{R"({"NAME":"a{b\"}"})", R"({"x":1,"y":2})"}));
}

TEST(MessageFramer, BrokenObjectDoesNotHoldBackTheNext) {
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
        EXPECT_EQ(out.back(), expected) << input;
        EXPECT_TRUE(f.empty()) << input;
    }
}

TEST(MessageFramer, WaitsForAnIncompleteValidObject) {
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
    EXPECT_EQ(f.next(), "{\"NAME\":\"J\xc3\xbcrg\"}");
}

TEST(MessageFramer, OverflowBoundary) {
    MessageFramer f;
    const std::string head = R"({"NAME":")";
    f.append(head + std::string(MessageFramer::kMaxBuffered - head.size(), 'a'));
    EXPECT_FALSE(f.next());
    EXPECT_FALSE(f.takeOverflow());  // exactly 8192 stays
    f.append("a");
    EXPECT_FALSE(f.next());
    EXPECT_EQ(f.takeOverflow(), MessageFramer::kMaxBuffered + 1);
    EXPECT_TRUE(f.empty());
}

}  // namespace
}  // namespace korvex
