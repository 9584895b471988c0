/*
 * Holds the SQL text that defines the database and either hands it out piece by piece or runs it
 * whole on a new file. The definitions are built once into a constant list, whose order is also
 * the creation order. Lookups by name go through that list, and the statement builders copy its
 * text and adapt it, so a rebuild that asks for a table gets the same text as a new file. Creation
 * walks the list and runs each table's statement, then indexes, then triggers, with one group of
 * indexes held back until its last table exists. Editing a definition changes no table that
 * already exists in a file.
 */
#include "database/schema.h"

#include <algorithm>
#include <stdexcept>

#include "database/debug_print.h"

namespace korvex::database::schema {

namespace {

// Puts the shared time default into a statement wherever the marker stands, so the expression is
// written in one place only. A statement without the marker comes back unchanged.
std::string withLocalNow(std::string sql) {
    const std::string marker = "@LOCAL_NOW@";
    // Each search starts again from the beginning, which ends only because the inserted text does
    // not itself contain the marker. The performance table has two markers, so its loop runs
    // twice.
    for (auto pos = sql.find(marker); pos != std::string::npos; pos = sql.find(marker)) {
        // The inserted expression brings its own outer parentheses, which SQLite requires around a
        // DEFAULT that is an expression and not a plain literal.
        sql.replace(pos, marker.size(), kLocalNowDefault);
    }
    return sql;
}

// Builds the list in creation order. Each createSql must begin with exactly "CREATE TABLE " and
// the entry's name, because createTableSql cuts that head off by its length. A table whose
// triggers watch another table must come after it, as SQLite refuses a trigger on a table that
// does not exist yet.
std::vector<TableDefinition> makeTables() {
    std::vector<TableDefinition> t;

    // The root of the ownership tree: deleting a player removes the sessions, from there the
    // series, and from there the shots. SQLite does this only on connections that have foreign
    // keys switched on. INSERT OR REPLACE on an existing id counts as a delete, so it would take
    // the player's sessions along; change existing players with UPDATE or an upsert. The pin has
    // no default, so an insert that omits it fails.
    t.push_back({"players", R"(CREATE TABLE players (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  age INTEGER,
  gender TEXT,
  club TEXT,
  discipline TEXT,
  totalSessions INTEGER DEFAULT 0,
  averageScore REAL DEFAULT 0.0,
  bestScore INTEGER DEFAULT 0,
  totalTrainingTime INTEGER DEFAULT 0,
  isAirPistol INTEGER DEFAULT 1,
  eventType TEXT,
  photoPath TEXT,
  lastActive TEXT,
  createdAt TEXT NOT NULL,
  updatedAt TEXT NOT NULL,
  pin TEXT NOT NULL,
  trainingPreferences TEXT,
  announcementPreferences TEXT,
  hardwarePreferences TEXT,
  undo_system_enabled INTEGER DEFAULT 0,
  undo_system_enabled_date INTEGER,
  undo_system_reason TEXT,
  dob TEXT,
  mobile TEXT,
  email TEXT,
  coachName TEXT,
  state TEXT,
  country TEXT,
  profileVersion INTEGER DEFAULT 0,
  isRightHanded INTEGER DEFAULT 1
))", {}});

    // startTime is text, so the index puts sessions in time order only while every writer uses the
    // same ISO form with the same precision. The phase and time columns without a default must be
    // supplied when the row is first inserted, not just when the match ends.
    t.push_back({"sessions", R"(CREATE TABLE sessions (
  id TEXT PRIMARY KEY,
  playerId TEXT NOT NULL,
  matchType TEXT NOT NULL,
  targetType TEXT DEFAULT 'TargetType.airPistol',
  eventType TEXT,
  status TEXT NOT NULL,
  totalScore INTEGER DEFAULT 0,
  decimalTotalScore REAL DEFAULT 0.0,
  totalDecimalScore REAL DEFAULT 0.0,
  startTime TEXT NOT NULL,
  duration INTEGER DEFAULT 0,
  remainingTime INTEGER DEFAULT 0,
  shotsRemaining INTEGER DEFAULT 0,
  currentPhase TEXT NOT NULL,
  isPaused INTEGER DEFAULT 0,
  lastUpdated TEXT NOT NULL,
  createdAt TEXT NOT NULL,
  updatedAt TEXT NOT NULL,
  FOREIGN KEY (playerId) REFERENCES players (id) ON DELETE CASCADE
))", {"CREATE INDEX idx_sessions_playerId ON sessions(playerId)",
         // A player's sessions newest first (the lists, the profile, the dashboard) come from the
         // index in order instead of being sorted on every read.
         "CREATE INDEX idx_sessions_player_start ON sessions(playerId, startTime)"}});

    // The schema does not make seriesIndex unique within a session, so numbering the series
    // without repeats is up to the writer. startTime and endTime may stay NULL, while
    // last_undo_time is an integer and not ISO text like those two.
    t.push_back({"series", R"(CREATE TABLE series (
  id TEXT PRIMARY KEY,
  sessionId TEXT NOT NULL,
  seriesIndex INTEGER NOT NULL,
  totalScore INTEGER DEFAULT 0,
  decimalTotalScore REAL DEFAULT 0.0,
  isComplete INTEGER DEFAULT 0,
  startTime TEXT,
  endTime TEXT,
  isSighting INTEGER DEFAULT 0,
  undo_count INTEGER DEFAULT 0,
  last_undo_time INTEGER,
  stage_type TEXT,
  series_within_stage INTEGER,
  position TEXT,
  FOREIGN KEY (sessionId) REFERENCES sessions (id) ON DELETE CASCADE
))", {"CREATE INDEX idx_series_sessionId ON series(sessionId)"}});

    // One column list for two tables, so that match shots and sighting shots keep the same shape
    // and a change here reaches both. The text starts with a space and the opening bracket because
    // the table name is put directly in front of it. AUTOINCREMENT keeps the id of a deleted shot
    // from being given out again.
    const char* shotColumns = R"( (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  seriesId TEXT NOT NULL,
  x REAL NOT NULL,
  y REAL NOT NULL,
  score INTEGER NOT NULL,
  decimalScore REAL NOT NULL,
  isInnerTen INTEGER NOT NULL,
  timestamp INTEGER NOT NULL,
  shotIndex INTEGER NOT NULL,
  focus_level REAL,
  eye_blink_detected INTEGER,
  was_undone INTEGER DEFAULT 0,
  undo_timestamp INTEGER,
  undo_reason TEXT,
  original_score REAL,
  FOREIGN KEY (seriesId) REFERENCES series (id) ON DELETE CASCADE
))";
    // Each of the two shot tables counts its own ids, so shot 7 can exist in both. An id
    // identifies a shot only together with its table.
    t.push_back({"shots", std::string("CREATE TABLE shots") + shotColumns,
                 {"CREATE INDEX idx_shots_seriesId ON shots(seriesId)"}});
    // Has to stay the last of the four session tables: create() makes the indexes of all four as
    // soon as this one exists.
    t.push_back({"sighting_shots", std::string("CREATE TABLE sighting_shots") + shotColumns,
                 {"CREATE INDEX idx_sighting_shots_seriesId ON sighting_shots(seriesId)"}});

    // sessionId is not unique here, so the schema itself would accept several rows for one
    // session. The row has its own id and disappears with the session.
    t.push_back({"session_metadata", R"(CREATE TABLE session_metadata (
  id TEXT PRIMARY KEY,
  sessionId TEXT NOT NULL,
  seriesCompleted INTEGER DEFAULT 0,
  shotsFired INTEGER DEFAULT 0,
  timeElapsed INTEGER DEFAULT 0,
  timeRemaining INTEGER DEFAULT 0,
  finals_state TEXT,
  timerState TEXT,
  undo_system_active INTEGER DEFAULT 0,
  notes TEXT,
  simulated_shots INTEGER DEFAULT 0,
  FOREIGN KEY (sessionId) REFERENCES sessions (id) ON DELETE CASCADE
))", {}});

    // The UNIQUE pair allows one progress row per player and event, and a second plain insert
    // fails. SQLite backs it with an index of its own, which also serves lookups by player and
    // event, so none is listed. This table does not use the shared progress columns further down
    // because it has bestStreak and gives currentStage no default.
    t.push_back({"kx_trainer_progress", R"(CREATE TABLE kx_trainer_progress (
  id TEXT PRIMARY KEY,
  playerId TEXT NOT NULL,
  eventType TEXT NOT NULL,
  currentStage TEXT NOT NULL,
  currentStreak INTEGER NOT NULL DEFAULT 0,
  totalSessions INTEGER NOT NULL DEFAULT 0,
  totalWins INTEGER NOT NULL DEFAULT 0,
  totalLosses INTEGER NOT NULL DEFAULT 0,
  bestStreak INTEGER NOT NULL DEFAULT 0,
  stageWins TEXT NOT NULL DEFAULT '{}',
  stageUnlockDates TEXT NOT NULL DEFAULT '{}',
  lastPlayed TEXT NOT NULL,
  createdAt TEXT NOT NULL,
  updatedAt TEXT NOT NULL,
  bestStreakPerStage TEXT NOT NULL DEFAULT '{}',
  bestStreakDates TEXT NOT NULL DEFAULT '{}',
  FOREIGN KEY (playerId) REFERENCES players (id) ON DELETE CASCADE,
  UNIQUE (playerId, eventType)
))", {}});

    // A row belongs to both a session and a player and goes when either is deleted. In the index
    // the two columns compared for equality come first and startTime last, so the newest row of a
    // player's event is found by reading one range from its end.
    t.push_back({"kx_trainer_sessions", R"(CREATE TABLE kx_trainer_sessions (
  id TEXT PRIMARY KEY,
  sessionId TEXT NOT NULL,
  playerId TEXT NOT NULL,
  eventType TEXT NOT NULL,
  stage TEXT NOT NULL,
  isSuccess INTEGER NOT NULL DEFAULT 0,
  totalShots INTEGER NOT NULL DEFAULT 0,
  successfulShots INTEGER NOT NULL DEFAULT 0,
  failedShots INTEGER NOT NULL DEFAULT 0,
  shotScores TEXT NOT NULL DEFAULT '[]',
  shotResults TEXT NOT NULL DEFAULT '[]',
  startTime TEXT NOT NULL,
  endTime TEXT,
  duration INTEGER NOT NULL DEFAULT 0,
  isPracticeMode INTEGER NOT NULL DEFAULT 0,
  failureReason TEXT,
  metadata TEXT NOT NULL DEFAULT '{}',
  FOREIGN KEY (sessionId) REFERENCES sessions (id) ON DELETE CASCADE,
  FOREIGN KEY (playerId) REFERENCES players (id) ON DELETE CASCADE
))",
                 // The game's start looks up the player's newest unfinished session of the event.
                 {"CREATE INDEX idx_kx_trainer_sessions_player_event ON kx_trainer_sessions(playerId, eventType, startTime)"}});

    // There is no reference to a session, so a certificate survives the deletion of the sessions
    // it was earned in and goes only with the player. The streak, shot and threshold figures have
    // no defaults and are stored as values of their own, not looked up later.
    t.push_back({"kx_trainer_certificates", R"(CREATE TABLE kx_trainer_certificates (
  id TEXT PRIMARY KEY,
  playerId TEXT NOT NULL,
  eventType TEXT NOT NULL,
  certificateType TEXT NOT NULL,
  stage TEXT NOT NULL,
  currentStreak INTEGER NOT NULL,
  requiredStreak INTEGER NOT NULL,
  totalShots INTEGER NOT NULL,
  korvex INTEGER NOT NULL,
  threshold REAL NOT NULL,
  sessionDurationSeconds INTEGER NOT NULL,
  achievementDate TEXT NOT NULL,
  playerPhotoPath TEXT,
  journeyDates TEXT,
  FOREIGN KEY (playerId) REFERENCES players (id) ON DELETE CASCADE
))",
                 // The player's certificates of the event, newest first, without a sort.
                 {"CREATE INDEX idx_kx_trainer_certificates_player_event ON kx_trainer_certificates(playerId, eventType, achievementDate)"}});

    // Shared by the two progress tables below, so an edit here changes both. Like the shot columns
    // it begins with a space and a bracket to follow the table name. A row inserted without a
    // stage starts at 'beginner'.
    const char* gameProgressColumns = R"( (
  id TEXT PRIMARY KEY,
  playerId TEXT NOT NULL,
  eventType TEXT NOT NULL,
  currentStage TEXT NOT NULL DEFAULT 'beginner',
  currentStreak INTEGER NOT NULL DEFAULT 0,
  totalSessions INTEGER NOT NULL DEFAULT 0,
  totalWins INTEGER NOT NULL DEFAULT 0,
  totalLosses INTEGER NOT NULL DEFAULT 0,
  stageWins TEXT NOT NULL DEFAULT '{}',
  stageUnlockDates TEXT NOT NULL DEFAULT '{}',
  lastPlayed TEXT NOT NULL,
  createdAt TEXT NOT NULL,
  updatedAt TEXT NOT NULL,
  bestStreakPerStage TEXT NOT NULL DEFAULT '{}',
  bestStreakDates TEXT NOT NULL DEFAULT '{}',
  FOREIGN KEY (playerId) REFERENCES players (id) ON DELETE CASCADE,
  UNIQUE (playerId, eventType)
))";
    t.push_back({"catch_me_progress", std::string("CREATE TABLE catch_me_progress") + gameProgressColumns, {}});

    // The link to the session and the row's own id are separate, and nothing makes sessionId
    // unique. endTime and failureReason stay NULL until something is written to them, so readers
    // have to accept NULL in both.
    t.push_back({"catch_me_sessions", R"(CREATE TABLE catch_me_sessions (
  id TEXT PRIMARY KEY,
  sessionId TEXT NOT NULL,
  playerId TEXT NOT NULL,
  eventType TEXT NOT NULL,
  stage TEXT NOT NULL,
  isSuccess INTEGER NOT NULL DEFAULT 0,
  totalShots INTEGER NOT NULL DEFAULT 0,
  shooterShots INTEGER NOT NULL DEFAULT 0,
  virtualShotCount INTEGER NOT NULL DEFAULT 0,
  targetScore REAL NOT NULL DEFAULT 0.0,
  currentTotal REAL NOT NULL DEFAULT 0.0,
  shotScores TEXT NOT NULL DEFAULT '',
  virtualShotScores TEXT NOT NULL DEFAULT '',
  virtualShotCoordinates TEXT NOT NULL DEFAULT '[]',
  isGameOver INTEGER NOT NULL DEFAULT 0,
  isTargetReached INTEGER NOT NULL DEFAULT 0,
  startTime TEXT NOT NULL,
  endTime TEXT,
  duration INTEGER NOT NULL DEFAULT 0,
  failureReason TEXT,
  metadata TEXT NOT NULL DEFAULT '{}',
  FOREIGN KEY (sessionId) REFERENCES sessions (id) ON DELETE CASCADE,
  FOREIGN KEY (playerId) REFERENCES players (id) ON DELETE CASCADE
))", {}});

    t.push_back({"kx_spread_progress", std::string("CREATE TABLE kx_spread_progress") + gameProgressColumns, {}});

    // failedSeriesIndex and failedAtShot are nullable, so a row without a failure position can be
    // told from one that failed at index 0. Readers must test for NULL before taking the number.
    t.push_back({"kx_spread_sessions", R"(CREATE TABLE kx_spread_sessions (
  id TEXT PRIMARY KEY,
  sessionId TEXT NOT NULL,
  playerId TEXT NOT NULL,
  eventType TEXT NOT NULL,
  stage TEXT NOT NULL,
  isSuccess INTEGER NOT NULL DEFAULT 0,
  totalShots INTEGER NOT NULL DEFAULT 0,
  seriesPassed INTEGER NOT NULL DEFAULT 0,
  seriesFailed INTEGER NOT NULL DEFAULT 0,
  seriesSpreads TEXT NOT NULL DEFAULT '',
  seriesResults TEXT NOT NULL DEFAULT '',
  shotScores TEXT NOT NULL DEFAULT '',
  spreadThreshold REAL NOT NULL DEFAULT 0.0,
  startTime TEXT NOT NULL,
  endTime TEXT,
  duration INTEGER NOT NULL DEFAULT 0,
  failedSeriesIndex INTEGER,
  failedAtShot INTEGER,
  failureReason TEXT,
  metadata TEXT NOT NULL DEFAULT '{}',
  FOREIGN KEY (sessionId) REFERENCES sessions (id) ON DELETE CASCADE,
  FOREIGN KEY (playerId) REFERENCES players (id) ON DELETE CASCADE
))", {}});

    // UNIQUE (sessionId) allows one result per session, so storing a result again has to update
    // the row or replace it. createdAt and updatedAt are integers here, unlike the ISO texts of
    // the sessions table, and the two cannot be compared directly. isWin and isTied are
    // independent flags, and the schema does not stop both from being 1.
    t.push_back({"shadow_finals_sessions", R"(CREATE TABLE shadow_finals_sessions (
  id TEXT PRIMARY KEY,
  sessionId TEXT NOT NULL,
  playerId TEXT NOT NULL,
  eventType TEXT NOT NULL,
  eventCode TEXT NOT NULL,
  opponentName TEXT NOT NULL,
  opponentNation TEXT NOT NULL,
  competitionName TEXT NOT NULL,
  competitionCity TEXT,
  competitionCountry TEXT,
  competitionDate TEXT,
  competitionTier TEXT NOT NULL,
  userTotal REAL NOT NULL,
  opponentTotal REAL NOT NULL,
  margin REAL NOT NULL,
  isWin INTEGER NOT NULL DEFAULT 0,
  isTied INTEGER NOT NULL DEFAULT 0,
  closestMargin REAL NOT NULL DEFAULT 0.0,
  stageResultsJson TEXT NOT NULL DEFAULT '[]',
  createdAt INTEGER NOT NULL,
  updatedAt INTEGER NOT NULL,
  UNIQUE (sessionId),
  FOREIGN KEY (sessionId) REFERENCES sessions (id) ON DELETE CASCADE,
  FOREIGN KEY (playerId) REFERENCES players (id) ON DELETE CASCADE
))",
                 {"CREATE INDEX idx_shadow_finals_player ON shadow_finals_sessions(playerId)",
                  "CREATE INDEX idx_shadow_finals_event ON shadow_finals_sessions(playerId, eventCode)",
                  "CREATE INDEX idx_shadow_finals_created ON shadow_finals_sessions(createdAt)"}});

    // shot_id has no foreign key, so deleting a single shot leaves its analysis in place; the row
    // goes with its session or player. capture_end_time and the focus figures may be NULL, but
    // both timelines and capture_status are needed at the first insert. The index on session and
    // shot number returns a session's analyses in shot order.
    t.push_back({"shot_timeline_analysis", R"(CREATE TABLE shot_timeline_analysis (
  id TEXT PRIMARY KEY,
  shot_id TEXT NOT NULL,
  session_id TEXT NOT NULL,
  player_id TEXT NOT NULL,
  shot_timestamp INTEGER NOT NULL,
  shot_number INTEGER NOT NULL,
  shot_score REAL,
  pre_timeline TEXT NOT NULL,
  post_timeline TEXT NOT NULL,
  capture_status TEXT NOT NULL,
  capture_start_time INTEGER NOT NULL,
  capture_end_time INTEGER,
  pre_shot_avg_focus REAL,
  at_shot_focus REAL,
  post_shot_avg_focus REAL,
  focus_development_rate REAL,
  follow_through_retention REAL,
  blink_count_pre INTEGER NOT NULL DEFAULT 0,
  blink_count_post INTEGER NOT NULL DEFAULT 0,
  last_blink_before_shot REAL,
  avg_signal_quality REAL NOT NULL,
  quality_issues TEXT NOT NULL DEFAULT '[]',
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  FOREIGN KEY (session_id) REFERENCES sessions (id) ON DELETE CASCADE,
  FOREIGN KEY (player_id) REFERENCES players (id) ON DELETE CASCADE
))",
                 {"CREATE INDEX idx_timeline_session ON shot_timeline_analysis(session_id)",
                  "CREATE INDEX idx_timeline_player ON shot_timeline_analysis(player_id)",
                  "CREATE INDEX idx_timeline_shot_number ON shot_timeline_analysis(session_id, shot_number)",
                  "CREATE INDEX idx_timeline_focus ON shot_timeline_analysis(at_shot_focus)",
                  "CREATE INDEX idx_timeline_timestamp ON shot_timeline_analysis(shot_timestamp)"}});

    // Every figure is NOT NULL and has no default, including end_time and the averages, so a row
    // can be inserted only once the whole recording has been summed up.
    t.push_back({"session_continuous_timeline", R"(CREATE TABLE session_continuous_timeline (
  id TEXT PRIMARY KEY,
  session_id TEXT NOT NULL,
  player_id TEXT NOT NULL,
  match_type TEXT NOT NULL,
  start_time INTEGER NOT NULL,
  end_time INTEGER NOT NULL,
  duration_seconds INTEGER NOT NULL,
  compressed_timeline_data TEXT NOT NULL,
  original_size INTEGER NOT NULL,
  compressed_size INTEGER NOT NULL,
  shot_markers TEXT NOT NULL,
  blink_markers TEXT NOT NULL,
  average_focus REAL NOT NULL,
  focus_trend REAL NOT NULL,
  total_blinks INTEGER NOT NULL,
  critical_blinks INTEGER NOT NULL,
  FOREIGN KEY (session_id) REFERENCES sessions (id) ON DELETE CASCADE,
  FOREIGN KEY (player_id) REFERENCES players (id) ON DELETE CASCADE
))",
                 {"CREATE INDEX idx_continuous_session ON session_continuous_timeline(session_id)",
                  "CREATE INDEX idx_continuous_player ON session_continuous_timeline(player_id)",
                  "CREATE INDEX idx_continuous_start_time ON session_continuous_timeline(start_time)"}});

    // Stands alone, without a foreign key, so deleting players or sessions does not touch it. The
    // address index is not unique, so two saved devices may share an address. The schema also does
    // not limit is_default to one row.
    t.push_back({"saved_devices", R"(CREATE TABLE saved_devices (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  ip_address TEXT NOT NULL,
  port INTEGER NOT NULL DEFAULT 10901,
  model TEXT,
  last_network_mode TEXT,
  last_connected TEXT,
  created_at TEXT NOT NULL,
  connection_count INTEGER DEFAULT 0,
  is_favorite INTEGER DEFAULT 0,
  is_default INTEGER DEFAULT 0,
  firmware_version TEXT,
  serial_number TEXT
))", {"CREATE INDEX idx_saved_devices_ip ON saved_devices(ip_address)"}});

    // One row per player and event. isPrimary is not limited to one row per player, so code that
    // marks a new primary event has to clear the old mark itself.
    t.push_back({"player_events", R"(CREATE TABLE player_events (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  playerId TEXT NOT NULL,
  eventType TEXT NOT NULL,
  isPrimary INTEGER DEFAULT 0,
  bestScore REAL DEFAULT 0.0,
  avgScore REAL DEFAULT 0.0,
  totalSessions INTEGER DEFAULT 0,
  addedAt TEXT NOT NULL,
  lastUsedAt TEXT,
  FOREIGN KEY (playerId) REFERENCES players (id) ON DELETE CASCADE,
  UNIQUE (playerId, eventType)
))", {}});

    // session_id has no foreign key, so deleting a session leaves its samples until they are
    // deleted explicitly. The triggers of the totals table below watch this one. Samples with
    // focus 40 and 60, the second with a blink, give the totals 2, 100 and 1; deleting the second
    // leaves 1, 40 and 0, and deleting the first removes the row. INSERT OR REPLACE over an
    // existing id would count twice, since SQLite fires delete triggers for replaced rows only
    // with recursive triggers on.
    t.push_back({"focus_samples", R"(CREATE TABLE focus_samples (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  session_id TEXT NOT NULL,
  series_id TEXT,
  timestamp INTEGER NOT NULL,
  focus REAL NOT NULL,
  distraction REAL NOT NULL,
  blink_detected INTEGER DEFAULT 0
))",
                 {"CREATE INDEX idx_focus_session ON focus_samples(session_id)",
                  "CREATE INDEX idx_focus_series ON focus_samples(series_id)",
                  "CREATE INDEX idx_focus_timestamp ON focus_samples(timestamp)",
                  // The focus history sums each session's samples from the index alone.
                  "CREATE INDEX idx_focus_session_figures ON focus_samples(session_id, focus, blink_detected)"}});

    // Each session's sample count, focus sum and blink count, kept by the triggers below in the
    // same statement that writes or removes a sample: the focus history reads one row per session
    // instead of summing millions of samples each time it opens. A session without samples has no
    // row.
    t.push_back({"focus_session_totals", R"(CREATE TABLE focus_session_totals (
  session_id TEXT PRIMARY KEY,
  sample_count INTEGER NOT NULL,
  focus_sum REAL NOT NULL,
  blink_count INTEGER NOT NULL
) WITHOUT ROWID)",
                 {},
                 false,
                 false,
                 {R"(CREATE TRIGGER focus_totals_after_insert AFTER INSERT ON focus_samples BEGIN
  INSERT INTO focus_session_totals (session_id, sample_count, focus_sum, blink_count)
  VALUES (NEW.session_id, 1, NEW.focus, CASE WHEN NEW.blink_detected = 1 THEN 1 ELSE 0 END)
  ON CONFLICT (session_id) DO UPDATE SET sample_count = sample_count + 1,
    focus_sum = focus_sum + excluded.focus_sum, blink_count = blink_count + excluded.blink_count;
END)",
                  R"(CREATE TRIGGER focus_totals_after_delete AFTER DELETE ON focus_samples BEGIN
  UPDATE focus_session_totals SET sample_count = sample_count - 1, focus_sum = focus_sum - OLD.focus,
    blink_count = blink_count - (CASE WHEN OLD.blink_detected = 1 THEN 1 ELSE 0 END)
  WHERE session_id = OLD.session_id;
  DELETE FROM focus_session_totals WHERE session_id = OLD.session_id AND sample_count <= 0;
END)",
                  R"(CREATE TRIGGER focus_totals_after_update AFTER UPDATE OF session_id, focus, blink_detected
ON focus_samples BEGIN
  UPDATE focus_session_totals SET sample_count = sample_count - 1, focus_sum = focus_sum - OLD.focus,
    blink_count = blink_count - (CASE WHEN OLD.blink_detected = 1 THEN 1 ELSE 0 END)
  WHERE session_id = OLD.session_id;
  DELETE FROM focus_session_totals WHERE session_id = OLD.session_id AND sample_count <= 0;
  INSERT INTO focus_session_totals (session_id, sample_count, focus_sum, blink_count)
  VALUES (NEW.session_id, 1, NEW.focus, CASE WHEN NEW.blink_detected = 1 THEN 1 ELSE 0 END)
  ON CONFLICT (session_id) DO UPDATE SET sample_count = sample_count + 1,
    focus_sum = focus_sum + excluded.focus_sum, blink_count = blink_count + excluded.blink_count;
END)"}});

    // One row per match whose end the program stored: which of the end's effects outside the
    // match's own rows are done. Each mark is written in the same transaction as its effect, so a
    // start after a crash finishes exactly what is left (DatabaseHelper::getOwedMatchEnds). The
    // rows stay once all is done: a later save of the complete match must not owe it again.
    // raceRecord: the race the match ran, kept until its result is stored (none: no race owed).
    t.push_back({"match_end_effects", R"(CREATE TABLE match_end_effects (
  sessionId TEXT PRIMARY KEY,
  playerCounted INTEGER NOT NULL DEFAULT 0,
  memoryFolded INTEGER NOT NULL DEFAULT 0,
  raceRecord TEXT,
  FOREIGN KEY (sessionId) REFERENCES sessions (id) ON DELETE CASCADE
))",
                 // The start reads only the few rows that still owe something.
                 {"CREATE INDEX idx_match_end_owed ON match_end_effects(sessionId) "
                  "WHERE playerCounted = 0 OR memoryFolded = 0 OR raceRecord IS NOT NULL"},
                 false,
                 false,
                 {}});

    // Holds one row per player, event and mode. There is no foreign key, so the rows outlive a
    // deleted player unless they are removed separately. The time defaults apply to inserts only;
    // an UPDATE has to set updated_at itself. The closing flags let creation pass over an existing
    // table but not over an existing index.
    t.push_back({"player_performance_rag", withLocalNow(R"(CREATE TABLE player_performance_rag (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  player_id TEXT NOT NULL,
  event_type TEXT NOT NULL,
  match_mode TEXT NOT NULL,
  universal_stats TEXT,
  mode_stats TEXT,
  recent_sessions TEXT,
  lifetime_stats TEXT,
  expected_target TEXT,
  milestones TEXT,
  version INTEGER DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT @LOCAL_NOW@,
  updated_at TEXT NOT NULL DEFAULT @LOCAL_NOW@,
  UNIQUE (player_id, event_type, match_mode)
))"),
                 {"CREATE INDEX idx_rag_player ON player_performance_rag(player_id)",
                  "CREATE INDEX idx_rag_player_event ON player_performance_rag(player_id, event_type)"},
                 true, false});

    // Uniqueness covers all four columns, so the same opponent can be a favourite at two
    // difficulty levels but not twice at one. Here both flags are set, so creation accepts an
    // existing table and an existing index.
    t.push_back({"favorite_opponents", withLocalNow(R"(CREATE TABLE favorite_opponents (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  player_id TEXT NOT NULL,
  opponent_name TEXT NOT NULL,
  event_type TEXT NOT NULL,
  difficulty_level TEXT NOT NULL,
  added_at TEXT NOT NULL DEFAULT @LOCAL_NOW@,
  UNIQUE (player_id, opponent_name, event_type, difficulty_level)
))"),
                 {"CREATE INDEX idx_fav_opp_player ON favorite_opponents(player_id, event_type, difficulty_level)"},
                 true, true});
    return t;
}

// Works purely on the start of the text. A statement that begins differently, such as "CREATE
// UNIQUE INDEX", comes back unchanged and without an error, so it would still fail on an existing
// object.
std::string addIfNotExists(const std::string& sql, std::string_view prefix) {
    // prefix is "CREATE TABLE ", "CREATE INDEX " or "CREATE TRIGGER "
    if (sql.rfind(prefix, 0) != 0) return sql;
    // The prefix ends in a space, so "CREATE INDEX idx_rag_player ..." becomes "CREATE INDEX IF
    // NOT EXISTS idx_rag_player ..." with single spaces throughout.
    return std::string(prefix) + "IF NOT EXISTS " + sql.substr(prefix.size());
}

}  // namespace

// The list is built on the first call, which C++ makes safe against several threads calling at
// once, and is never changed afterwards. References into it therefore stay valid until the program
// ends.
const std::vector<TableDefinition>& tables() {
    static const std::vector<TableDefinition> all = makeTables();
    return all;
}

// Compares names exactly, including case, and returns a reference into the shared list. A misspelt
// name throws here instead of yielding an empty statement.
const TableDefinition& table(std::string_view name) {
    for (const auto& t : tables()) {
        if (t.name == name) return t;
    }
    throw std::out_of_range("No such table in the schema: " + std::string(name));
}

// Changes only the name the table is created under. Index and trigger statements still name the
// real tables, so a rebuild should run them after the new table has taken over the old name.
std::string createTableSql(std::string_view name, bool ifNotExists, std::string_view asName) {
    const auto& def = table(name);
    std::string sql = def.createSql;
    if (!asName.empty()) {
        const std::string head = "CREATE TABLE " + def.name;
        // Cuts by length without comparing: for "shots" the head is 13 + 5 = 18 characters, and
        // asName "shots_new" gives "CREATE TABLE shots_new" followed by the untouched column list.
        sql = "CREATE TABLE " + std::string(asName) + sql.substr(head.size());
    }
    // Comes after the renaming because the cut above counts on the plain head; with "IF NOT
    // EXISTS" already inserted it would fall in the middle of the statement.
    return ifNotExists ? addIfNotExists(sql, "CREATE TABLE ") : sql;
}

// Returns copies in creation order, or an empty list for a table without indexes of its own. Those
// that SQLite makes for UNIQUE and PRIMARY KEY are not included, as they come with the table.
std::vector<std::string> indexSqls(std::string_view name, bool ifNotExists) {
    std::vector<std::string> sqls;
    for (const auto& sql : table(name).indexSqls) sqls.push_back(ifNotExists ? addIfNotExists(sql, "CREATE INDEX ") : sql);
    return sqls;
}

// Triggers are listed under the table they maintain, not the one they watch:
// "focus_session_totals" returns three, "focus_samples" none. SQLite drops triggers together with
// the watched table, so a rebuild of focus_samples has to run those of focus_session_totals again.
std::vector<std::string> triggerSqls(std::string_view name, bool ifNotExists) {
    std::vector<std::string> sqls;
    for (const auto& sql : table(name).triggerSqls)
        sqls.push_back(ifNotExists ? addIfNotExists(sql, "CREATE TRIGGER ") : sql);
    return sqls;
}

// Writes no rows and does not set the file's user version, which is left to the caller. SQLite can
// roll back CREATE statements, so when one throws, undoing the surrounding transaction leaves no
// half-made schema.
void create(SQLite::Database& db) {
    debugPrint("Creating new database v" + std::to_string(kVersion));
    // The indexes of the four session tables follow sighting_shots; every other table's indexes
    // follow the table itself.
    const std::vector<std::string> deferredIndexes = {"sessions", "series", "shots", "sighting_shots"};
    for (const auto& def : tables()) {
        // Without the entry's flag the statement is plain, so a table that already exists stops
        // the creation.
        db.exec(createTableSql(def.name, def.ifNotExistsOnCreate));
        const bool deferred = std::find(deferredIndexes.begin(), deferredIndexes.end(), def.name) != deferredIndexes.end();
        // The three other session tables come earlier in the list, so all four exist by now and
        // their five indexes can be made. Moving one of them behind this entry would make its
        // index statement fail.
        if (def.name == "sighting_shots") {
            for (const auto& name : deferredIndexes) {
                for (const auto& sql : indexSqls(name)) db.exec(sql);
            }
        } else if (!deferred) {
            // The name check above keeps the session tables out of this branch, as a second plain
            // CREATE INDEX with the same name would throw.
            for (const auto& sql : indexSqls(def.name, def.indexesIfNotExistsOnCreate)) db.exec(sql);
        }
        // Runs for each table, the session tables included, and after the table itself. The
        // triggers listed under focus_session_totals find focus_samples in place because it stands
        // earlier in the list.
        for (const auto& sql : triggerSqls(def.name)) db.exec(sql);
    }
    debugPrint("Database tables created successfully (including Player 2.0 player_events)");
}

}  // namespace korvex::database::schema
