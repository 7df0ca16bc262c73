/*
 * Runs BEGIN IMMEDIATE, COMMIT and ROLLBACK around one flag, which stays set after a failed COMMIT
 * so the destructor rolls back.
 */
#include "gmdev/detail/Transaction.h"

#include "gmdev/detail/Database.h"

namespace gmdev::detail {

Transaction::Transaction(const Database& db) : _db(db), _open(db.Execute("BEGIN IMMEDIATE")) {}

Transaction::~Transaction() {
    if (_open) {
        _db.Execute("ROLLBACK");
    }
}

bool Transaction::Commit() {
    if (!_open) {
        return false;
    }
    _open = !_db.Execute("COMMIT");
    return !_open;
}

} // namespace gmdev::detail
