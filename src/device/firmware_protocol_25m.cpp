/*
 * Recognises the 25 m target's messages by their keys, builds its commands as JSON text and scores
 * shots on its two faces. Both score functions share one ring routine and differ in the diameter
 * table and in the value of the outermost ring. Everything is computed from the arguments, so no
 * call depends on an earlier one.
 */
#include "device/firmware_protocol_25m.h"

#include <array>
#include <cmath>
#include <span>

#include "core/scoring/target_scorer.h"
#include "device/console_text.h"

namespace korvex {

namespace {

// Tests for an object first, so lists and plain values match nothing. A key whose value is null
// still counts as present.
bool has(const Json& m, std::string_view key) { return m.is_object() && m.contains(key); }

// The rings of a face, outermost first, followed by its inner-ten diameter.
constexpr std::array<double, 11> kPrecisionDiameters = {500, 450, 400, 350, 300, 250,
                                                        200, 150, 100, 50,  25};
// Six rings, worth 5 to 10, and then the inner ten; callers must pass the outermost ring's value
// that fits the table.
constexpr std::array<double, 7> kRapidFireDiameters = {500, 420, 340, 260, 180, 100, 50};

double ringScore(std::span<const double> d, int outermostRing, double x, double y) {
    // Twice the distance from the centre, so that it compares directly with the diameters.
    const double s = 2 * std::sqrt(x * x + y * y);
    if (!(s <= d[0])) return 0.0;  // beyond the face, or not a number
    for (std::size_t k = 0; k + 1 < d.size(); ++k) {
        // Picks the band between two neighbouring diameters and interpolates within it. At x =
        // 37.5, y = 0 on the precision face s is 75, between 100 and 50: k is 8, tenth is 0.45 and
        // the value 9.45 before the cut. A shot exactly on a line belongs to the inner ring, so s
        // = 100 gives 9.0.
        if (s > d[k + 1]) {
            const double tenth = (1 - (s - d[k + 1]) / (d[k] - d[k + 1])) * 0.9;
            const double value = std::min(static_cast<double>(outermostRing) + k + tenth, 10.9);
            return cutToTenths(value);
        }
    }
    return 10.9;
}

}  // namespace

bool FirmwareProtocol25m::isShotMessage(const Json& m) {
    return has(m, "S") && has(m, "X") && has(m, "Y");
}

bool FirmwareProtocol25m::isStateMessage(const Json& m) { return has(m, "STATE"); }

bool FirmwareProtocol25m::is25mProtocol(const Json& m) {
    if (!m.is_object()) return false;
    if (has(m, "STATE") || (has(m, "S") && has(m, "T")) || has(m, "STAGE") || has(m, "COURSE"))
        return true;
    if (has(m, "name") && has(m, "time")) {
        // Compared as text, so the number 3 and the string "3" both match.
        const std::string text = console::plainText(m["name"]);
        return text.size() == 1 && text[0] >= '1' && text[0] <= '5';
    }
    return false;
}

std::string FirmwareProtocol25m::generateStartSeriesCommand(int greenTime, std::string_view mode,
                                                            int seriesNumber) {
    Json j = Json::object();
    j["START_SERIES"] = true;
    j["SERIES_NUM"] = seriesNumber;
    j["RED_TIME"] = 7;
    j["GREEN_TIME"] = greenTime;
    j["MODE"] = std::string(mode);
    return json::dump(j);
}

std::string FirmwareProtocol25m::generateStartSightingCommand(int time) {
    Json j = Json::object();
    j["START_SIGHTING"] = true;
    j["TIME"] = time;
    j["RED_TIME"] = 7;
    return json::dump(j);
}

std::string FirmwareProtocol25m::generateLoadCommand() { return R"({"LOAD":60})"; }

std::string FirmwareProtocol25m::generateCourseChangeCommand(std::string_view course) {
    Json j = Json::object();
    j["COURSE_CHANGE"] = std::string(course);
    return json::dump(j);
}

std::string_view FirmwareProtocol25m::stageText(StageType25m stage) {
    switch (stage) {
        case StageType25m::sighting: return "SIGHTING";
        case StageType25m::precision150s: return "150SEC";
        case StageType25m::timed20s: return "20SEC";
        case StageType25m::rapid10s: return "10SEC";
        case StageType25m::precision240s: return "300SEC";
        case StageType25m::rapid3s: return "3SEC";
        case StageType25m::rapidFire8s: return "8SEC";
        case StageType25m::rapidFire6s: return "6SEC";
        case StageType25m::rapidFire4s: return "4SEC";
    }
    // Reached just for a value outside the enumerators, which is then sent as sighting.
    return "SIGHTING";
}

std::string FirmwareProtocol25m::generateStageChangeCommand(StageType25m stage) {
    Json j = Json::object();
    j["STAGE_CHANGE"] = std::string(stageText(stage));
    return json::dump(j);
}

std::string FirmwareProtocol25m::generateStopCommand() { return R"({"STOP":true})"; }

std::string FirmwareProtocol25m::generateEventCommand(MatchMode25mStandard mode,
                                                      std::optional<EventType> event) {
    // The standard event is the default for no event at all and for every event not listed below;
    // comparing an empty optional with a value is false.
    std::string code = "STANDARD_25M";
    if (event == EventType::sportsPistol25m) code = "SPORTS_25M";
    else if (event == EventType::centreFire25m) code = "CENTREFIRE_25M";
    else if (event == EventType::rapidFire25m) code = "RAPIDFIRE_25M";
    std::string modeText = "PRACTICE";
    if (mode == MatchMode25mStandard::match30) modeText = "MATCH30";
    else if (mode == MatchMode25mStandard::match60) modeText = "MATCH60";
    Json j = Json::object();
    j["EVENT"] = code;
    j["MODE"] = modeText;
    return json::dump(j);
}

double FirmwareProtocol25m::calculateScore(double x, double y) {
    return ringScore(kPrecisionDiameters, 1, x, y);
}

double FirmwareProtocol25m::calculateRapidFireScore(double x, double y) {
    // A shot 250 mm out has s = 500 and still scores 5.0; beyond that the score is 0.
    return ringScore(kRapidFireDiameters, 5, x, y);
}

}  // namespace korvex
