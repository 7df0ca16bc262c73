#pragma once
// Fades a gate block that would fill the screen. A gate's translucent block
// can reach high above the track; as the stack drives through, the follow
// camera behind the rider passes through it and the whole screen is tinted.
// Each frame, after the cameras have settled and before the labels are laid
// out, a block the camera is inside or within NearDistance of fades with the
// distance, a block whose bounds cover much of the screen fades with that
// share, and a block between the camera and the rider fades over
// FadeSeconds; both restore once the camera is past. Only the look changes:
// the block's trigger and value stay as they are. Main thread only.

#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Object.h"
#include "engine/core/System.h"

namespace engine {
class Camera;
class MeshRenderer;
}

namespace CpiTemplate::Game::Scripts {

class InteractableBehaviour;
class StackController;

class GateFade : public engine::System {
 public:
  /// Share of a block's own alpha it keeps while faded.
  static constexpr float FadedShare = 0.12F;
  /// Distance from the block's box within which the camera fades it fully, in world units.
  static constexpr float InsideDistance = 1.5F;
  /// Distance from the block's box from which the camera starts fading it, in world units.
  static constexpr float NearDistance = 8.0F;
  /// Margin around a block's box that still counts as between the camera and the rider, in world units.
  static constexpr float SightMargin = 1.0F;
  /// Screen share from which a block starts fading, and from which it is fully faded.
  static constexpr float CoverStart = 0.1F;
  static constexpr float CoverFull = 0.17F;
  /// Time a block takes to fade out or back for the line of sight, in seconds.
  static constexpr float FadeSeconds = 0.15F;
  /// Height of the point the line of sight ends at above the leading log, in world units.
  static constexpr float RiderHeight = 1.6F;

  /// A block's box in the world: its centre, rotation and half extents.
  struct Box {
    glm::vec3 Center{0.0F};
    glm::quat Rotation{1.0F, 0.0F, 0.0F, 0.0F};
    glm::vec3 Half{0.5F};
  };

  /// Distance from `point` to `box` (zero inside).
  static float Distance(const Box& box, const glm::vec3& point);
  /// Whether the segment from `from` to `to` meets `box` grown by `margin` on every side.
  static bool SegmentMeets(const Box& box, const glm::vec3& from, const glm::vec3& to, float margin);
  /// Share of its alpha a block keeps with the camera `distance` away from its box (1 far, FadedShare inside).
  static float DistanceShare(float distance);
  /// Share of its alpha a block keeps when its screen bounds cover `cover` of the screen.
  static float CoverShare(float cover);
  /// A camera's view onto a screen, taken once per frame and used for every block.
  struct ScreenView {
    /// World to view space (OpenGL's: the camera looks along -z).
    glm::mat4 View{1.0F};
    /// View to clip space.
    glm::mat4 Projection{1.0F};
    /// The camera's near clip distance.
    float NearClip = 0.0F;
    /// The screen's width and height, in pixels.
    glm::vec2 Size{0.0F};
  };
  /// The view of `camera` onto a `width` by `height` screen.
  static ScreenView ViewOf(const engine::Camera& camera, int width, int height);
  /// Share of the screen that `box`'s projected bounds cover (1 when it reaches the camera).
  static float ScreenCover(const ScreenView& view, const Box& box);

  /// The box drawn for `block`, from its cube.
  static Box BoxOf(const InteractableBehaviour& block);

  /// Whether blocks fade (a headless check, which draws nothing, turns it off).
  bool Active = true;

  /// After the cameras (80), before the world labels (90).
  int Order() const override { return 85; }
  void OnLateUpdate() override;

 private:
  struct Entry {
    engine::Weak<InteractableBehaviour> Block;
    engine::Weak<engine::MeshRenderer> Renderer;
    float BaseAlpha = 1.0F;
    float Sight = 1.0F;
  };
  engine::Weak<StackController> _stack;
  std::vector<Entry> _entries;
};

}  // namespace CpiTemplate::Game::Scripts
