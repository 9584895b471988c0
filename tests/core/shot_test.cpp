/*
 * Checks how a shot is read from JSON and written back to it. Shot::fromJson takes a point and a
 * target type and derives the scores, inner ten, radius and angle, while toJson writes the stored
 * fields as they stand. Two helpers feed the reader: one parses text, the other builds the value
 * directly so that an exact double reaches the scoring. Most rules are laid out as tables whose
 * input is added to the failure message. The test of the default time installs its fixed clock
 * before it reads a shot.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "core/clock.h"
#include "core/json.h"
#include "core/models/shot.h"

using namespace korvex;

namespace {

// Tests that leave out the type score on the pistol face, where a point up to 8 from the centre is
// a 10.
Shot legacy(const char* text, LegacyTargetType type = LegacyTargetType::airPistol) {
    return Shot::fromJson(json::parse(text), type);
}

// A device point at this distance straight right of the centre.
Json pointAt(double distance) {
    // x is a double and y an integer, so the table cases also show that both number forms are
    // accepted as coordinates.
    return Json{{"x", distance}, {"y", 0}};
}

}  // namespace

TEST(ShotFromJsonTest, ScoresAtTheRingEdgesOfBothLegacyFaces) {
    // The decimal score is 11 - distance / 8 for the pistol and 11 - distance / 2.5 for the rifle,
    // cut to tenths and not rounded: 2.01 on the rifle gives 10.196 and reads 10.1. Below 1.0
    // nothing is scored, so 80.001 on the pistol, at 0.999875, reads 0.0.
    const struct {
        LegacyTargetType type;
        double distance;
        int score;
        double decimal;
        // The inner ten has its own radius and cannot be told from the decimal score: 4.75 and
        // 4.76 both read 10.4, but only the first is inside.
        bool innerTen;
    } cases[] = {
        {LegacyTargetType::airPistol, 0.0, 10, 10.9, true},
        {LegacyTargetType::airPistol, 4.75, 10, 10.4, true},
        {LegacyTargetType::airPistol, 4.76, 10, 10.4, false},
        {LegacyTargetType::airPistol, 8.0, 10, 10.0, false},
        {LegacyTargetType::airPistol, 16.0, 9, 9.0, false},  // exactly on the 9 ring
        {LegacyTargetType::airPistol, 80.0, 1, 1.0, false},
        {LegacyTargetType::airPistol, 80.001, 0, 0.0, false},
        {LegacyTargetType::airRifle, 0.0, 10, 10.9, true},
        {LegacyTargetType::airRifle, 2.0, 10, 10.2, true},
        {LegacyTargetType::airRifle, 2.01, 10, 10.1, false},
        // 11 - 21.0 / 2.5 is 2.5999999999999996 in doubles; the ring edge still reads 2.6.
        {LegacyTargetType::airRifle, 21.0, 2, 2.6, false},
        {LegacyTargetType::airRifle, 25.0, 1, 1.0, false},
        {LegacyTargetType::airRifle, 25.01, 0, 0.0, false},
    };
    for (const auto& c : cases) {
        const Shot shot = Shot::fromJson(pointAt(c.distance), c.type);
        SCOPED_TRACE(testing::Message() << enumName(c.type) << " at " << c.distance);
        EXPECT_EQ(shot.score, c.score);
        EXPECT_DOUBLE_EQ(shot.decimalScore, c.decimal);
        EXPECT_EQ(shot.isInnerTen, c.innerTen);
        EXPECT_DOUBLE_EQ(shot.radius, c.distance);
        // A hit beyond the outer ring scores 0 without becoming a miss.
        EXPECT_FALSE(shot.miss);
    }
}

TEST(ShotFromJsonTest, MissKeepsCoordinatesAndTurnsTheYSign) {
    const Shot shot = legacy(R"({"x":3,"y":4,"miss":1,"index":7})");
    EXPECT_TRUE(shot.miss);
    // At a radius of 5 this point would be worth 10 (11 - 5 / 8 = 10.375), so the zeros come from
    // the miss flag.
    EXPECT_EQ(shot.score, 0);
    EXPECT_EQ(shot.decimalScore, 0.0);
    EXPECT_FALSE(shot.isInnerTen);
    EXPECT_DOUBLE_EQ(shot.x, 3);
    EXPECT_DOUBLE_EQ(shot.y, -4);
    EXPECT_DOUBLE_EQ(shot.radius, 5);
    // The angle uses the device's y: atan(4 / 3) is 53.1301, whereas the stored -4 would turn the
    // sign.
    EXPECT_NEAR(shot.angle, 53.1301, 1e-4);
    EXPECT_EQ(shot.shotIndex, 7);

    // An inner ten near the centre on its way down the target: device y above, stored below.
    EXPECT_DOUBLE_EQ(legacy(R"({"x":0.5,"y":1.5})").y, -1.5);
    EXPECT_DOUBLE_EQ(legacy(R"({"x":0.5,"y":-1.5})").y, 1.5);
}

TEST(ShotFromJsonTest, MissRules) {
    // Being nonzero is not enough for a number under "miss": 0.5 leaves a hit, 1 and 2.5 do not.
    const struct {
        const char* text;
        bool miss;
    } cases[] = {
        {R"({"x":0,"y":0,"miss":1})", true},
        {R"({"x":0,"y":0,"miss":2.5})", true},
        {R"({"x":0,"y":0,"miss":true})", true},
        {R"({"x":0,"y":0,"miss":0.5})", false},
        {R"({"x":0,"y":0,"miss":false})", false},
        {R"({"x":0,"y":0,"miss":"1"})", false},
        {R"({"x":0,"y":0,"miss":0,"Miss":1})", false},  // "miss" decides alone
        {R"({"x":0,"y":0,"miss":null,"Miss":1})", false},
        {R"({"x":0,"y":0,"Miss":1})", true},
        {R"({"x":0,"y":0,"Miss":true})", false},  // only a number counts under "Miss"
        {R"({"x":0,"y":0})", false},
    };
    for (const auto& c : cases) {
        const Shot shot = legacy(c.text);
        EXPECT_EQ(shot.miss, c.miss) << c.text;
        // Each row is a dead-centre point worth 10, so a score of 0 can only come from the flag.
        EXPECT_EQ(shot.score, c.miss ? 0 : 10) << c.text;
    }
}

TEST(ShotFromJsonTest, TypeIndexAngleAndTime) {
    // A shot without a timestamp takes the current time; with the clock held still, the comparison
    // below can be exact to the millisecond.
    FakeClock clock(DateTime::local(2024, 5, 1, 10, 0, 0, 250));
    ScopedClock scoped(clock);

    // Of these texts only "sighter" gives a sighting shot. Other text, a number or no type at all
    // falls back to match without an error.
    EXPECT_EQ(legacy(R"({"x":1,"y":1,"type":"sighter"})").type, ShotType::sighting);
    EXPECT_EQ(legacy(R"({"x":1,"y":1,"type":"sighting"})").type, ShotType::match);
    EXPECT_EQ(legacy(R"({"x":1,"y":1,"type":1})").type, ShotType::match);
    EXPECT_EQ(legacy(R"({"x":1,"y":1})").type, ShotType::match);
    EXPECT_EQ(legacy(R"({"x":1,"y":1,"index":null})").shotIndex, 0);
    EXPECT_EQ(legacy(R"({"x":1,"y":1})").timestamp, clock.now());

    // Angles run from -90 to 270 and not from -180 to 180: left of the centre, 180 is added to
    // atan(y / x). For (-3, -4) that is 53.1301 + 180 = 233.1301. The centre itself, which has no
    // direction, reads 0.
    const struct {
        double x, y, angle;
    } angles[] = {{0, 0, 0},    {5, 0, 0},          {-5, 0, 180},      {0, 5, 90},
                  {0, -5, -90}, {-3, -4, 233.1301}, {3, -4, -53.1301}, {-3, 4, 126.8699}};
    for (const auto& a : angles)
        EXPECT_NEAR(Shot::fromJson(Json{{"x", a.x}, {"y", a.y}}, LegacyTargetType::airRifle).angle,
                    a.angle, 1e-4)
            << a.x << "," << a.y;
}

TEST(ShotFromJsonTest, RefusesShotsItCannotRead) {
    // Each text is valid JSON, so the exception comes from fromJson and not from the parser. The
    // index is judged by its number form: 2.0 is refused although its value is whole.
    const char* bad[] = {
        R"({"y":1})",          // no x
        R"({"x":1})",          // no y
        R"({"x":"1","y":1})",  // text coordinate
        R"({"x":1,"y":null})",
        R"({"x":1,"y":1,"index":2.0})",  // index must be whole
        R"({"x":1,"y":1,"index":"2"})",
        R"([1,2])",
        R"(null)",
    };
    for (const char* text : bad)
        EXPECT_THROW(legacy(text), std::invalid_argument) << text;
    // JSON text has no form for NaN or infinity, so these values are put into the Json directly.
    EXPECT_THROW(Shot::fromJson(Json{{"x", NAN}, {"y", 0}}, LegacyTargetType::airPistol),
                 std::invalid_argument);
    EXPECT_THROW(Shot::fromJson(Json{{"x", 0}, {"y", INFINITY}}, LegacyTargetType::airPistol),
                 std::invalid_argument);
}

TEST(ShotToJsonTest, ExactTextKeyOrderAndNumberForms) {
    // The last four fields set here do not appear in the expected text: toJson leaves them out.
    // The angle of 0 does not match the coordinates and still comes out as 0.0, because nothing is
    // derived again on writing.
    const Shot inner{.x = 1.0,
                     .y = -2.5,
                     .score = 10,
                     .decimalScore = 10.0,
                     .isInnerTen = true,
                     .timestamp = DateTime::fromMillisecondsSinceEpoch(1500),
                     .type = ShotType::match,
                     .shotIndex = 3,
                     .radius = 2.6925824035672520,
                     .angle = 0,
                     .shotTime = 1.25,
                     .targetNumber = 2,
                     .focusLevel = 55.0,
                     .eyeBlinkDetected = true};
    // The whole text is compared, so a change in key order or number form fails here. Doubles keep
    // a decimal point (1.0), isInnerTen and was_undone are 0 or 1, and miss is a real boolean.
    EXPECT_EQ(json::dump(inner.toJson()),
              R"({"x":1.0,"y":-2.5,"score":10,"decimalScore":10.0,"isInnerTen":1,)"
              R"("timestamp":1500,"type":"ShotType.match","index":3,"radius":2.692582403567252,)"
              R"("angle":0.0,"miss":false,"was_undone":0,"undo_timestamp":null,)"
              R"("undo_reason":null,"original_score":null})");

    const Shot sighter{.x = -0.1,
                       .y = 0.2,
                       .score = 0,
                       .decimalScore = 0.0,
                       .timestamp = DateTime::fromMicrosecondsSinceEpoch(-1),
                       .type = ShotType::sighting,
                       .miss = true,
                       .undoReason = "slip",
                       .originalScore = 9.5};
    const Json j = sighter.toJson();
    EXPECT_EQ(j["type"], "ShotType.sighting");
    // One microsecond before the epoch is -0.001 ms; cutting towards zero would give 0 instead.
    EXPECT_EQ(j["timestamp"], -1);  // floor, as epoch milliseconds always are
    EXPECT_EQ(j["isInnerTen"], 0);
    EXPECT_EQ(j["miss"], true);
    EXPECT_EQ(j["undo_reason"], "slip");
    EXPECT_EQ(json::dump(j["original_score"]), "9.5");
    // The key count does not depend on which optional fields are set: unset ones are written as
    // null, as in the text above.
    EXPECT_EQ(j.size(), 15u);
}
