/*
 * Translates fault kinds to their text names and back through one table, which both functions scan
 * from the top; names must match exactly, including case.
 */
#include "gmdev/Fault.h"

#include <array>
#include <utility>

namespace gmdev {
namespace {

constexpr std::array<std::pair<FaultKind, std::string_view>, 11> Names = {{
    {FaultKind::None, "none"},
    {FaultKind::Delay, "delay"},
    {FaultKind::NoAnswer, "noAnswer"},
    {FaultKind::Http500, "http500"},
    {FaultKind::MalformedBody, "malformedBody"},
    {FaultKind::ReturnCode, "returnCode"},
    {FaultKind::CutBody, "cutBody"},
    {FaultKind::StalledBody, "stalledBody"},
    {FaultKind::NullCode, "nullCode"},
    {FaultKind::TextCode, "textCode"},
    {FaultKind::Hold, "hold"},
}};

} // namespace

std::string_view FaultKindName(FaultKind kind) {
    for (const auto& [value, name] : Names) {
        if (value == kind) {
            return name;
        }
    }
    // A value outside the table, such as one cast from a number, reads as "none", while
    // ParseFaultKind reports unknown text as nullopt.
    return "none";
}

std::optional<FaultKind> ParseFaultKind(std::string_view name) {
    for (const auto& [value, text] : Names) {
        if (text == name) {
            return value;
        }
    }
    return std::nullopt;
}

} // namespace gmdev
