#pragma once
// RouteTable: reads the kernel's routing tables in the text form of
// /proc/net/route (IPv4) and /proc/net/ipv6_route (IPv6) and names the
// interfaces that carry a default route.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class RouteTable {
 public:
  /// Interfaces with an up IPv4 default route (destination and mask 0) in /proc/net/route text,
  /// in table order, without duplicates or "lo".
  static std::vector<std::string> Ipv4DefaultRouteInterfaces(std::string_view table);
  /// Interfaces with an up IPv6 default route (::/0, not a reject route) in /proc/net/ipv6_route
  /// text, in table order, without duplicates or "lo".
  static std::vector<std::string> Ipv6DefaultRouteInterfaces(std::string_view table);
};

}  // namespace engine
