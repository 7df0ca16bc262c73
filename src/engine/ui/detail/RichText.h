#pragma once
// Turns a label's text into styled characters. With rich text on, the tags
// <b>…</b>, <color=#RRGGBB>…</color> (or #RRGGBBAA, optionally quoted) and
// <link="id">…</link> (quotes optional) set the style of what they enclose;
// anything else that looks like a tag, and a tag that is not well formed, is
// shown as text. UTF-8 input; invalid bytes become U+FFFD.

#include <glm/vec4.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/Font.h"

namespace engine::detail {

/// One character and the style the tags around it give it.
struct StyledChar {
  char32_t Code = 0;
  FontStyle Style = FontStyle::Normal;
  /// True inside a colour tag; otherwise the label's colour applies.
  bool HasColor = false;
  glm::vec4 Color{1.0F};
  /// Index into the link ids, or -1 outside links.
  int Link = -1;
};

/// The styled characters of a text and the ids of its links, in order of appearance.
struct StyledText {
  std::vector<StyledChar> Chars;
  std::vector<std::string> LinkIds;
};

/// Parses text into out (cleared first); tags are only read when richText is true.
void ParseRichText(std::string_view text, bool richText, FontStyle baseStyle, StyledText& out);

}  // namespace engine::detail
