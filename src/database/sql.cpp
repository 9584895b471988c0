/*
 * Moves values between JSON and SQLite and builds whole-row reads and writes on top of that. Reads
 * prepare, bind and step a statement, then turn its columns back into JSON through columnValue.
 * Writes from a row map first check the keys against the table's real columns, then splice the
 * quoted names into the SQL and bind the values in the same key order. BatchInserter keeps its
 * column list and prepared statements from row to row, while insert and update look up and prepare
 * afresh. The transaction guards ask the connection itself whether there is still something to
 * end.
 */
#include "database/sql.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>

#include "database/database_exception.h"

namespace korvex::sql {

void bind(SQLite::Statement& statement, int index, const Json& value) {
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        statement.bind(index);
        break;
    case Json::value_t::boolean:
        // SQLite has no boolean type, so columnValue later gives back the integer 1 or 0, not true
        // or false.
        statement.bind(index, static_cast<int64_t>(value.get<bool>() ? 1 : 0));
        break;
    case Json::value_t::number_integer:
        statement.bind(index, value.get<std::int64_t>());
        break;
    case Json::value_t::number_unsigned: {
        const auto u = value.get<std::uint64_t>();
        // SQLite integers are signed 64-bit. Up to 9223372036854775807 the value stays exact; from
        // 9223372036854775808 on it is stored as a real, which keeps the magnitude but may lose
        // the last digits.
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            statement.bind(index, static_cast<std::int64_t>(u));
        } else {
            statement.bind(index, static_cast<double>(u));
        }
        break;
    }
    case Json::value_t::number_float:
        statement.bind(index, value.get<double>());
        break;
    case Json::value_t::string:
        statement.bind(index, value.get_ref<const std::string&>());
        break;
    case Json::value_t::object:
    case Json::value_t::array:
        // Reading this back gives the text, not the object or array; the reader has to parse it.
        statement.bind(index, json::dump(value));
        break;
    case Json::value_t::binary: {
        const auto& bytes = value.get_binary();
        statement.bind(index, bytes.data(), static_cast<int>(bytes.size()));
        break;
    }
    }
}

void bindAll(SQLite::Statement& statement, const Params& params) {
    // SQLite counts placeholders from 1, so params[0] fills the first "?". Too few values leave
    // the remaining placeholders NULL; one too many makes bind throw.
    for (std::size_t i = 0; i < params.size(); ++i) bind(statement, static_cast<int>(i) + 1, params[i]);
}

Json columnValue(const SQLite::Column& column) {
    // The type is that of the value in this row, not the column's declared one, so one column can
    // give different JSON types from row to row.
    switch (column.getType()) {
    case SQLITE_INTEGER:
        return column.getInt64();
    case SQLITE_FLOAT:
        return column.getDouble();
    case SQLITE_TEXT:
        return column.getString();
    case SQLITE_BLOB:
        // The explicit length keeps zero bytes inside the blob, which a plain C string would cut
        // at the first one.
        return std::string(static_cast<const char*>(column.getBlob()), static_cast<std::size_t>(column.getBytes()));
    default:
        return nullptr;
    }
}

Row readRow(SQLite::Statement& statement) {
    Row row = Json::object();
    const int count = statement.getColumnCount();
    // Rows are keyed by column name, so of two result columns with the same name the later one
    // wins. A join that selects a.id and b.id needs aliases to keep both.
    for (int i = 0; i < count; ++i) row[statement.getColumnName(i)] = columnValue(statement.getColumn(i));
    return row;
}

Rows query(SQLite::Database& db, const std::string& sqlText, const Params& params) {
    SQLite::Statement statement(db, sqlText);
    bindAll(statement, params);
    Rows rows;
    while (statement.executeStep()) rows.push_back(readRow(statement));
    return rows;
}

std::optional<Row> queryFirst(SQLite::Database& db, const std::string& sqlText, const Params& params) {
    SQLite::Statement statement(db, sqlText);
    bindAll(statement, params);
    // Only one step is taken; further rows are never read, and the statement is finalized on
    // return.
    if (!statement.executeStep()) return std::nullopt;
    return readRow(statement);
}

Json queryValue(SQLite::Database& db, const std::string& sqlText, const Params& params) {
    SQLite::Statement statement(db, sqlText);
    bindAll(statement, params);
    // A missing row and a stored NULL both come out as null. Use queryFirst where the two must be
    // told apart.
    if (!statement.executeStep() || statement.getColumnCount() == 0) return nullptr;
    return columnValue(statement.getColumn(0));
}

int execute(SQLite::Database& db, const std::string& sqlText, const Params& params) {
    SQLite::Statement statement(db, sqlText);
    bindAll(statement, params);
    // Some statements (PRAGMAs among them) answer rows; step through them all.
    while (statement.executeStep()) {
    }
    // SQLite keeps this count from the connection's latest INSERT, UPDATE or DELETE, so it has a
    // meaning only after one of those.
    return db.getChanges();
}

int userVersion(SQLite::Database& db) {
    // SQLite answers this with one integer row even for a new file, where it is 0, so get never
    // meets a null.
    return static_cast<int>(queryValue(db, "PRAGMA user_version").get<std::int64_t>());
}

void setUserVersion(SQLite::Database& db, int version) {
    // A PRAGMA takes no bound value; the version is a number we hold, never input.
    db.exec("PRAGMA user_version = " + std::to_string(version));
}

std::vector<ColumnInfo> tableInfo(SQLite::Database& db, const std::string& table) {
    SQLite::Statement statement(db, "SELECT name, type, \"notnull\" FROM pragma_table_info(?)");
    statement.bind(1, table);
    std::vector<ColumnInfo> columns;
    while (statement.executeStep()) {
        columns.push_back({statement.getColumn(0).getString(), statement.getColumn(1).getString(),
                           statement.getColumn(2).getInt() != 0});
    }
    return columns;
}

std::vector<std::string> columnNames(SQLite::Database& db, const std::string& table) {
    std::vector<std::string> names;
    for (auto& c : tableInfo(db, table)) names.push_back(std::move(c.name));
    return names;
}

std::string existingColumns(SQLite::Database& db, const std::string& table,
                            std::initializer_list<std::string_view> wanted) {
    std::string list;
    // The outer loop runs over the table, which sets the order: columns id, name, club with club,
    // id, age wanted give "id", "club".
    for (const std::string& name : columnNames(db, table)) {
        if (std::find(wanted.begin(), wanted.end(), name) == wanted.end()) continue;
        if (!list.empty()) list += ", ";
        list += quoteIdentifier(name);
    }
    return list;
}

bool hasColumn(SQLite::Database& db, const std::string& table, const std::string& column) {
    const auto names = columnNames(db, table);
    // The comparison is case-sensitive, although SQLite itself ignores case in column names.
    return std::find(names.begin(), names.end(), column) != names.end();
}

bool tableExists(SQLite::Database& db, const std::string& table) {
    return queryFirst(db, "SELECT name FROM sqlite_master WHERE type='table' AND name=?", {table}).has_value();
}

std::string quoteIdentifier(std::string_view name) {
    std::string quoted = "\"";
    for (char c : name) {
        // Doubling keeps a quote inside the name from ending the identifier: a"b becomes "a""b".
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

namespace {

void checkKeys(const std::vector<std::string>& known, const std::string& table, const Row& row) {
    // Without this test a null row would pass as one without keys, and insert would write a row of
    // defaults.
    if (!row.is_object()) throw DatabaseException("A row for " + table + " must be a map of columns");
    for (const auto& item : row.items()) {
        if (std::find(known.begin(), known.end(), item.key()) == known.end()) {
            throw DatabaseException("Unknown column for " + table, item.key());
        }
    }
}

const char* conflictClause(Conflict conflict) {
    switch (conflict) {
    case Conflict::Replace:
        return "INSERT OR REPLACE INTO ";
    case Conflict::Ignore:
        return "INSERT OR IGNORE INTO ";
    case Conflict::None:
        break;
    }
    return "INSERT INTO ";
}

// Writes one "?" per key in iteration order, so the same row must then go to bindRow. Keys id and
// name for table t give INSERT INTO "t" ("id", "name") VALUES (?, ?).
std::string insertSql(const std::string& table, const Row& row, Conflict conflict) {
    std::string columns;
    std::string marks;
    for (const auto& item : row.items()) {
        if (!columns.empty()) {
            columns += ", ";
            marks += ", ";
        }
        columns += quoteIdentifier(item.key());
        marks += "?";
    }
    // SQLite does not accept an empty column list, so a row without keys needs this form.
    if (columns.empty()) return std::string(conflictClause(conflict)) + quoteIdentifier(table) + " DEFAULT VALUES";
    return std::string(conflictClause(conflict)) + quoteIdentifier(table) + " (" + columns + ") VALUES (" + marks + ")";
}

void bindRow(SQLite::Statement& statement, const Row& row) {
    int index = 1;
    for (const auto& item : row.items()) bind(statement, index++, item.value());
}

}  // namespace

void checkColumns(SQLite::Database& db, const std::string& table, const Row& row) {
    checkKeys(columnNames(db, table), table, row);
}

std::int64_t insert(SQLite::Database& db, const std::string& table, const Row& row, Conflict conflict) {
    checkColumns(db, table, row);
    SQLite::Statement statement(db, insertSql(table, row, conflict));
    bindRow(statement, row);
    statement.exec();
    // This is the connection's last inserted row id; when OR IGNORE skips the row, the id is not
    // that of this row.
    return db.getLastInsertRowid();
}

int update(SQLite::Database& db, const std::string& table, const Row& values, const std::string& where,
           const Params& whereArgs) {
    checkColumns(db, table, values);
    // An empty SET list would be a syntax error, so it is refused here with a clearer message.
    if (values.empty()) throw DatabaseException("Nothing to update in " + table);
    std::string sets;
    for (const auto& item : values.items()) {
        if (!sets.empty()) sets += ", ";
        sets += quoteIdentifier(item.key()) + " = ?";
    }
    SQLite::Statement statement(db, "UPDATE " + quoteIdentifier(table) + " SET " + sets + " WHERE " + where);
    bindRow(statement, values);
    // The "?" marks of the WHERE part follow those of SET: with two values, SET takes 1 and 2 and
    // the first argument is 3.
    int index = static_cast<int>(values.size()) + 1;
    for (const auto& arg : whereArgs) bind(statement, index++, arg);
    return statement.exec();
}

int remove(SQLite::Database& db, const std::string& table, const std::string& where, const Params& whereArgs) {
    // An empty `where` leaves incomplete SQL that fails to prepare, so it cannot empty the table
    // by accident.
    return execute(db, "DELETE FROM " + quoteIdentifier(table) + " WHERE " + where, whereArgs);
}

// The column list is read from table_, since the parameter has already been moved from; table_
// must therefore stay declared before knownColumns_. Columns added to the table later are not
// seen.
BatchInserter::BatchInserter(SQLite::Database& db, std::string table, Conflict conflict)
    : db_(db), table_(std::move(table)), conflict_(conflict), knownColumns_(columnNames(db, table_)) {}

void BatchInserter::insert(const Row& row) {
    checkKeys(knownColumns_, table_, row);
    std::string signature;
    // The newline keeps key sets apart that would otherwise join alike: ab, c and a, bc.
    for (const auto& item : row.items()) signature += item.key() + '\n';
    auto& statement = statements_[signature];
    // A first-seen signature finds an empty pointer here. Should preparing throw, it stays empty
    // and the next such row tries again.
    if (!statement) statement = std::make_unique<SQLite::Statement>(db_, insertSql(table_, row, conflict_));
    // The previous exec left the statement stepped, and SQLite takes new bindings only after a
    // reset.
    statement->reset();
    statement->clearBindings();
    bindRow(*statement, row);
    statement->exec();
}

// SQLite does not nest transactions, so BEGIN throws when one is open. The destructor then does
// not run, and the outer transaction stays untouched.
Transaction::Transaction(SQLite::Database& db, Kind kind) : db_(db) {
    switch (kind) {
    case Kind::Deferred:
        db_.exec("BEGIN");
        break;
    case Kind::Immediate:
        db_.exec("BEGIN IMMEDIATE");
        break;
    case Kind::Exclusive:
        db_.exec("BEGIN EXCLUSIVE");
        break;
    }
}

Transaction::~Transaction() {
    // SQLite may already have rolled back by itself after a serious error, hence the question to
    // the connection. tryExec reports failure by its result, as a destructor must not throw.
    if (open_ && inTransaction(db_)) db_.tryExec("ROLLBACK");
}

void Transaction::commit() {
    db_.exec("COMMIT");
    // Reached only when COMMIT succeeded; if it throws, open_ stays true and the destructor rolls
    // back.
    open_ = false;
}

ReadTransaction::ReadTransaction(SQLite::Database& db) : db_(db) {
    if (inTransaction(db_)) return;
    // A plain BEGIN takes no lock yet; the state that the reads share is fixed by the first of
    // them.
    db_.exec("BEGIN");
    owned_ = true;
}

ReadTransaction::~ReadTransaction() {
    if (!owned_ || !inTransaction(db_)) return;
    // Ending a read changes nothing; should COMMIT fail, ROLLBACK still ends it.
    if (db_.tryExec("COMMIT") != SQLITE_OK) db_.tryExec("ROLLBACK");
}

bool inTransaction(SQLite::Database& db) { return sqlite3_get_autocommit(db.getHandle()) == 0; }

}  // namespace korvex::sql
