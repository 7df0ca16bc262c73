// The design event id GameAnalytics receives: the event name, then ":" key "_" value for at most
// the first four parameters, in the map's order.

#include <gtest/gtest.h>

#include <string>

#include "analytics/AnalyticsParameters.h"
#include "analytics/ZelGameAnalyticsConnector.h"
#include "engine/core/Log.h"
#include "runtime/ZelLog.h"
#include "utils/JsonMap.h"

namespace quendra::analyticstest {
namespace {

using ZelkorAnalytics::AnalyticsParameters;
using ZelkorAnalytics::ZelGameAnalyticsConnector;
using ZelkorUtils::JsonMap;

// Kept whole, event name included, so the test pins the exact wording rather than a fragment.
constexpr const char* kEmptyParametersMessage =
    "You have tried to send an event with empty parameters dictionary in Test Event 2 event. You either forgot to "
    "add keys in that dictionary, or unnecessarily added that parameter variable.";

// One row of the table below; name only labels a failure through SCOPED_TRACE.
struct HierarchyCase {
  const char* name;
  std::string eventName;
  // May hold no map at all (std::nullopt) or an empty map. Both give the bare event name, but they
  // differ in what gets logged.
  AnalyticsParameters parameters;
  std::string expected;
};

class MapDictionaryToHierarchyStringTest : public ::testing::Test {
 protected:
  // The flag is static and outlives the test, so TearDown switches it off again.
  void SetUp() override { ZelkorLog::ZelLog::IsDebugModeOn = true; }
  void TearDown() override { ZelkorLog::ZelLog::IsDebugModeOn = false; }
  // A member, so each test starts with a fresh capture and cannot match a line from an earlier
  // test.
  engine::LogCapture _log;
};

TEST_F(MapDictionaryToHierarchyStringTest, BuildsTheIdFromTheNameAndTheFirstFourParameters) {
  // The rows pin the format: in "Six", a to d are used and e and f are dropped without a trace,
  // giving Six:a_1:b_2:c_3:d_4. A null value still takes a place and leaves its underscore, as in
  // None:key_:next_1, and true is written as True.
  const HierarchyCase cases[] = {
      {"debug options' test event", "Test Event 1", JsonMap{{"TestKey1", "TestValue1"}, {"TestKey2", 33}},
       "Test Event 1:TestKey1_TestValue1:TestKey2_33"},
      {"six parameters keep the first four", "Six", JsonMap{{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}, {"e", 5}, {"f", 6}},
       "Six:a_1:b_2:c_3:d_4"},
      {"exactly four", "Four", JsonMap{{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}}, "Four:a_1:b_2:c_3:d_4"},
      {"no parameter map", "Bare", std::nullopt, "Bare"},
      {"empty parameter map", "Test Event 2", JsonMap{}, "Test Event 2"},
      {"insertion order, not key order", "Order", JsonMap{{"zeta", "z"}, {"alpha", "a"}}, "Order:zeta_z:alpha_a"},
      {"a none value adds nothing after the underscore", "None", JsonMap{{"key", nullptr}, {"next", 1}},
       "None:key_:next_1"},
      {"booleans and decimals as text", "Kinds", JsonMap{{"flag", true}, {"ratio", 1.5}, {"neg", -7}},
       "Kinds:flag_True:ratio_1.5:neg_-7"},
      {"an overwritten key keeps its place", "Replace",
       [] {
         // Built in a lambda because the overwrite has to happen after construction. Setting first
         // to 10 changes the value in place, so it still precedes second in the id.
         JsonMap map{{"first", 1}, {"second", 2}};
         map.Set("first", 10);
         return map;
       }(),
       "Replace:first_10:second_2"},
  };
  for (const HierarchyCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ZelGameAnalyticsConnector::MapDictionaryToHierarchyString(c.eventName, c.parameters), c.expected);
  }
}

TEST_F(MapDictionaryToHierarchyStringTest, OnlyAnEmptyMapLogsThatItWasProbablyNotMeant) {
  // Only the log matters here, so the returned id is discarded. This call has to come before the
  // one with the empty map: the capture accumulates, and in the other order the check for absence
  // would find the empty map's line.
  static_cast<void>(ZelGameAnalyticsConnector::MapDictionaryToHierarchyString("Test Event 2", std::nullopt));
  EXPECT_FALSE(_log.Contains("empty parameters dictionary"));

  static_cast<void>(ZelGameAnalyticsConnector::MapDictionaryToHierarchyString("Test Event 2", JsonMap{}));
  EXPECT_TRUE(_log.Contains(std::string("[ZelAnalyticsConnectorBase] : ") + kEmptyParametersMessage));
}

}  // namespace
}  // namespace quendra::analyticstest
