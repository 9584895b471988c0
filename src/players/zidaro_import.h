#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/enums.h"
#include "core/json.h"

namespace korvex {

// Converts an outside export of one athlete's competition results (an object with "athlete"
// and "competitions") into a player data object, rescoring every shot with this program's own
// scorers. Stateless.
class ZidaroImportService {
public:
    static bool isZidaroFormat(const Json& object);
    // importPin: what the new player's PIN is stored as (the import PIN setting; a hash).
    // Throws std::invalid_argument on input of the wrong structure.
    static Json convertToKxplayerFormat(const Json& object, const std::string& importPin);

    // The event of a code ("APW" -> airPistol10m); nullopt for codes outside the table.
    static std::optional<EventType> eventForCode(const std::string& code);
    static EventType determinePrimaryEventType(const Json& competitions);
    static std::string inferGender(const Json& competitions);
    // Sizes of the series the shots are cut into.
    static std::vector<int> seriesSizes(int shotCount, const std::string& subevent, EventType event,
                                        const Json* seriesArray);
};

}  // namespace korvex
