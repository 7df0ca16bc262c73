/*
 * Turns the text of the kernel's IPv4 and IPv6 routing tables into the names of the interfaces
 * that carry a default route. Both parsers take the same path: text is cut into lines and lines
 * into words, then the zero fields and the flags decide whether the line's interface is added.
 * Lines that are too short or have unreadable flags are skipped, so empty text gives an empty
 * list.
 */
#include "engine/net/RouteTable.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "engine/core/SplitWords.h"

namespace engine {
namespace {

constexpr std::uint32_t kRouteUp = 0x0001U;      // RTF_UP
constexpr std::uint32_t kRouteReject = 0x0200U;  // RTF_REJECT

// Succeeds only when the whole field is hex that fits 32 bits: "0003" gives 3, but "0x3" fails
// because parsing stops at the x.
bool ParseHex(std::string_view text, std::uint32_t& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  return ec == std::errc{} && end == text.data() + text.size();
}

// Compares characters because a 32-digit IPv6 address would overflow ParseHex.
bool IsAllZeros(std::string_view text) {
  return !text.empty() && text.find_first_not_of('0') == std::string_view::npos;
}

void AddUnique(std::vector<std::string>& names, std::string_view name) {
  if (name != "lo" && std::find(names.begin(), names.end(), name) == names.end()) {
    names.emplace_back(name);
  }
}

template <class LineFn>
void ForEachLine(std::string_view text, LineFn&& fn) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    fn(text.substr(0, end));
    if (end == std::string_view::npos) {
      break;
    }
    text.remove_prefix(end + 1);
  }
}

}  // namespace

std::vector<std::string> RouteTable::Ipv4DefaultRouteInterfaces(std::string_view table) {
  // Columns: Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT (hex fields).
  std::vector<std::string> names;
  ForEachLine(table, [&](std::string_view line) {
    const std::vector<std::string_view> words = engine::SplitWords(line);
    std::uint32_t flags = 0;
    if (words.size() < 8 || words[0] == "Iface" || !ParseHex(words[3], flags)) {
      return;
    }
    // The mask must be zero as well, since destination 0 with a nonzero mask covers only part of
    // the address space.
    if (IsAllZeros(words[1]) && IsAllZeros(words[7]) && (flags & kRouteUp) != 0 &&
        (flags & kRouteReject) == 0) {
      AddUnique(names, words[0]);
    }
  });
  return names;
}

std::vector<std::string> RouteTable::Ipv6DefaultRouteInterfaces(std::string_view table) {
  // Columns: destination, prefix length, source, source prefix, next hop, metric, refcount,
  // use, flags, interface (hex fields, no header line).
  std::vector<std::string> names;
  ForEachLine(table, [&](std::string_view line) {
    const std::vector<std::string_view> words = engine::SplitWords(line);
    std::uint32_t flags = 0;
    if (words.size() < 10 || !ParseHex(words[8], flags)) {
      return;
    }
    if (IsAllZeros(words[0]) && IsAllZeros(words[1]) && (flags & kRouteUp) != 0 &&
        (flags & kRouteReject) == 0) {
      AddUnique(names, words[9]);
    }
  });
  return names;
}

}  // namespace engine
