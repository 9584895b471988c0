#pragma once

#include <SQLiteCpp/Database.h>

#include <string>
#include <string_view>
#include <vector>

// The tables and indexes of korvex.db at schema version 48.
namespace korvex::database::schema {

inline constexpr int kVersion = 48;

struct TableDefinition {
    std::string name;
    std::string createSql;                 // "CREATE TABLE <name> (...)"
    std::vector<std::string> indexSqls;    // "CREATE INDEX ...", in creation order
    bool ifNotExistsOnCreate = false;      // made with "IF NOT EXISTS" by the creation step
    bool indexesIfNotExistsOnCreate = false;
    std::vector<std::string> triggerSqls;  // "CREATE TRIGGER ...", made after the indexes
};

// The 23 tables in the order in which a new file gets them.
const std::vector<TableDefinition>& tables();
const TableDefinition& table(std::string_view name);  // std::out_of_range for an unknown name

// The table's CREATE statement, optionally with "IF NOT EXISTS", optionally under another name
// (for rebuilds that make the new table beside the old one).
std::string createTableSql(std::string_view name, bool ifNotExists = false, std::string_view asName = {});
// The table's index statements, optionally with "IF NOT EXISTS".
std::vector<std::string> indexSqls(std::string_view name, bool ifNotExists = false);
// The triggers kept with the table, optionally with "IF NOT EXISTS".
std::vector<std::string> triggerSqls(std::string_view name, bool ifNotExists = false);

// The creation step: every table and index, in order, on a file whose user version is 0.
// Runs inside the caller's transaction; throws on the first failed statement.
void create(SQLite::Database& db);

// The default of the time columns that the database fills itself: the local time in the same
// ISO-8601 form as every other time column ("2024-05-01T10:00:00.123"), so that texts sort
// together.
inline constexpr const char* kLocalNowDefault = "(strftime('%Y-%m-%dT%H:%M:%f','now','localtime'))";

}  // namespace korvex::database::schema
