#include "gmdev/detail/DashboardSchema.h"

#include "gmdev/detail/Database.h"

#include <array>
#include <string_view>

namespace gmdev::detail {
namespace {

constexpr std::array<std::string_view, 14> Schema = {
    "CREATE INDEX IF NOT EXISTS requests_by_game ON requests(game_id, endpoint, received_ms)",
    "CREATE INDEX IF NOT EXISTS requests_by_player ON requests(player_id, received_ms)",
    "CREATE INDEX IF NOT EXISTS players_by_game ON players(game_id, ab_test_id, ab_test_group)",
    "CREATE INDEX IF NOT EXISTS players_by_first_day ON players(game_id, created_ms)",
    "CREATE INDEX IF NOT EXISTS progress_by_step ON progress(game_id, step_name, player_id)",
    R"sql(CREATE TABLE IF NOT EXISTS step_totals(
        game_id INTEGER NOT NULL,
        step_name TEXT NOT NULL,
        players INTEGER NOT NULL,
        attempts INTEGER NOT NULL,
        wins INTEGER NOT NULL,
        PRIMARY KEY(game_id, step_name)) WITHOUT ROWID)sql",
    R"sql(CREATE TABLE IF NOT EXISTS step_players(
        game_id INTEGER NOT NULL,
        step_name TEXT NOT NULL,
        player_id INTEGER NOT NULL,
        ab_test_id INTEGER NOT NULL,
        ab_test_group INTEGER NOT NULL,
        PRIMARY KEY(game_id, step_name, player_id)) WITHOUT ROWID)sql",
    R"sql(CREATE TABLE IF NOT EXISTS step_groups(
        game_id INTEGER NOT NULL,
        ab_test_id INTEGER NOT NULL,
        ab_test_group INTEGER NOT NULL,
        step_name TEXT NOT NULL,
        players INTEGER NOT NULL,
        PRIMARY KEY(game_id, ab_test_id, ab_test_group, step_name)) WITHOUT ROWID)sql",
    R"sql(CREATE TABLE IF NOT EXISTS step_durations(
        game_id INTEGER NOT NULL,
        step_name TEXT NOT NULL,
        seconds REAL NOT NULL,
        attempts INTEGER NOT NULL,
        PRIMARY KEY(game_id, step_name, seconds)) WITHOUT ROWID)sql",
    // A pending entry is sent again until delivered: it counts once, on the day of the
    // request that brought it first, and goes with that request.
    R"sql(CREATE TABLE IF NOT EXISTS session_entries(
        game_id INTEGER NOT NULL,
        entry_key TEXT NOT NULL,
        request_id INTEGER NOT NULL REFERENCES requests(request_id) ON DELETE CASCADE,
        day INTEGER NOT NULL,
        duration INTEGER NOT NULL,
        PRIMARY KEY(game_id, entry_key)) WITHOUT ROWID)sql",
    "CREATE INDEX IF NOT EXISTS session_entries_by_day ON session_entries(game_id, day, duration)",
    "CREATE INDEX IF NOT EXISTS session_entries_by_request ON session_entries(request_id)",
    // The legacy scheme: one answered "updateSession" request per stretch of play.
    R"sql(CREATE TABLE IF NOT EXISTS legacy_sessions(
        request_id INTEGER PRIMARY KEY REFERENCES requests(request_id) ON DELETE CASCADE,
        game_id INTEGER NOT NULL,
        day INTEGER NOT NULL,
        duration INTEGER NOT NULL))sql",
    "CREATE INDEX IF NOT EXISTS legacy_sessions_by_day ON legacy_sessions(game_id, day, duration)",
};

constexpr std::array<std::string_view, 6> Triggers = {
    // Totals first: the new step_players row counts itself into them.
    R"sql(CREATE TRIGGER IF NOT EXISTS progress_added AFTER INSERT ON progress BEGIN
        INSERT INTO step_totals(game_id, step_name, players, attempts, wins)
            VALUES(new.game_id, new.step_name, 0, new.step_count,
                   CASE WHEN new.status = 1 THEN new.step_count ELSE 0 END)
            ON CONFLICT(game_id, step_name) DO UPDATE SET attempts = attempts + excluded.attempts,
                                                          wins = wins + excluded.wins;
        INSERT INTO step_durations(game_id, step_name, seconds, attempts)
            SELECT new.game_id, new.step_name, CAST(new.step_duration AS REAL) / new.step_count, new.step_count
            WHERE new.step_count > 0
            ON CONFLICT(game_id, step_name, seconds) DO UPDATE SET attempts = attempts + excluded.attempts;
        INSERT OR IGNORE INTO step_players(game_id, step_name, player_id, ab_test_id, ab_test_group)
            SELECT new.game_id, new.step_name, new.player_id, COALESCE(pl.ab_test_id, 0), COALESCE(pl.ab_test_group, 0)
            FROM (SELECT 1) LEFT JOIN players pl ON pl.player_id = new.player_id;
    END)sql",
    R"sql(CREATE TRIGGER IF NOT EXISTS progress_removed AFTER DELETE ON progress BEGIN
        UPDATE step_totals SET attempts = attempts - old.step_count,
                               wins = wins - CASE WHEN old.status = 1 THEN old.step_count ELSE 0 END
            WHERE game_id = old.game_id AND step_name = old.step_name;
        UPDATE step_durations SET attempts = attempts - old.step_count
            WHERE game_id = old.game_id AND step_name = old.step_name AND old.step_count > 0
              AND seconds = CAST(old.step_duration AS REAL) / old.step_count;
        DELETE FROM step_durations WHERE game_id = old.game_id AND step_name = old.step_name AND attempts <= 0;
        DELETE FROM step_players WHERE game_id = old.game_id AND step_name = old.step_name AND player_id = old.player_id
            AND NOT EXISTS(SELECT 1 FROM progress p WHERE p.game_id = old.game_id AND p.step_name = old.step_name
                           AND p.player_id = old.player_id);
    END)sql",
    R"sql(CREATE TRIGGER IF NOT EXISTS step_player_added AFTER INSERT ON step_players BEGIN
        UPDATE step_totals SET players = players + 1 WHERE game_id = new.game_id AND step_name = new.step_name;
        INSERT INTO step_groups(game_id, ab_test_id, ab_test_group, step_name, players)
            VALUES(new.game_id, new.ab_test_id, new.ab_test_group, new.step_name, 1)
            ON CONFLICT(game_id, ab_test_id, ab_test_group, step_name) DO UPDATE SET players = players + 1;
    END)sql",
    R"sql(CREATE TRIGGER IF NOT EXISTS step_player_removed AFTER DELETE ON step_players BEGIN
        UPDATE step_totals SET players = players - 1 WHERE game_id = old.game_id AND step_name = old.step_name;
        DELETE FROM step_totals WHERE game_id = old.game_id AND step_name = old.step_name AND players <= 0;
        UPDATE step_groups SET players = players - 1
            WHERE game_id = old.game_id AND ab_test_id = old.ab_test_id AND ab_test_group = old.ab_test_group
              AND step_name = old.step_name;
        DELETE FROM step_groups
            WHERE game_id = old.game_id AND ab_test_id = old.ab_test_id AND ab_test_group = old.ab_test_group
              AND step_name = old.step_name AND players <= 0;
    END)sql",
    R"sql(CREATE TRIGGER IF NOT EXISTS session_entry_added AFTER INSERT ON session_data BEGIN
        INSERT OR IGNORE INTO session_entries(game_id, entry_key, request_id, day, duration)
            SELECT new.game_id, new.entry_key, new.request_id, r.received_ms / 86400000, new.duration
            FROM requests r WHERE r.request_id = new.request_id;
    END)sql",
    R"sql(CREATE TRIGGER IF NOT EXISTS legacy_session_added AFTER INSERT ON request_fields
        WHEN new.name = 'duration' BEGIN
        INSERT OR IGNORE INTO legacy_sessions(request_id, game_id, day, duration)
            SELECT r.request_id, r.game_id, r.received_ms / 86400000, CAST(new.value AS INTEGER)
            FROM requests r WHERE r.request_id = new.request_id AND r.endpoint = 'updateSession' AND r.return_code = 0;
    END)sql",
};

// Running totals for records stored before the totals existed. step_players comes last:
// its trigger counts the players into step_totals and step_groups.
constexpr std::array<std::string_view, 5> Backfill = {
    R"sql(INSERT INTO step_totals(game_id, step_name, players, attempts, wins)
        SELECT game_id, step_name, 0, SUM(step_count), SUM(CASE WHEN status = 1 THEN step_count ELSE 0 END)
        FROM progress GROUP BY game_id, step_name)sql",
    R"sql(INSERT INTO step_durations(game_id, step_name, seconds, attempts)
        SELECT game_id, step_name, CAST(step_duration AS REAL) / step_count, SUM(step_count)
        FROM progress WHERE step_count > 0 GROUP BY 1, 2, 3)sql",
    R"sql(INSERT OR IGNORE INTO step_players(game_id, step_name, player_id, ab_test_id, ab_test_group)
        SELECT DISTINCT p.game_id, p.step_name, p.player_id, COALESCE(pl.ab_test_id, 0), COALESCE(pl.ab_test_group, 0)
        FROM progress p LEFT JOIN players pl ON pl.player_id = p.player_id)sql",
    R"sql(INSERT OR IGNORE INTO session_entries(game_id, entry_key, request_id, day, duration)
        SELECT s.game_id, s.entry_key, s.request_id, r.received_ms / 86400000, s.duration
        FROM session_data s JOIN requests r ON r.request_id = s.request_id ORDER BY s.entry_id)sql",
    R"sql(INSERT OR IGNORE INTO legacy_sessions(request_id, game_id, day, duration)
        SELECT r.request_id, r.game_id, r.received_ms / 86400000, CAST(f.value AS INTEGER)
        FROM requests r JOIN request_fields f ON f.request_id = r.request_id AND f.name = 'duration'
        WHERE r.endpoint = 'updateSession' AND r.return_code = 0 ORDER BY f.position)sql",
};

} // namespace

bool DashboardSchema::Ensure(const Database& db) {
    bool fresh = false;
    {
        Statement existing = db.Prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'step_totals'");
        if (!existing.IsValid()) {
            return false;
        }
        fresh = existing.Step() == Statement::StepResult::Done;
    }
    if (!db.Execute("BEGIN IMMEDIATE")) {
        return false;
    }
    bool ok = true;
    for (std::string_view statement : Schema) {
        ok = ok && db.Execute(statement);
    }
    for (std::string_view statement : Triggers) {
        ok = ok && db.Execute(statement);
    }
    if (fresh) {
        for (std::string_view statement : Backfill) {
            ok = ok && db.Execute(statement);
        }
    }
    return db.Execute(ok ? "COMMIT" : "ROLLBACK") && ok;
}

} // namespace gmdev::detail
