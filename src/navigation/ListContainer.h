#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace ZelkorNavigation {

/// A list of content types, as stored in the popup manager's tables.
class ListContainer {
 public:
  /// The content types, in the order they were set.
  std::vector<std::string> List;

  /// True when contentType is listed.
  bool Contains(std::string_view contentType) const {
    return std::find(List.begin(), List.end(), contentType) != List.end();
  }

  friend bool operator==(const ListContainer&, const ListContainer&) = default;
};

}  // namespace ZelkorNavigation
