/*
 * Decides by form alone whether an address may be opened: the scheme first, then a non-empty host
 * start, then every byte against a list of allowed characters.
 */
#include "game/screens/common/LinkPolicy.h"

#include <cctype>

namespace Game::ZelkorTemplates::UI::Common::Scripts {
namespace {

// The prefix must be lower case, since only text is folded.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

bool IsUrlCharacter(char c) {
  const auto u = static_cast<unsigned char>(c);
  // Keeps the isalnum test below to ASCII, whatever the locale.
  if (u <= 0x20 || u >= 0x7F) return false;
  if (std::isalnum(u) != 0) return true;
  switch (c) {
    case '-': case '.': case '_': case '~':            // unreserved
    case ':': case '/': case '?': case '#': case '[': case ']': case '@':  // general delimiters
    case '&': case '=': case '+': case ',': case '%':  // query parts and escapes
      return true;
    default:
      return false;
  }
}

}  // namespace

bool LinkPolicy::IsOpenableWebLink(std::string_view url) {
  std::size_t hostStart = 0;
  if (StartsWithNoCase(url, "https://")) {
    hostStart = 8;
  } else if (StartsWithNoCase(url, "http://")) {
    hostStart = 7;
  } else {
    return false;
  }
  // With https the host starts at index 8; a third slash there, or text that ends right after the
  // scheme, means there is no host.
  if (hostStart >= url.size() || url[hostStart] == '/' || url[hostStart] == '?' || url[hostStart] == '#') return false;
  for (char c : url) {
    if (!IsUrlCharacter(c)) return false;
  }
  return true;
}

}  // namespace Game::ZelkorTemplates::UI::Common::Scripts
