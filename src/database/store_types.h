#pragma once

// Types that the session, metadata, player and merge stores of DatabaseHelper take and give.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "core/models/player.h"
#include "core/models/session.h"
#include "core/models/session_metadata.h"
#include "database/database_exception.h"

namespace korvex {

// The outcome of an operation that may finish after the call that started it has returned
// (a session save that waits between attempts). Shared by the caller and the operation; the
// caller may drop its share, the operation still runs to its end.
class PendingOperation {
public:
    using Callback = std::function<void(const PendingOperation&)>;

    bool isFinished() const { return finished_; }
    // Finished without an error.
    bool succeeded() const { return finished_ && !error_; }
    // Why it failed; empty while running and after a success.
    const std::optional<DatabaseException>& error() const { return error_; }

    // Runs `callback` once the operation has finished: at once when it already has, otherwise
    // from the event loop turn that finishes it. An exception from a callback is printed and
    // goes no further.
    void onFinished(Callback callback);

    // Completes the operation (once; later calls are ignored) and runs the waiting callbacks.
    void finish(std::optional<DatabaseException> error = std::nullopt);

private:
    void run(const Callback& callback) const;

    bool finished_ = false;
    std::optional<DatabaseException> error_;
    std::vector<Callback> callbacks_;
};

using PendingOperationPtr = std::shared_ptr<PendingOperation>;

// A session's note and its mark of developer-tool shots as a player data file carries them; the
// database keeps both in the session's save record (session_metadata).
struct SessionNotes {
    std::optional<std::string> notes{};
    bool simulatedShots = false;
    bool empty() const { return !notes && !simulatedShots; }
    bool operator==(const SessionNotes&) const = default;
};

// What a list of session rows shows (getSessionListings). Each reads the columns its lines show
// and those that decide whether a row is listed at all (id, player, status, start, last update,
// the stored times and the shots remaining); a column it does not read holds Session's default.
enum class SessionListing {
    whole,        // every column: the lists that hand the rows on
    resumeCard,   // the resume card: id, mode, face, event, status, totals, start, time and shots left
    profileLine,  // the profile page's line: mode, status, score and start
};

// The profile fields that `updatePlayerProfile` writes; a field left empty keeps its column.
struct PlayerProfileChanges {
    std::optional<DateTime> dob{};
    std::optional<std::string> mobile{};
    std::optional<std::string> email{};
    std::optional<std::string> club{};
    std::optional<std::string> state{};
    std::optional<std::string> country{};
    std::optional<int> profileVersion{};
    std::optional<bool> isRightHanded{};
};

}  // namespace korvex
