// Decoded values share their text's arena: parts moved or copied out of a
// decoded tree must outlive it, changes to decoded maps and lists must work
// past the room they were decoded with, and parts of one tree may be released
// on different threads. Run under AddressSanitizer, a dangling part fails here.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "JsonTestPrinting.h"
#include "utils/Json.h"

namespace ZelkorUtils {
namespace {

constexpr const char* kDocument =
    R"({"settings":{"popupConfig_17":{"interval":17,"enabled":true},"welcomeText_3":"Welcome back, champion #3!"},)"
    R"("rewards":[100,250,{"kind":"coins for a long-enough key"}],"title":"a string longer than fifteen bytes"})";

JsonValue Decode(std::string_view text) {
  JsonResult result = Json::Deserialize(text);
  EXPECT_FALSE(result.HasError()) << result.ErrorMessage();
  return std::move(result).Value();
}

const JsonValue kExpectedSettings = JsonMap{
    {"popupConfig_17", JsonMap{{"interval", 17}, {"enabled", true}}},
    {"welcomeText_3", "Welcome back, champion #3!"},
};
const JsonValue kExpectedRewards = JsonValue::List{100, 250, JsonMap{{"kind", "coins for a long-enough key"}}};

TEST(JsonOwnershipTest, PartsMovedOutOfADecodedTreeOutliveIt) {
  JsonValue settings;
  JsonMap popup;
  JsonValue::List rewards;
  JsonValue title;
  {
    JsonValue root = Decode(kDocument);
    JsonMap& members = *root.AsMap();
    settings = std::move(*members.Find("settings"));
    rewards = std::move(*members.Find("rewards")->AsList());
    title = std::move(*members.Find("title"));
    popup = std::move(*settings.AsMap()->Find("popupConfig_17")->AsMap());
  }
  EXPECT_EQ(popup, (JsonMap{{"interval", 17}, {"enabled", true}}));
  EXPECT_EQ(*settings.Find("welcomeText_3"), JsonValue("Welcome back, champion #3!"));
  EXPECT_EQ(JsonValue(std::move(rewards)), kExpectedRewards);
  EXPECT_EQ(title, JsonValue("a string longer than fifteen bytes"));
}

TEST(JsonOwnershipTest, CopiesOutOfADecodedTreeAreIndependentOfIt) {
  JsonValue settings;
  JsonMap copiedMap;
  {
    const JsonValue root = Decode(kDocument);
    settings = *root.Find("settings");
    copiedMap = *root.AsMap();
  }
  EXPECT_EQ(settings, kExpectedSettings);
  EXPECT_EQ(*copiedMap.Find("rewards"), kExpectedRewards);
  EXPECT_EQ(copiedMap.Size(), 3U);
}

TEST(JsonOwnershipTest, DecodedMapsAndListsTakeChanges) {
  // Repeated keys leave a decoded map room it did not fill; more keys than that move it to its own block.
  JsonValue root = Decode(R"({"a":1,"a":2,"b":[1],"c":{}})");
  JsonMap& map = *root.AsMap();
  map.Set("a", 3);
  for (int i = 0; i < 40; ++i) {
    map.Set("key_number_" + std::to_string(i), i);
  }
  map.Find("b")->AsList()->push_back("pushed after decoding");
  map.Find("c")->AsMap()->Set("inner", "set after decoding");
  ASSERT_EQ(map.Size(), 43U);
  EXPECT_EQ(*map.Find("a"), JsonValue(3));
  EXPECT_EQ(map.begin()->first, "a");
  for (int i = 0; i < 40; ++i) {
    ASSERT_NE(map.Find("key_number_" + std::to_string(i)), nullptr) << i;
    EXPECT_EQ(*map.Find("key_number_" + std::to_string(i)), JsonValue(i));
  }
  EXPECT_EQ(*map.Find("b"), JsonValue(JsonValue::List{1, "pushed after decoding"}));
  EXPECT_EQ(*map.Find("c"), JsonValue(JsonMap{{"inner", "set after decoding"}}));
}

TEST(JsonOwnershipTest, LargeDecodedMapWithRepeatsFindsEveryKey) {
  std::string text = "{";
  for (int i = 0; i < 100; ++i) {
    text += "\"setting_" + std::to_string(i % 60) + "\":" + std::to_string(i) + ",";
  }
  text += "\"last\":null}";
  const JsonValue root = Decode(text);
  const JsonMap& map = *root.AsMap();
  ASSERT_EQ(map.Size(), 61U);
  for (int i = 0; i < 60; ++i) {
    const JsonValue* value = map.Find("setting_" + std::to_string(i));
    ASSERT_NE(value, nullptr) << i;
    EXPECT_EQ(*value, JsonValue(i < 40 ? i + 60 : i)) << i;  // the later value, at the first place
  }
  EXPECT_EQ(map.begin()->first, "setting_0");
  EXPECT_FALSE(map.Contains("setting_60"));

  // Copies index their members again (the repeats left this map's index larger than a copy needs).
  const JsonMap copy = map;
  EXPECT_EQ(copy, map);
  EXPECT_EQ(JsonMap(copy), map);
}

// Arrays of many elements take the reader's element stack over instead of a copy; what follows
// them must still read right.
TEST(JsonOwnershipTest, LargeArraysAndWhatFollowsThem) {
  auto numbers = [](int from, int count) {
    std::string text;
    JsonValue::List list;
    for (int i = from; i < from + count; ++i) {
      text += (text.empty() ? "" : ",") + std::to_string(i);
      list.emplace_back(i);
    }
    return std::pair{"[" + text + "]", JsonValue(std::move(list))};
  };
  const auto [big, bigList] = numbers(0, 3000);
  const auto [other, otherList] = numbers(5000, 2000);
  const auto [small, smallList] = numbers(7, 3);

  const JsonValue inObject = Decode("{\"a\":" + big + ",\"b\":" + small + ",\"c\":" + other + "}");
  EXPECT_EQ(inObject, (JsonMap{{"a", bigList}, {"b", smallList}, {"c", otherList}}));

  const std::string nestedText = "[" + big.substr(1, big.size() - 2) + "," + small + "," + other + "]";
  JsonValue::List expected = *bigList.AsList();
  expected.push_back(smallList);
  expected.push_back(otherList);
  const JsonValue nested = Decode(nestedText);
  EXPECT_EQ(nested, JsonValue(expected));
}

TEST(JsonOwnershipTest, PartsOfOneTreeReleasedOnSeveralThreads) {
  JsonValue root = Decode(kDocument);
  std::vector<JsonValue> parts;
  for (const char* key : {"settings", "rewards", "title"}) {
    parts.push_back(std::move(*root.AsMap()->Find(key)));
  }
  root = JsonValue{};
  std::vector<std::thread> threads;
  for (JsonValue& part : parts) {
    threads.emplace_back([taken = std::move(part)]() mutable {
      EXPECT_NE(taken.ToJson(), "null");
      taken = JsonValue{};
    });
  }
  for (std::thread& thread : threads) thread.join();
}

}  // namespace
}  // namespace ZelkorUtils
