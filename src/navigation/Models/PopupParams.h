#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "navigation/Models/ContentParams.h"
#include "navigation/Models/NavigationType.h"

namespace ZelkorNavigation::Models {

/// Opening parameters of a popup (a request in the popup manager's waiting line).
///
/// Two popup parameter objects are equal when they name the same content type.
class PopupParams : public ContentParams {
 public:
  /// A request for the popup registered under contentType; showBackgroundImage is accepted and not stored.
  explicit PopupParams(std::string_view contentType,
                       Models::NavigationType navigationType = Models::NavigationType::Queue, bool forceShow = false,
                       bool showBackgroundImage = true);

  /// How the request enters the waiting line; the manager may turn it into Stack.
  Models::NavigationType NavigationType = Models::NavigationType::Queue;
  /// Lets the request open even when the front of the line would be held back.
  bool ForceShow = false;
  /// Stamped by the manager at open: the manager's drawing order plus 5.
  int SortingOrder = 0;

  /// True for the same object or the same content type.
  bool Equals(const PopupParams& other) const { return this == &other || ContentType == other.ContentType; }
  /// The general test: the same run-time class as well as the same content type.
  bool Equals(const ContentParams& other) const;
  /// The hash of the content type.
  std::size_t GetHashCode() const { return std::hash<std::string>{}(ContentType); }

  friend bool operator==(const PopupParams& a, const PopupParams& b) { return a.Equals(b); }
};

}  // namespace ZelkorNavigation::Models

/// Popup parameters hash by their content type.
template <>
struct std::hash<ZelkorNavigation::Models::PopupParams> {
  std::size_t operator()(const ZelkorNavigation::Models::PopupParams& params) const { return params.GetHashCode(); }
};
