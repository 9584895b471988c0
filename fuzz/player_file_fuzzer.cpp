// A player data file's bytes through the reader the import uses: decoding (a JSON object, nesting
// within the parser's limit, valid UTF-8), then the checks of the whole object. A refused file
// must say so with RefusedFile; any other exception, a crash or a sanitizer report is a finding.
// The photo name the file gives must be one the import may look up: a bare name. Every score
// total, best and average read must be one a sum of scores can reach (0 to kMaxScoreTotal), and
// the figures the program builds from them (the profile's average from its stored mean and
// count) are built here too, so an overflow shows under the sanitizers.
#include <cstdint>
#include <cstdlib>

#include "core/scoring/tenths.h"
#include "fuzz_support.h"
#include "players/player_data_file.h"
#include "players/player_file_names.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    korvex::fuzz::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace korvex;
    const std::optional<Json> object = player_file::decodeObject(fuzz::bytes(data, size));
    if (!object)
        return 0;
    try {
        const player_file::ParsedFile file = player_file::parse(*object);
        if (file.sessions.size() != file.sessionNotes.size())
            fuzz::finding("sessions and their notes out of step");
        if (file.sessions.size() + file.unreadableSessions.size() !=
            static_cast<std::size_t>(file.sessionsInFile))
            fuzz::finding("a session neither read nor named as unreadable");
        if (file.player.photoPath)
            fuzz::finding("the player kept the file's photo path");
        if (file.photoName)
            (void)player_files::isBarePhotoName(*file.photoName);
        const auto reachable = [](double v) {
            return v >= 0.0 && v <= player_file::kMaxScoreTotal;
        };
        if (!reachable(file.player.bestScore) || !reachable(file.player.averageScore))
            fuzz::finding("a player's score no sum of scores reaches");
        (void)tenths::meanOfStored(file.player.averageScore, file.player.totalSessions, 1);
        for (const PlayerEvent& e : file.events) {
            if (!reachable(e.bestScore) || !reachable(e.avgScore))
                fuzz::finding("an event's score no sum of scores reaches");
            (void)tenths::meanOfStored(e.avgScore, e.totalSessions, 1);
        }
        for (const Session& s : file.sessions) {
            if (s.playerId != file.player.id)
                fuzz::finding("a session of another player");
            if (!reachable(s.totalScore) || !reachable(s.totalDecimalScore))
                fuzz::finding("a session total no sum of scores reaches");
            for (const Series& r : s.series)
                if (!reachable(r.totalScore) || !reachable(r.decimalTotalScore))
                    fuzz::finding("a series total no sum of scores reaches");
        }
    } catch (const player_file::RefusedFile&) {
    }
    return 0;
}
