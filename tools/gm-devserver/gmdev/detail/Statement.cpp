/*
 * Wraps one SQLite statement from preparing to finalizing. The usual path is construct, Bind, then
 * Step with column reads for each row, or Run when rows do not matter; Reset comes before the next
 * round of Bind. A statement that failed to prepare stays null, and Step and Run then report the
 * error.
 */
#include "gmdev/detail/Statement.h"

#include <sqlite3.h>

namespace gmdev::detail {

void Statement::Finalizer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

Statement::Statement(sqlite3* db, std::string_view sql) {
    sqlite3_stmt* raw = nullptr;
    if (db != nullptr &&
        sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr) == SQLITE_OK) {
        _statement.reset(raw);
    } else {
        // After a failed prepare `raw` is null, and finalizing null does nothing.
        sqlite3_finalize(raw);
    }
}

Statement& Statement::Bind(int index, std::int64_t value) {
    sqlite3_bind_int64(_statement.get(), index, value);
    return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
    // An empty view may have no data pointer, which SQLite would bind as NULL.
    const char* data = text.data() != nullptr ? text.data() : "";
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so the caller's buffer may go away
    // before Step.
    sqlite3_bind_text64(_statement.get(), index, data, text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    return *this;
}

Statement& Statement::Bind(int index, const std::optional<int>& value) {
    if (value) {
        sqlite3_bind_int64(_statement.get(), index, *value);
    } else {
        sqlite3_bind_null(_statement.get(), index);
    }
    return *this;
}

Statement& Statement::BindNull(int index) {
    sqlite3_bind_null(_statement.get(), index);
    return *this;
}

Statement::StepResult Statement::Step() {
    if (!_statement) {
        return StepResult::Error;
    }
    switch (sqlite3_step(_statement.get())) {
    case SQLITE_ROW:
        return StepResult::Row;
    case SQLITE_DONE:
        return StepResult::Done;
    default:
        return StepResult::Error;
    }
}

bool Statement::Run() {
    // Rows are skipped, not returned; only reaching the end counts as success.
    StepResult result = Step();
    while (result == StepResult::Row) {
        result = Step();
    }
    return result == StepResult::Done;
}

void Statement::Reset() {
    sqlite3_reset(_statement.get());
    // sqlite3_reset alone keeps the old bindings, so they are cleared separately and unbound
    // parameters become NULL.
    sqlite3_clear_bindings(_statement.get());
}

std::int64_t Statement::Int64(int column) const {
    return sqlite3_column_int64(_statement.get(), column);
}

int Statement::Int(int column) const {
    return sqlite3_column_int(_statement.get(), column);
}

double Statement::Double(int column) const {
    return sqlite3_column_double(_statement.get(), column);
}

std::string Statement::Text(int column) const {
    const auto* text = sqlite3_column_text(_statement.get(), column);
    // The length is asked for after the text, because fetching the text may convert the value and
    // change its byte count.
    const int length = sqlite3_column_bytes(_statement.get(), column);
    if (text == nullptr || length <= 0) {
        return {};
    }
    return {reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)};
}

bool Statement::IsNull(int column) const {
    return sqlite3_column_type(_statement.get(), column) == SQLITE_NULL;
}

std::optional<int> Statement::OptionalInt(int column) const {
    // Needed because SQLite reads NULL as 0 through the integer call, which would look like a real
    // 0.
    if (IsNull(column)) {
        return std::nullopt;
    }
    return Int(column);
}

} // namespace gmdev::detail
