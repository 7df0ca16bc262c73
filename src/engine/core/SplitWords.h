#pragma once
// Splitting a line of text into its words.

#include <algorithm>
#include <string_view>
#include <vector>

namespace engine {

/// The words of `line`, separated by runs of spaces and tabs; views into `line`, valid while it lives.
inline std::vector<std::string_view> SplitWords(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t pos = 0;
  while (pos < line.size()) {
    const std::size_t start = line.find_first_not_of(" \t", pos);
    if (start == std::string_view::npos) break;
    const std::size_t end = std::min(line.find_first_of(" \t", start), line.size());
    words.push_back(line.substr(start, end - start));
    pos = end;
  }
  return words;
}

}  // namespace engine
