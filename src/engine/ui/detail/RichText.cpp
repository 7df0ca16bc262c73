/*
 * Converts UTF-8 text with optional tags into a flat list of characters, each carrying its own
 * style, colour and link index, so later steps need no knowledge of tags. ParseRichText scans
 * once: a recognised tag changes the running TagState and yields no character, while anything else
 * is decoded and stamped with the current state.
 */
#include "engine/ui/detail/RichText.h"

#include <optional>

namespace engine::detail {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr std::size_t kLongestTag = 256;

// Decodes one UTF-8 sequence at text[i], advancing i.
char32_t DecodeUtf8(std::string_view text, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80) return lead;
  int extra = 0;
  char32_t code = 0;
  if ((lead & 0xE0U) == 0xC0U) {
    extra = 1;
    code = lead & 0x1FU;
  } else if ((lead & 0xF0U) == 0xE0U) {
    extra = 2;
    code = lead & 0x0FU;
  } else if ((lead & 0xF8U) == 0xF0U) {
    extra = 3;
    code = lead & 0x07U;
  } else {
    return kReplacement;
  }
  for (int k = 0; k < extra; ++k) {
    if (i >= text.size()) return kReplacement;
    const auto next = static_cast<unsigned char>(text[i]);
    // The offending byte is not consumed: it may start a valid character and is decoded on its own
    // next.
    if ((next & 0xC0U) != 0x80U) return kReplacement;
    code = (code << 6U) | (next & 0x3FU);
    ++i;
  }
  // Four bytes carry 21 bits, which reaches beyond the last Unicode code point.
  return code > 0x10FFFF ? kReplacement : code;
}

std::optional<unsigned> HexDigit(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  return std::nullopt;
}

std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

std::optional<glm::vec4> ParseHexColor(std::string_view v) {
  v = Unquote(v);
  if (v.empty() || v.front() != '#') return std::nullopt;
  v.remove_prefix(1);
  if (v.size() != 6 && v.size() != 8) return std::nullopt;
  glm::vec4 color(1.0F);
  // Six digits fill only red, green and blue, leaving alpha at 1: "#FF8000" becomes 1, 128/255
  // (about 0.5), 0, 1.
  for (std::size_t k = 0; k < v.size() / 2; ++k) {
    const auto hi = HexDigit(v[2 * k]);
    const auto lo = HexDigit(v[2 * k + 1]);
    if (!hi || !lo) return std::nullopt;
    color[static_cast<int>(k)] = static_cast<float>(*hi * 16U + *lo) / 255.0F;
  }
  return color;
}

// Bold is a depth and colours a stack, so closing an inner tag returns to the outer one. Links
// don't nest: a new one replaces the current, and closing it leaves no link.
struct TagState {
  int boldDepth = 0;
  std::vector<glm::vec4> colors;
  int link = -1;
};

// Applies the tag body (between '<' and '>'); false when it is not a tag this parser knows.
bool ApplyTag(std::string_view body, TagState& state, StyledText& out) {
  if (body == "b") {
    ++state.boldDepth;
    return true;
  }
  if (body == "/b") {
    // A closing tag without an opener is still swallowed rather than shown as text.
    if (state.boldDepth > 0) --state.boldDepth;
    return true;
  }
  if (body == "/color") {
    if (!state.colors.empty()) state.colors.pop_back();
    return true;
  }
  if (body == "/link") {
    state.link = -1;
    return true;
  }
  if (body.starts_with("color=")) {
    const auto color = ParseHexColor(body.substr(6));
    if (!color) return false;
    state.colors.push_back(*color);
    return true;
  }
  if (body.starts_with("link=")) {
    const std::string_view id = Unquote(body.substr(5));
    if (id.empty()) return false;
    // Each opening tag gets its own entry, even for a repeated id, so separate links stay
    // distinguishable by index.
    out.LinkIds.emplace_back(id);
    state.link = static_cast<int>(out.LinkIds.size()) - 1;
    return true;
  }
  return false;
}

}  // namespace

void ParseRichText(std::string_view text, bool richText, FontStyle baseStyle, StyledText& out) {
  out.Chars.clear();
  out.LinkIds.clear();
  TagState state;
  std::size_t i = 0;
  while (i < text.size()) {
    if (richText && text[i] == '<') {
      const std::size_t close = text.find('>', i + 1);
      const std::size_t nextOpen = text.find('<', i + 1);
      // Another '<' before the '>' means this one is plain text: in "a < b <b>x</b>" the first is
      // shown and the second is read as a tag. The length limit counts the '<' and the body. When
      // ApplyTag refuses, only the '<' is emitted and scanning goes on right behind it.
      if (close != std::string_view::npos && close - i <= kLongestTag &&
          (nextOpen == std::string_view::npos || nextOpen > close) &&
          ApplyTag(text.substr(i + 1, close - i - 1), state, out)) {
        i = close + 1;
        continue;
      }
    }
    StyledChar c;
    c.Code = DecodeUtf8(text, i);
    // A bold label stays bold throughout; closing tags can't lift the base style.
    c.Style = (state.boldDepth > 0 || baseStyle == FontStyle::Bold) ? FontStyle::Bold : FontStyle::Normal;
    c.HasColor = !state.colors.empty();
    if (c.HasColor) c.Color = state.colors.back();
    c.Link = state.link;
    out.Chars.push_back(c);
  }
}

}  // namespace engine::detail
