/*
 * Pins the stored form and the map operations of a dictionary from string to int. Entries live in
 * insertion order and are written as two parallel arrays, keys and values. ToJson and FromJson
 * form a round trip, where FromJson reports success as an empty string and failure as a text,
 * leaving the dictionary unchanged.
 */
#include <gtest/gtest.h>

#include "runtime/SerializableDictionary.h"

namespace {

using Dict = ZelkorUtils::SerializableDictionary::SerializableDictionary<std::string, int>;

TEST(SerializableDictionary, StoredFormKeepsOrderAndFieldOrder) {
  Dict d;
  d.Set("b", 2);
  d.Set("a", 1);
  d.Set("c", 3);
  // Setting an existing key replaces the value in its old slot, so 10 lands at index 1 and "a"
  // does not move behind "c".
  d.Set("a", 10);
  EXPECT_EQ(d.ToJson(), R"({"m_keys":["b","a","c"],"m_values":[2,10,3]})");
  Dict back;
  EXPECT_EQ(back.FromJson(d.ToJson()), "");
  EXPECT_EQ(back.Entries(), d.Entries());
  EXPECT_TRUE(back.m_keys.empty()) << "arrays are dropped after a restore";
}

TEST(SerializableDictionary, BadStoredFormsChangeNothing) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {R"({"m_keys":["a","b","c"],"m_values":[1,2]})", "different lengths"},
      {R"({"m_keys":["a"]})", "lacks"},
      {R"({"m_keys":[1],"m_values":[1]})", "wrong type"},
      {R"(not json)", "not a JSON object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Dict d;
    // This entry shows that a refused text does not clear the old content first.
    d.Set("keep", 7);
    const std::string error = d.FromJson(c.text);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    ASSERT_EQ(d.Count(), 1U);
    EXPECT_EQ(d.At("keep"), 7);
  }
}

TEST(SerializableDictionary, RepeatedKeysKeepTheLastValue) {
  Dict d;
  EXPECT_EQ(d.FromJson(R"({"m_keys":["x","y","x"],"m_values":[1,2,3]})"), "");
  EXPECT_EQ(d.Count(), 2U);
  EXPECT_EQ(d.At("x"), 3);
  // "x" keeps its first position but takes the later value, 3 instead of 1.
  EXPECT_EQ(d.Keys(), (std::vector<std::string>{"x", "y"}));
}

TEST(SerializableDictionary, DictionaryOperations) {
  Dict d;
  EXPECT_TRUE(d.Add("a", 1));
  EXPECT_FALSE(d.Add("a", 2));
  int v = 0;
  EXPECT_TRUE(d.TryGetValue("a", v));
  EXPECT_EQ(v, 1);
  EXPECT_FALSE(d.TryGetValue("z", v));
  EXPECT_TRUE(d.Contains({"a", 1}));
  EXPECT_FALSE(d.Contains({"a", 2}));
  // Indexing a missing key inserts 0, so "b" ends at 5.
  d["b"] += 5;
  EXPECT_EQ(d.Values(), (std::vector<int>{1, 5}));
  EXPECT_TRUE(d.Remove("a"));
  EXPECT_FALSE(d.Remove("a"));
  EXPECT_EQ(d.Keys(), (std::vector<std::string>{"b"}));
  EXPECT_THROW((void)d.At("a"), std::out_of_range);
  d.Clear();
  EXPECT_EQ(d.Count(), 0U);
}

}  // namespace
