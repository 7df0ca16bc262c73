/*
 * Checks how tagged text is parsed into characters that each carry a style and an optional colour.
 * Two helpers flatten the result into strings of equal length, one with the characters and one
 * with a style letter for each, so a table row can state both side by side.
 */
#include "engine/ui/detail/RichText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::FontStyle;
using engine::detail::ParseRichText;
using engine::detail::StyledText;

// The cast keeps one byte per character, which is enough for the ASCII inputs used here.
std::string Plain(const StyledText& styled) {
  std::string out;
  for (const auto& c : styled.Chars) out.push_back(static_cast<char>(c.Code));
  return out;
}

// Which characters are bold ('B'), coloured ('C'), both ('X') or plain ('.').
std::string Styles(const StyledText& styled) {
  std::string out;
  for (const auto& c : styled.Chars) {
    const bool bold = c.Style == FontStyle::Bold;
    out.push_back(bold && c.HasColor ? 'X' : bold ? 'B' : c.HasColor ? 'C' : '.');
  }
  return out;
}

TEST(RichTextTest, KnownTagsStyleWhatTheyEncloseAndAnythingElseStaysText) {
  // An opening tag that is not understood stays as text, yet a known closing tag is removed even
  // when nothing is open.
  const struct {
    const char* input;
    const char* shown;
    const char* styles;
  } cases[] = {
      {"<b><color=#02CE55>Allow</color></b> now", "Allow now", "XXXXX...."},
      {"<color=#FF0000>r<b>rb</b></color>p", "rrbp", "CXX."},
      {"<i>x</i> y", "<i>x</i> y", ".........."},
      {"a <b and more", "a <b and more", "............."},
      {"a < b > c", "a < b > c", "........."},
      {"<color=red>y</color>", "<color=red>y", "............"},
      {"<color=#12345>z", "<color=#12345>z", "..............."},
      {"<b>open to the end", "open to the end", "BBBBBBBBBBBBBBB"},
      {"</b>stray closers</color>", "stray closers", "............."},
      {"<<b>x</b>", "<x", ".B"},
  };
  // One result is reused for all rows, so parsing must replace the old contents.
  StyledText styled;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    ParseRichText(c.input, true, FontStyle::Normal, styled);
    EXPECT_EQ(Plain(styled), c.shown);
    EXPECT_EQ(Styles(styled), c.styles);
  }
}

TEST(RichTextTest, TheColourTagGivesItsHexColour) {
  StyledText styled;
  ParseRichText("<color=#02CE55>g</color>", true, FontStyle::Normal, styled);
  ASSERT_EQ(styled.Chars.size(), 1U);
  // Each pair of hex digits is divided by 255: CE is 206, about 0.808.
  EXPECT_NEAR(styled.Chars[0].Color.r, 0x02 / 255.0F, 1e-6F);
  EXPECT_NEAR(styled.Chars[0].Color.g, 0xCE / 255.0F, 1e-6F);
  EXPECT_NEAR(styled.Chars[0].Color.b, 0x55 / 255.0F, 1e-6F);
  ParseRichText("<b>x</b>", false, FontStyle::Normal, styled);
  EXPECT_EQ(Plain(styled), "<b>x</b>") << "without rich text every tag is text";
}

}  // namespace
