/*
 * Checks how default routes and interface names turn into a reachability answer. Small builders
 * produce text in the layout of Linux's /proc/net/route and /proc/net/ipv6_route. That text goes
 * straight to the parser, or into a temporary folder that the probe reads in place of the real
 * one. The later tests combine both steps: a local network wins over carrier data, and an override
 * changes Current while Probe keeps reporting the tables.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "NetTestSupport.h"
#include "engine/net/Reachability.h"
#include "engine/net/RouteTable.h"

namespace engine {
namespace {

constexpr const char* kIpv4Header =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

std::string Ipv4Route(const std::string& iface, const std::string& destination,
                      const std::string& flags, const std::string& mask) {
  return iface + "\t" + destination + "\t010200C0\t" + flags + "\t0\t0\t0\t" + mask + "\t0\t0\t0\n";
}

// This table has no header line and puts the interface last. The prefix length is hex too, so "40"
// means 64 bits and "00" marks a default route when the destination is all zeros.
std::string Ipv6Route(const std::string& destination, const std::string& prefix,
                      const std::string& flags, const std::string& iface) {
  return destination + " " + prefix +
         " 00000000000000000000000000000000 00 fd000000000000000000000000000001 00000400 00000002 "
         "00000000 " +
         flags + "     " + iface + "\n";
}

const std::string kAnyV6 = "00000000000000000000000000000000";

TEST(RouteTableTests, FindsUpDefaultRoutesOnly) {
  // In the flags, 0001 is up, 0002 gateway and 0200 reject, so 0003 is a usable gateway route. The
  // eth0 row is up but leads to a subnet, eth1 lacks the up bit and eth2 has the reject bit. The
  // loopback row is up and a default route, yet must be left out. The repeated wlan0 must appear
  // once, and the malformed last line must not disturb the rest.
  const std::string ipv4 = std::string(kIpv4Header) +
                           Ipv4Route("eth0", "000200C0", "0001", "00FFFFFF") +
                           Ipv4Route("wlan0", "00000000", "0003", "00000000") +
                           Ipv4Route("eth1", "00000000", "0002", "00000000") +   // not up
                           Ipv4Route("eth2", "00000000", "0201", "00000000") +   // reject
                           Ipv4Route("wlan0", "00000000", "0003", "00000000") +  // repeated
                           Ipv4Route("lo", "00000000", "0001", "00000000") + "garbage line\n";
  EXPECT_EQ(RouteTable::Ipv4DefaultRouteInterfaces(ipv4), (std::vector<std::string>{"wlan0"}));
  EXPECT_TRUE(RouteTable::Ipv4DefaultRouteInterfaces(kIpv4Header).empty());

  // The flags 00200200 contain the reject bit 0200 and lack the up bit, so the lo row does not
  // count, and the eth0 row has a 64-bit prefix. Only wwan0 remains.
  const std::string ipv6 = Ipv6Route("fd000000000000000000000000000000", "40", "00000001", "eth0") +
                           Ipv6Route(kAnyV6, "00", "00200200", "lo") +  // the kernel's reject route
                           Ipv6Route(kAnyV6, "00", "00000003", "wwan0");
  EXPECT_EQ(RouteTable::Ipv6DefaultRouteInterfaces(ipv6), (std::vector<std::string>{"wwan0"}));
}

TEST(ReachabilityTests, InterfaceNamesTellCarrierDataFromLocalNetworks) {
  // The table mixes classic names such as eth0 with the longer style such as enp3s0, because both
  // must be recognised as local networks.
  const struct {
    const char* name;
    NetworkReachability kind;
  } cases[] = {
      {"eth0", NetworkReachability::ReachableViaLocalAreaNetwork},
      {"enp3s0", NetworkReachability::ReachableViaLocalAreaNetwork},
      {"wlan0", NetworkReachability::ReachableViaLocalAreaNetwork},
      {"wlp2s0", NetworkReachability::ReachableViaLocalAreaNetwork},
      {"wwan0", NetworkReachability::ReachableViaCarrierDataNetwork},
      {"rmnet_data0", NetworkReachability::ReachableViaCarrierDataNetwork},
      {"ccmni1", NetworkReachability::ReachableViaCarrierDataNetwork},
      {"ppp0", NetworkReachability::ReachableViaCarrierDataNetwork},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Reachability::ClassifyInterface(c.name), c.kind);
  }
}

TEST(ReachabilityTests, ProbesTheRouteTablesOfTheGivenFolder) {
  // An empty optional leaves the table file absent, while "" creates an empty file; the probe must
  // cope with both.
  const struct {
    const char* name;
    std::optional<std::string> ipv4;
    std::optional<std::string> ipv6;
    NetworkReachability expected;
  } cases[] = {
      {"Wi-Fi default route",
       std::string(kIpv4Header) + Ipv4Route("wlan0", "00000000", "0003", "00000000"), std::nullopt,
       NetworkReachability::ReachableViaLocalAreaNetwork},
      {"mobile data only",
       std::string(kIpv4Header) + Ipv4Route("rmnet0", "00000000", "0003", "00000000"), "",
       NetworkReachability::ReachableViaCarrierDataNetwork},
      {"mobile data and Wi-Fi",
       std::string(kIpv4Header) + Ipv4Route("rmnet0", "00000000", "0003", "00000000"),
       Ipv6Route(kAnyV6, "00", "00000003", "wlan0"),
       NetworkReachability::ReachableViaLocalAreaNetwork},
      {"IPv6-only default route", std::string(kIpv4Header),
       Ipv6Route(kAnyV6, "00", "00000003", "eth0"),
       NetworkReachability::ReachableViaLocalAreaNetwork},
      {"local subnet only (airplane mode)",
       std::string(kIpv4Header) + Ipv4Route("wlan0", "000200C0", "0001", "00FFFFFF"), "",
       NetworkReachability::NotReachable},
      {"no tables, no fallback", std::nullopt, std::nullopt, NetworkReachability::NotReachable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case keeps one case's tables from being read by the next.
    const test::TempDir folder;
    if (c.ipv4) {
      folder.Write("route", *c.ipv4);
    }
    if (c.ipv6) {
      folder.Write("ipv6_route", *c.ipv6);
    }
    ReachabilitySettings settings;
    settings.procNetDirectory = folder.Path();
    // With the interface-list fallback off, the case without tables expects NotReachable.
    settings.useInterfaceListFallback = false;
    const Reachability reachability(settings);
    EXPECT_EQ(reachability.Probe(), c.expected);
    // No override is set here, so Current has to agree with the probe.
    EXPECT_EQ(reachability.Current(), c.expected);
  }
}

TEST(ReachabilityTests, OverridePinsTheAnswerUntilCleared) {
  const test::TempDir folder;
  folder.Write("route",
               std::string(kIpv4Header) + Ipv4Route("eth0", "00000000", "0003", "00000000"));
  ReachabilitySettings settings;
  settings.procNetDirectory = folder.Path();
  Reachability reachability(settings);
  EXPECT_FALSE(reachability.Override().has_value());

  // The route table says local network throughout. The first two values differ from it and so
  // prove that the override wins; Probe must stay unaffected each time.
  for (const NetworkReachability value :
       {NetworkReachability::NotReachable, NetworkReachability::ReachableViaCarrierDataNetwork,
        NetworkReachability::ReachableViaLocalAreaNetwork}) {
    SCOPED_TRACE(Reachability::Name(value));
    reachability.SetOverride(value);
    EXPECT_EQ(reachability.Current(), value);
    EXPECT_EQ(reachability.Probe(), NetworkReachability::ReachableViaLocalAreaNetwork);
  }
  // An empty optional removes the override, and Current follows the route table again.
  reachability.SetOverride(std::nullopt);
  EXPECT_EQ(reachability.Current(), NetworkReachability::ReachableViaLocalAreaNetwork);
  EXPECT_EQ(Reachability::Name(NetworkReachability::ReachableViaCarrierDataNetwork),
            "ReachableViaCarrierDataNetwork");
}

}  // namespace
}  // namespace engine
