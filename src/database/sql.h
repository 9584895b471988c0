#pragma once

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

// Small building blocks over SQLiteCpp that every store uses. Values always travel as bound
// parameters; the only names spliced into SQL are fixed table names and column names that were
// checked against the table's own column list.
namespace korvex::sql {

// One row as column name -> value: null, integer, real or text (a blob reads as text).
using Row = Json;
using Rows = std::vector<Row>;
// Positional arguments for the "?" placeholders, in order.
using Params = std::vector<Json>;

enum class Conflict { None, Replace, Ignore };

// Binds one value: null; booleans as 1/0; integers; reals; texts; objects and arrays as their
// compact JSON text (the JSON columns).
void bind(SQLite::Statement& statement, int index, const Json& value);
void bindAll(SQLite::Statement& statement, const Params& params);

Json columnValue(const SQLite::Column& column);
// The current row of a statement that has just stepped onto a row.
Row readRow(SQLite::Statement& statement);

Rows query(SQLite::Database& db, const std::string& sql, const Params& params = {});
std::optional<Row> queryFirst(SQLite::Database& db, const std::string& sql, const Params& params = {});
// The first column of the first row, or null when there is no row.
Json queryValue(SQLite::Database& db, const std::string& sql, const Params& params = {});
// Runs one statement and answers the number of rows it changed.
int execute(SQLite::Database& db, const std::string& sql, const Params& params = {});

int userVersion(SQLite::Database& db);
void setUserVersion(SQLite::Database& db, int version);

struct ColumnInfo {
    std::string name;
    std::string type;  // as declared, e.g. "INTEGER"
    bool notNull = false;
};
std::vector<ColumnInfo> tableInfo(SQLite::Database& db, const std::string& table);
std::vector<std::string> columnNames(SQLite::Database& db, const std::string& table);
bool hasColumn(SQLite::Database& db, const std::string& table, const std::string& column);
// Those of the `wanted` columns that the table has, quoted and comma-separated in the table's
// order, for a SELECT of only the columns a reader uses (an older file may lack some); empty
// when it has none of them.
std::string existingColumns(SQLite::Database& db, const std::string& table,
                            std::initializer_list<std::string_view> wanted);
bool tableExists(SQLite::Database& db, const std::string& table);

// "name" with embedded quotes doubled.
std::string quoteIdentifier(std::string_view name);

// Refuses (DatabaseException) a key of `row` that is not a column of `table`, so that no
// caller-supplied text ever becomes part of the SQL.
void checkColumns(SQLite::Database& db, const std::string& table, const Row& row);

// INSERT [OR REPLACE | OR IGNORE] of a row map whose keys are the table's columns; answers the
// new row id.
std::int64_t insert(SQLite::Database& db, const std::string& table, const Row& row,
                    Conflict conflict = Conflict::None);
// UPDATE table SET <every key of values> WHERE <where>; `where` is fixed SQL with "?" for its
// arguments. Answers the number of rows changed.
int update(SQLite::Database& db, const std::string& table, const Row& values,
           const std::string& where, const Params& whereArgs);
int remove(SQLite::Database& db, const std::string& table, const std::string& where,
           const Params& whereArgs);

// Inserts many row maps into one table, preparing one statement per distinct set of keys.
class BatchInserter {
public:
    BatchInserter(SQLite::Database& db, std::string table, Conflict conflict);
    void insert(const Row& row);

private:
    SQLite::Database& db_;
    std::string table_;
    Conflict conflict_;
    std::vector<std::string> knownColumns_;
    std::map<std::string, std::unique_ptr<SQLite::Statement>> statements_;
};

// A plain (deferred) transaction that rolls back unless committed. Works on its own connection
// only when no other transaction is open.
class Transaction {
public:
    enum class Kind { Deferred, Immediate, Exclusive };
    explicit Transaction(SQLite::Database& db, Kind kind = Kind::Deferred);
    ~Transaction();
    void commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    SQLite::Database& db_;
    bool open_ = true;
};

// One read transaction around several statements, so that they see one state of the file and
// take its lock once instead of once each. Does nothing inside a transaction already open.
class ReadTransaction {
public:
    explicit ReadTransaction(SQLite::Database& db);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    SQLite::Database& db_;
    bool owned_ = false;
};

// True while the connection is inside a transaction (SQLite leaves autocommit mode).
bool inTransaction(SQLite::Database& db);

}  // namespace korvex::sql
