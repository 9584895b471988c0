#include "core/models/shot.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "core/clock.h"
#include "core/models/record_fields.h"
#include "core/scoring/target_scorer.h"

namespace korvex {

Json Shot::toJson() const {
    Json out = Json::object();
    out["x"] = x;
    out["y"] = y;
    out["score"] = score;
    out["decimalScore"] = decimalScore;
    out["isInnerTen"] = isInnerTen ? 1 : 0;
    out["timestamp"] = timestamp.millisecondsSinceEpoch();
    out["type"] = enumQualified(type);
    out["index"] = shotIndex;
    out["radius"] = radius;
    out["angle"] = angle;
    out["miss"] = miss;
    out["was_undone"] = 0;
    out["undo_timestamp"] = nullptr;
    out["undo_reason"] = undoReason ? Json(*undoReason) : Json(nullptr);
    out["original_score"] = originalScore ? Json(*originalScore) : Json(nullptr);
    return out;
}

namespace {

double requireCoordinate(const Json& json, std::string_view key) {
    const Json* v = json::child(json, key);
    if (!v || !v->is_number())
        records::fail(key, "a number", v);
    const double value = v->get<double>();
    // A coordinate of NaN or infinity could not be scored or stored; the link reports such
    // values as corrupt firmware before they get here.
    if (!std::isfinite(value))
        records::fail(key, "a finite number", v);
    return value;
}

// "miss" decides alone when present (a number >= 1 or true); only without it does "Miss"
// count, and then only as a number >= 1.
bool readMiss(const Json& json) {
    if (const Json* miss = json::child(json, "miss")) {
        if (miss->is_boolean())
            return miss->get<bool>();
        return miss->is_number() && miss->get<double>() >= 1;
    }
    if (const Json* miss = json::child(json, "Miss"))
        return miss->is_number() && miss->get<double>() >= 1;
    return false;
}

}  // namespace

Shot Shot::fromJson(const Json& json, LegacyTargetType targetType) {
    if (!json.is_object())
        throw std::invalid_argument("a shot must be a map, not " +
                                    std::string(records::kindOf(json)));
    const double x = requireCoordinate(json, "x");
    const double deviceY = requireCoordinate(json, "y");
    const int shotIndex = records::integerOr(json, "index", 0);
    const bool miss = readMiss(json);
    const double distance = std::sqrt(x * x + deviceY * deviceY);

    Shot shot;
    if (!miss) {
        // scoreDistance cuts to tenths with a little slack for binary rounding, so a hit exactly
        // on a ring edge gets that ring's value rather than the tenth below it.
        const ScoredDistance scored =
            scoreDistance(*TargetScorerFactory::createLegacyScorer(targetType), distance);
        shot.score = scored.score;
        shot.decimalScore = scored.decimalScore;
        shot.isInnerTen = scored.isInnerTen;
    }
    const Json* type = json::child(json, "type");
    shot.type = type && type->is_string() && type->get_ref<const std::string&>() == "sighter"
                    ? ShotType::sighting
                    : ShotType::match;
    shot.timestamp = Clock::nowLocal();
    shot.x = x;
    shot.y = -deviceY;
    shot.shotIndex = shotIndex;
    shot.radius = distance;
    shot.angle = calculateAngle(x, deviceY, distance);
    shot.miss = miss;
    return shot;
}

double Shot::calculateAngle(double x, double y, double distance) {
    if (y == 0 && distance == 0)
        return 0;
    double ratio = y / distance;
    if (ratio > 1)
        ratio = 1;
    if (ratio < -1)
        ratio = -1;
    const double a = std::asin(ratio) * 180 / std::numbers::pi;
    return x >= 0 ? a : 180 - a;
}

}  // namespace korvex
