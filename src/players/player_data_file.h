#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/models/player.h"
#include "core/models/session.h"
#include "database/store_types.h"

namespace korvex {

struct PlayerFileContents;

// The player data file: one compact JSON object holding a player, its events and every session
// with series and shots. Building it from stored records, and reading one back with every
// check a file from outside needs.
namespace player_file {

inline constexpr const char* kExportVersion = "2.0";
// Larger files are refused before they are read.
inline constexpr std::int64_t kMaxFileBytes = 128LL * 1024 * 1024;
// A stored PIN hash naming more rounds is refused: checking it would stall the program.
inline constexpr int kMaxPinHashRounds = 1'000'000;
// The most shots one session can hold, with a wide margin: the longest the program plans is an
// open-ended 25 m match of 999 series of 5 (4,995 shots; a practice plans 999).
inline constexpr std::int64_t kMaxShotsInSession = 100'000;
// The largest score total a file may carry (a session's or series' total, a player's or event's
// best or average): every shot at the top decimal score, 10.9, over the most shots a session
// holds. Totals, bests and averages outside 0 to this are sums no scores add up to: the file
// is refused. The bound also keeps every figure made from them (an average times its count of
// sessions, summed in tenths) far inside 64-bit integers.
inline constexpr double kMaxScoreTotal = 10.9 * static_cast<double>(kMaxShotsInSession);

Json shotToMap(const Shot& shot);
// notes, when given and not empty, adds "notes" (a text) and "simulatedShots" (true) to the
// session's map; a session without them keeps the map older versions wrote.
Json sessionToMap(const Session& session, const SessionNotes* notes = nullptr);
Json eventToMap(const PlayerEvent& event);
// The whole object. photoName, when given, replaces the player's photoPath (the bare name of
// the photo copy that travels with the file). exportDate is taken last.
Json buildObject(const Player& player, const PlayerFileContents& contents,
                 const std::optional<std::string>& photoName);

// A file or object the import refuses as a whole; what() is the reason shown to the user.
class RefusedFile : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ParsedFile {
    std::string version;
    Player player;                           // photoPath cleared; see photoName
    std::optional<std::string> photoName;    // the bare photo name the file gives, if any
    std::vector<PlayerEvent> events;         // empty: one event from the player's current event
    std::vector<Session> sessions;           // the readable ones, in file order
    std::vector<SessionNotes> sessionNotes;  // beside sessions, by position
    int sessionsInFile = 0;
    std::vector<std::string> unreadableSessions;  // their ids (or "#<position>")
};

// Reads and checks the whole object. The player part must be sound (id of 1 to 64 of
// [A-Za-z0-9_-], a name, a PIN of at most 4 characters or a hash of at most
// kMaxPinHashRounds rounds, values of the right kinds), and "sessions" must be a list: else
// RefusedFile. A session that cannot be read is left out and named. A value no real shot can
// have (x or y not finite, a score outside 0..10, a decimal outside 0..10.9), or a total, best
// or average score outside 0..kMaxScoreTotal, refuses the file.
ParsedFile parse(const Json& object);

// Reads a file's bytes: refused above kMaxFileBytes. Throws std::runtime_error with the reason.
QByteArray readBytes(const QString& path);
// Decodes the text: a JSON object, nesting within the parser's limit, valid UTF-8. nullopt
// when it is none of these.
std::optional<Json> decodeObject(const QByteArray& bytes);

}  // namespace player_file
}  // namespace korvex
