/*
 * Answers from the override if one is set, then from the route tables, then from the interface
 * list. Both probes name interfaces, sort them with ClassifyInterface and stop at the first local
 * area network; mobile data is reported only if none turns up. Nothing is cached, so each probe
 * reads the OS state again.
 */
#include "engine/net/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <array>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/net/RouteTable.h"

namespace engine {
namespace {

// Reads to the end of the stream because procfs files report a size of 0. An empty table still
// gives a value; only a file that can't be opened gives nullopt.
std::optional<std::string> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return std::move(text).str();
}

// Interface name prefixes of cellular modems on Linux and Android kernels.
constexpr std::array<std::string_view, 8> kCarrierPrefixes{"wwan", "rmnet",    "ccmni", "ppp",
                                                           "pdp",  "v4-rmnet", "clat",  "seth_lte"};

// Link-local is fe80::/10, so only the top two bits of the second byte are compared: 0xBF masked
// with 0xC0 gives 0x80 and matches, 0xC0 does not.
bool IsGlobalIpv6(const sockaddr_in6& address) {
  const auto& bytes = address.sin6_addr.s6_addr;
  const bool linkLocal = bytes[0] == 0xFE && (bytes[1] & 0xC0U) == 0x80;
  return !linkLocal && !IN6_IS_ADDR_LOOPBACK(&address.sin6_addr);
}

NetworkReachability ProbeInterfaceList() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) {
    return NetworkReachability::NotReachable;
  }
  // Frees the list on every way out, including the early return in the loop. Entries and their
  // names point into it.
  const std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> owner(list, &::freeifaddrs);
  NetworkReachability best = NetworkReachability::NotReachable;
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    const unsigned flags = entry->ifa_flags;
    // ifa_addr is null for an interface without an address, so it must be tested before the family
    // is read below.
    if (entry->ifa_addr == nullptr || (flags & IFF_UP) == 0U || (flags & IFF_RUNNING) == 0U ||
        (flags & IFF_LOOPBACK) != 0U) {
      continue;
    }
    const int family = entry->ifa_addr->sa_family;
    bool usable = family == AF_INET;
    if (family == AF_INET6) {
      sockaddr_in6 address{};
      std::memcpy(&address, entry->ifa_addr, sizeof address);  // sockaddr is less aligned
      usable = IsGlobalIpv6(address);
    }
    if (!usable) {
      continue;
    }
    const NetworkReachability kind = Reachability::ClassifyInterface(entry->ifa_name);
    if (kind == NetworkReachability::ReachableViaLocalAreaNetwork) {
      return kind;
    }
    // Only the carrier kind gets this far, so a later entry can't lower the result.
    best = kind;
  }
  return best;
}

}  // namespace

Reachability::Reachability(ReachabilitySettings settings) : _settings(std::move(settings)) {}

// The test is whether an override exists, not its value, so a pinned NotReachable also stops the
// probe.
NetworkReachability Reachability::Current() const { return _override ? *_override : Probe(); }

NetworkReachability Reachability::Probe() const {
  // Tables that were read but hold no default route give NotReachable, which is a final answer.
  // Only nullopt leads to the fallback.
  if (const std::optional<NetworkReachability> fromRoutes = ProbeRouteTables()) {
    return *fromRoutes;
  }
  return _settings.useInterfaceListFallback ? ProbeInterfaceList()
                                            : NetworkReachability::NotReachable;
}

std::optional<NetworkReachability> Reachability::ProbeRouteTables() const {
  const std::optional<std::string> ipv4 = ReadFile(_settings.procNetDirectory / "route");
  const std::optional<std::string> ipv6 = ReadFile(_settings.procNetDirectory / "ipv6_route");
  // One readable table is enough; a kernel without IPv6, for example, has no ipv6_route.
  if (!ipv4 && !ipv6) {
    return std::nullopt;
  }
  std::vector<std::string> interfaces;
  if (ipv4) {
    interfaces = RouteTable::Ipv4DefaultRouteInterfaces(*ipv4);
  }
  if (ipv6) {
    // An interface with default routes in both tables is listed twice, which doesn't matter since
    // only its kind counts.
    for (std::string& name : RouteTable::Ipv6DefaultRouteInterfaces(*ipv6)) {
      interfaces.push_back(std::move(name));
    }
  }
  // A local network wins over mobile data when both carry a default route, as phones prefer Wi-Fi.
  NetworkReachability best = NetworkReachability::NotReachable;
  for (const std::string& name : interfaces) {
    const NetworkReachability kind = ClassifyInterface(name);
    if (kind == NetworkReachability::ReachableViaLocalAreaNetwork) {
      return kind;
    }
    best = kind;
  }
  return best;
}

// Matches at the start of the name only, which is why "v4-rmnet" has its own entry beside "rmnet".
// "rmnet_data0" is carrier data; "wlan0" and any unknown name are local area.
NetworkReachability Reachability::ClassifyInterface(std::string_view interfaceName) {
  for (const std::string_view prefix : kCarrierPrefixes) {
    if (interfaceName.starts_with(prefix)) {
      return NetworkReachability::ReachableViaCarrierDataNetwork;
    }
  }
  return NetworkReachability::ReachableViaLocalAreaNetwork;
}

std::string_view Reachability::Name(NetworkReachability value) {
  switch (value) {
    case NetworkReachability::NotReachable:
      return "NotReachable";
    case NetworkReachability::ReachableViaCarrierDataNetwork:
      return "ReachableViaCarrierDataNetwork";
    case NetworkReachability::ReachableViaLocalAreaNetwork:
      return "ReachableViaLocalAreaNetwork";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "NotReachable";
}

}  // namespace engine
