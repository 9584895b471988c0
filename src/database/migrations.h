#pragma once

#include <SQLiteCpp/Database.h>

namespace korvex::database {

// Brings a file from `oldVersion` (1 to 43) to the current schema, one block per version, inside
// the caller's transaction. Blocks that tolerate their own errors print them and go on; an error
// that ends the upgrade is thrown, and the caller rolls the whole upgrade back so the file keeps
// its old version and its rows.
void performDatabaseUpgrade(SQLite::Database& db, int oldVersion);

}  // namespace korvex::database
