#pragma once

#include <QStringList>
#include <optional>
#include <string>

#include "core/json.h"

namespace korvex::emulator {

// What the target keeps of its calibration: the eight sensor offsets, the sensor angle and the
// Doppler value it reports in its identity, and a record of the maintenance commands (self
// tests, settings reset, backup and restore of its stored settings).
class CalibrationMemory {
public:
    static constexpr const char* kOffsetKeys[8] = {"NORTH_X", "NORTH_Y", "EAST_X", "EAST_Y",
                                                   "SOUTH_X", "SOUTH_Y", "WEST_X", "WEST_Y"};

    CalibrationMemory();

    // Takes one key of a station command. Changes the identity's DOPPLER where the command
    // does. True when the key was a calibration or maintenance key.
    bool take(const std::string& key, const Json& value, Json& identity);
    // {"INIT":1} and the factory reset: offsets 0, angle gone, DOPPLER back to the default.
    void reset(Json& identity);

    // The Doppler value a reset reports: the option's, else 55.0 for models legacy and 1 and
    // 70.0 for the others.
    double defaultDoppler(const Json& identity) const;
    void setDefaultDoppler(std::optional<double> value) { defaultOverride_ = value; }
    std::optional<double> defaultDopplerOverride() const { return defaultOverride_; }

    const Json& offsets() const { return offsets_; }
    const std::optional<Json>& angle() const { return angle_; }
    int resets() const { return resets_; }
    // "TEST 1", "RESET 1", "NONVOL_BACKUP 0", ... in order of arrival.
    const QStringList& records() const { return records_; }
    // Lines for the control line "calibration".
    QStringList describe(const Json& identity) const;

private:
    Json offsets_ = Json::object();
    std::optional<Json> angle_;
    std::optional<double> defaultOverride_;
    int resets_ = 0;
    QStringList records_;
};

}  // namespace korvex::emulator
