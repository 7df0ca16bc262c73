// ZelGmHelper::GetServerResult on well-formed and malformed answers.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "GmTestFixture.h"
#include "gm/ZelGm.h"
#include "gm/ZelGmConfig.h"
#include "gm/ZelGmHelper.h"

namespace quendra::gmtest {
namespace {

struct ResultCase {
  friend void PrintTo(const ResultCase& c, std::ostream* out) { *out << c.name; }
  const char* name;
  std::string body;
  // The expected return value of GetServerResult.
  bool success;
  // Separate from success: an object that could be parsed is handed out even when its code means
  // failure, so a caller must look at the return value and not at the optional.
  bool hasObject;
  /// The Error line logged for a failure ("" for a success, which logs nothing).
  std::string logged;
};

class ServerResultTest : public GmTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(ServerResultTest, OnlyReturnCodeZeroInAnObjectIsSuccess) {
  const ResultCase& c = GetParam();
  std::optional<ZelkorUtils::JsonMap> result;
  EXPECT_EQ(ZelkorGM::ZelGmHelper::GetServerResult(c.body, result), c.success);
  EXPECT_EQ(result.has_value(), c.hasObject);
  if (c.logged.empty()) {
    // Searching for the class tag alone catches any line from the helper, whatever its text.
    EXPECT_FALSE(Logged("[ZelGmHelper]"));
  } else {
    EXPECT_TRUE(Log().Contains(engine::LogChannel::Error, "[ZelGmHelper] : " + c.logged)) << c.logged;
  }
}

// Defined above the instantiation because its rows join them into the expected lines, and objects
// of one file are built from top to bottom.
const std::string kCode = "Server Error! ServerReturnCode: ";
// Follows the code when the key is present, even for null, whose text is empty. A missing key ends
// the line after the code.
const std::string kValue = " result[\"ServerReturnCode\"] = ";

INSTANTIATE_TEST_SUITE_P(
    Answers, ServerResultTest,
    ::testing::Values(
        ResultCase{"Zero", R"({"ServerReturnCode":0,"playerId":12})", true, true, ""},
        ResultCase{"ZeroAsText", R"({"ServerReturnCode":" 0 "})", true, true, ""},
        ResultCase{"ZeroAsDecimal", R"({"ServerReturnCode":0.0})", true, true, ""},
        ResultCase{"TrailingTextIgnored", R"({"ServerReturnCode":0} and more)", true, true, ""},
        ResultCase{"Five", R"({"ServerReturnCode":5})", false, true, kCode + "5" + kValue + "5"},
        ResultCase{"MinusOne", R"({"ServerReturnCode":-1})", false, true, kCode + "-1" + kValue + "-1"},
        ResultCase{"MissingCode", R"({"playerId":12})", false, true, kCode + "-1"},
        ResultCase{"EmptyBody", "", false, false, kCode + "-1"},
        ResultCase{"NotJson", "<html>Bad Gateway</html>", false, false, kCode + "-1"},
        ResultCase{"ArrayNotObject", "[0]", false, false, kCode + "-1"},
        ResultCase{"CutShort", R"({"ServerReturnCode":0)", false, false, kCode + "-1"},
        ResultCase{"KeyNotString", R"({ServerReturnCode:0})", false, false, kCode + "-1"},
        ResultCase{"CodeIsWord", R"({"ServerReturnCode":"abc"})", false, true, kCode + "0" + kValue + "abc"},
        ResultCase{"CodeIsNull", R"({"ServerReturnCode":null})", false, true, kCode + "0" + kValue},
        ResultCase{"CodeIsBool", R"({"ServerReturnCode":true})", false, true, kCode + "0" + kValue + "True"},
        ResultCase{"CodeIsDecimal", R"({"ServerReturnCode":0.5})", false, true, kCode + "0" + kValue + "0.5"},
        ResultCase{"CodeOverflows", R"({"ServerReturnCode":4294967296})", false, true,
                   kCode + "0" + kValue + "4294967296"},
        ResultCase{"CodeIsObject", R"({"ServerReturnCode":{"a":0}})", false, true, kCode + "0" + kValue + R"({"a":0})"},
        ResultCase{"BadUnicodeEscape", R"({"ServerReturnCode":0,"x":"\u12"})", false, false,
                   R"(Response CAN NOT be parsed: {"ServerReturnCode":0,"x":"\u12"})"}),
    [](const ::testing::TestParamInfo<ResultCase>& p) { return std::string(p.param.name); });

TEST_F(GmTest, BodyForLogIsBoundedAndMasksTheSecretKey) {
  // The helper learns which key to mask from the configuration installed here, so this has to come
  // before the calls below.
  ZelkorGM::ZelGm::Initialize(std::make_unique<ZelkorGM::ZelGmConfig>(0, kSecretKey));  // stops at game id 0
  // The text after the key shows that masking ends with the key and keeps the rest of the line.
  const std::string echoed = std::string("echo secretKey=") + kSecretKey + "&gameId=1";
  EXPECT_EQ(ZelkorGM::ZelGmHelper::BodyForLog(echoed), "echo secretKey=<redacted>&gameId=1");
  // Longer than the limit, so the result is cut; it may exceed the limit by three bytes and no
  // more.
  const std::string large(5000, 'x');
  EXPECT_EQ(ZelkorGM::ZelGmHelper::BodyForLog(large).size(), ZelkorGM::ZelGmHelper::MaxLoggedBodyBytes + 3);
}

}  // namespace
}  // namespace quendra::gmtest
