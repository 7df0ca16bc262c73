#pragma once
// The short text of every coin and price label: 9999 prints "9.999",
// 15550 prints "15.5K", 2147483647 prints "2.1B".
//
// Below 10000 in magnitude the whole number is printed with a full stop between
// groups of three digits. From 10000 on the number is divided by a thousand
// ("K"), a million ("M"), a billion ("B") or, for 64-bit numbers, a trillion
// ("T"), cut (never rounded up) to one decimal, and printed with a full stop
// as decimal mark and no ".0". The text is the same in every locale.

#include <cstdint>
#include <string>

namespace Game::Scripts::Tools::KiloFormatter {

/// Short label text of a 32-bit number: K from 10000, M from 1000000, B from 1000000000.
std::string KiloFormat(int num);

/// Short label text of a 64-bit number: K below 1000000, M below 1000000000, B below
/// 1000000000000, T from there on.
std::string KiloFormat(std::int64_t num);

}  // namespace Game::Scripts::Tools::KiloFormatter
