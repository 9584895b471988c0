#pragma once

#include <optional>
#include <string>

#include "core/date_time.h"
#include "core/enums.h"
#include "core/json.h"

namespace korvex {

// One shot on the target. Built once and then passed around by value; a builder that needs
// another index or type makes a new Shot. Build it with designated initializers in field
// order: Shot{.x = 1.2, .y = 3.4, .score = 10, ...}; fields left out take the defaults below.
//
// y is positive DOWNWARD: the target reports y upward, and every builder that reads device
// coordinates stores the device value with its sign turned.
struct Shot {
    double x = 0;             // mm right of the centre
    double y = 0;             // mm below the centre (device y negated)
    int score = 0;            // whole rings, 0..10
    double decimalScore = 0;  // tenths, 0.0..10.9
    bool isInnerTen = false;
    DateTime timestamp{};  // arrival time
    ShotType type = ShotType::match;
    int shotIndex = 0;  // position in its list; match and sighting shots count apart
    double radius = 0;  // informative only: consumers use x and y
    double angle = 0;   // degrees counter-clockwise from 3 o'clock (device frame)
    bool miss = false;
    // The undo fields are carried for the stored forms; nothing sets them.
    bool wasUndone = false;
    std::optional<DateTime> undoTimestamp{};
    std::optional<std::string> undoReason{};
    std::optional<double> originalScore{};
    std::optional<double> shotTime{};    // 25 m shot time in seconds, as the target sent it
    std::optional<int> targetNumber{};   // rapid-fire target 1..5, as the target sent it
    std::optional<double> focusLevel{};  // headband focus level when the shot was filed
    bool eyeBlinkDetected = false;

    // The form a shot takes inside JSON documents: 15 keys in a fixed order; "isInnerTen" and
    // "was_undone" are the integers 1/0, "timestamp" is epoch milliseconds, "type" is
    // "ShotType.match" or "ShotType.sighting". The 25 m time, target number and focus fields
    // are not part of it.
    Json toJson() const;

    // Reads and scores the shot object of an older target's shot message,
    // e.g. {"x":1.2,"y":-3.4,"index":3,"type":"sighter"}, timestamped now. Not the inverse of
    // toJson. Throws std::invalid_argument when "x" or "y" is missing, not a number or not
    // finite, when "index" is not a whole number, or when the value is not a map; never
    // returns a partly filled shot.
    static Shot fromJson(const Json& json, LegacyTargetType targetType);

private:
    // Degrees counter-clockwise from 3 o'clock for a device point (y upward), -90..270.
    static double calculateAngle(double x, double y, double distance);
};

}  // namespace korvex
