#include "match/session_writer.h"

#include <exception>
#include <memory>

#include "database/database_helper.h"

namespace korvex {

void DatabaseSessionWriter::save(const Session& session, const SessionMetadata& metadata,
                                 bool fullRewrite, Done done) {
    PendingOperationPtr pending;
    try {
        // The save record goes in the session's own transaction: the two never disagree.
        pending = database_.saveSession(
            session, SessionSaveOptions{.metadata = metadata, .forceFullRewrite = fullRewrite});
    } catch (const std::exception& e) {
        done({e.what(), std::nullopt});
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
