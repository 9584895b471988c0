#include "match/session_writer.h"

#include <exception>
#include <memory>

#include "database/database_helper.h"

namespace korvex {

void DatabaseSessionWriter::save(const Session& session, const SessionMetadata& metadata,
                                 bool fullRewrite, Done done) {
    write(session, metadata, fullRewrite, std::nullopt, std::move(done));
}

void DatabaseSessionWriter::saveMatchEnd(const Session& session, const SessionMetadata& metadata,
                                         bool fullRewrite, const std::optional<Json>& race,
                                         Done done) {
    write(session, metadata, fullRewrite, MatchEndRecord{.race = race}, std::move(done));
}

void DatabaseSessionWriter::write(const Session& session, const SessionMetadata& metadata,
                                  bool fullRewrite, std::optional<MatchEndRecord> end, Done done) {
    PendingOperationPtr pending;
    try {
        // The save record goes in the session's own transaction: the two never disagree. So
        // does the record of the match's end, made by the save that first stores it complete.
        pending = database_.saveSession(session, SessionSaveOptions{.metadata = metadata,
                                                                    .forceFullRewrite = fullRewrite,
                                                                    .matchEnd = std::move(end)});
    } catch (const std::exception& e) {
        done({e.what()});
        return;
    }
    pending->onFinished([done](const PendingOperation& op) {
        Result result;
        if (op.error())
            result.sessionError = op.error()->what();
        done(result);
    });
}

}  // namespace korvex
