/*
 * These tests exercise four independent helpers: form body decoding, weighted A/B group
 * assignment, a table of injected faults, and secret comparison with token generation. The first,
 * second and fourth are called as static functions, so nothing carries over between calls. The
 * fault table is an object whose answers change as rules are taken, so the order of calls in its
 * test matters.
 */
#include "gmdev/detail/AbTestSplitter.h"
#include "gmdev/detail/FaultTable.h"
#include "gmdev/detail/FormDecoder.h"
#include "gmdev/detail/Secrets.h"

#include <gtest/gtest.h>

#include <map>

namespace gmdev::test {
namespace {

using detail::AbTestSplitter;
using detail::FaultTable;
using detail::FormDecoder;
using detail::Secrets;

TEST(FormDecoderTest, DecodesFieldsInOrder) {
    struct Case {
        const char* body;
        std::vector<std::pair<std::string, std::string>> expected;
    };
    // Malformed escapes such as %zz stay as literal text. A field without an equals sign gets an
    // empty value, the empty piece between two ampersands is dropped, and only the first equals
    // sign splits, so a=1=2 gives the value 1=2.
    const std::vector<Case> cases = {
        {"", {}},
        {"a=1&b=2", {{"a", "1"}, {"b", "2"}}},
        {"b=2&a=1", {{"b", "2"}, {"a", "1"}}},
        {"name=hello+world%21", {{"name", "hello world!"}}},
        {"json=%7B%22k%22%3A%22v%22%7D", {{"json", R"({"k":"v"})"}}},
        {"bad=%zz%4", {{"bad", "%zz%4"}}},
        {"empty=&flag&&x=%C3%A9", {{"empty", ""}, {"flag", ""}, {"x", "\xC3\xA9"}}},
        {"a=1=2", {{"a", "1=2"}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.body);
        const std::vector<FormField> fields = FormDecoder::Decode(test.body);
        // Must stop the test on a mismatch, because the loop indexes expected by the size of
        // fields.
        ASSERT_EQ(fields.size(), test.expected.size());
        for (std::size_t i = 0; i < fields.size(); ++i) {
            EXPECT_EQ(fields[i].name, test.expected[i].first);
            EXPECT_EQ(fields[i].value, test.expected[i].second);
        }
    }
}

TEST(AbTestSplitterTest, IsDeterministicAndFollowsTheWeights) {
    const AbTestConfig evenSplit{5, {50, 50}};
    std::map<int, int> counts;
    for (std::int64_t player = 1; player <= 2000; ++player) {
        const int group = AbTestSplitter::GroupFor(1001, player, evenSplit);
        EXPECT_EQ(group, AbTestSplitter::GroupFor(1001, player, evenSplit));
        ++counts[group];
    }
    // Has to run before counts[1] is read, since operator[] on a map inserts missing keys and
    // would hide an unused group.
    EXPECT_EQ(counts.size(), 2U);
    // An even split of 2000 players gives about 1000 per group, so 850 leaves room for hash-like
    // unevenness.
    EXPECT_GT(counts[1], 850);
    EXPECT_GT(counts[2], 850);

    // Groups count from 1 and a zero weight keeps its number, so the full weight in second place
    // gives 2. With no weight at all the result is 0.
    const AbTestConfig onlySecond{5, {0, 100}};
    const AbTestConfig none{5, {0}};
    for (std::int64_t player = 1; player <= 50; ++player) {
        EXPECT_EQ(AbTestSplitter::GroupFor(1001, player, onlySecond), 2);
        EXPECT_EQ(AbTestSplitter::GroupFor(1001, player, none), 0);
    }
}

TEST(FaultTableTest, CountsLimitedRulesAndFallsBackToAny) {
    FaultTable table;
    table.Set("*", {FaultKind::Http500, 0, -1, 0});
    // The last field limits uses: 2 is spent after two Take calls, while the 0 in the fallback
    // rule sets no limit.
    table.Set("initialize", {FaultKind::ReturnCode, 0, 5, 2});
    EXPECT_EQ(table.Take("initialize")->kind, FaultKind::ReturnCode);
    EXPECT_EQ(table.Take("initialize")->kind, FaultKind::ReturnCode);
    EXPECT_EQ(table.Take("initialize")->kind, FaultKind::Http500) << "used up, the fallback applies";
    EXPECT_EQ(table.Take("payment")->kind, FaultKind::Http500);
    table.Clear("*");
    EXPECT_FALSE(table.Take("payment").has_value());
    table.Set("payment", {FaultKind::None, 0, -1, 0});
    // Also shows that the spent "initialize" rule is no longer listed.
    EXPECT_TRUE(table.Snapshot().empty()) << "a rule that does nothing is not kept";
}

TEST(SecretsTest, ComparesAndMakesTokens) {
    EXPECT_TRUE(Secrets::ConstantTimeEquals("same-secret", "same-secret"));
    EXPECT_FALSE(Secrets::ConstantTimeEquals("same-secret", "same-secreT"));
    EXPECT_FALSE(Secrets::ConstantTimeEquals("same-secret", "same"));
    EXPECT_FALSE(Secrets::ConstantTimeEquals("", "x"));
    const std::string token = Secrets::RandomHex(32);
    // 32 random bytes give two hex digits each.
    EXPECT_EQ(token.size(), 64U);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(token, Secrets::RandomHex(32));
}

} // namespace
} // namespace gmdev::test
