/*
 * Strips the file name from the open database's path, giving an absolute folder.
 */
#include "database/worker_connection.h"

#include <QFileInfo>

#include "database/database_helper.h"

namespace korvex {

QString databaseFolderOf(DatabaseHelper& db) {
    return QFileInfo(QString::fromStdString(db.getDatabasePath())).absolutePath();
}

}  // namespace korvex
