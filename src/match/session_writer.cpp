#include "match/session_writer.h"

#include <exception>
#include <memory>

#include "database/database_helper.h"

namespace korvex {

void DatabaseSessionWriter::save(const Session& session, const SessionMetadata& metadata,
                                 bool /*fullRewrite*/, Done done) {
    PendingOperationPtr pending;
    try {
        pending = database_.saveSession(session);
    } catch (const std::exception& e) {
        done({e.what(), std::nullopt});
        return;
    }
    DatabaseHelper* db = &database_;
    pending->onFinished([db, metadata, done](const PendingOperation& op) {
        Result result;
        if (op.error())
            result.sessionError = op.error()->what();
        try {
            db->updateSessionMetadata(metadata);
        } catch (const std::exception& e) {
            result.metadataError = e.what();
        }
        done(result);
    });
}

}  // namespace korvex
