#pragma once

#include "gmdev/Result.h"
#include "gmdev/detail/Statement.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;

namespace gmdev::detail {

/// One SQLite connection in WAL mode (RAII). Not thread-safe; the Store serialises its use.
class Database {
public:
    /// Opens or creates `file` and switches it to WAL.
    static Result<std::unique_ptr<Database>> Open(const std::filesystem::path& file);

    /// A prepared statement for `sql` (check Statement::IsValid()).
    [[nodiscard]] Statement Prepare(std::string_view sql) const;
    /// Prepares and runs a fixed statement without parameters; true on success.
    bool Execute(std::string_view sql) const;
    /// The row id of the last insert on this connection.
    [[nodiscard]] std::int64_t LastInsertId() const;
    /// The last error text of this connection.
    [[nodiscard]] std::string LastError() const;

private:
    struct Passkey {
        explicit Passkey() = default;
    };
    struct Closer {
        void operator()(sqlite3* db) const;
    };

public:
    /// Adopts `db`; only Open() can call it.
    Database(Passkey, sqlite3* db);

private:

    std::unique_ptr<sqlite3, Closer> _db;
};

} // namespace gmdev::detail
