#include "database/migrations.h"

#include "database/database_exception.h"

namespace korvex::database {

void performDatabaseUpgrade(SQLite::Database&, int oldVersion) {
    throw DatabaseException("No upgrade from version " + std::to_string(oldVersion) + " yet");
}

}  // namespace korvex::database
