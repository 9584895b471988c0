#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "core/json.h"
#include "core/models/session.h"
#include "core/models/session_metadata.h"

namespace korvex {

class DatabaseHelper;
struct MatchEndRecord;

// Where the live session is written: the session with its series and shots, and its save
// record (which carries the state of a running final) in the same step. The save record goes in
// the session's own transaction, so the two are stored together or not at all: one result
// answers for both, and no save record can fail on its own.
class SessionWriter {
public:
    struct Result {
        std::optional<std::string> sessionError;  // none: the session and its record are stored
    };
    using Done = std::function<void(const Result&)>;

    virtual ~SessionWriter() = default;
    // done runs once, possibly before save() returns. fullRewrite asks for every row of the
    // session to be written again (after a reset, and on the first save after a resume).
    virtual void save(const Session& session, const SessionMetadata& metadata, bool fullRewrite,
                      Done done) = 0;
    // The save of the complete match, with the race the match ran (see GameHooks::matchEndRecord):
    // the database keeps it beside the match's end until the race's result is stored. A writer
    // that keeps no such record saves it as any other.
    virtual void saveMatchEnd(const Session& session, const SessionMetadata& metadata,
                              bool fullRewrite, const std::optional<Json>& /*race*/, Done done) {
        save(session, metadata, fullRewrite, std::move(done));
    }
};

// The writer over the program's database.
class DatabaseSessionWriter : public SessionWriter {
public:
    explicit DatabaseSessionWriter(DatabaseHelper& database) : database_(database) {}
    void save(const Session& session, const SessionMetadata& metadata, bool fullRewrite,
              Done done) override;
    void saveMatchEnd(const Session& session, const SessionMetadata& metadata, bool fullRewrite,
                      const std::optional<Json>& race, Done done) override;

private:
    void write(const Session& session, const SessionMetadata& metadata, bool fullRewrite,
               std::optional<MatchEndRecord> end, Done done);

    DatabaseHelper& database_;
};

}  // namespace korvex
