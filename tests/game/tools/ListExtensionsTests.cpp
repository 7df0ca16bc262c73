/*
 * Random picking and identity search on vectors are checked with three kinds of index source: a
 * scripted functor, a lambda and seeded generators. The scripted source makes each pick
 * predictable and counts the draws, so the tests can tell how often the picker asked. Several
 * checks compare addresses, because both functions work with the list's own elements and not with
 * equal copies.
 */
#include "game/tools/ListExtensions.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace ListExtensions = Game::Scripts::Tools::ListExtensions;

// Hands out a fixed cycle of indices and counts the draws.
struct ScriptedIndices {
  std::vector<int> indices;
  int draws = 0;
  // Called with a half-open range, as the picker does. The modulus restarts the script when it
  // runs out, so {1} answers 1 forever; an empty script would divide by zero.
  int operator()(int minInclusive, int maxExclusive) {
    EXPECT_EQ(minInclusive, 0);
    const int index = indices[static_cast<std::size_t>(draws) % indices.size()];
    EXPECT_LT(index, maxExclusive);
    ++draws;
    return index;
  }
};

TEST(ListExtensionsTest, UnsatisfiablePredicateStillGivesAnElement) {
  const std::vector<int> list{10, 20, 30, 40};
  // With 100 zeros in front, index 3 can come only from draw 101. The length is written out here,
  // so a change of MaxPredicateTries needs a matching change of the script.
  std::vector<int> script(100, 0);
  script.push_back(3);  // the draw after the hundredth failed try
  ScriptedIndices random{script};
  int tested = 0;
  const int& element = ListExtensions::GetRandomElement(
      list,
      [&tested](int) {
        ++tested;
        return false;
      },
      random);
  EXPECT_EQ(&element, &list[3]);
  EXPECT_EQ(tested, ListExtensions::MaxPredicateTries);
  EXPECT_EQ(random.draws, ListExtensions::MaxPredicateTries + 1);
}

TEST(ListExtensionsTest, PredicateReturnsTheFirstMatchingDraw) {
  const std::vector<std::string> list{"a", "bb", "ccc"};
  ScriptedIndices random{{0, 1, 2, 1}};
  const std::string& element =
      ListExtensions::GetRandomElement(list, [](const std::string& s) { return s.size() == 3; }, random);
  EXPECT_EQ(element, "ccc");
  EXPECT_EQ(random.draws, 3);

  ScriptedIndices once{{1}};
  EXPECT_EQ(ListExtensions::GetRandomElement(list, once), "bb");
  EXPECT_EQ(once.draws, 1);
}

TEST(ListExtensionsTest, EmptyListAndBadSourcesThrow) {
  std::vector<int> empty;
  std::mt19937 generator(7);
  // An empty list has no valid index to draw, so the call must throw.
  EXPECT_THROW(ListExtensions::GetRandomElement(empty, generator), std::out_of_range);
  const std::vector<int> list{1, 2};
  // For two elements the valid indices are 0 and 1. The lambda answers 2, the exclusive bound, and
  // must be refused.
  EXPECT_THROW(ListExtensions::GetRandomElement(list, [](int, int) { return 2; }), std::out_of_range);
}

TEST(ListExtensionsTest, SeededGeneratorsRepeatTheirPicks) {
  std::vector<int> list{1, 2, 3, 4, 5, 6, 7, 8};
  std::mt19937 first(42);
  std::mt19937 second(42);
  for (int i = 0; i < 20; ++i) {
    int& a = ListExtensions::GetRandomElement(list, first);
    const int& b = ListExtensions::GetRandomElement(list, [](int v) { return v % 2 == 0; }, second);
    EXPECT_GE(a, 1);
    EXPECT_LE(a, 8);
    EXPECT_EQ(b % 2, 0);
  }
  std::mt19937 replay(42);
  std::mt19937 again(42);
  // Equal seeds must lead to the same element, hence the comparison of addresses.
  EXPECT_EQ(&ListExtensions::GetRandomElement(list, replay), &ListExtensions::GetRandomElement(list, again));
}

TEST(ListExtensionsTest, IndexOfMatchesTheSameObjectOnly) {
  const std::vector<std::string> names{"ann", "bob", "ann"};
  // names[0] has the same text, so a search by equality would give 0 here.
  EXPECT_EQ(ListExtensions::IndexOf(names, names[2]), 2);
  const std::string equalButOther = "ann";
  EXPECT_EQ(ListExtensions::IndexOf(names, equalButOther), -1);

  const auto a = std::make_shared<int>(1);
  const auto b = std::make_shared<int>(1);
  const std::vector<std::shared_ptr<int>> pointers{a, b};
  // The vector holds a copy of b, a different shared_ptr object, yet it is found: for pointers the
  // object pointed to decides. A new pointer to an equal int gives -1.
  EXPECT_EQ(ListExtensions::IndexOf(pointers, b), 1);
  EXPECT_EQ(ListExtensions::IndexOf(pointers, std::make_shared<int>(1)), -1);
  const std::vector<const int*> raw{a.get(), b.get()};
  EXPECT_EQ(ListExtensions::IndexOf(raw, b.get()), 1);
}

}  // namespace
