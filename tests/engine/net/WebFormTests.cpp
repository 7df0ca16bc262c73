/*
 * Compares form encoding and HTTP status lines with exact expected strings, mostly through tables
 * of cases.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/net/HttpStatus.h"
#include "engine/net/WebForm.h"

namespace engine {
namespace {

struct EscapeCase {
  const char* text;
  const char* encoded;
};

TEST(WebFormTests, EscapesEverythingButUnreservedAndTurnsSpacesIntoPlus) {
  // Escaping works byte by byte with upper-case hex digits: ü is the two UTF-8 bytes C3 BC and
  // becomes %C3%BC. A literal plus must become %2B, since a bare plus stands for a space.
  const EscapeCase cases[] = {
      {"", ""},
      {"AZaz09-._~", "AZaz09-._~"},
      {"a b", "a+b"},
      {"a&b=c", "a%26b%3Dc"},
      {"1+1", "1%2B1"},
      {"%", "%25"},
      {"x/y?z#", "x%2Fy%3Fz%23"},
      {"\xC3\xBC", "%C3%BC"},                // ü
      {"\xF0\x9F\x98\x80", "%F0%9F%98%80"},  // 😀
      {"line\r\nnext", "line%0D%0Anext"},
      {"{\"k\":[1]}", "%7B%22k%22%3A%5B1%5D%7D"},
  };
  for (const EscapeCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(WebForm::Escape(c.text), c.encoded);
  }
}

TEST(WebFormTests, EncodesFieldsInInsertionOrderKeepingRepeats) {
  WebForm form;
  form.AddField("clientApiVersion", "1.2");
  form.AddField("secret key", "a&b");
  form.AddField("gameId", 1001);
  form.AddField("flag", true);
  // This is -(2^53 + 1), which a double cannot hold, so a detour through floating point would
  // change the last digit.
  form.AddField("big", std::int64_t{-9007199254740993});
  form.AddField("gameId", 7U);

  EXPECT_EQ(form.FieldCount(), 6U);
  // Fields keeps the raw text; escapes appear only in Encode's output.
  EXPECT_EQ(form.Fields()[1], (WebFormField{"secret key", "a&b"}));
  EXPECT_EQ(
      form.Encode(),
      "clientApiVersion=1.2&secret+key=a%26b&gameId=1001&flag=1&big=-9007199254740993&gameId=7");
  EXPECT_EQ(WebForm().Encode(), "");
  EXPECT_TRUE(WebForm().IsEmpty());
}

TEST(HttpStatusTests, StatusLinesCarryTheStandardReasonPhrase) {
  // Code 599 has no standard phrase, so its line ends right after the number, without a trailing
  // space.
  const struct {
    long code;
    const char* line;
  } cases[] = {
      {200, "HTTP/1.1 200 OK"},
      {404, "HTTP/1.1 404 Not Found"},
      {500, "HTTP/1.1 500 Internal Server Error"},
      {503, "HTTP/1.1 503 Service Unavailable"},
      {599, "HTTP/1.1 599"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(HttpStatusLine(c.code), c.line);
  }
}

}  // namespace
}  // namespace engine
