// Json::Deserialize: the documented example, number words, keywords, strings
// and escapes, structure rules, malformed texts, the depth limit.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "JsonTestPrinting.h"
#include "utils/Json.h"

namespace ZelkorUtils {
namespace {

JsonValue Decode(std::string_view text) {
  JsonResult result = Json::Deserialize(text);
  EXPECT_FALSE(result.HasError()) << result.ErrorMessage();
  return std::move(result).Value();
}

TEST(JsonTest, DecodesMixedObject) {
  const JsonValue value = Decode(R"({"a": 1, "b": 1.5, "c": [true, null], "d": "x\u0041"})");

  ASSERT_TRUE(value.IsMap());
  EXPECT_EQ(value.AsMap()->Size(), 4U);
  EXPECT_EQ(value.Find("a")->AsInteger(), std::optional<std::int64_t>{1});
  EXPECT_EQ(value.Find("b")->AsDouble(), std::optional<double>{1.5});
  EXPECT_EQ(*value.Find("c"), JsonValue(JsonValue::List{true, nullptr}));
  EXPECT_EQ(*value.Find("d"), JsonValue("xA"));
}

// The two settings members are strings that hold JSON themselves, so each is decoded twice. The
// first pass strips one layer of escapes and turns \\\"you\\\" into \"you\"; the second reads that
// as "you" in plain quotes.
TEST(JsonTest, DecodesHandshakeAnswerWithNestedJsonText) {
  const JsonValue answer = Decode(
      R"({"ServerReturnCode":0,"playerId":123456789012,"abTestId":3,"abTestGroup":1,)"
      R"("serverTime":1700000000000,"gameSettings":"{\"trackProgress\":true,\"minClientVersion\":1.5}",)"
      R"("settings":"{\"idfaAuthorizationInterval\":5,\"welcome\":\"hi \\\"you\\\"\"}"})");

  // This number and the next do not fit in 32 bits, so a narrower integer on the way would change
  // them.
  EXPECT_EQ(answer.Find("playerId")->AsInteger(), std::optional<std::int64_t>{123456789012});
  EXPECT_EQ(answer.Find("serverTime")->AsInteger(), std::optional<std::int64_t>{1700000000000});
  const JsonValue gameSettings = Decode(*answer.Find("gameSettings")->AsString());
  EXPECT_EQ(*gameSettings.Find("trackProgress"), JsonValue(true));
  EXPECT_EQ(*gameSettings.Find("minClientVersion"), JsonValue(1.5));
  const JsonValue settings = Decode(*answer.Find("settings")->AsString());
  EXPECT_EQ(*settings.Find("idfaAuthorizationInterval"), JsonValue(5));
  EXPECT_EQ(*settings.Find("welcome"), JsonValue("hi \"you\""));
}

// One row of a table test: a text and the value it must decode to. The text is only a view, so
// rows need string literals or other storage that outlives the loop.
struct WordCase {
  std::string_view text;
  JsonValue expected;
};

// A word that starts with a digit or a minus is a number even when it is malformed, and then
// counts as 0 rather than None. A single sign may also trail, so "5-" is -5. An exponent that
// leaves a whole value gives an integer, as 10e-1 gives 1, and one past the 64-bit range gives a
// double.
TEST(JsonTest, DecodesNumberWords) {
  // Overflow is not an error: 1e999 becomes infinity, while 1.0e-999 underflows to zero.
  const double inf = std::numeric_limits<double>::infinity();
  const WordCase cases[] = {
      {"0", 0},
      {"-0", 0},
      {"42", 42},
      {"007", 7},
      {"-17", -17},
      {"5-", -5},
      {"5+", 5},
      {"1e3", 1000},
      {"1E+2", 100},
      {"10e-1", 1},
      // Valid numbers that are not whole 64-bit values are doubles, not 0.
      {"1e-3", 0.001},
      {"1e-2", 0.01},
      {"1E22", 1e22},
      {"123e45", 123e45},
      {"1e", 0},       // exponent without digits
      {"-", 0},
      {"--5", 0},
      {"-5-", 0},      // two signs
      {"12abc", 0},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"9223372036854775808", 9223372036854775808.0},
      {"-9223372036854775809", -9223372036854775809.0},
      {"99999999999999999999", 1e20},
      {"1e19", 1e19},
      {"1e999", inf},
      {"1.5", 1.5},
      {"-1.5", -1.5},
      {"1.5-", -1.5},
      {"-.5", -0.5},
      {"5.", 5.0},
      {"1.0", 1.0},
      {"1.5e3", 1500.0},
      {"2.5E-1", 0.25},
      {"0.1", 0.1},
      {"1.7976931348623157e308", std::numeric_limits<double>::max()},
      {"4.9e-324", std::numeric_limits<double>::denorm_min()},
      {"1.0e999", inf},
      {"-1.0e999", -inf},
      {"1.0e-999", 0.0},
      {"1.2.3", 0.0},
      {"1.5e", 0.0},
      {"-.", 0.0},
      {"1.5x", 0.0},
  };
  for (const WordCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Decode(c.text), c.expected);
  }
}

TEST(JsonTest, ArrayOfExponentNumbersKeepsTheirValues) {
  EXPECT_EQ(Decode("[1e-2, 1E22, 123e45, 1e3]"), (JsonValue::List{0.01, 1e22, 123e45, 1000}));
}

TEST(JsonTest, ByteOrderMarkBeforeTheValueIsSkipped) {
  EXPECT_EQ(Decode("\xEF\xBB\xBF{\"a\":1}"), (JsonMap{{"a", 1}}));
  EXPECT_EQ(Decode("\xEF\xBB\xBF  [true]"), (JsonValue::List{true}));
  // Decode also checks that this reports no error, so a cut mark is treated like other malformed
  // text.
  EXPECT_TRUE(Decode("\xEF\xBB").IsNone());  // half a mark is not one
}

// Beyond its size or value limit a text is a decode error, found before memory grows with it.
TEST(JsonTest, TextsBeyondTheLimitsAreErrors) {
  // The text is 1 + 1000 * 2 + 2 = 2003 bytes long, the figure the size message below must name.
  std::string zeros = "[";
  for (int i = 0; i < 1000; ++i) zeros += "0,";
  zeros += "0]";
  // 1001 zeros and the array that holds them.
  const JsonResult fits = Json::Deserialize(zeros, JsonLimits{zeros.size(), 1002});
  ASSERT_FALSE(fits.HasError()) << fits.ErrorMessage();
  EXPECT_EQ(fits.Value().AsList()->size(), 1001U);

  // The size limit is one byte short, and the value limit is far out of reach so that only the
  // size can fail.
  const JsonResult tooLong = Json::Deserialize(zeros, JsonLimits{zeros.size() - 1, 1'000'000});
  ASSERT_TRUE(tooLong.HasError());
  EXPECT_EQ(tooLong.ErrorMessage(), "JSON text of 2003 bytes is longer than the limit of 2002 bytes");
  EXPECT_TRUE(tooLong.Value().IsNone());

  // Here the size fits exactly and the value limit is one short: the array counts as a value too,
  // which makes 1002.
  const JsonResult tooMany = Json::Deserialize(zeros, JsonLimits{zeros.size(), 1001});
  ASSERT_TRUE(tooMany.HasError());
  EXPECT_NE(tooMany.ErrorMessage().find("more values than the limit"), std::string::npos) << tooMany.ErrorMessage();

  // The default size limit is the GM client's body cap: a 100 MB text is refused without being read.
  const std::string huge(100U << 20U, '0');
  const JsonResult refused = Json::Deserialize(huge);
  ASSERT_TRUE(refused.HasError());
  EXPECT_NE(refused.ErrorMessage().find("longer than the limit of 16777216 bytes"), std::string::npos);
}

// Keywords match as whole words and by case, so "nul", "truex" and "True" are unknown and become
// None. "+5" and ".5" land here because neither starts with a digit or a minus, although "-.5" is
// a number.
TEST(JsonTest, DecodesKeywordsAndUnknownWords) {
  const WordCase cases[] = {
      {"true", true},     {"false", false},  {"null", nullptr}, {"True", nullptr},
      {"nul", nullptr},   {"truex", nullptr}, {"+5", nullptr},  {"NaN", nullptr},
      {"Infinity", nullptr}, {".5", nullptr},
  };
  for (const WordCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Decode(c.text), c.expected);
  }
}

// An unknown word fills its own place with None and leaves its neighbours intact, unlike a
// structural mistake, which costs the whole text.
TEST(JsonTest, UnknownWordInsideContainerIsNone) {
  EXPECT_EQ(Decode("[1, undefined, 2]"), JsonValue(JsonValue::List{1, nullptr, 2}));
  EXPECT_EQ(Decode(R"({"a": NaN})"), JsonValue(JsonMap{{"a", nullptr}}));
}

TEST(JsonTest, WordsEndAtDelimiters) {
  EXPECT_EQ(Decode("[1,2]"), JsonValue(JsonValue::List{1, 2}));
  EXPECT_EQ(Decode(R"({"a":true})"), JsonValue(JsonMap{{"a", true}}));
  // Thousands separators cannot be part of a word: the comma separates.
  EXPECT_EQ(Decode("[1,000]"), JsonValue(JsonValue::List{1, 0}));
  // The colon ends the word, and what follows the first complete value is ignored.
  EXPECT_EQ(Decode("true:"), JsonValue(true));
}

TEST(JsonTest, DecodesStringEscapes) {
  // Some expected literals are split in two because a C++ hex escape takes every hex digit after
  // it: without the split, the "A" or "b" would join the byte before it.
  const WordCase cases[] = {
      {R"("plain")", "plain"},
      {R"("")", ""},
      {R"("a\"b")", "a\"b"},
      {R"("a\\b")", "a\\b"},
      {R"("a\/b")", "a/b"},
      {R"("\b\f\n\r\t")", "\b\f\n\r\t"},
      {R"("\u0041\u00e9\u20AC")", "A\xC3\xA9\xE2\x82\xAC"},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},      // surrogate pair
      {R"("\ud83dx")", "\xEF\xBF\xBDx"},              // lone high surrogate
      {R"("\ude00")", "\xEF\xBF\xBD"},                // lone low surrogate
      {R"("\ud83d\u0041")", "\xEF\xBF\xBD" "A"},      // high surrogate, then no low one
      {R"("a\qb")", "ab"},                            // unknown escape dropped
      {"\"a\\\xC3\xA9" "b\"", "ab"},                  // escaped multi-byte character dropped whole
      {"\"tab\there\"", "tab\there"},                 // raw control characters are kept
      {"\"\xE2\x82\xAC\"", "\xE2\x82\xAC"},
  };
  for (const WordCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Decode(c.text), c.expected);
  }
  // The length is given because a string built from the bare literal would stop at the zero byte,
  // after "nul".
  EXPECT_EQ(Decode(R"("nul\u0000char")"), JsonValue(std::string("nul\0char", 8)));
}

// Plain bytes are copied eight at a time between escapes, so each escape is tried at every place
// within a word, in a key and in a value, and with a text cut short after it.
TEST(JsonTest, EscapesAtEveryPlaceOfALongString) {
  const std::pair<std::string_view, std::string_view> escapes[] = {
      {R"(\")", "\""}, {R"(\\)", "\\"}, {R"(\n)", "\n"}, {R"(\u00e9)", "\xC3\xA9"}, {R"(\q)", ""}};
  for (const auto& [escape, decoded] : escapes) {
    for (std::size_t before = 0; before < 20; ++before) {
      const std::string head(before, 'a');
      // Head and tail always add up to 23 plain bytes: with 19 before the first escape, 4 follow
      // it. The first escape thus moves through more than two eight-byte words, and the last one
      // has a plain byte after it.
      const std::string tail(23 - before, 'z');
      const std::string text = head + std::string(escape) + tail + std::string(escape) + "!";
      const std::string expected = head + std::string(decoded) + tail + std::string(decoded) + "!";
      SCOPED_TRACE(text);
      EXPECT_EQ(Decode("\"" + text + "\""), JsonValue(expected));
      EXPECT_EQ(Decode("{\"" + text + "\":1}"), (JsonMap{{expected, 1}}));
      // Neither the string nor the array is closed, so the escapes are read but the result must be
      // None, without an error.
      EXPECT_TRUE(Decode("[\"" + text).IsNone());
    }
  }
}

TEST(JsonTest, BadUnicodeEscapeIsAnError) {
  const std::string_view cases[] = {
      R"("\u12")",        R"("\u12)",           R"("\u)",          R"("\uZZZZ")",
      R"("\u00G0")",      R"(["ok", "\u-123"])", R"({"k\u12": 1})", R"("\ud83d\u12")",
  };
  for (const std::string_view text : cases) {
    SCOPED_TRACE(text);
    const JsonResult result = Json::Deserialize(text);
    EXPECT_TRUE(result.HasError());
    EXPECT_FALSE(result.ErrorMessage().empty());
    EXPECT_TRUE(result.Value().IsNone());
  }
}

TEST(JsonTest, MalformedTextIsNone) {
  const std::string_view cases[] = {
      "",
      "   \n\t",
      "{",
      "[",
      "[1,",
      "[1",
      "[1,]",
      "[,1]",
      "[1 2]",
      "{\"a\"}",
      "{\"a\" 1}",
      "{\"a\":}",
      "{\"a\":",
      "{\"a\":1",
      "{\"a\":1,}",
      "{\"a\":1 \"b\":2}",
      "{1:2}",
      "{a:1}",
      "{,}",
      "{\"a\":[1,2}",
      "[{]}",
      "{\"a\":{\"b\" 1}}",   // an inner failure spoils the whole text
      "[1,[2,[3,]]]",
      "\"abc",
      "\"ab\\",
      "{\"ab",
      "]",
      "}",
      ":",
      ",",
  };
  for (const std::string_view text : cases) {
    SCOPED_TRACE(text);
    const JsonResult result = Json::Deserialize(text);
    EXPECT_FALSE(result.HasError());
    EXPECT_TRUE(result.Value().IsNone());
  }
}

TEST(JsonTest, RepeatedKeyKeepsLaterValueAtFirstPlace) {
  const JsonValue value = Decode(R"({"a":1,"b":2,"a":3})");
  const JsonMap& map = *value.AsMap();
  ASSERT_EQ(map.Size(), 2U);
  EXPECT_EQ(map.begin()->first, "a");
  EXPECT_EQ(map.begin()->second, JsonValue(3));
}

// The keys run backwards through the alphabet, so a map that sorted its members would give
// "qrstuvwxyz" and fail.
TEST(JsonTest, KeepsMemberOrder) {
  const JsonValue value = Decode(R"({"z":1,"y":2,"x":3,"w":4,"v":5,"u":6,"t":7,"s":8,"r":9,"q":10})");
  std::string keys;
  for (const auto& [key, item] : *value.AsMap()) {
    keys += key;
  }
  EXPECT_EQ(keys, "zyxwvutsrq");
}

// Vertical tab and form feed are skipped as well, which is wider than standard JSON whitespace.
TEST(JsonTest, SkipsAllWhitespaceKinds) {
  EXPECT_EQ(Decode(" \t\n\v\f\r[ \t1 \r\n,\v\f2 ]\n"), JsonValue(JsonValue::List{1, 2}));
  EXPECT_EQ(Decode("{ \"a\" : { } , \"b\" : [ ] }"), JsonValue(JsonMap{{"a", JsonMap{}}, {"b", JsonValue::List{}}}));
}

// Reading stops at the end of the first value, so "1 2" is 1, whereas "[1 2]" is None because the
// array is still open there.
TEST(JsonTest, ReadsOneValueAndIgnoresTheRest) {
  EXPECT_EQ(Decode("1 2"), JsonValue(1));
  EXPECT_EQ(Decode("{} trailing ]"), JsonValue(JsonMap{}));
  EXPECT_EQ(Decode("[1]]"), JsonValue(JsonValue::List{1}));
}

TEST(JsonTest, NestingUpToTheLimitIsRead) {
  const int depth = Json::MaxNestingDepth;
  const std::string text = std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']');
  const JsonValue value = Decode(text);
  ASSERT_TRUE(value.IsList());
  int levels = 0;
  // Walks down through the first element of each list and counts the lists; the innermost one is
  // empty and ends the walk. For "[[]]" that would be two levels.
  for (const JsonValue* item = &value; item != nullptr && item->IsList();) {
    ++levels;
    const JsonValue::List& list = *item->AsList();
    item = list.empty() ? nullptr : &list.front();
  }
  EXPECT_EQ(levels, depth);
}

TEST(JsonTest, NestingBeyondTheLimitIsNone) {
  // One level past the limit is enough. The first two cases are otherwise well formed, so only
  // their depth can make them None; the third opens a million arrays and closes none, and must not
  // exhaust the stack.
  const auto deeper = static_cast<std::size_t>(Json::MaxNestingDepth + 1);
  const std::string cases[] = {
      std::string(deeper, '[') + std::string(deeper, ']'),
      [&] {
        std::string text;
        for (std::size_t i = 0; i < deeper; ++i) {
          text += "{\"k\":";
        }
        return text + "1" + std::string(deeper, '}');
      }(),
      std::string(1'000'000, '['),
  };
  for (const std::string& text : cases) {
    // Only the start of the text is traced, since a failure would otherwise print up to a million
    // brackets.
    SCOPED_TRACE(text.substr(0, 12));
    const JsonResult result = Json::Deserialize(text);
    EXPECT_FALSE(result.HasError());
    EXPECT_TRUE(result.Value().IsNone());
  }
}

}  // namespace
}  // namespace ZelkorUtils
