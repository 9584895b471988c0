/*
 * Checks how text received from devices becomes discovery entries. A comma-separated datagram is
 * tested for validity, parsed into fields and then turned into one or two entries, depending on
 * which links are up. The JSON reply to a probe is joined from chunks by a buffer and gives a
 * single entry. The host's addresses and the time are passed in as arguments, so these tests need
 * no network. Most table loops print the case's text on failure, which tells the rows apart.
 */
#include <gtest/gtest.h>

#include "core/date_time.h"
#include "discovery/discovery/discovery_reply.h"
#include "discovery_test_support.h"

namespace korvex {
namespace {

using namespace discovery_reply;

// The parser's debug lines are captured, not printed.
class DiscoveryReply : public ::testing::Test {
    // Takes over the debug lines when the fixture is built and gives them back when it is
    // destroyed, so each test has its own capture.
    test::DiscoveryLines lines_;
};

struct ValidityCase {
    const char* text;
    bool valid;
};

// Only the number of fields and the port decide. The port is the fourth field, may have spaces
// around it and must lie in 1 to 65535; extra fields do no harm. The last row has seven commas,
// hence eight fields, and passes with nothing but a port of 1.
TEST_F(DiscoveryReply, ValidityNeedsEightFieldsAndAUsablePort) {
    const ValidityCase cases[] = {
        {"LANE01,192.168.1.101,0.0.0.0,10901,1.2.3,5,GREEN,0", true},
        {"LANE01,192.168.1.101,0.0.0.0,10901,1.2.3,5,GREEN", false},  // 7 fields
        {"LANE01,192.168.1.101,0.0.0.0,0,1.2.3,5,GREEN,0", false},
        {"LANE01,192.168.1.101,0.0.0.0,65536,1.2.3,5,GREEN,0", false},
        {"LANE01,192.168.1.101,0.0.0.0,abc,1.2.3,5,GREEN,0", false},
        {"LANE01,192.168.1.101,0.0.0.0,65535,1.2.3,5,GREEN,0", true},
        {"LANE01,192.168.1.101,0.0.0.0, 10901 ,1.2.3,5,GREEN,0,extra,more", true},  // 10 fields
        {"KX_DISCOVER_V2", false},  // our own datagram heard back
        {"", false},
        {",,,1,,,,", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isValidDeviceResponse(c.text), c.valid) << c.text;
}

TEST_F(DiscoveryReply, StateFieldsAndVersionNumbers) {
    // Red, off, 0 and blank text mean down, whatever the case of the letters. Other text counts as
    // up, even a word like "yes".
    for (const char* down : {"red", "Off", "0", "", "  ", "RED"})
        EXPECT_FALSE(isLinkUp(down)) << down;
    for (const char* up : {"GREEN", "1", "green", "yes"})
        EXPECT_TRUE(isLinkUp(up)) << up;

    // The first three parts are weighted 100, 10 and 1, so 10.0.5 gives 1000 + 0 + 5 = 1005. A
    // part that is not a number counts as 0, and a fourth part is ignored.
    EXPECT_EQ(versionNumber("1.2.3"), 123);
    EXPECT_EQ(versionNumber("2.x.5"), 205);
    EXPECT_EQ(versionNumber("10.0.5"), 1005);
    EXPECT_EQ(versionNumber("1.2.3.4"), 123);
    // Fewer than three parts give no number at all.
    EXPECT_EQ(versionNumber("1.2"), std::nullopt);
    EXPECT_EQ(versionNumber(""), std::nullopt);
    // Here the weighting itself would overflow 64 bits, 444444444444444444 times 100 in this row
    // and the largest 64-bit value times 10 in the next. The result is none, not a wrapped number.
    EXPECT_EQ(versionNumber("444444444444444444.1.0"), std::nullopt);
    EXPECT_EQ(versionNumber("1.9223372036854775807.1"), std::nullopt);
}

TEST_F(DiscoveryReply, ParseKeepsTheFirstEightFieldsAndTheirKinds) {
    // Spaces around fields are trimmed and the ninth and tenth fields are dropped. Version 1.0.9
    // becomes 100 + 0 + 9 = 109.
    const auto r = parse(" LANE12 , 192.168.1.112 ,10.10.10.112,10999,1.0.9,abc,GREEN,red,x,y ");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->name, "LANE12");
    EXPECT_EQ(r->port, 10999);
    EXPECT_EQ(r->totalShots, 0);  // not a number
    EXPECT_EQ(r->versionNumber, 109);
    EXPECT_TRUE(r->wifiUp);
    EXPECT_FALSE(r->lanUp);
    // Compared as text, so this fixes the order of the keys and the kinds of the values too: the
    // port and shots are numbers, the link states booleans.
    EXPECT_EQ(json::dump(r->rawData),
              R"({"NAME":"LANE12","STA_IP":"192.168.1.112","ETH_IP":"10.10.10.112","PORT":10999,)"
              R"("VERSION":"1.0.9","TOTAL_SHOTS":0,"WIFI_STATE":true,"LAN_STATE":false})");
    EXPECT_FALSE(parse("a,b,c"));
}

TEST_F(DiscoveryReply, EntriesFollowTheLinkStates) {
    const DateTime now = DateTime::local(2024, 5, 1, 10);
    const std::vector<std::string> local{"192.168.1.20"};

    // Both links up: a range entry at the sender and a LAN entry at ETH_IP, which is off the
    // host's subnets here.
    auto both = entries(*parse("T1,192.168.1.50,10.10.10.150,10901,1.2.3,0,GREEN,GREEN"),
                        "192.168.1.50", local, now);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].address, "192.168.1.50");
    EXPECT_EQ(both[0].networkMode, NetworkMode::range);
    EXPECT_TRUE(both[0].isReachable);
    EXPECT_EQ(both[1].address, "10.10.10.150");
    EXPECT_EQ(both[1].networkMode, NetworkMode::lan);
    EXPECT_FALSE(both[1].isReachable);
    EXPECT_EQ(both[1].versionNumber, 123);
    // The comma-separated reply has no field for a model, so it stays unset.
    EXPECT_FALSE(both[1].model);

    // The wired address on the host's subnet is reachable.
    auto lan =
        entries(*parse("T1,0.0.0.0,192.168.1.77,10901,1.2.3,0,0,1"), "192.168.1.77", local, now);
    ASSERT_EQ(lan.size(), 1u);
    EXPECT_EQ(lan[0].networkMode, NetworkMode::lan);
    EXPECT_TRUE(lan[0].isReachable);

    // Both down (or addresses unusable): one direct entry at the sender.
    for (const char* text :
         {"AP,1.2.3.4,5.6.7.8,10901,1.0.0,0,RED,OFF", "AP,0.0.0.0,,10901,1.0.0,0,GREEN,GREEN"}) {
        auto direct = entries(*parse(text), "192.168.4.1", local, now);
        ASSERT_EQ(direct.size(), 1u) << text;
        EXPECT_EQ(direct[0].address, "192.168.4.1");
        EXPECT_EQ(direct[0].networkMode, NetworkMode::direct);
        EXPECT_TRUE(direct[0].isReachable);
    }
}

TEST_F(DiscoveryReply, IdentityReplyOfAProbe) {
    const DateTime now = DateTime::local(2024, 5, 1, 10);
    struct Case {
        const char* reply;
        std::optional<TargetModel> model;
        NetworkMode mode;
        std::optional<long long> version;
    };
    // A model number, also when sent as text, is matched to a known model; 7 and the non-integer
    // 2.0 become legacy, while a missing one stays unset. A wired link with a usable address gives
    // lan, otherwise a connected Wi-Fi link with a usable address gives range, otherwise direct. A
    // dotted version such as "1.0.9" is not converted here, unlike in the datagram.
    const Case cases[] = {
        {R"({"ECHO":1,"NAME":"L1","MODEL":2,"KX_VERSION":109})", TargetModel::model2,
         NetworkMode::direct, 109},
        {R"({"MODEL":"3","KX_VERSION":"120"})", TargetModel::model3, NetworkMode::direct, 120},
        {R"({"MODEL":7})", TargetModel::legacy, NetworkMode::direct, std::nullopt},
        {R"({"MODEL":2.0})", TargetModel::legacy, NetworkMode::direct, std::nullopt},
        {R"({"ECHO":1})", std::nullopt, NetworkMode::direct, std::nullopt},
        {R"({"ETH_LINK":1,"ETH_IP":"10.10.10.101"})", std::nullopt, NetworkMode::lan, std::nullopt},
        {R"({"ETH_LINK":1,"ETH_IP":"0.0.0.0","STA_CONNECTED":1,"STA_IP":"192.168.1.5"})",
         std::nullopt, NetworkMode::range, std::nullopt},
        {R"({"STA_CONNECTED":1,"STA_IP":"0.0.0.0"})", std::nullopt, NetworkMode::direct,
         std::nullopt},
        {R"({"STA_CONNECTED":0,"STA_IP":"192.168.1.5"})", std::nullopt, NetworkMode::direct,
         std::nullopt},
        {R"({"KX_VERSION":"1.0.9"})", std::nullopt, NetworkMode::direct, std::nullopt},
    };
    for (const auto& c : cases) {
        // The address and port come from the caller, who knows where the probe was sent, and the
        // whole reply is kept as raw data.
        const auto d = fromEchoResponse(json::parse(c.reply), "127.0.0.1", 10911, now);
        EXPECT_EQ(d.model, c.model) << c.reply;
        EXPECT_EQ(d.networkMode, c.mode) << c.reply;
        EXPECT_EQ(d.versionNumber, c.version) << c.reply;
        EXPECT_EQ(d.port, 10911);
        EXPECT_EQ(d.rawData, json::parse(c.reply));
    }
    EXPECT_EQ(fromEchoResponse(json::parse(R"({"NAME":"LANE07"})"), "a", 1, now).name, "LANE07");
}

TEST_F(DiscoveryReply, AnIdentityReplyIsJoinedFromChunksUpToItsBound) {
    using Status = IdentityReplyBuffer::Status;
    // As long as the bound itself. Replacing its first two characters with "{}" gives a complete
    // object that fills the bound exactly.
    const std::string big(IdentityReplyBuffer::kMaxIdentityBytes, ' ');
    struct Case {
        const char* what;
        std::vector<std::string> chunks;
        Status status;
    } cases[] = {
        {"one chunk", {R"({"NAME":"LANE07"})"}, Status::complete},
        {"split inside a string", {R"({"NAME":"LA)", R"(NE07"})"}, Status::complete},
        {"an array is no reply", {"[1,2]"}, Status::pending},
        {"unfinished", {R"({"NAME":)"}, Status::pending},
        // An object that fills the bound exactly still counts; one byte over never does.
        {"at the bound", {"{}" + big.substr(2)}, Status::complete},
        {"one byte over", {"{\"A\":\"" + big}, Status::tooLong},
        {"over in small chunks", std::vector<std::string>(IdentityReplyBuffer::kMaxIdentityBytes + 1, "["),
         Status::tooLong},
        {"nothing after the end counts", {"{}", std::string(1 << 20, 'x')}, Status::complete},
    };
    for (const Case& c : cases) {
        // A new buffer for each case, because a finished or overlong reply keeps its status: a
        // megabyte added after "{}" changes nothing.
        IdentityReplyBuffer reply;
        for (const std::string& chunk : c.chunks)
            reply.add(chunk);
        EXPECT_EQ(reply.status(), c.status) << c.what;
        // Holds for overlong replies too: what does not fit is not stored, so a talkative peer
        // cannot make the buffer grow.
        EXPECT_LE(reply.text().size(), IdentityReplyBuffer::kMaxIdentityBytes) << c.what;
    }
    IdentityReplyBuffer reply;
    reply.add(R"({"NAME":)");
    // Adding a chunk also returns the new status, so a caller can tell at once when the reply is
    // whole.
    EXPECT_EQ(reply.add(R"("LANE07"})"), Status::complete);
    EXPECT_EQ(reply.reply(), json::parse(R"({"NAME":"LANE07"})"));
}

// Two addresses share a subnet when their first three parts agree. Incomplete addresses, host
// names and an empty list of local addresses give false.
TEST_F(DiscoveryReply, SubnetTest) {
    const std::vector<std::string> local{"192.168.1.20", "10.0.0.5"};
    EXPECT_TRUE(isSubnetReachable("192.168.1.200", local));
    EXPECT_TRUE(isSubnetReachable("10.0.0.1", local));
    EXPECT_FALSE(isSubnetReachable("192.168.2.20", local));
    EXPECT_FALSE(isSubnetReachable("192.168.1", local));
    EXPECT_FALSE(isSubnetReachable("host.example", local));
    EXPECT_FALSE(isSubnetReachable("192.168.1.20", {}));
}

}  // namespace
}  // namespace korvex
