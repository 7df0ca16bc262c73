/*
 * Keeps the received requests and what they changed in an SQLite database. Commit is the main way
 * in: it writes a request, its form fields and its effects in one transaction under the mutex,
 * then wakes the threads in WaitForRequests. Players are created separately by FindOrCreatePlayer,
 * and the effects of a later request update their rows. The reading methods take the same mutex
 * and copy rows into plain records, so callers hold no database state. Open creates the tables
 * before it hands out a store, which the other methods rely on.
 */
#include "gmdev/detail/Store.h"

#include "gmdev/detail/DashboardSchema.h"
#include "gmdev/detail/Transaction.h"

#include <array>
#include <map>
#include <utility>

namespace gmdev::detail {
namespace {

// Tables that hang on a request refer to it with ON DELETE CASCADE, while players stands alone. IF
// NOT EXISTS keeps the data of an existing file, but also means that a column changed here does
// not reach a table that already exists. AUTOINCREMENT keeps ids of deleted rows from being given
// out again.
constexpr std::array<std::string_view, 6> Schema = {
    R"sql(CREATE TABLE IF NOT EXISTS players(
        player_id INTEGER PRIMARY KEY AUTOINCREMENT,
        game_id INTEGER NOT NULL,
        device_id TEXT NOT NULL,
        advertiser_id TEXT NOT NULL DEFAULT '',
        push_token TEXT NOT NULL DEFAULT '',
        ab_test_id INTEGER NOT NULL DEFAULT 0,
        ab_test_group INTEGER NOT NULL DEFAULT 0,
        reported_ab_test_id INTEGER,
        reported_ab_test_group INTEGER,
        created_ms INTEGER NOT NULL,
        UNIQUE(game_id, device_id)))sql",
    R"sql(CREATE TABLE IF NOT EXISTS requests(
        request_id INTEGER PRIMARY KEY AUTOINCREMENT,
        endpoint TEXT NOT NULL,
        game_id INTEGER NOT NULL,
        player_id INTEGER NOT NULL,
        authenticated INTEGER NOT NULL,
        http_status INTEGER NOT NULL,
        return_code INTEGER,
        fault TEXT NOT NULL,
        content_type TEXT NOT NULL,
        chunked INTEGER NOT NULL,
        expect_continue INTEGER NOT NULL,
        received_ms INTEGER NOT NULL))sql",
    R"sql(CREATE TABLE IF NOT EXISTS request_fields(
        request_id INTEGER NOT NULL REFERENCES requests(request_id) ON DELETE CASCADE,
        position INTEGER NOT NULL,
        name TEXT NOT NULL,
        value TEXT NOT NULL,
        PRIMARY KEY(request_id, position)))sql",
    R"sql(CREATE TABLE IF NOT EXISTS progress(
        progress_id INTEGER PRIMARY KEY AUTOINCREMENT,
        request_id INTEGER NOT NULL REFERENCES requests(request_id) ON DELETE CASCADE,
        game_id INTEGER NOT NULL,
        player_id INTEGER NOT NULL,
        step_name TEXT NOT NULL,
        step_count INTEGER NOT NULL,
        step_duration INTEGER NOT NULL,
        status INTEGER NOT NULL))sql",
    R"sql(CREATE TABLE IF NOT EXISTS session_data(
        entry_id INTEGER PRIMARY KEY AUTOINCREMENT,
        request_id INTEGER NOT NULL REFERENCES requests(request_id) ON DELETE CASCADE,
        game_id INTEGER NOT NULL,
        player_id INTEGER NOT NULL,
        entry_key TEXT NOT NULL,
        duration INTEGER NOT NULL,
        impression_data TEXT NOT NULL))sql",
    R"sql(CREATE TABLE IF NOT EXISTS session_keys(
        confirm_id INTEGER PRIMARY KEY AUTOINCREMENT,
        request_id INTEGER NOT NULL REFERENCES requests(request_id) ON DELETE CASCADE,
        game_id INTEGER NOT NULL,
        entry_key TEXT NOT NULL))sql",
};

// An empty endpoint matches every row: "?1 = '' OR endpoint = ?1".
constexpr std::string_view SelectRequests =
    "SELECT request_id, endpoint, game_id, player_id, authenticated, http_status, return_code, fault, "
    "content_type, chunked, expect_continue, received_ms FROM requests "
    "WHERE ?1 = '' OR endpoint = ?1 ORDER BY request_id";
// Uses the same endpoint filter as SelectRequests, so Requests can match the two results by id.
// Ordering by position restores the order in which the fields were stored.
constexpr std::string_view SelectRequestFields =
    "SELECT f.request_id, f.name, f.value FROM request_fields f JOIN requests r ON r.request_id = f.request_id "
    "WHERE ?1 = '' OR r.endpoint = ?1 ORDER BY f.request_id, f.position";

} // namespace

Store::Store(std::unique_ptr<Database> db) : _db(std::move(db)) {}

// Opens the database and creates the tables; a failure in either step gives an error instead of a
// half-ready store.
Result<std::unique_ptr<Store>> Store::Open(const std::filesystem::path& file) {
    auto db = Database::Open(file);
    if (!db) {
        return Result<std::unique_ptr<Store>>::Fail(db.Error());
    }
    auto store = std::make_unique<Store>(std::move(db).Value());
    if (!store->CreateTables()) {
        // The message is read through the store, because `db` has been moved from by now.
        return Result<std::unique_ptr<Store>>::Fail("cannot create tables in " + file.string() + ": " +
                                                    store->_db->LastError());
    }
    return Result<std::unique_ptr<Store>>::Ok(std::move(store));
}

// Runs the schema statements in order and stops at the first failure; the dashboard's schema comes
// last, after the tables above exist.
bool Store::CreateTables() {
    const std::lock_guard lock(_mutex);
    for (std::string_view statement : Schema) {
        if (!_db->Execute(statement)) {
            return false;
        }
    }
    return DashboardSchema::Ensure(*_db);
}

// Gives a device one player per game, using UNIQUE(game_id, device_id). A known device keeps its
// id and its first created_ms; the same device in another game gets a player of its own.
Result<std::int64_t> Store::FindOrCreatePlayer(std::int64_t gameId, std::string_view deviceId, std::int64_t nowMs) {
    const std::lock_guard lock(_mutex);
    Statement insert =
        _db->Prepare("INSERT OR IGNORE INTO players(game_id, device_id, created_ms) VALUES(?1, ?2, ?3)");
    if (!insert.IsValid() || !insert.Bind(1, gameId).Bind(2, deviceId).Bind(3, nowMs).Run()) {
        return Result<std::int64_t>::Fail(_db->LastError());
    }
    // The id is looked up instead of taken from the last insert, because an ignored insert adds no
    // row and leaves that value pointing at an older one.
    Statement select = _db->Prepare("SELECT player_id FROM players WHERE game_id = ?1 AND device_id = ?2");
    if (!select.IsValid() || select.Bind(1, gameId).Bind(2, deviceId).Step() != Statement::StepResult::Row) {
        return Result<std::int64_t>::Fail(_db->LastError());
    }
    return Result<std::int64_t>::Ok(select.Int64(0));
}

// Both ids must match, so a player of another game is not found. A database error is a failed
// Result, distinct from a successful false.
Result<bool> Store::HasPlayer(std::int64_t gameId, std::int64_t playerId) {
    const std::lock_guard lock(_mutex);
    Statement select = _db->Prepare("SELECT 1 FROM players WHERE game_id = ?1 AND player_id = ?2");
    if (!select.IsValid()) {
        return Result<bool>::Fail(_db->LastError());
    }
    const Statement::StepResult step = select.Bind(1, gameId).Bind(2, playerId).Step();
    if (step == Statement::StepResult::Error) {
        return Result<bool>::Fail(_db->LastError());
    }
    return Result<bool>::Ok(step == Statement::StepResult::Row);
}

// Stores a request with its fields and effects and returns the new id; request.id is not used. On
// failure the method returns before transaction.Commit() succeeds, and no waiter is woken.
Result<std::int64_t> Store::Commit(const ReceivedRequest& request, const RequestEffects& effects) {
    std::int64_t requestId = 0;
    {
        const std::lock_guard lock(_mutex);
        // Declared after the lock, so on each return it is destroyed before the mutex is released
        // and no other thread gets in while it is open.
        Transaction transaction(*_db);
        Statement insert = _db->Prepare(
            "INSERT INTO requests(endpoint, game_id, player_id, authenticated, http_status, return_code, fault, "
            "content_type, chunked, expect_continue, received_ms) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
        if (!transaction.IsOpen() || !insert.IsValid()) {
            return Result<std::int64_t>::Fail(_db->LastError());
        }
        // The numbers follow the column list of the statement. An empty returnCode is bound as
        // NULL, which Requests turns back into an empty optional, and the fault is stored by name
        // so that ParseFaultKind can read it.
        insert.Bind(1, request.endpoint)
            .Bind(2, request.gameId)
            .Bind(3, request.playerId)
            .Bind(4, std::int64_t{request.authenticated ? 1 : 0})
            .Bind(5, std::int64_t{request.httpStatus})
            .Bind(6, request.returnCode)
            .Bind(7, FaultKindName(request.fault))
            .Bind(8, request.contentType)
            .Bind(9, std::int64_t{request.chunked ? 1 : 0})
            .Bind(10, std::int64_t{request.expectContinue ? 1 : 0})
            .Bind(11, request.receivedAtMs);
        if (!insert.Run()) {
            return Result<std::int64_t>::Fail(_db->LastError());
        }
        // Must be read before the field rows go in, because each of those inserts replaces the
        // last insert id.
        requestId = _db->LastInsertId();
        Statement field =
            _db->Prepare("INSERT INTO request_fields(request_id, position, name, value) VALUES(?1, ?2, ?3, ?4)");
        if (!field.IsValid()) {
            return Result<std::int64_t>::Fail(_db->LastError());
        }
        // Counts from 0 within the request. It records the order of the fields and keeps the
        // primary key (request_id, position) unique even when a name is repeated.
        std::int64_t position = 0;
        for (const FormField& formField : request.fields) {
            field.Bind(1, requestId).Bind(2, position++).Bind(3, formField.name).Bind(4, formField.value);
            if (!field.Run()) {
                return Result<std::int64_t>::Fail(_db->LastError());
            }
            // SQLite refuses new bindings on a statement that has been stepped and not reset, so
            // the next field depends on this call.
            field.Reset();
        }
        // The transaction is committed only if all effects were written. The error text in the
        // return below is built before the transaction object is destroyed.
        if (!ApplyEffects(requestId, request, effects) || !transaction.Commit()) {
            return Result<std::int64_t>::Fail(_db->LastError());
        }
    }
    // Done after the commit and outside the lock, so a woken waiter can take the mutex at once and
    // count the new row.
    _requestStored.notify_all();
    return Result<std::int64_t>::Ok(requestId);
}

// Writes the effects of one request and stops with false at the first failure. The caller must
// hold the mutex and have a transaction open, as Commit does, since earlier effects may already be
// written by then. A statement that did not prepare needs no check of its own, because Run fails
// on it.
bool Store::ApplyEffects(std::int64_t requestId, const ReceivedRequest& request, const RequestEffects& effects) {
    if (!effects.progress.empty()) {
        Statement insert = _db->Prepare(
            "INSERT INTO progress(request_id, game_id, player_id, step_name, step_count, step_duration, status) "
            "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        for (const ProgressRecord& record : effects.progress) {
            // The ids come from the request being stored, so whatever ids the record itself
            // carries are ignored.
            insert.Bind(1, requestId)
                .Bind(2, request.gameId)
                .Bind(3, request.playerId)
                .Bind(4, record.stepName)
                .Bind(5, std::int64_t{record.stepCount})
                .Bind(6, std::int64_t{record.stepDuration})
                .Bind(7, std::int64_t{record.status});
            if (!insert.Run()) {
                return false;
            }
            insert.Reset();
        }
    }
    if (!effects.sessionData.empty()) {
        Statement insert = _db->Prepare(
            "INSERT INTO session_data(request_id, game_id, player_id, entry_key, duration, impression_data) "
            "VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
        for (const SessionDataRecord& record : effects.sessionData) {
            insert.Bind(1, requestId)
                .Bind(2, request.gameId)
                .Bind(3, request.playerId)
                .Bind(4, record.key)
                .Bind(5, std::int64_t{record.duration})
                .Bind(6, record.impressionData);
            if (!insert.Run()) {
                return false;
            }
            insert.Reset();
        }
    }
    // A key is stored without looking for a matching session entry, and repeats are kept.
    // SessionData makes the match when it reads.
    if (!effects.confirmedKeys.empty()) {
        Statement insert = _db->Prepare("INSERT INTO session_keys(request_id, game_id, entry_key) VALUES(?1, ?2, ?3)");
        for (const std::string& key : effects.confirmedKeys) {
            insert.Bind(1, requestId).Bind(2, request.gameId).Bind(3, key);
            if (!insert.Run()) {
                return false;
            }
            insert.Reset();
        }
    }
    // An empty optional leaves the column alone, whereas one that holds an empty text overwrites
    // it. An update that matches no player still counts as success.
    if (effects.advertiserId) {
        Statement update = _db->Prepare("UPDATE players SET advertiser_id = ?1 WHERE player_id = ?2");
        if (!update.Bind(1, *effects.advertiserId).Bind(2, request.playerId).Run()) {
            return false;
        }
    }
    if (effects.pushToken) {
        Statement update = _db->Prepare("UPDATE players SET push_token = ?1 WHERE player_id = ?2");
        if (!update.Bind(1, *effects.pushToken).Bind(2, request.playerId).Run()) {
            return false;
        }
    }
    // The pair is (test id, group). What the server answered and what the client reported go to
    // separate columns, so neither overwrites the other.
    if (effects.assignment) {
        Statement update = _db->Prepare("UPDATE players SET ab_test_id = ?1, ab_test_group = ?2 WHERE player_id = ?3");
        if (!update.Bind(1, std::int64_t{effects.assignment->first})
                 .Bind(2, std::int64_t{effects.assignment->second})
                 .Bind(3, request.playerId)
                 .Run()) {
            return false;
        }
    }
    if (effects.reportedAbTest) {
        Statement update = _db->Prepare(
            "UPDATE players SET reported_ab_test_id = ?1, reported_ab_test_group = ?2 WHERE player_id = ?3");
        if (!update.Bind(1, std::int64_t{effects.reportedAbTest->first})
                 .Bind(2, std::int64_t{effects.reportedAbTest->second})
                 .Bind(3, request.playerId)
                 .Run()) {
            return false;
        }
    }
    return true;
}

// Reads the requests first and then attaches their fields from a second query. Both run under one
// lock, so no commit through this store can fall between them.
std::vector<ReceivedRequest> Store::Requests(std::string_view endpoint) const {
    const std::lock_guard lock(_mutex);
    std::vector<ReceivedRequest> requests;
    // Maps a request id to its place in the vector, since ids need not be consecutive: ids 5 and 9
    // map to 0 and 1. Indexes stay valid when the vector grows, which pointers would not.
    std::map<std::int64_t, std::size_t> indexById;
    Statement select = _db->Prepare(SelectRequests);
    select.Bind(1, endpoint);
    while (select.Step() == Statement::StepResult::Row) {
        ReceivedRequest request;
        request.id = select.Int64(0);
        request.endpoint = select.Text(1);
        request.gameId = select.Int64(2);
        request.playerId = select.Int64(3);
        request.authenticated = select.Int(4) != 0;
        request.httpStatus = select.Int(5);
        request.returnCode = select.OptionalInt(6);
        // A stored name that ParseFaultKind does not know is read as no fault.
        request.fault = ParseFaultKind(select.Text(7)).value_or(FaultKind::None);
        request.contentType = select.Text(8);
        request.chunked = select.Int(9) != 0;
        request.expectContinue = select.Int(10) != 0;
        request.receivedAtMs = select.Int64(11);
        // Runs before the push_back, while size() is still the index this request is about to get.
        indexById.emplace(request.id, requests.size());
        requests.push_back(std::move(request));
    }
    Statement fields = _db->Prepare(SelectRequestFields);
    fields.Bind(1, endpoint);
    while (fields.Step() == Statement::StepResult::Row) {
        if (const auto it = indexById.find(fields.Int64(0)); it != indexById.end()) {
            requests[it->second].fields.push_back({fields.Text(1), fields.Text(2)});
        }
    }
    return requests;
}

std::vector<PlayerRecord> Store::Players() const {
    const std::lock_guard lock(_mutex);
    std::vector<PlayerRecord> players;
    Statement select = _db->Prepare(
        "SELECT player_id, game_id, device_id, advertiser_id, push_token, ab_test_id, ab_test_group, "
        "reported_ab_test_id, reported_ab_test_group, created_ms FROM players ORDER BY player_id");
    // Done and Error both end the loop, so a failed query gives an empty or shorter list, not an
    // error. The other list readers work the same way.
    while (select.Step() == Statement::StepResult::Row) {
        PlayerRecord player;
        player.playerId = select.Int64(0);
        player.gameId = select.Int64(1);
        player.deviceId = select.Text(2);
        player.advertiserId = select.Text(3);
        player.pushToken = select.Text(4);
        player.abTestId = select.Int(5);
        player.abTestGroup = select.Int(6);
        // These two columns have no default, so they stay NULL until a client reports its test,
        // while the assigned ones start at 0.
        player.reportedAbTestId = select.OptionalInt(7);
        player.reportedAbTestGroup = select.OptionalInt(8);
        player.createdAtMs = select.Int64(9);
        players.push_back(std::move(player));
    }
    return players;
}

std::vector<ProgressRecord> Store::Progress() const {
    const std::lock_guard lock(_mutex);
    std::vector<ProgressRecord> records;
    Statement select = _db->Prepare(
        "SELECT request_id, game_id, player_id, step_name, step_count, step_duration, status FROM progress "
        "ORDER BY progress_id");
    while (select.Step() == Statement::StepResult::Row) {
        // The values are matched by position, so the column order in the query and the member
        // order of ProgressRecord must change together.
        records.push_back({select.Int64(0), select.Int64(1), select.Int64(2), select.Text(3), select.Int(4),
                           select.Int(5), select.Int(6)});
    }
    return records;
}

std::vector<SessionDataRecord> Store::SessionData() const {
    const std::lock_guard lock(_mutex);
    std::vector<SessionDataRecord> records;
    // Whether an entry is confirmed is worked out at read time, so the confirmation may be stored
    // before or after the entry. It goes by game and key, not by player: a key confirmed in game 7
    // marks all entries with that key in game 7 and none in game 8.
    Statement select = _db->Prepare(
        "SELECT d.request_id, d.game_id, d.player_id, d.entry_key, d.duration, d.impression_data, "
        "EXISTS(SELECT 1 FROM session_keys k WHERE k.game_id = d.game_id AND k.entry_key = d.entry_key) "
        "FROM session_data d ORDER BY d.entry_id");
    while (select.Step() == Statement::StepResult::Row) {
        records.push_back({select.Int64(0), select.Int64(1), select.Int64(2), select.Text(3), select.Int(4),
                           select.Text(5), select.Int(6) != 0});
    }
    return records;
}

// Lists the keys in the order they were confirmed; a key confirmed twice appears twice.
std::vector<std::string> Store::ConfirmedKeys() const {
    const std::lock_guard lock(_mutex);
    std::vector<std::string> keys;
    Statement select = _db->Prepare("SELECT entry_key FROM session_keys ORDER BY confirm_id");
    while (select.Step() == Statement::StepResult::Row) {
        keys.push_back(select.Text(0));
    }
    return keys;
}

// Takes no lock, so the caller must hold the mutex, as WaitForRequests does. Locking here would
// make that thread wait for itself. A failed query counts as 0.
std::size_t Store::CountRequests(std::string_view endpoint) const {
    Statement count = _db->Prepare("SELECT COUNT(*) FROM requests WHERE ?1 = '' OR endpoint = ?1");
    if (count.Bind(1, endpoint).Step() != Statement::StepResult::Row) {
        return 0;
    }
    return static_cast<std::size_t>(count.Int64(0));
}

bool Store::WaitForRequests(std::string_view endpoint, std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(_mutex);
    // The condition is tested before sleeping, so a count already reached returns at once, and a
    // count of 0 succeeds immediately. With 2 stored and 3 wanted, the wait gives up the mutex so
    // that Commit can add the third. The total includes requests stored before the call, and a
    // timeout returns the result of one last test.
    return _requestStored.wait_for(lock, timeout, [&] { return CountRequests(endpoint) >= count; });
}

bool Store::ClearRecords() {
    const std::lock_guard lock(_mutex);
    // Only requests are deleted by name. Their fields, progress, session data and keys go through
    // ON DELETE CASCADE, which SQLite applies only while foreign keys are enabled on the
    // connection. Players keep their rows and ids.
    return _db->Execute("DELETE FROM requests");
}

} // namespace gmdev::detail
