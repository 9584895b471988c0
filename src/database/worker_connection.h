#pragma once

#include <QString>

namespace korvex {

class DatabaseHelper;

// The folder of the file `db` has open, for a job on a worker to open a connection of its own
// there (`DatabaseHelper own(folder)` on the worker): a connection is never used from two
// threads, and in WAL mode the worker's reads run beside the window's connection. Call it on the
// window's thread; throws DatabaseException when the folder cannot be had.
QString databaseFolderOf(DatabaseHelper& db);

}  // namespace korvex
