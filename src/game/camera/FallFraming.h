#pragma once
// Frames a fall. Once the rider has fallen off as a ragdoll, and already while
// the stack falls below the track it left into a gap (before the ground check
// ends the run), the camera that follows it keeps it in view from above the
// track it fell from: it
// never sinks below the highest track surface under its line of sight (plus
// MinHeightAboveTrack), and when it is held up it turns so the rider keeps its
// place on screen. The chain clearance on the same camera stands down while a
// run lost on the track is framed; through a fall into a gap it stays on (its
// lift is bounded) and keeps the falling rider in frame. When the follow target is cleared (the game-over panel opens)
// the camera holds the last framing, and everything is given back once the
// camera follows something else. Add it before the chain clearance. Main
// thread only.

#include <limits>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/camera/CameraExtension.h"
#include "engine/core/Object.h"

namespace CpiTemplate::Game::Scripts {

class CameraChainClearance;
class CharacterBehaviour;

class FallFraming : public engine::CameraExtension {
 public:
  /// Least height of the camera above the track surface it looks across, in world units.
  float MinHeightAboveTrack = 8.0F;
  /// Height of the point aimed at above the ragdoll's root bone, in world units.
  float AimHeight = 0.5F;

  /// Holds the camera above the track while it follows a stack falling into a gap or a lost run's ragdoll.
  void PostPipeline(engine::VirtualCamera& camera, engine::CameraState& state, float deltaTime, bool snap) override;

  /// True while a fall is framed (also while the camera holds after the follow ended).
  bool Framing() const { return _framing; }
  /// Height of the track surface the camera is kept above (meaningful while Framing).
  float TrackHeight() const { return _trackHeight; }

 private:
  void Release();
  float TrackHeightAlong(const glm::vec3& camera, const glm::vec3& aim) const;
  bool FallingIntoGap(const glm::vec3& target);

  engine::Weak<CharacterBehaviour> _rider;
  engine::Weak<CameraChainClearance> _standDown;
  bool _framing = false;
  float _trackHeight = 0.0F;
  float _trackLeft = -std::numeric_limits<float>::infinity();
  glm::vec3 _heldPosition{0.0F};
  glm::quat _heldRotation{1.0F, 0.0F, 0.0F, 0.0F};
};

}  // namespace CpiTemplate::Game::Scripts
