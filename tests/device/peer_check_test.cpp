/*
 * Checks the keyed marker by which a target's reply proves its identity, and the console's
 * rendering of JSON. The marker is computed over a message built from a few reply fields, and
 * verify compares it with the one stored in the reply. The console half covers masking passwords
 * in raw text and printing decoded values without quotes.
 */
#include <gtest/gtest.h>

#include "device/console_text.h"
#include "device/peer_check.h"

namespace korvex {
namespace {

// The scheme is shared with the targets' firmware: pinned by a vector computed elsewhere.
TEST(PeerCheck, MarkerIsHmacSha256OfTheIdentityFields) {
    Json reply = Json::parse(R"({"ECHO":1,"NAME":"LANE07","MODEL":2,"KX_VERSION":110})");
    // SN is absent, yet its separator stays, so the later fields cannot shift into an earlier
    // place. ECHO is not part of the message.
    EXPECT_EQ(peer_check::message(reply), "KX-PEER-1|LANE07|2|110|");
    EXPECT_EQ(peer_check::marker(reply, "korvex-peer-check-v1"),
              "7cec7a9900f66ffc3cf50066f60fb268cb7908d2e9585bd9c30560f642ca56d6");
    // Null reads like a missing field, and the text "2" gives the same message as the number 2.
    EXPECT_EQ(peer_check::message(Json::parse(R"({"NAME":null,"SN":12,"MODEL":"2"})")),
              "KX-PEER-1||2||12");

    // Without a KX_AUTH field the reply fails, even though its identity fields are complete.
    EXPECT_FALSE(peer_check::verify(reply, "korvex-peer-check-v1"));
    reply["KX_AUTH"] = peer_check::marker(reply, "korvex-peer-check-v1");
    EXPECT_TRUE(peer_check::verify(reply, "korvex-peer-check-v1"));
    EXPECT_FALSE(peer_check::verify(reply, "another key"));
    reply["NAME"] = "LANE08";  // a copied marker does not fit another identity
    EXPECT_FALSE(peer_check::verify(reply, "korvex-peer-check-v1"));
}

TEST(ConsoleText, PasswordsAreMaskedInEveryForm) {
    // A number is replaced by a quoted mask, and a text cut off before its end is masked and
    // closed. Keys that merely contain PWD elsewhere keep their values.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"STA_PWD":"a\"b","X":1})", R"({"STA_PWD":"********","X":1})"},
        {"{\n  \"WIFI_PWD\": \"pw\"\n}", "{\n  \"WIFI_PWD\": \"********\"\n}"},
        {R"(>> SENT: {"STA_PWD":12345})", R"(>> SENT: {"STA_PWD":"********"})"},
        {R"({"STA_PWD":"cut off)", R"({"STA_PWD":"********")"},
        {R"({"MY_PWD_HINT":"x","STA_PWDX":"y"})", R"({"MY_PWD_HINT":"x","STA_PWDX":"y"})"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(console::maskSecrets(in), out) << in;
}

TEST(ConsoleText, PlainTextOfDecodedValues) {
    EXPECT_EQ(console::plainText(Json::parse(R"({"x":1,"y":-2.5,"t":"s","n":null,"l":[1,true]})")),
              "{x: 1, y: -2.5, t: s, n: null, l: [1, true]}");
    // A whole double keeps its ".0", which tells it apart from the integer 1 printed above.
    EXPECT_EQ(console::plainText(Json(2.0)), "2.0");
}

}  // namespace
}  // namespace korvex
