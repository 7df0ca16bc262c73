/*
 * Checks that records convert to JSON text and back, and that bad input comes back as a failed
 * result with a useful message instead of an exception. ProgressRecord stands for a typical saved
 * record; its macro supplies the conversions that ToText and FromText use. The failure tests hold
 * an IoLogCapture, which keeps the expected error lines off stderr.
 */
#include "engine/io/JsonRecord.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "IoTestSupport.h"

namespace engine {
namespace {

using test::IoLogCapture;

struct ProgressRecord {
  std::string stepName;
  std::int64_t startedAtMs = 0;
  std::vector<int> attempts;
  bool finished = false;
};
// This form of the macro requires every listed field when reading, so a missing one is an error
// even though the struct has default values.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(ProgressRecord, stepName, startedAtMs, attempts, finished)

TEST(JsonRecordTest, RecordRoundTripsThroughText) {
  const ProgressRecord record{"L012", 1718000000123, {3, 1}, true};
  auto text = JsonRecord::ToText(record);
  ASSERT_TRUE(text.Ok()) << text.ErrorMessage();
  // Keys come out in alphabetical order, not in the order of the struct's fields.
  EXPECT_EQ(text.Value(),
            R"({"attempts":[3,1],"finished":true,"startedAtMs":1718000000123,"stepName":"L012"})");
  auto back = JsonRecord::FromText<ProgressRecord>(text.Value());
  ASSERT_TRUE(back.Ok()) << back.ErrorMessage();
  EXPECT_EQ(back->stepName, "L012");
  EXPECT_EQ(back->startedAtMs, 1718000000123);
  EXPECT_EQ(back->attempts, (std::vector<int>{3, 1}));
  EXPECT_TRUE(back->finished);
}

TEST(JsonRecordTest, BadTextIsAnErrorNotAnException) {
  IoLogCapture log;
  const std::pair<const char*, const char*> cases[] = {
      {"", "malformed"},
      {R"({"stepName": "L1",)", "malformed"},
      {R"({"stepName": "L1"} trailing)", "malformed"},
      {R"([1, 2])", "cannot read record"},
      {R"({"stepName": "L1", "startedAtMs": 0, "attempts": []})", "finished"},
      {R"({"stepName": 5, "startedAtMs": 0, "attempts": [], "finished": false})", "cannot read record"},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    auto record = JsonRecord::FromText<ProgressRecord>(text);
    ASSERT_FALSE(record.Ok());
    EXPECT_NE(record.ErrorMessage().find(expected), std::string::npos) << record.ErrorMessage();
    EXPECT_TRUE(IoLogCapture::Contains(IoLogLevel::Error, {"JSON record"}));
  }
}

TEST(JsonRecordTest, MalformedTextErrorGivesThePosition) {
  IoLogCapture log;
  auto document = JsonRecord::Parse("{\"a\": 1,\n \"b\": }");
  ASSERT_FALSE(document.Ok());
  EXPECT_NE(document.ErrorMessage().find("line 2"), std::string::npos) << document.ErrorMessage();
}

TEST(JsonRecordTest, InvalidUtf8IsAnErrorWhenWriting) {
  IoLogCapture log;
  // The byte 0xFF cannot occur in UTF-8, so the string has no valid JSON form.
  const ProgressRecord record{"bad \xFF byte", 0, {}, false};
  auto text = JsonRecord::ToText(record);
  ASSERT_FALSE(text.Ok());
  EXPECT_NE(text.ErrorMessage().find("UTF-8"), std::string::npos) << text.ErrorMessage();
}

}  // namespace
}  // namespace engine
