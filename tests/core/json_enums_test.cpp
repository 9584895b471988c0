/*
 * Pins down the JSON conventions and the spelling of enum values. The JSON tests pass literals
 * through json::dump, json::tryParse, json::parse and the key readers; the enum test compares
 * names, qualified texts, positions and labels with literals, so a renamed or moved value shows up
 * here.
 */
#include <gtest/gtest.h>

#include "core/enums.h"
#include "core/json.h"

using namespace korvex;

TEST(JsonConventions, KeepsOrderAndNumberKinds) {
    Json j;
    j["volume"] = 1.0;
    j["count"] = 1;
    // "a" sorts first but was added last, so its place in the output proves insertion order.
    j["a"] = "x";
    EXPECT_EQ(json::dump(j), R"({"volume":1.0,"count":1,"a":"x"})");
    auto back = json::tryParse(R"({"z":1,"y":1.0})");
    ASSERT_TRUE(back);
    EXPECT_TRUE((*back)["z"].is_number_integer());
    EXPECT_TRUE((*back)["y"].is_number_float());
    EXPECT_EQ(json::dump(*back), R"({"z":1,"y":1.0})");
}

TEST(JsonConventions, RefusesGarbageAndDeepNestingWithoutCrashing) {
    // The last text holds a complete object followed by a stray brace: trailing input is refused
    // too.
    for (const char* bad : {"", "{", "{\"a\":}", "\x01\x02", "NaN", "{\"a\":1}{"})
        EXPECT_FALSE(json::tryParse(bad)) << bad;
    std::string deep(100000, '[');
    EXPECT_FALSE(json::tryParse(deep));
    EXPECT_THROW(json::parse(deep), std::invalid_argument);
    // Brackets inside a string are not nesting, so a thousand of them must not count towards a
    // depth limit.
    std::string quoted = "\"" + std::string(1000, '[') + "\"";
    EXPECT_TRUE(json::tryParse(quoted));
}

TEST(JsonConventions, LenientKeyReaders) {
    auto j = json::parse(R"({"i":3,"f":2.5,"b":true,"s":"t","n":null})");
    EXPECT_EQ(json::number(j, "i"), 3.0);
    EXPECT_EQ(json::number(j, "f"), 2.5);
    EXPECT_EQ(json::integer(j, "i"), 3);
    // A fraction is refused rather than rounded, while number() above widens the integer 3 to 3.0.
    EXPECT_FALSE(json::integer(j, "f"));
    EXPECT_FALSE(json::number(j, "s"));
    EXPECT_FALSE(json::number(j, "n"));
    EXPECT_FALSE(json::number(j, "missing"));
    EXPECT_EQ(json::boolean(j, "b"), true);
    EXPECT_EQ(json::string(j, "s"), "t");
    EXPECT_FALSE(json::number(Json::array(), "i"));
    // Cuts towards zero, where rounding down would give -3; a value too large for the integer
    // gives an empty result.
    EXPECT_EQ(json::truncateToInt(-2.7), -2);
    EXPECT_FALSE(json::truncateToInt(1e300));
}

TEST(Enums, NamesQualifiedTextsAndCatalogue) {
    EXPECT_EQ(enumName(EventType::freePistol50m), "freePistol50m");
    EXPECT_EQ(enumQualified(MatchMode::finals), "MatchMode.finals");
    EXPECT_EQ(enumQualified(TargetType::custom), "TargetType.custom");
    EXPECT_EQ(enumQualified(MatchPhase::complete), "MatchPhase.complete");
    EXPECT_EQ(enumQualified(ShotType::sighting), "ShotType.sighting");
    EXPECT_EQ(enumFromQualified<MatchMode>("MatchMode.match60"), MatchMode::match60);
    // The prefix must name the requested enum.
    EXPECT_FALSE(enumFromQualified<MatchMode>("MatchPhase.match"));
    EXPECT_FALSE(enumFromQualified<MatchMode>("match60"));
    EXPECT_EQ(enumFromName<EventType>("rifle3P50m"), EventType::rifle3P50m);
    EXPECT_FALSE(enumFromName<EventType>("EventType.rifle3P50m"));
    // Positions count from zero, so inserting a value earlier breaks this.
    EXPECT_EQ(enumIndex(EventType::freePistol50m), 8);
    EXPECT_EQ(enumCount<MatchMode>(), 12u);

    EXPECT_EQ(targetType(EventType::freePistol50m), TargetType::custom);
    EXPECT_EQ(targetType(EventType::rifleProne50m), TargetType::smallbore);
    EXPECT_EQ(targetType(EventType::rifle3P50m), TargetType::smallbore);
    EXPECT_EQ(displayName(EventType::centreFire25m), "25m Centre Fire Pistol");
    EXPECT_EQ(shortName(EventType::rifleProne50m), "R 50m Prone");
    EXPECT_EQ(label(MatchMode::kxAcademy), "Korvex Academy");
    EXPECT_EQ(label(MatchMode::kxFinalsComp), "KX Finals");
    EXPECT_EQ(label(MatchMode::catchMe), "Darir Ed If You Can");
}
