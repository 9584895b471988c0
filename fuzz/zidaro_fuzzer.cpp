// An athlete-results export through the import's conversion: detection, conversion into a
// player data object (rescoring every shot with this program's scorers) and the player file's
// own checks of what the conversion made. The conversion may refuse with
// std::invalid_argument; what it makes must read as a player file (or be refused with
// RefusedFile). Any other exception, a crash or a sanitizer report is a finding.
#include <cstdint>
#include <cstdlib>

#include "fuzz_support.h"
#include "database/pin_hash.h"
#include "players/player_data_file.h"
#include "players/zidaro_import.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    korvex::fuzz::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace korvex;
    const std::optional<Json> object = player_file::decodeObject(fuzz::bytes(data, size));
    if (!object || !ZidaroImportService::isZidaroFormat(*object))
        return 0;
    Json converted;
    try {
        static const std::string importPin = pin::hash("1234", 10);
        converted = ZidaroImportService::convertToKxplayerFormat(*object, importPin);
    } catch (const std::invalid_argument&) {
        return 0;
    }
    // What the import then does with it: the player file's reader.
    try {
        (void)player_file::parse(converted);
    } catch (const player_file::RefusedFile&) {
    }
    return 0;
}
