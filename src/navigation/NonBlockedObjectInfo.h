#pragma once

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace ZelkorNavigation {

/// An interface element that BlackenManager lifts above the backdrop while one of its content types is shown.
struct NonBlockedObjectInfo {
  /// The element.
  engine::Weak<engine::GameObject> Object;
  /// The element's parent when the BlackenManager was created (null for a root); filled by BlackenManager.
  engine::Weak<engine::GameObject> OriginalParent;
  /// The popup and overlay content types for which the element is lifted.
  std::vector<std::string> ContentTypes;
};

}  // namespace ZelkorNavigation
