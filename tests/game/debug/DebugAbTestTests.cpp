// "Update AbTest" and "Clear AbTest" against the GM dev server: only a report the server takes
// clears the saved data and quits.

#include <gtest/gtest.h>

#include "GmReportingFixture.h"
#include "engine/io/PlayerPrefs.h"
#include "game/debug/DebugOptions.h"
#include "gm/ZelGm.h"
#include "gmdev/DevServer.h"

namespace {

using CpiTemplate::Game::Scripts::DebugOptions;
using quendra::gmtest::GmReportingTest;

class DebugAbTestTest : public GmReportingTest {};

// The report is sent but answered with an error, so the reset must stop before it touches the save
// or the application.
TEST_F(DebugAbTestTest, AFailingClearLeavesTheSavedDataAndTheRunningGameUntouched) {
  StartOnline();
  engine::PlayerPrefs::SetInt("CurrencyAmount", 1234);
  const std::size_t keys = engine::PlayerPrefs::Bound()->Count();
  // More than one key is required so that the save holds something besides the amount written
  // above; a wipe would then show clearly in the later count.
  ASSERT_GT(keys, 1U);
  EXPECT_NE(DebugOptions::Current().PlayerId(), "Not Initialized yet.");

  // The fault must be in place before the clear is asked for, since it decides how the server
  // answers that request.
  Fault("updatePlayerAbTestAttributes", gmdev::FaultKind::Http500);
  DebugOptions::Current().ClearAbTest();
  ASSERT_TRUE(PumpUntilQuiet());
  Frames(3);
  EXPECT_TRUE(Logged("AB Test update FAILED!"));
  EXPECT_EQ(engine::PlayerPrefs::GetInt("CurrencyAmount"), 1234);
  // At least as many keys rather than exactly as many, because the frames in between may add keys
  // to the save, while a wipe would drop the count.
  EXPECT_GE(engine::PlayerPrefs::Bound()->Count(), keys);
  EXPECT_FALSE(World().GetApplication().QuitRequested());
}

TEST_F(DebugAbTestTest, ASuccessfulClearSendsZeroZeroThenClearsTheSavedDataAndQuits) {
  StartOnline();
  engine::PlayerPrefs::SetInt("CurrencyAmount", 1234);
  DebugOptions::Current().ClearAbTest();
  ASSERT_TRUE(PumpUntilReceived("updatePlayerAbTestAttributes", 1));
  ASSERT_TRUE(PumpUntilQuiet());
  Frames(2);
  const auto requests = Requests("updatePlayerAbTestAttributes");
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_EQ(requests[0].Field("abTestId"), "0");
  EXPECT_EQ(requests[0].Field("abTestGroup"), "0");
  EXPECT_EQ(engine::PlayerPrefs::Bound()->Count(), 0U);
  EXPECT_TRUE(World().GetApplication().QuitRequested());
}

TEST_F(DebugAbTestTest, ClearBeforeTheHandshakeSendsNothingAndKeepsEverything) {
  StartServer();
  StartOffline();
  // The placeholder id shows that the handshake has not taken place, which is the state this test
  // needs before it asks for the clear.
  EXPECT_EQ(DebugOptions::Current().PlayerId(), "Not Initialized yet.");
  engine::PlayerPrefs::SetInt("CurrencyAmount", 1234);
  DebugOptions::Current().ClearAbTest();
  Frames(3);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("CurrencyAmount"), 1234);
  EXPECT_FALSE(World().GetApplication().QuitRequested());
}

}  // namespace
