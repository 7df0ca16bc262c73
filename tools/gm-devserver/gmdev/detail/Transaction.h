#pragma once

namespace gmdev::detail {

class Database;

/// A write transaction (RAII): rolled back unless Commit() succeeded.
class Transaction {
public:
    /// Begins an immediate transaction on `db`; check IsOpen().
    explicit Transaction(const Database& db);
    /// Rolls back when not committed.
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    Transaction(Transaction&&) = delete;
    Transaction& operator=(Transaction&&) = delete;

    /// True when the transaction began.
    [[nodiscard]] bool IsOpen() const { return _open; }
    /// Commits; true on success.
    bool Commit();

private:
    const Database& _db;
    bool _open = false;
};

} // namespace gmdev::detail
