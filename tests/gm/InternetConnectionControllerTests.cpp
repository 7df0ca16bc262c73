// The connectivity monitor the GM client waits on.

#include <gtest/gtest.h>

#include <vector>

#include "GmTestFixture.h"
#include "utils/InternetConnectionController.h"

namespace quendra::gmtest {
namespace {

using engine::NetworkReachability;
using ZelkorUtils::InternetConnectionController;

// Drives the monitor without a controller or server; SetUp() has pinned the connection to the
// local network.
class ConnectivityTest : public GmTest {
 protected:
  // SetOnline() offers just two states; the tests here also need the carrier network.
  static void Pin(NetworkReachability reachability) {
    InternetConnectionController::ReachabilitySource().SetOverride(reachability);
  }
  // Called after Initialize(), so that the lists hold changes and not the monitor's start.
  void Record() {
    InternetConnectionController::StatusChanged.Subscribe([this](bool c) { status.push_back(c); });
    InternetConnectionController::ConnectionSourceChanged.Subscribe([this](bool c) { source.push_back(c); });
  }
  std::vector<bool> status;
  std::vector<bool> source;
};

// The device is online throughout, so the first false shows that the monitor reports no connection
// until it is started.
TEST_F(ConnectivityTest, NoConnectionBeforeTheMonitorStarts) {
  EXPECT_FALSE(InternetConnectionController::HasConnection());
  InternetConnectionController::Initialize();
  EXPECT_TRUE(InternetConnectionController::HasConnection());
}

TEST_F(ConnectivityTest, AirplaneModeIsSeenWithinASecondAndWaitingActionsRunOnce) {
  InternetConnectionController::Initialize();
  Record();
  Pin(NetworkReachability::NotReachable);
  // One second is one polling interval, enough for the change to be noticed.
  Seconds(1.0F);
  EXPECT_FALSE(InternetConnectionController::HasConnection());
  EXPECT_EQ(status, std::vector<bool>{false});

  int first = 0;
  int second = 0;
  InternetConnectionController::DoAfterConnectionAvailable([&] { ++first; });
  InternetConnectionController::DoAfterConnectionAvailable([&] { ++second; });
  // Several polls pass without a connection, and the queued actions must stay queued.
  Seconds(5.0F);
  EXPECT_EQ(first + second, 0);

  Pin(NetworkReachability::ReachableViaCarrierDataNetwork);
  Seconds(1.0F);
  EXPECT_EQ(status, (std::vector<bool>{false, true}));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);

  // A second outage and return shows that an action is dropped once it has run; otherwise both
  // counters would reach 2.
  Pin(NetworkReachability::NotReachable);
  Seconds(1.0F);
  Pin(NetworkReachability::ReachableViaLocalAreaNetwork);
  Seconds(1.0F);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);

  int now = 0;
  // With a connection present, the action runs inside the call: no frame passes before the check.
  InternetConnectionController::DoAfterConnectionAvailable([&] { ++now; });
  EXPECT_EQ(now, 1);
}

// Both networks count as connected, so moving from local to carrier raises one source event and no
// status event.
TEST_F(ConnectivityTest, SwitchingNetworksChangesTheSourceButNotTheStatus) {
  InternetConnectionController::Initialize();
  Record();
  Pin(NetworkReachability::ReachableViaCarrierDataNetwork);
  Seconds(1.0F);
  EXPECT_EQ(source, std::vector<bool>{true});
  EXPECT_TRUE(status.empty());
  EXPECT_EQ(InternetConnectionController::InternetReachability(), NetworkReachability::ReachableViaCarrierDataNetwork);
}

}  // namespace
}  // namespace quendra::gmtest
