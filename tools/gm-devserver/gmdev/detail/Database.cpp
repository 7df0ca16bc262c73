/*
 * Opens and configures a SQLite connection and reports failures as text in a Result. Statements
 * made by Prepare use this connection.
 */
#include "gmdev/detail/Database.h"

#include <sqlite3.h>

namespace gmdev::detail {

void Database::Closer::operator()(sqlite3* db) const {
    // The v2 close defers the release while statements are still unfinalised.
    sqlite3_close_v2(db);
}

Database::Database(Passkey, sqlite3* db) : _db(db) {}

Result<std::unique_ptr<Database>> Database::Open(const std::filesystem::path& file) {
    sqlite3* raw = nullptr;
    // NOMUTEX drops SQLite's own per-connection locking, so callers must serialise use.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(file.string().c_str(), &raw, flags, nullptr);
    // Wrapped before the check because a failed open can still return a handle, which must be
    // closed and holds the error text.
    auto db = std::make_unique<Database>(Passkey{}, raw);
    if (rc != SQLITE_OK) {
        return Result<std::unique_ptr<Database>>::Fail("cannot open " + file.string() + ": " + db->LastError());
    }
    sqlite3_busy_timeout(raw, 5000);
    Statement wal = db->Prepare("PRAGMA journal_mode=WAL");
    if (!wal.IsValid() || wal.Step() != Statement::StepResult::Row || wal.Text(0) != "wal") {
        return Result<std::unique_ptr<Database>>::Fail("cannot switch " + file.string() + " to WAL");
    }
    if (!db->Execute("PRAGMA synchronous=NORMAL") || !db->Execute("PRAGMA foreign_keys=ON")) {
        return Result<std::unique_ptr<Database>>::Fail("cannot configure " + file.string() + ": " + db->LastError());
    }
    return Result<std::unique_ptr<Database>>::Ok(std::move(db));
}

Statement Database::Prepare(std::string_view sql) const {
    return Statement(_db.get(), sql);
}

bool Database::Execute(std::string_view sql) const {
    Statement statement = Prepare(sql);
    return statement.IsValid() && statement.Run();
}

std::int64_t Database::LastInsertId() const {
    return sqlite3_last_insert_rowid(_db.get());
}

std::string Database::LastError() const {
    // SQLite leaves the handle null when it cannot allocate one.
    const char* message = _db ? sqlite3_errmsg(_db.get()) : "out of memory";
    return message != nullptr ? message : "";
}

} // namespace gmdev::detail
