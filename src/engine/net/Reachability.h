#pragma once
// Reachability: whether the device has a network path out, and of which kind,
// read from the OS on every query (cheap: two small /proc files). It only looks
// at local state and contacts no server; "reachable" means a default route
// exists, not that a given service answers. A connectivity monitor polls
// Current() about once per second on the main thread.
//
// Linux: an interface with an up default route in /proc/net/route or
// /proc/net/ipv6_route. Mobile-data interface names (wwan*, rmnet*, ccmni*,
// ppp*, ...) count as the carrier's data network, all others as a local area
// network. Only when neither table can be read (a restricted /proc) does it fall
// back to the interface list: an interface that is up, running, not loopback
// and has an IPv4 or a global IPv6 address.
//
// Tests pin the answer with SetOverride.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace engine {

/// Kind of network reachability, with the values the game fixes.
enum class NetworkReachability : std::uint8_t {
  NotReachable = 0,
  ReachableViaCarrierDataNetwork = 1,
  ReachableViaLocalAreaNetwork = 2,
};

/// Where a Reachability reads the OS state; the defaults read the real system.
struct ReachabilitySettings {
  /// Folder holding the route and ipv6_route tables (tests point it at a fake folder).
  std::filesystem::path procNetDirectory = "/proc/net";
  /// Whether to fall back to the interface list when no route table can be read.
  bool useInterfaceListFallback = true;
};

class Reachability {
 public:
  /// A probe of the OS state described by settings; no override.
  explicit Reachability(ReachabilitySettings settings = {});

  /// The override when one is set, otherwise a fresh probe of the OS. Main thread.
  NetworkReachability Current() const;
  /// A fresh probe of the OS, ignoring any override.
  NetworkReachability Probe() const;
  /// Pins Current() to value; nullopt returns to probing the OS.
  void SetOverride(std::optional<NetworkReachability> value) { _override = value; }
  /// The override in force, if any.
  std::optional<NetworkReachability> Override() const { return _override; }

  /// The kind of network an interface name stands for (carrier data or local area).
  static NetworkReachability ClassifyInterface(std::string_view interfaceName);
  /// The enumerator's name, for log lines ("ReachableViaLocalAreaNetwork").
  static std::string_view Name(NetworkReachability value);

 private:
  std::optional<NetworkReachability> ProbeRouteTables() const;

  ReachabilitySettings _settings;
  std::optional<NetworkReachability> _override;
};

}  // namespace engine
