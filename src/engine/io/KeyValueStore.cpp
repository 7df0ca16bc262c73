/*
 * Keeps typed settings in a SQLite file and mirrors them in a hash map that answers the reads.
 * Open checks the folder and file, then lets Impl::Connect identify the database, switch it to
 * WAL, create the schema if it is new, and load the rows into the cache. A failure marked as
 * damage makes Open move the file aside, try the last-good copy and connect once more; other
 * failures leave the file alone. Writes go to the database first and reach the cache only on
 * success, so the order of those two steps matters. A rollback reloads the cache, because the map
 * itself has no undo.
 */
#include "engine/io/KeyValueStore.h"

#include <chrono>
#include <functional>
#include <limits>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <variant>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/io/IoLog.h"

namespace engine {
namespace {

// "QKVS": marks a database as one of ours, so a foreign SQLite file at the
// store's path is recognised rather than written into.
constexpr std::int32_t kApplicationId = 0x514B5653;
// How long SQLite keeps retrying a locked database, 2000 ms here, before a call gives up with a
// busy error.
constexpr int kBusyTimeoutMs = 2000;

// One transaction creates the table and sets both ids, so a process killed halfway leaves a file
// that still counts as fresh. The value column has no declared type, so SQLite converts nothing on
// storing: a float 1.0 stays REAL, which LoadRow insists on.
constexpr const char* kCreateSchema =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID;"
    "PRAGMA application_id = 1363891795;"
    "PRAGMA user_version = 1;"
    "COMMIT;";
static_assert(kApplicationId == 1363891795);

// Store binds ?1 to the key, ?2 to the type code and ?3 to the value. A conflict replaces type and
// value together, so a key can change its type.
constexpr const char* kUpsertSql =
    "INSERT INTO entries (key, type, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kDeleteSql = "DELETE FROM entries WHERE key = ?1";
constexpr const char* kDeleteAllSql = "DELETE FROM entries";
constexpr const char* kSelectAllSql = "SELECT key, type, value FROM entries";

// Deleters that tie SQLite handles to unique_ptr, so the early returns in this file still close
// connections and finalize statements.
struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using DbPtr = std::unique_ptr<sqlite3, DbCloser>;
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// Cached value; the alternative index is KeyValueType minus one.
using Value = std::variant<std::int32_t, float, std::string, std::int64_t>;

// Depends on the order of the alternatives in Value: index 0 (int32) gives 1, Int, and index 3
// (int64) gives 4, Long. These codes are stored in the file, so reordering the variant would
// mislabel entries.
KeyValueType TypeOfValue(const Value& value) {
  return static_cast<KeyValueType>(value.index() + 1U);
}

const char* TypeName(KeyValueType type) {
  switch (type) {
    case KeyValueType::Int:
      return "int";
    case KeyValueType::Float:
      return "float";
    case KeyValueType::String:
      return "string";
    case KeyValueType::Long:
      return "long";
  }
  return "unknown";
}

// The is_transparent tag, together with std::equal_to<>, lets the cache be searched by string_view
// without building a std::string for each lookup.
struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept {
    return std::hash<std::string_view>{}(text);
  }
};

// Extended codes carry the primary code in the low byte: SQLITE_CORRUPT_INDEX is 779, and 779 &
// 0xFF is 11, SQLITE_CORRUPT. Without the mask such variants would not count as damage.
bool IsDamageCode(int rc) {
  const int primary = rc & 0xFF;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string Quote(const std::filesystem::path& path) {
  // Appended, not "'" + text: GCC 12 sees a false overlap in the insert that operator+ makes.
  std::string quoted(1, '\'');
  quoted.append(path.string()).push_back('\'');
  return quoted;
}

// Why an open attempt failed: damage means the file should be moved aside and
// replaced; anything else (permissions, locks, full disk) leaves it alone.
struct OpenFailure {
  bool damaged = false;
  std::string reason;
};

std::int64_t UnixSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Why path cannot be written, or nullopt when it can. Besides the process's access rights, a
// file or folder without any write permission bit counts as read-only, so a save file made
// read-only is refused even for a user whose rights would override its mode.
std::optional<std::string> NotWritable(const std::filesystem::path& path, const char* what) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    // A missing path is no obstacle, since SQLite will create the file. Other stat errors are
    // reported as a reason not to go on.
    return errno == ENOENT ? std::nullopt
                           : std::optional<std::string>(std::string(what) + " " + Quote(path) +
                                                        " cannot be examined: " + std::strerror(errno));
  }
  if (::access(path.c_str(), W_OK) != 0) {
    return std::string(what) + " " + Quote(path) + " is not writable: " + std::strerror(errno);
  }
  // Mode 0444 has none of the three write bits and is refused here even if access() allowed it;
  // 0644 keeps the owner's bit and passes.
  if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    return std::string(what) + " " + Quote(path) + " is not writable: it has no write permission";
  }
  return std::nullopt;
}

// An opened connection, or a null db with the reason in error.
struct DbHandle {
  DbPtr db;
  std::string error;
};

// Opens a plain connection to path (no schema checks), for copies.
DbHandle OpenPlain(const std::filesystem::path& path, int flags) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  // SQLite can hand out a handle even when opening fails, and it must still be closed, so it is
  // owned before rc is looked at. The message belongs to that handle and is copied out before the
  // reset.
  DbHandle handle{DbPtr(raw), {}};
  if (rc != SQLITE_OK) {
    handle.error = raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    handle.db.reset();
  }
  return handle;
}

// Returns the first column of the first row, or an empty string on failure. Callers that compare
// the result with an expected text therefore treat a failed query as a mismatch.
std::string FirstText(sqlite3* db, const char* sql) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) return {};
  StmtPtr stmt(raw);
  if (sqlite3_step(stmt.get()) != SQLITE_ROW) return {};
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
  return text != nullptr ? text : "";
}

// Copies every page of from's main database into to's with the backup API.
std::optional<std::string> CopyPages(sqlite3* from, sqlite3* to) {
  // Backup errors are recorded on the destination connection, which is why the messages come from
  // to.
  sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
  if (backup == nullptr) return std::string(sqlite3_errmsg(to));
  // The -1 asks for all remaining pages in a single step, so anything but SQLITE_DONE means the
  // copy is incomplete.
  const int stepped = sqlite3_backup_step(backup, -1);
  // Runs before either result is checked, because it releases the backup object even after a
  // failed step. It can return SQLITE_OK after a busy or locked step, so stepped is tested
  // separately.
  const int finished = sqlite3_backup_finish(backup);
  if (stepped != SQLITE_DONE) return std::string(sqlite3_errstr(stepped));
  if (finished != SQLITE_OK) return std::string(sqlite3_errmsg(to));
  return std::nullopt;
}

// A healthy copy of one of our stores: it opens, passes the integrity check and carries our id.
bool IsHealthyCopy(sqlite3* db) {
  // The id test also turns down an intact but empty database, whose application id is 0.
  return FirstText(db, "PRAGMA quick_check") == "ok" &&
         FirstText(db, "PRAGMA application_id") == std::to_string(kApplicationId);
}

}  // namespace

// The open connection with its prepared statements, the cache and the facts about how the store
// was opened. An instance is handed out by TryOpen only after Connect has succeeded.
struct KeyValueStore::Impl {
  std::filesystem::path path;
  bool inMemory = false;
  // Open fills in this and restored after the second attempt, since the Impl of the failed first
  // attempt no longer exists.
  std::optional<std::filesystem::path> movedAside;
  bool restored = false;
  bool inTransaction = false;
  // Declared before the statements so that it is destroyed after them: they are finalized while
  // their connection is still open.
  DbPtr db;
  StmtPtr upsert;
  StmtPtr erase;
  StmtPtr eraseAll;
  // Holds the loaded rows plus the successful writes since, including those of a transaction still
  // open.
  std::unordered_map<std::string, Value, StringHash, std::equal_to<>> cache;

  std::string DbError() const { return sqlite3_errmsg(db.get()); }

  // Call it straight after the failing SQLite call, because a later call on the same connection
  // can replace the message it reads.
  OpenFailure Fail(int rc, std::string_view what) const {
    return OpenFailure{IsDamageCode(rc), std::string(what) + ": " + DbError()};
  }

  // Runs sql and returns the first column of its first row as text.
  std::optional<OpenFailure> QueryText(const char* sql, std::string& out) const {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db.get(), sql, -1, &raw, nullptr);
    StmtPtr stmt(raw);
    if (rc != SQLITE_OK) {
      return Fail(rc, "cannot read it");
    }
    rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
      out = text != nullptr ? text : "";
      return std::nullopt;
    }
    if (rc == SQLITE_DONE) {
      out.clear();
      return std::nullopt;
    }
    return Fail(rc, "cannot read it");
  }

  // Compiles a statement that is kept for reuse, as the persistent flag tells SQLite. A plain
  // SQLITE_ERROR counts as damage here, so a file with our id but no entries table is moved aside
  // by Open.
  std::optional<OpenFailure> Prepare(const char* sql, StmtPtr& out) const {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v3(db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    out.reset(raw);
    if (rc != SQLITE_OK) {
      // A missing table or column means the file holds some other schema.
      return OpenFailure{IsDamageCode(rc) || (rc & 0xFF) == SQLITE_ERROR,
                         std::string("unexpected schema: ") + DbError()};
    }
    return std::nullopt;
  }

  // Runs the opening steps in a fixed order: open, identify, set the journal, create the schema,
  // prepare, load. The first failure ends it, and TryOpen then drops the half-open Impl.
  std::optional<OpenFailure> Connect() {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    // Takes ownership before the check, so a handle returned along with an error is closed too.
    db.reset(raw);
    if (rc != SQLITE_OK) {
      return OpenFailure{false, std::string("cannot open: ") +
                                    (raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc))};
    }
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    // SQLite may fall back to read-only access and still report success when the system denies
    // writing, so the mode is asked for explicitly.
    if (sqlite3_db_readonly(db.get(), "main") == 1) {
      return OpenFailure{false, "the file is read-only: progress could not be saved"};
    }

    // Identify the file before changing anything in it: switching to WAL
    // rewrites the header, which must never happen to a foreign file.
    std::string appId;
    std::string tableCount;
    std::string text;
    // Opening does not read the file yet. A file that is no database shows itself in these first
    // queries, as SQLITE_NOTADB, which Fail marks as damage.
    if (auto failure = QueryText("PRAGMA application_id", appId)) {
      return failure;
    }
    if (auto failure = QueryText("SELECT count(*) FROM sqlite_schema", tableCount)) {
      return failure;
    }
    if (auto failure = QueryText("PRAGMA quick_check", text)) {
      return failure;
    }
    if (text != "ok") {
      return OpenFailure{true, "integrity check failed: " + text};
    }
    // Both conditions are needed. A foreign database often has id 0 as well, but with tables in
    // it: it is not fresh, "0" differs from our id, and it is reported as not a key-value store.
    const bool fresh = appId == "0" && tableCount == "0";
    if (!fresh && appId != std::to_string(kApplicationId)) {
      return OpenFailure{true, "not a key-value store (application id " + appId + ")"};
    }

    if (inMemory) {
      // Nothing to journal or sync: the database is gone when the store closes.
    } else if (auto failure = QueryText("PRAGMA journal_mode=WAL", text)) {
      return failure;
    } else if (text != "wal") {
      return OpenFailure{false, "cannot switch to WAL journal (mode is '" + text + "')"};
    }
    if (!inMemory) {
      // This setting belongs to the connection, not the file, so it is applied on each open.
      if (auto failure = QueryText("PRAGMA synchronous=NORMAL", text)) {
        return failure;
      }
    }
    if (fresh) {
      char* message = nullptr;
      const int created = sqlite3_exec(db.get(), kCreateSchema, nullptr, nullptr, &message);
      // Copies the text before the buffer is freed and before the ROLLBACK below can change the
      // connection's state.
      const std::string reason = message != nullptr ? message : sqlite3_errstr(created);
      sqlite3_free(message);
      if (created != SQLITE_OK) {
        // sqlite3_exec stops at the first failing statement, which can leave the script's
        // transaction open. If BEGIN itself failed, there is nothing to roll back and the ignored
        // result does not matter.
        sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        return OpenFailure{IsDamageCode(created), "cannot create the schema: " + reason};
      }
    }
    // Compiling needs the entries table, so this comes after the schema has been created.
    for (auto [sql, stmt] : {std::pair{kUpsertSql, &upsert}, std::pair{kDeleteSql, &erase},
                             std::pair{kDeleteAllSql, &eraseAll}}) {
      if (auto failure = Prepare(sql, *stmt)) {
        return failure;
      }
    }
    return LoadCache();
  }

  // Adds rows to the cache without emptying it first; RollbackTransaction clears it before
  // calling, or dropped entries would survive. If reading breaks off, the cache is left empty
  // instead of half filled.
  std::optional<OpenFailure> LoadCache() {
    StmtPtr select;
    if (auto failure = Prepare(kSelectAllSql, select)) {
      return failure;
    }
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
      LoadRow(select.get());
    }
    if (rc != SQLITE_DONE) {
      cache.clear();
      return Fail(rc, "cannot read the entries");
    }
    return std::nullopt;
  }

  // Accepts a row only when its type code and its SQLite storage class agree. A row that does not
  // fit is logged and skipped, but stays in the database until its key is written or deleted.
  void LoadRow(sqlite3_stmt* row) {
    const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
    // The length comes from SQLite, not from a terminator, so a key with an embedded NUL stays
    // whole. The braces make the text be fetched before its byte count.
    std::string key(keyText != nullptr ? keyText : "",
                    static_cast<std::size_t>(sqlite3_column_bytes(row, 0)));
    const std::int64_t type = sqlite3_column_int64(row, 1);
    // Read before the value itself, because fetching a column as another type can convert it and
    // make its reported type meaningless.
    const int storage = sqlite3_column_type(row, 2);
    std::optional<Value> value;
    if (type == static_cast<int>(KeyValueType::Int) && storage == SQLITE_INTEGER) {
      const std::int64_t number = sqlite3_column_int64(row, 2);
      // A stored 3000000000 marked as Int exceeds 2147483647, so the row is ignored instead of
      // being cut down to a wrong number.
      if (number >= std::numeric_limits<std::int32_t>::min() &&
          number <= std::numeric_limits<std::int32_t>::max()) {
        value = static_cast<std::int32_t>(number);
      }
    } else if (type == static_cast<int>(KeyValueType::Float) && storage == SQLITE_FLOAT) {
      // Store widened the float to double, which loses nothing, so narrowing it gives back the
      // same float.
      value = static_cast<float>(sqlite3_column_double(row, 2));
    } else if (type == static_cast<int>(KeyValueType::Float) && storage == SQLITE_NULL) {
      // SQLite stores a NaN real as NULL.
      value = std::numeric_limits<float>::quiet_NaN();
    } else if (type == static_cast<int>(KeyValueType::String) && storage == SQLITE_TEXT) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 2));
      value = std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(row, 2)));
    } else if (type == static_cast<int>(KeyValueType::Long) && storage == SQLITE_INTEGER) {
      value = static_cast<std::int64_t>(sqlite3_column_int64(row, 2));
    }
    if (!value) {
      IoLog::Write(IoLogLevel::Warning, "Key-value store " + Quote(path) + ": entry '" + key +
                                            "' has type code " + std::to_string(type) +
                                            " but a value that does not fit it; ignored");
      return;
    }
    cache.insert_or_assign(std::move(key), std::move(*value));
  }

  // Logs and returns the same message. It includes the connection's latest error, so it must run
  // before further SQLite calls.
  IoError WriteError(const std::string& what) const {
    IoError error{"Key-value store " + Quote(path) + ": cannot " + what + ": " + DbError()};
    IoLog::Write(IoLogLevel::Error, error.message);
    return error;
  }

  // Steps a bound statement to completion; in autocommit mode that commits it.
  int Run(sqlite3_stmt* stmt) {
    const int rc = sqlite3_step(stmt);
    // Done after failures too, so that the statement can be bound and run again.
    sqlite3_reset(stmt);
    // The text bindings point into the caller's memory, so they are dropped before that memory
    // goes away.
    sqlite3_clear_bindings(stmt);
    return rc;
  }

  // Writes the row, then updates the cache; if the write fails, the cache keeps the old entry.
  // SQLITE_STATIC makes SQLite use key and value in place, which holds because both outlive Run
  // and value is moved from only afterwards.
  IoResult<void> Store(std::string_view key, Value value) {
    sqlite3_stmt* stmt = upsert.get();
    sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    sqlite3_bind_int(stmt, 2, static_cast<int>(TypeOfValue(value)));
    std::visit(
        [stmt](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::string>) {
            sqlite3_bind_text64(stmt, 3, v.data(), v.size(), SQLITE_STATIC, SQLITE_UTF8);
          } else if constexpr (std::is_same_v<T, float>) {
            sqlite3_bind_double(stmt, 3, static_cast<double>(v));
          } else {
            sqlite3_bind_int64(stmt, 3, static_cast<sqlite3_int64>(v));
          }
        },
        value);
    if (Run(stmt) != SQLITE_DONE) {
      return WriteError(std::string("write ") + TypeName(TypeOfValue(value)) + " '" +
                        std::string(key) + "'");
    }
    if (auto it = cache.find(key); it != cache.end()) {
      it->second = std::move(value);
    } else {
      cache.emplace(std::string(key), std::move(value));
    }
    return {};
  }

  // Yields a connected, loaded Impl or the reason there is none. On failure the Impl is destroyed
  // on return, which closes its connection.
  static std::variant<std::unique_ptr<Impl>, OpenFailure> TryOpen(const std::filesystem::path& p,
                                                                   bool inMemory = false) {
    auto impl = std::make_unique<Impl>();
    impl->path = p;
    impl->inMemory = inMemory;
    if (auto failure = impl->Connect()) {
      return *failure;
    }
    return impl;
  }

  template <class T>
  const T* Find(std::string_view key) const {
    // An absent key and an entry of another type both give null. The pointer leads into the cache,
    // so the getters copy the value at once.
    const auto it = cache.find(key);
    return it == cache.end() ? nullptr : std::get_if<T>(&it->second);
  }
};

namespace {

// Two files moved aside within one second would share a name, so a counter is added:
// "prefs.db.corrupt-1700000000", then the same with "-2", "-3" and so on.
std::filesystem::path AsideName(const std::filesystem::path& path) {
  const std::string base = path.string() + ".corrupt-" + std::to_string(UnixSeconds());
  std::filesystem::path candidate = base;
  std::error_code ec;
  for (int n = 2; std::filesystem::exists(candidate, ec); ++n) {
    candidate = base + "-" + std::to_string(n);
  }
  return candidate;
}

// Renames the damaged database and its WAL companions; nothing is deleted.
IoResult<std::filesystem::path> MoveAside(const std::filesystem::path& path) {
  const std::filesystem::path aside = AsideName(path);
  std::error_code ec;
  std::filesystem::rename(path, aside, ec);
  if (ec) {
    return IoError{"cannot move " + Quote(path) + " aside to " + Quote(aside) + ": " +
                   ec.message()};
  }
  // A WAL left under the old name would sit beside the replacement database. The suffix goes after
  // the new name, as in "prefs.db.corrupt-1700000000-wal", where SQLite looks for it when the
  // moved file is opened.
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::filesystem::path companion = path.string() + suffix;
    if (std::filesystem::exists(companion, ec)) {
      std::filesystem::rename(companion, aside.string() + suffix, ec);
    }
  }
  return aside;
}

// Writes the last-good copy of path, when there is a healthy one, as the store file at path
// (which must not exist). True when it was restored.
bool RestoreLastGoodCopy(const std::filesystem::path& path) {
  const std::filesystem::path copy = KeyValueStore::LastGoodCopyPath(path);
  std::error_code ec;
  // Having no copy is normal for a store that never saved one, so nothing is logged.
  if (!std::filesystem::is_regular_file(copy, ec)) return false;
  // Opened without the create flag, so a copy that vanished meanwhile is not replaced by an empty
  // database.
  DbHandle from = OpenPlain(copy, SQLITE_OPEN_READWRITE);
  if (!from.db || !IsHealthyCopy(from.db.get())) {
    IoLog::Write(IoLogLevel::Error, "Key-value store " + Quote(path) + ": the last-good copy " + Quote(copy) +
                                        " is damaged too; it is left alone");
    return false;
  }
  DbHandle to = OpenPlain(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (!to.db) return false;
  if (auto error = CopyPages(from.db.get(), to.db.get())) {
    IoLog::Write(IoLogLevel::Error, "Key-value store " + Quote(path) + ": cannot restore the last-good copy: " + *error);
    // Closes the connection before removing the partly written file, so that Open's next attempt
    // starts from an empty path.
    to.db.reset();
    std::filesystem::remove(path, ec);
    return false;
  }
  return true;
}

}  // namespace

KeyValueStore::KeyValueStore(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}
// Defined here, as are the moves, because unique_ptr needs the complete Impl to delete it.
KeyValueStore::~KeyValueStore() = default;
KeyValueStore::KeyValueStore(KeyValueStore&& other) noexcept = default;
KeyValueStore& KeyValueStore::operator=(KeyValueStore&& other) noexcept = default;

IoResult<KeyValueStore> KeyValueStore::OpenInMemory() {
  // ":memory:" is SQLite's name for a private database without a file, so the folder checks and
  // the recovery in Open do not apply.
  auto attempt = Impl::TryOpen(":memory:", true);
  if (auto* failure = std::get_if<OpenFailure>(&attempt)) {
    IoError error{"In-memory key-value store: " + failure->reason};
    IoLog::Write(IoLogLevel::Error, error.message);
    return error;
  }
  return KeyValueStore(std::move(std::get<std::unique_ptr<Impl>>(attempt)));
}

// Prepares the folder, checks access, connects, and on damage goes through one round of recovery.
// A second failure is returned as an error, so it cannot loop.
IoResult<KeyValueStore> KeyValueStore::Open(const std::filesystem::path& path) {
  auto fail = [&path](const std::string& reason) -> IoResult<KeyValueStore> {
    IoError error{"Key-value store " + Quote(path) + ": " + reason};
    IoLog::Write(IoLogLevel::Error, error.message);
    return error;
  };
  if (path.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
      return fail("cannot create folder " + Quote(path.parent_path()) + ": " + ec.message());
    }
  }

  // The folder must be writable as well, because SQLite creates its WAL files beside the database.
  // A bare name such as "prefs.db" has no parent and is checked against the current folder.
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  if (auto reason = NotWritable(folder, "the folder")) {
    return fail(*reason + "; progress could not be saved");
  }
  if (auto reason = NotWritable(path, "the file")) {
    return fail(*reason + "; progress could not be saved");
  }

  auto attempt = Impl::TryOpen(path);
  if (auto* failure = std::get_if<OpenFailure>(&attempt)) {
    // A lock or a permission problem says nothing about the contents, so the file stays where it
    // is.
    if (!failure->damaged) {
      return fail(failure->reason);
    }
    // The failed attempt's handle is already closed, so the file can be renamed.
    const std::string reason = failure->reason;
    auto aside = MoveAside(path);
    if (!aside) {
      return fail(reason + "; " + aside.ErrorMessage());
    }
    // Must come before the next TryOpen, which would create an empty store at the path the copy is
    // restored to.
    const bool restored = RestoreLastGoodCopy(path);
    IoLog::Write(IoLogLevel::Error, "Key-value store " + Quote(path) + " is damaged (" + reason +
                                        "); moved it aside to " + Quote(aside.Value()) +
                                        (restored ? " and restored the last-good copy " +
                                                        Quote(LastGoodCopyPath(path))
                                                  : std::string(" and started a fresh store")));
    // Assigning here destroys the old result that failure points into, so only the copied reason
    // may be used from this line on.
    attempt = Impl::TryOpen(path);
    if (auto* again = std::get_if<OpenFailure>(&attempt)) {
      return fail("fresh store after moving the damaged file aside: " + again->reason);
    }
    std::get<std::unique_ptr<Impl>>(attempt)->movedAside = std::move(aside).Value();
    std::get<std::unique_ptr<Impl>>(attempt)->restored = restored;
  }
  return KeyValueStore(std::move(std::get<std::unique_ptr<Impl>>(attempt)));
}

// In the four setters the argument's C++ type picks the alternative in Value, and with it the
// stored type code.
IoResult<void> KeyValueStore::SetInt(std::string_view key, std::int32_t value) {
  return _impl->Store(key, value);
}
IoResult<void> KeyValueStore::SetFloat(std::string_view key, float value) {
  return _impl->Store(key, value);
}
IoResult<void> KeyValueStore::SetString(std::string_view key, std::string_view value) {
  return _impl->Store(key, std::string(value));
}
IoResult<void> KeyValueStore::SetLong(std::string_view key, std::int64_t value) {
  return _impl->Store(key, value);
}

// The getters match the exact type and do not convert: 5 stored with SetLong is not found by
// GetInt, which returns defaultValue.
std::int32_t KeyValueStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
  const auto* value = _impl->Find<std::int32_t>(key);
  return value != nullptr ? *value : defaultValue;
}
float KeyValueStore::GetFloat(std::string_view key, float defaultValue) const {
  const auto* value = _impl->Find<float>(key);
  return value != nullptr ? *value : defaultValue;
}
std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
  const auto* value = _impl->Find<std::string>(key);
  return value != nullptr ? *value : std::string(defaultValue);
}
std::int64_t KeyValueStore::GetLong(std::string_view key, std::int64_t defaultValue) const {
  const auto* value = _impl->Find<std::int64_t>(key);
  return value != nullptr ? *value : defaultValue;
}

bool KeyValueStore::HasKey(std::string_view key) const { return _impl->cache.contains(key); }

std::optional<KeyValueType> KeyValueStore::TypeOf(std::string_view key) const {
  const auto it = _impl->cache.find(key);
  if (it == _impl->cache.end()) {
    return std::nullopt;
  }
  return TypeOfValue(it->second);
}

std::size_t KeyValueStore::Count() const { return _impl->cache.size(); }

// SQLite reports success for a key that matches no row, so deleting an absent key succeeds. The
// cache entry goes only after the database has accepted the delete.
IoResult<void> KeyValueStore::DeleteKey(std::string_view key) {
  sqlite3_stmt* stmt = _impl->erase.get();
  sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
  if (_impl->Run(stmt) != SQLITE_DONE) {
    return _impl->WriteError("delete '" + std::string(key) + "'");
  }
  if (auto it = _impl->cache.find(key); it != _impl->cache.end()) {
    _impl->cache.erase(it);
  }
  return {};
}

IoResult<void> KeyValueStore::DeleteAll() {
  if (_impl->Run(_impl->eraseAll.get()) != SQLITE_DONE) {
    return _impl->WriteError("delete every entry");
  }
  _impl->cache.clear();
  return {};
}

IoResult<void> KeyValueStore::BeginTransaction() {
  // SQLite does not nest BEGIN, so a second call is refused and the running transaction carries
  // on.
  if (_impl->inTransaction) {
    return _impl->WriteError("begin a transaction inside another");
  }
  // IMMEDIATE takes the write lock now, so a conflict with another connection shows up here and
  // not at the first write. Until COMMIT, the writes made by Run stay pending, though the cache
  // already shows them.
  if (sqlite3_exec(_impl->db.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return _impl->WriteError("begin a transaction");
  }
  _impl->inTransaction = true;
  return {};
}

IoResult<void> KeyValueStore::CommitTransaction() {
  if (!_impl->inTransaction) {
    return _impl->WriteError("commit without a transaction");
  }
  if (sqlite3_exec(_impl->db.get(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    // The error is built first, since the rollback would replace SQLite's message. inTransaction
    // is still true at this point, without which RollbackTransaction would return at once.
    IoError error = _impl->WriteError("commit a transaction");
    RollbackTransaction();
    return error;
  }
  _impl->inTransaction = false;
  return {};
}

void KeyValueStore::RollbackTransaction() {
  if (!_impl->inTransaction) {
    return;
  }
  // The result is not checked: after some errors SQLite has already rolled back by itself, and
  // then this statement fails with nothing left to undo.
  sqlite3_exec(_impl->db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
  _impl->inTransaction = false;
  // The cache took the dropped writes; it is read again from what is committed.
  _impl->cache.clear();
  // If reading fails, the cache stays empty and the getters return their defaults, while the
  // committed rows remain in the file.
  if (auto failure = _impl->LoadCache()) {
    IoLog::Write(IoLogLevel::Error, "Key-value store " + Quote(_impl->path) +
                                        ": cannot read the entries after a rollback: " + failure->reason);
  }
}

bool KeyValueStore::InTransaction() const { return _impl->inTransaction; }

std::filesystem::path KeyValueStore::LastGoodCopyPath(const std::filesystem::path& storeFile) {
  return storeFile.string() + ".last-good";
}

// Builds the copy under a temporary name and replaces the old one only after the checks, so a
// failure before the rename leaves the previous copy in place.
IoResult<void> KeyValueStore::SaveLastGoodCopy() {
  const std::filesystem::path copy = LastGoodCopyPath(_impl->path);
  const auto fail = [&](const std::string& why) -> IoResult<void> {
    IoError error{"Key-value store " + Quote(_impl->path) + ": cannot write the last-good copy " + Quote(copy) +
                  ": " + why};
    IoLog::Write(IoLogLevel::Error, error.message);
    return error;
  };
  // The pages are read through the store's own connection, and SQLite does not back up a database
  // while that connection is writing to it.
  if (_impl->inTransaction) return fail("a transaction is open");
  const std::filesystem::path temporary = copy.string() + ".tmp";
  std::error_code ec;
  // Clears what an interrupted earlier save may have left, so the copy starts from an empty file.
  std::filesystem::remove(temporary, ec);
  {
    DbHandle to = OpenPlain(temporary, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!to.db) return fail(to.error);
    if (auto error = CopyPages(_impl->db.get(), to.db.get())) return fail(*error);
    // The copy stands alone: no WAL file beside it.
    FirstText(to.db.get(), "PRAGMA journal_mode=DELETE");
    if (!IsHealthyCopy(to.db.get())) {
      // Closes the connection before its file is deleted; on success the end of the block does the
      // same before the rename.
      to.db.reset();
      std::filesystem::remove(temporary, ec);
      return fail("the copy does not pass the integrity check");
    }
  }
  // Both names are in the same folder, so the rename replaces the old copy in one step and a kill
  // leaves one or the other.
  std::filesystem::rename(temporary, copy, ec);
  if (ec) return fail(ec.message());
  return {};
}

bool KeyValueStore::RestoredFromLastGoodCopy() const { return _impl->restored; }

// Keeps a reference to the store, which must outlive this object. If beginning failed, _open stays
// false and the destructor does nothing.
KeyValueTransaction::KeyValueTransaction(KeyValueStore& store) : _store(store), _began(store.BeginTransaction()) {
  _open = _began.Ok();
}

KeyValueTransaction::~KeyValueTransaction() {
  if (_open) _store.RollbackTransaction();
}

IoResult<void> KeyValueTransaction::Commit() {
  // Without an open transaction this returns the error from beginning it or, after an earlier
  // Commit, says that it was already committed.
  if (!_open) return _began.Ok() ? IoResult<void>(IoError{"the transaction was already committed"}) : _began;
  // Cleared even if the commit then fails, because CommitTransaction does its own rollback. Left
  // set, it would let the destructor roll back a transaction begun later on the same store.
  _open = false;
  return _store.CommitTransaction();
}

const std::filesystem::path& KeyValueStore::Path() const { return _impl->path; }

const std::optional<std::filesystem::path>& KeyValueStore::MovedAsideFile() const {
  return _impl->movedAside;
}

}  // namespace engine
