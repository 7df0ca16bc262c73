#pragma once

namespace gmdev::detail {

class Database;

/// The tables the dashboard reads: indexes on the stored records, and running totals
/// that triggers keep in step with every stored or deleted progress record and session
/// entry, so that no chart has to go through all records:
///
///   step_totals     per level step: players who reached it, attempts, won attempts
///   step_players    who reached which step, with their A/B group at the time
///   step_groups     per step and A/B group: players who reached it
///   step_durations  per step: attempts by seconds per attempt (for medians)
///   session_entries each stretch of play once, on the day it first arrived
///
/// Part of the Store's schema; the Store creates it together with its own tables.
class DashboardSchema {
public:
    /// Creates what is missing; fills new running totals from the records already
    /// stored. True on success.
    static bool Ensure(const Database& db);
};

} // namespace gmdev::detail
