/*
 * Hashes the ids to a slot below the sum of the positive weights, then walks the split until a
 * weight covers that slot, so no assignment has to be stored.
 */
#include "gmdev/detail/AbTestSplitter.h"

namespace gmdev::detail {
namespace {

// SplitMix64's finaliser: consecutive player ids land far apart, so small
// populations still spread over the groups.
std::uint64_t Mix(std::uint64_t value) {
    value += 0x9E3779B97F4A7C15ULL;
    value = (value ^ (value >> 30U)) * 0xBF58476D1CE4E5B9ULL;
    value = (value ^ (value >> 27U)) * 0x94D049BB133111EBULL;
    return value ^ (value >> 31U);
}

} // namespace

int AbTestSplitter::GroupFor(std::int64_t gameId, std::int64_t playerId, const AbTestConfig& test) {
    std::uint64_t total = 0;
    for (int weight : test.split) {
        if (weight > 0) {
            total += static_cast<std::uint64_t>(weight);
        }
    }
    // Also keeps the modulo below from dividing by zero.
    if (total == 0) {
        return 0;
    }
    const std::uint64_t seed = Mix(Mix(static_cast<std::uint64_t>(gameId)) ^ static_cast<std::uint64_t>(playerId)) ^
                               static_cast<std::uint64_t>(static_cast<std::uint32_t>(test.id));
    std::uint64_t slot = Mix(seed) % total;
    int group = 0;
    for (int weight : test.split) {
        // Counted before the skip, so {0, 100} yields group 2, not 1.
        ++group;
        if (weight <= 0) {
            continue;
        }
        // With {50, 30, 20}, slot 60 passes group 1, becomes 10 and lands in group 2.
        if (slot < static_cast<std::uint64_t>(weight)) {
            return group;
        }
        slot -= static_cast<std::uint64_t>(weight);
    }
    return group;
}

} // namespace gmdev::detail
