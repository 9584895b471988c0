#pragma once

// Readers of stored series and shot rows, shared by the whole-session reads and the session
// lists. They read the prepared statement's columns straight into the records, so that loading
// a player's history (tens of thousands of shots) builds no row maps on the way.

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/models/series.h"
#include "core/models/session.h"
#include "core/models/shot.h"
#include "database/history_rows.h"

namespace korvex::database {

// Tolerant: numbers of any kind where numbers belong, unreadable times replaced by now (the
// whole-session reads). Strict: whole numbers must be stored as integers and reals as reals;
// a row that breaks this fails (the session lists).
enum class RowReading { Tolerant, Strict };

// The shots of one table ("shots" or "sighting_shots") of one series at a time, in shotIndex
// order, through one statement prepared once.
class ShotTableReader {
public:
    ShotTableReader(SQLite::Database& db, const char* table, ShotType type, RowReading reading);

    // Every row of the series. A row that cannot be read throws from read() unless `skipBad`
    // is set: then it is printed with `errorPrefix` ("Error processing match shot: ") and the
    // row, and left out.
    std::vector<Shot> read(const std::string& seriesId, bool skipBad, const char* errorPrefix);
    // The same rows, checked the same way, as plain rows for the history's readers.
    std::vector<HistoryShot> readCompact(const std::string& seriesId, bool skipBad, const char* errorPrefix);
    // How many rows read() would answer (the rows it would leave out are not counted).
    int countReadable(const std::string& seriesId, bool skipBad, const char* errorPrefix);

private:
    struct Finalize {
        void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
    };

    // Steps through the series' rows, handing each to `take` (which reads the row's columns);
    // a row `take` throws on is printed and skipped, or rethrown, as read() says.
    template <class Take>
    void forEachRow(const std::string& seriesId, bool skipBad, const char* errorPrefix, Take&& take);
    Shot readRow();
    HistoryShot readCompactRow();
    DateTime timeAt() const;
    Json valueAt(int index) const;
    double realAt(int index, const char* column) const;
    int wholeAt(int index, const char* column) const;
    bool isOneAt(int index) const;

    // The C API directly: a history of tens of thousands of shots is read column by column
    // without a wrapper object per value.
    sqlite3* db_;
    std::unique_ptr<sqlite3_stmt, Finalize> statement_;
    ShotType type_;
    RowReading reading_;
    int x_, y_, score_, decimalScore_, isInnerTen_, timestamp_, shotIndex_, focusLevel_, eyeBlink_;
};

// The cells of one series row as stored, read without a map per row: a statement selecting
// id, seriesIndex, totalScore, decimalTotalScore and optionally startTime, endTime, in this order.
struct SeriesCells {
    Json id, seriesIndex, totalScore, decimalTotalScore, startTime, endTime;
};
SeriesCells readSeriesCells(SQLite::Statement& statement);

// Session rows read straight into Sessions: the lists and the history read a thousand rows at a
// time, and a map per row costs more than the read. A row holding a kind of value the program
// does not store goes through Session::fromMap, so that every row is taken or refused as
// fromMap takes or refuses it.
class SessionRowReader {
public:
    enum Field {
        kId, kPlayerId, kMatchType, kTargetType, kEventType, kStatus, kTotalScore, kTotalDecimalScore,
        kStartTime, kLastUpdated, kDuration, kRemainingTime, kShotsRemaining, kCurrentPhase, kIsPaused,
        kIncludedPrepTime, kIncludedSightingTime, kFieldCount
    };
    // A set of fields, one bit each.
    using Fields = std::uint32_t;
    static constexpr Fields field(Field f) { return Fields{1} << f; }
    static constexpr Fields kAllFields = (Fields{1} << kFieldCount) - 1;
    // The fields whose values can make fromMap refuse a row: every reader reads them, so that a
    // list of a few columns takes and leaves out exactly the rows the whole read does.
    static constexpr Fields kDecidingFields = Fields{1} << kId | Fields{1} << kPlayerId | Fields{1} << kStatus |
                                              Fields{1} << kStartTime | Fields{1} << kLastUpdated |
                                              Fields{1} << kDuration | Fields{1} << kRemainingTime |
                                              Fields{1} << kShotsRemaining;

    // "SELECT <the session columns fromMap reads, of those the file has> FROM sessions <rest>",
    // the texts bound to its "?" in order. `fields`: the fields to read besides the deciding
    // ones; a field not read holds what a row without that column gives (Session's default).
    // A deciding field that was not asked for is only checked: lastUpdated then holds the
    // start, as for a row without it.
    SessionRowReader(SQLite::Database& db, const std::string& rest, const std::vector<std::string>& texts,
                     Fields fields = kAllFields);
    // Steps onto the next row; false after the last. Throws when the read fails.
    bool next();
    // The id of the current row when it is a text.
    std::optional<std::string> id() const;
    // The current row with the given series; throws what Session::fromMap throws.
    Session read(std::vector<Series> series) const;

private:
    struct Finalize {
        void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
    };
    std::optional<Session> readDirectly(std::vector<Series>& series) const;
    Json asMap() const;

    // The rows' times are read in one time zone, looked up once.
    LocalZoneHold zoneHold_;
    sqlite3* db_;
    std::unique_ptr<sqlite3_stmt, Finalize> statement_;
    sqlite3_stmt* st_;
    std::vector<std::string> texts_;  // bound without copies while the statement runs
    Fields asked_;         // the fields the caller reads
    int at_[kFieldCount];  // result column of each field, -1 when not selected
    // Each field's storage class in the current row, read once per row (every column call
    // takes the connection's lock, and a text read may change what the type call answers).
    int types_[kFieldCount];
    sqlite3_value* values_[kFieldCount];  // the current row's cells, valid until the next step
};

// The shot time as the tolerant reader takes it: integer epoch milliseconds (local), an
// ISO-8601 text, a text of integer milliseconds; anything else is now, printed when `report`.
// A time out of range throws.
DateTime tolerantShotTime(const Json& value, bool report);

// Series row fields, checked as the reading asks. Each throws std::invalid_argument naming the
// column when the value is of the wrong kind.
std::string seriesText(const Json& value, const char* column);
int wholeNumber(const Json& value, const char* column, RowReading reading);
double realNumber(const Json& value, const char* column, RowReading reading);
// A stored decimal total (series or session) as the whole tenths it stands for: rows written
// with binary noise (641.9999999999999) read back as 642.0.
double decimalTotal(const Json& value, const char* column, RowReading reading);
std::optional<DateTime> optionalTime(const Json& value, const char* column);

// The key of the mark the recovery leaves in a rebuilt session's metadata timerState.
inline constexpr const char* kRecoveredAtKey = "recoveredAt";

}  // namespace korvex::database
