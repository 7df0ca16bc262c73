#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace gmdev::detail {

/// One prepared SQLite statement (RAII). Every value reaches SQL through Bind, never
/// through the statement text. Not thread-safe; the Store serialises its use.
class Statement {
public:
    /// The outcome of one Step().
    enum class StepResult { Row, Done, Error };

    /// Prepares `sql` on `db`; check IsValid().
    Statement(sqlite3* db, std::string_view sql);

    /// False when preparing failed.
    [[nodiscard]] bool IsValid() const { return _statement != nullptr; }

    /// Binds parameter `index` (1-based).
    Statement& Bind(int index, std::int64_t value);
    /// Binds parameter `index` to a copy of `text`.
    Statement& Bind(int index, std::string_view text);
    /// Binds parameter `index` to `value`, or NULL when none.
    Statement& Bind(int index, const std::optional<int>& value);
    /// Binds parameter `index` to NULL.
    Statement& BindNull(int index);

    /// Runs to the next row.
    StepResult Step();
    /// Runs to the end; true when no error occurred.
    bool Run();
    /// Makes the statement ready to run again with new bindings.
    void Reset();

    /// Column `column` (0-based) of the current row.
    [[nodiscard]] std::int64_t Int64(int column) const;
    /// Column `column` as a 32-bit integer.
    [[nodiscard]] int Int(int column) const;
    /// Column `column` as a floating-point number.
    [[nodiscard]] double Double(int column) const;
    /// Column `column` as text (empty for NULL).
    [[nodiscard]] std::string Text(int column) const;
    /// True when column `column` is NULL.
    [[nodiscard]] bool IsNull(int column) const;
    /// Column `column` as an optional 32-bit integer.
    [[nodiscard]] std::optional<int> OptionalInt(int column) const;

private:
    struct Finalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    std::unique_ptr<sqlite3_stmt, Finalizer> _statement;
};

} // namespace gmdev::detail
