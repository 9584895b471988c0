#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/enums.h"
#include "core/json.h"

namespace korvex {

// The 25 m pistol target's own protocol: tests that recognise its messages, the builders of its
// commands (compact JSON text) and the ring scoring of the two 25 m faces. Stateless.
class FirmwareProtocol25m {
public:
    // "S", "X" and "Y".
    static bool isShotMessage(const Json& message);
    // "STATE".
    static bool isStateMessage(const Json& message);
    // "STATE"; or "S" and "T"; or "STAGE"; or "COURSE"; or "name" and "time" where the name's
    // text is a single character reading as a whole number from 1 to 5.
    static bool is25mProtocol(const Json& message);

    // {"START_SERIES":true,"SERIES_NUM":n,"RED_TIME":7,"GREEN_TIME":g,"MODE":"<mode>"}
    static std::string generateStartSeriesCommand(int greenTime, std::string_view mode,
                                                  int seriesNumber);
    // {"START_SIGHTING":true,"TIME":t,"RED_TIME":7}
    static std::string generateStartSightingCommand(int time);
    // {"LOAD":60}
    static std::string generateLoadCommand();
    // {"COURSE_CHANGE":"<course>"}
    static std::string generateCourseChangeCommand(std::string_view course);
    // {"STAGE_CHANGE":"<stage text>"}
    static std::string generateStageChangeCommand(StageType25m stage);
    // {"STOP":true}
    static std::string generateStopCommand();
    // {"EVENT":"STANDARD_25M"|"SPORTS_25M"|"CENTREFIRE_25M"|"RAPIDFIRE_25M","MODE":"PRACTICE"|...}
    static std::string generateEventCommand(MatchMode25mStandard mode,
                                            std::optional<EventType> event);

    // The stage's text on the wire ("300SEC" for precision240s).
    static std::string_view stageText(StageType25m stage);

    // Decimal ring score of a shot (mm from the centre) on the precision face.
    static double calculateScore(double x, double y);
    // The same on the rapid-fire face (scores 5.0 to 10.9).
    static double calculateRapidFireScore(double x, double y);
};

}  // namespace korvex
