#pragma once
// Which links the game's screens may hand to the platform's URL opener:
// plain web addresses only. A link must start with http:// or https://
// (any case), name a host, and consist of URL characters alone: no spaces,
// control or non-ASCII bytes, quotes, angle brackets, backslashes, braces,
// pipes, backticks, and none of $ ; ( ) * ! that a shell would read.

#include <string_view>

namespace Game::ZelkorTemplates::UI::Common::Scripts {

struct LinkPolicy {
  /// True when url may be opened.
  static bool IsOpenableWebLink(std::string_view url);
};

}  // namespace Game::ZelkorTemplates::UI::Common::Scripts
