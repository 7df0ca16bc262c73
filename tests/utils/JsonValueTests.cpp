// JsonValue and JsonMap: text forms, round trips through Json::Deserialize,
// map order and lookups past the hash-index threshold.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "JsonTestPrinting.h"
#include "utils/Json.h"

namespace ZelkorUtils {
namespace {

// ToText() is the plain-text form, not JSON: at the top level None gives an empty string, booleans
// are capitalised, strings carry no quotes and 1.0 loses its fraction. Inside a list or map the
// JSON rules apply, so 2.0 under "k" keeps its ".0" and "a" keeps its quotes.
TEST(JsonValueTest, ToTextGivesTheValueAsText) {
  struct Case {
    JsonValue value;
    std::string text;
  };
  const Case cases[] = {
      {nullptr, ""},
      {true, "True"},
      {false, "False"},
      {0, "0"},
      {-42, "-42"},
      {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
      {1.5, "1.5"},
      {1.0, "1"},
      {0.1, "0.1"},
      {1e20, "1e+20"},
      {-0.0, "-0"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {"text \"as is\"", "text \"as is\""},
      {JsonValue::List{1, "a"}, R"([1,"a"])"},
      {JsonMap{{"k", 2.0}}, R"({"k":2.0})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.value.ToText(), c.text);
  }
}

TEST(JsonValueTest, ToJsonReadsBackEqual) {
  // Covers the limits of both number types and the string escapes. The string with the embedded
  // NUL needs its explicit length, because a plain const char* would end at the first NUL; the 9
  // includes the literal's own terminator.
  const JsonValue cases[] = {
      nullptr,
      true,
      std::numeric_limits<std::int64_t>::max(),
      std::numeric_limits<std::int64_t>::min(),
      1.0,
      -0.0,
      0.1,
      1e20,
      1e-7,
      std::numeric_limits<double>::max(),
      std::numeric_limits<double>::denorm_min(),
      "",
      "quote \" backslash \\ slash / controls \b\f\n\r\t \x01\x1F euro \xE2\x82\xAC",
      std::string("nul\0byte", 9),
      JsonValue::List{},
      JsonMap{},
      JsonMap{{"list", JsonValue::List{1, 2.5, "x", nullptr, JsonValue::List{false}}},
              {"map", JsonMap{{"inner", JsonMap{{"deep", -1}}}}},
              {"", "empty key"}},
  };
  for (const JsonValue& value : cases) {
    const std::string json = value.ToJson();
    SCOPED_TRACE(json);
    const JsonResult result = Json::Deserialize(json);
    // ASSERT leaves the test on a parse error, so Value() below is not read from a failed result.
    ASSERT_FALSE(result.HasError());
    EXPECT_EQ(result.Value(), value);
    EXPECT_EQ(result.Value().GetKind(), value.GetKind());
  }
}

// JSON has no notation for infinity or NaN, so these values do not survive a round trip. ToText()
// spells them out instead.
TEST(JsonValueTest, NonFiniteDoubleIsWrittenAsNull) {
  EXPECT_EQ(JsonValue(std::numeric_limits<double>::infinity()).ToJson(), "null");
  EXPECT_EQ(JsonValue(std::numeric_limits<double>::quiet_NaN()).ToJson(), "null");
}

// The kind is part of the value: 1 and 1.0 are unequal, and neither accessor converts from the
// other kind.
TEST(JsonValueTest, IntegerAndDoubleOfSameNumberDiffer) {
  EXPECT_NE(JsonValue(1), JsonValue(1.0));
  EXPECT_FALSE(JsonValue(1.0).AsInteger().has_value());
  EXPECT_FALSE(JsonValue(1).AsDouble().has_value());
}

TEST(JsonValueTest, NullCStringIsNone) {
  // The variable gives the argument the type const char*; a literal nullptr has the type
  // std::nullptr_t and could select another constructor.
  const char* nothing = nullptr;
  EXPECT_TRUE(JsonValue(nothing).IsNone());
}

TEST(JsonMapTest, SetKeepsPlaceOfExistingKey) {
  JsonMap map{{"a", 1}, {"b", 2}};
  // Overwriting "a" changes its value, here even its kind, but not its position; the new key "c"
  // goes to the end.
  map.Set("a", "again");
  map.Set("c", 3);
  std::string order;
  for (const auto& [key, value] : map) {
    order += key + "=" + value.ToText() + ";";
  }
  EXPECT_EQ(order, "a=again;b=2;c=3;");
}

TEST(JsonMapTest, LargeMapFindsEveryKeyAndOnlyThose) {
  // Beyond a few members the map switches to its hash index; both paths must agree.
  JsonMap map;
  constexpr int kCount = 2000;
  for (int i = 0; i < kCount; ++i) {
    map.Set("key" + std::to_string(i), i);
  }
  // Every third key is overwritten: key3 becomes -3 while key4 stays 4. The size check below then
  // shows that overwriting added no duplicates.
  for (int i = 0; i < kCount; i += 3) {
    map.Set("key" + std::to_string(i), -i);
  }
  ASSERT_EQ(map.Size(), static_cast<std::size_t>(kCount));
  for (int i = 0; i < kCount; ++i) {
    const JsonValue* value = map.Find("key" + std::to_string(i));
    ASSERT_NE(value, nullptr) << i;
    EXPECT_EQ(*value, JsonValue(i % 3 == 0 ? -i : i));
  }
  EXPECT_FALSE(map.Contains("key2000"));
  EXPECT_FALSE(map.Contains(""));

  const JsonMap copy = map;
  EXPECT_EQ(copy, map);
  EXPECT_TRUE(copy.Contains("key1999"));
}

TEST(JsonMapTest, EqualityIgnoresOrder) {
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ((JsonMap{{"a", 1}, {"b", 2}}), (JsonMap{{"b", 2}, {"a", 1}}));
  EXPECT_NE((JsonMap{{"a", 1}}), (JsonMap{{"a", 1}, {"b", 2}}));
  EXPECT_NE((JsonMap{{"a", 1}}), (JsonMap{{"a", 1.0}}));
}

TEST(JsonMapTest, MovedFromMapIsEmptyAndUsable) {
  JsonMap source;
  for (int i = 0; i < 20; ++i) {
    source.Set(std::to_string(i), i);
  }
  const JsonMap target = std::move(source);
  EXPECT_EQ(target.Size(), 20U);
  EXPECT_TRUE(source.IsEmpty());  // NOLINT(bugprone-use-after-move)
  // Inserting and finding a key after the move checks that the source kept no leftover lookup
  // state from its twenty old entries.
  source.Set("again", 1);
  EXPECT_TRUE(source.Contains("again"));
}

}  // namespace
}  // namespace ZelkorUtils
