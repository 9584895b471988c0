// Shot messages: the x/y form and the older {"shot":{...}} form.
#include <QMetaObject>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "core/clock.h"
#include "core/format.h"
#include "core/scoring/target_scorer.h"
#include "device/connection_handler.h"
#include "device/console_text.h"
#include "device/debug_log.h"

namespace korvex {

using device::debugLog;

namespace {

// A coordinate as the shot path reads it: a number, else 0.
double coordinate(const Json& m, std::string_view key) {
    // Callers test that the key exists first, so the fallback applies to a key whose value is not
    // a number.
    return json::number(m, key).value_or(0.0);
}

// Gives "null" for an absent key, so the console line can be built before the check for missing
// coordinates.
std::string valueText(const Json& m, std::string_view key) {
    const Json* v = json::child(m, key);
    return v ? console::plainText(*v) : "null";
}

// The value must be a JSON number of at least 1: 1 and 2 are misses, while 0, 0.5, true and the
// text "1" are not. An absent key is no miss, so callers may dereference the pointer once this
// returns true.
bool isMissValue(const Json* v) { return v && v->is_number() && v->get<double>() >= 1; }

// Prints the finished shot, so y carries the sign stored in the Shot and not the one the target
// sent. An inner ten is marked with a star, as in "Score=10.6*".
std::string detectedLine(const Shot& shot, double distance) {
    return ">> SHOT DETECTED: Score=" + format::fixed(shot.decimalScore, 1) +
           (shot.isInnerTen ? "*" : "") + " | x=" + format::shortest(shot.x) +
           ", y=" + format::shortest(shot.y) + " | distance=" + format::fixed(distance, 2);
}

}  // namespace

// Holds back shots only for events that is25mOr50mEvent accepts; with no event or another one they
// pass without device info. The tag only prefixes the debug lines, so both shot forms can share
// the gate.
bool ConnectionHandler::passesEventGate(const char* tag) {
    if (!eventType_ || !is25mOr50mEvent(*eventType_)) return true;
    const std::string event(enumName(*eventType_));
    // deviceInfo_ is filled by handleEchoResponse, so shots for these events are refused until an
    // identity reply has been parsed.
    if (!deviceInfo_) {
        debugLog(std::string(tag) + " No device info for " + event + " event");
        console(">> SHOT BLOCKED: Device compatibility not confirmed for " + event);
        return false;
    }
    const TargetModel model = deviceInfo_->targetModel();
    // Tested again per shot because handleEchoResponse skips its own test when no event is
    // selected at that moment.
    if (!supportsEvent(model, *eventType_)) {
        const std::string name(displayName(model));
        debugLog(std::string(tag) + " " + name + " does not support " + event);
        console(">> SHOT BLOCKED: " + name + " target does not support " + event);
        return false;
    }
    return true;
}

// Turns an x/y message into a Shot: the gate first, then the coordinates, then the target's own
// score, which is kept, completed or replaced by local scoring. Each early return drops the shot
// after a console line, and an exception is logged here and drops only this shot.
void ConnectionHandler::processShot(const Json& m) {
    try {
        if (device::debugEnabled())
            debugLog("Processing shot data: " + console::plainText(m));
        if (listening()) {
            console(">> SHOT JSON: " + json::dump(m));
            console(">> PROCESSING SHOT: x=" + valueText(m, "x") + ", y=" + valueText(m, "y"));
        }

        if (!passesEventGate("[SHOT BLOCKED]")) {
            // The gate also fails for an unsupported model, where waiting would not help, so the
            // hint is limited to missing device info.
            if (!deviceInfo_) console(">> Waiting for device info... Ensure target sends ECHO response");
            return;
        }
        if (!m.contains("x") || !m.contains("y")) {
            console(">> ERROR: Invalid shot data: missing x/y coordinates");
            return;
        }
        const double x = coordinate(m, "x");
        const double y = coordinate(m, "y");

        const Json* missValue = json::child(m, "miss");
        const bool miss = isMissValue(missValue);
        if (miss) {
            console(">> MISS SHOT DETECTED: miss=" + console::plainText(*missValue) + " -> Score=0");
            debugLog("CRITICAL FIX: Miss shot detected (miss=" + console::plainText(*missValue) +
                     "), forcing score to 0");
        }

        bool invalid = false;
        // Non-finite values are tested before the centre test and reject the shot even when it is
        // flagged as a miss, since neither a position nor a distance can be taken from them.
        if (!std::isfinite(x) || !std::isfinite(y)) {
            console(">> CRITICAL: Invalid coordinate values detected (x=" + format::shortest(x) +
                    ", y=" + format::shortest(y) + ")");
            handleFirmwareCorruption(x, y);
            invalid = true;
        } else if (x == 0 && y == 0) {
            // (0,0) is ambiguous: it may be a miss without a position, a failed reading or a true
            // centre hit. The miss flag is asked first, then the presence of an "error" key,
            // whatever its value; with neither, the shot counts as a centre hit.
            if (miss) {
                console(">> MISS SHOT: (0,0) coordinates due to miss condition");
            } else if (m.contains("error")) {
                console(">> WARNING: (0,0) coordinates with explicit error flag");
                invalid = true;
            } else {
                console(">> NOTE: Valid center shot detected (0,0)");
            }
        }

        // The target's own values.
        int score = 0;
        if (auto s = json::number(m, "score")) {
            // Fractions are cut, so 9.7 becomes 9. The clamp keeps the cast to int in range:
            // 3000000000 becomes 2147483647. A number with no whole form gives 0.
            auto whole = json::truncateToInt(*s);
            score = whole ? static_cast<int>(std::clamp<std::int64_t>(*whole, INT32_MIN, INT32_MAX))
                          : 0;
        }
        const std::optional<double> sentDecimal = json::number(m, "decimalScore");
        double decimal = sentDecimal.value_or(0.0);
        bool innerTen = false;
        if (const Json* flag = json::child(m, "isInnerTen"); flag && !flag->is_null()) {
            // Absent or null means no inner ten, but another kind, such as 1 or "true", throws and
            // the catch below drops the whole shot.
            if (!flag->is_boolean()) throw std::invalid_argument("isInnerTen is not a boolean");
            innerTen = flag->get<bool>();
        }

        if (invalid) {
            console(">> FILTERED: Invalid shot data detected with invalid coordinates");
            return;
        }

        // Uses the coordinates as sent; the later sign change of y does not alter the distance.
        const double distance = std::hypot(x, y);
        // The selected event decides the scoring rules. Only without one does the older pistol or
        // rifle setting choose the scorer.
        auto scorer = eventType_ ? TargetScorerFactory::createScorer(*eventType_)
                                 : TargetScorerFactory::createLegacyScorer(
                                       targetType_ == TargetType::airPistol
                                           ? LegacyTargetType::airPistol
                                           : LegacyTargetType::airRifle);
        // A miss comes first, so neither a score sent with it nor the position can give it points.
        if (miss) {
            debugLog("CRITICAL FIX: Miss shot - forced score to 0 (was potentially " +
                     format::shortest(distance) + " distance)");
            score = 0;
            decimal = 0.0;
            innerTen = false;
        } else if (!m.contains("score") || (score == 0 && decimal == 0.0)) {
            // Reached when the score key is absent, even if a decimal came along, or when both
            // values are 0. All three values then come from the position, so they agree with each
            // other.
            const ScoredDistance local = scoreDistance(*scorer, distance);
            score = local.score;
            decimal = local.decimalScore;
            innerTen = local.isInnerTen;
        } else if (score > 0 && (!sentDecimal || *sentDecimal == 0.0)) {
            // A whole score without its decimal: a decimal of 0.0 would read as a miss and zero
            // the decimal totals. The decimal comes from the position, held within the ring the
            // target reported.
            const double local = scoreDistance(*scorer, distance).decimalScore;
            // For a reported ring of 9, a local 9.4 stays, 10.2 is pulled down to 9.9 and 8.7 is
            // raised to 9.0, so the decimal never contradicts the ring. The inner ten flag stays
            // as the target sent it.
            decimal = cutToTenths(std::clamp(local, static_cast<double>(score), score + 0.9));
            debugLog("[ConnectionHandler] Shot without decimal score: ring " +
                     std::to_string(score) + ", decimal " + format::fixed(decimal, 1) +
                     " from the position");
        }

        // The y axis is flipped here: a sent y of 3.5 is stored as -3.5, so code that reads the
        // Shot must not flip it again. The timestamp is the time of processing, not one from the
        // message.
        const Shot shot{.x = x,
                        .y = -y,
                        .score = score,
                        .decimalScore = decimal,
                        .isInnerTen = innerTen,
                        .timestamp = Clock::nowLocal(),
                        .type = ShotType::match,
                        .shotIndex = 0,
                        .miss = miss};
        if (device::debugEnabled())
            debugLog("Created shot: x=" + format::shortest(shot.x) +
                     ", y=" + format::shortest(shot.y) + ", score=" + std::to_string(score) +
                     ", decimal=" + format::shortest(decimal) +
                     ", distance=" + format::shortest(distance));
        if (listening())
            console(detectedLine(shot, distance));
        // Only queues the shot; the receivers run later, so their exceptions are handled in
        // deliverShot and not by the catch below.
        deliverShot(shot);
    } catch (const std::exception& e) {
        debugLog(std::string("Error processing shot: ") + e.what());
        console(std::string(">> ERROR: Processing shot failed: ") + e.what());
    }
}

// Handles the older form, whose fields sit inside the "shot" object. It shares the gate, the miss
// rule and the coordinate checks with processShot, but leaves the score of a normal shot to
// Shot::fromJson and does no local scoring here.
void ConnectionHandler::processLegacyShot(const Json& m) {
    try {
        const Json* data = json::child(m, "shot");
        if (device::debugEnabled())
            debugLog("Processing legacy shot data: " + console::plainText(m));
        if (listening())
            console(">> PROCESSING LEGACY SHOT: " + (data ? console::plainText(*data) : "null"));

        // The gate comes before the shape checks, so a blocked message is reported as blocked even
        // if it is also malformed.
        if (!passesEventGate("[LEGACY SHOT BLOCKED]")) return;

        if (!data) {
            console(">> ERROR: Missing shot data in legacy format");
            return;
        }
        // routeMessage tested only that the key exists, so its value can be of another kind, such
        // as a number or a list; the lookups below need an object.
        if (!data->is_object()) {
            console(">> ERROR: Invalid legacy shot data format");
            return;
        }
        if (!data->contains("x") || !data->contains("y")) {
            console(">> ERROR: Invalid legacy shot data: missing x/y coordinates");
            return;
        }
        const double x = coordinate(*data, "x");
        const double y = coordinate(*data, "y");

        const Json* missValue = json::child(*data, "miss");
        const bool miss = isMissValue(missValue);
        if (miss) {
            console(">> LEGACY MISS SHOT DETECTED: miss=" + console::plainText(*missValue) +
                    " -> Score=0");
            debugLog("CRITICAL FIX: Legacy miss shot detected (miss=" +
                     console::plainText(*missValue) + "), forcing score to 0");
        }

        bool invalid = false;
        // Same order as in processShot. Both forms call the same corruption handler, so they add
        // to one shared count.
        if (!std::isfinite(x) || !std::isfinite(y)) {
            console(">> CRITICAL: Invalid coordinate values detected (x=" + format::shortest(x) +
                    ", y=" + format::shortest(y) + ")");
            handleFirmwareCorruption(x, y);
            invalid = true;
        } else if (x == 0 && y == 0) {
            if (miss) {
                console(">> LEGACY MISS SHOT: (0,0) coordinates due to miss condition");
            } else if (data->contains("error")) {
                // The error key is looked up inside the shot object; one beside it at the top
                // level has no effect here.
                console(">> WARNING: (0,0) coordinates with explicit error flag");
                invalid = true;
            } else {
                console(">> NOTE: Valid legacy center shot detected (0,0)");
            }
        }
        if (invalid) {
            console(">> FILTERED: Invalid legacy shot data detected with invalid coordinates");
            return;
        }

        Shot shot;
        // A miss is built by hand instead of through Shot::fromJson, so a score in the message
        // cannot get in. The position is still kept, with y flipped as in processShot.
        if (miss) {
            shot = Shot{.x = x,
                        .y = -y,
                        .score = 0,
                        .decimalScore = 0.0,
                        .isInnerTen = false,
                        .timestamp = Clock::nowLocal(),
                        .type = ShotType::match,
                        .shotIndex = 0,
                        .miss = true};
            debugLog("CRITICAL FIX: Legacy miss shot - forced score to 0 (coordinates: x=" +
                     format::shortest(x) + ", y=" + format::shortest(y) + ")");
        } else {
            // The scoring type comes from targetType_ alone; the selected event matters only to
            // the gate above.
            shot = Shot::fromJson(*data, targetType_ == TargetType::airPistol
                                             ? LegacyTargetType::airPistol
                                             : LegacyTargetType::airRifle);
        }
        if (device::debugEnabled())
            debugLog("Created legacy shot: x=" + format::shortest(shot.x) +
                     ", y=" + format::shortest(shot.y) + ", score=" + std::to_string(shot.score) +
                     ", decimal=" + format::shortest(shot.decimalScore));
        if (listening())
            console(detectedLine(shot, std::hypot(shot.x, shot.y)));
        deliverShot(shot);
    } catch (const std::exception& e) {
        debugLog(std::string("Error processing legacy shot: ") + e.what());
        console(std::string(">> ERROR: Processing legacy shot failed: ") + e.what());
    }
}

// Both shot forms end here. The queued call goes to the calibration hook if one is set, otherwise
// to the match callback, and shotDelivered is emitted in either case.
void ConnectionHandler::deliverShot(const Shot& shot) {
    // Delivered after the chunk that carried the shot has been routed. While the calibration
    // wizard holds its hook the shot is its alone: a calibration shot is aimed off centre and
    // read with the target's calibration reset, so it must not be filed into the match. The
    // hook is looked up when the call runs: once the wizard has closed, the match gets the shot.
    QPointer<ConnectionHandler> self(this);
    // The lambda holds its own copy of the shot, because the caller's local is gone by the time
    // the event loop of this object's thread runs it.
    QMetaObject::invokeMethod(
        this,
        [self, shot] {
            // The guarded pointer turns null if the handler is destroyed while the call waits.
            if (!self)
                return;
            // Read once before the signal, so the slots do not change which branch is taken, and a
            // failure is logged under the same name.
            const bool calibration = static_cast<bool>(self->onCalibrationShot);
            emit self->shotDelivered(shot);
            // A slot of shotDelivered may delete the handler, so the pointer is tested again
            // before its members are used.
            if (!self)
                return;
            // The event loop calls this lambda directly, so the catch in processShot is long gone;
            // an exception from a callback must not escape into Qt.
            try {
                if (calibration)
                    self->onCalibrationShot(shot);
                else if (self->onShot_)
                    self->onShot_(shot);
            } catch (const std::exception& e) {
                debugLog(std::string(calibration
                                         ? "[ConnectionHandler] Calibration shot handler failed: "
                                         : "[ConnectionHandler] Shot handler failed: ") +
                         e.what());
            }
        },
        Qt::QueuedConnection);
}

// Called by both shot forms for a coordinate that is not finite. It reports and counts only; the
// caller drops the shot.
void ConnectionHandler::handleFirmwareCorruption(double x, double y) {
    const DateTime::Parts now = Clock::nowLocal().parts();
    char stamp[16];
    // The time needs 8 characters and a terminator, as in "09:05:07", which fits the 16 bytes; the
    // size argument bounds the write in any case.
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d", now.hour, now.minute, now.second);
    const std::string xs = format::shortest(x), ys = format::shortest(y);

    debugLog("=== FIRMWARE CORRUPTION DETECTED ===");
    debugLog(std::string("Time: ") + stamp);
    debugLog("Raw coordinates: x=" + xs + ", y=" + ys);
    debugLog("This indicates firmware corruption, likely caused by:");
    debugLog("1. Voltage fluctuations/power supply issues");
    debugLog("2. Poor earthing/grounding");
    debugLog("3. Electrical interference");
    debugLog(std::string(37, '='));

    console(">> ⚠️  FIRMWARE CORRUPTION DETECTED! ⚠️");
    console(">> Raw Data: x=" + xs + ", y=" + ys);
    console(">> ⚡ DIAGNOSTIC: This indicates firmware corruption");
    console(">> 🔧 SOLUTION: Factory reset required");
    console(">> 📋 CHECKLIST:");
    console(">>   1. Perform factory reset (System > Factory Reset)");
    console(">>   2. Check power supply voltage stability");
    console(">>   3. Verify proper earthing/grounding");
    console(">>   4. Eliminate electrical interference sources");
    console(">> 💡 TIP: Voltage fluctuations are the #1 cause");
    console(">> 🔄 Multiple corruptions trigger detailed reset steps");

    ++corruptionCount_;
    // The first two reports print only the checklist above, and the third adds the reset steps.
    // The shot paths do not clear the count after a good shot, so the three need not follow one
    // another directly.
    if (corruptionCount_ >= 3) {
        console(">> ⚠️  MULTIPLE CORRUPTIONS DETECTED (" + std::to_string(corruptionCount_) +
                " times)");
        console(">> 🚨 CRITICAL: Factory reset required immediately!");
        console(">> 📋 FACTORY RESET STEPS:");
        console(">>   1. Navigate to: System > Factory Reset");
        console(">>   2. Enter the target's administrator password when asked");
        console(">>   3. Confirm factory reset");
        console(">>   4. Wait for device to restart");
        console(">> ⚡ ALSO CHECK:");
        console(">>   • Power supply voltage stability");
        console(">>   • Proper earthing/grounding connections");
        console(">>   • Remove electrical interference sources");
        console(">> ⚠️  Do NOT continue using until reset is complete!");
        // Starting again from 0 means the long instructions return after three more reports, not
        // with each one from now on.
        corruptionCount_ = 0;
    }
}

}  // namespace korvex
