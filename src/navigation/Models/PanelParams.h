#pragma once

#include <memory>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "navigation/Models/ContentParams.h"

namespace ZelkorNavigation::Models {

/// Opening parameters of a panel.
class PanelParams : public ContentParams {
 public:
  /// Parameters for the panel registered under contentType.
  explicit PanelParams(std::string_view contentType) : ContentParams(contentType) {}

  /// An image for a transition between panels; carried for the game's panels, not used by the framework.
  engine::Weak<engine::Image> TransitionImage;

  /// A member-wise copy (the callbacks and the image reference are shared with this one).
  std::shared_ptr<PanelParams> CreateShallowCopy() const { return std::make_shared<PanelParams>(*this); }
};

}  // namespace ZelkorNavigation::Models
