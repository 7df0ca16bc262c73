#pragma once
// Keeps a virtual camera clear of the log chain. The chain trails behind the
// rider for up to hundreds of units, so on a downhill it climbs the hill
// behind — straight through a camera that sits behind and above the rider.
// Each update this extension lifts the camera just enough that every full log
// stays at least MinDistance away and below the line of sight to the rider,
// then turns it so the rider keeps the place on screen the body's framing
// gave, and turns it further when the rider would leave the middle of the
// view (a damped body lags behind sudden drops). The lift is written back to the camera, so the body's damping lowers
// it again smoothly once the chain allows. Main thread only.

#include <vector>

#include <glm/glm.hpp>

#include "engine/camera/CameraExtension.h"

namespace CpiTemplate::Game::Scripts {

class CameraChainClearance : public engine::CameraExtension {
 public:
  /// Closest a log may come to the camera, in world units (a log fills a fifth of a 60° view at about 8).
  float MinDistance = 12.0F;
  /// Height of the point aimed at above the follow target (the rider's chest), in world units.
  float RiderAimHeight = 1.6F;
  /// Clearance kept between a log's top and the line of sight to the rider, in world units.
  float SightMargin = 1.4F;

  /// Most the camera is lifted to above the point aimed at, in world units (logs left hanging above a falling rider
  /// would otherwise lift it without bound).
  float MaxHeightAboveRider = 40.0F;

  /// Share of the half-view the rider is kept within, up, down and across.
  float FrameLimit = 0.75F;
  /// Width per height of the screen the framing is kept for (the game's portrait phones).
  float PortraitAspect = 450.0F / 975.0F;

  /// Lifts and turns state clear of the current stack's full logs.
  void PostPipeline(engine::VirtualCamera& camera, engine::CameraState& state, float deltaTime, bool snap) override;

  /// Lowest camera height at `camera` (only its y is raised) that keeps the logs at `logs` clear when aiming at
  /// `rider`; logs are centre points, half a log's length wide across the track.
  float RequiredHeight(const glm::vec3& camera, const glm::vec3& rider, const std::vector<glm::vec3>& logs) const;

 private:
  void KeepInFrame(engine::CameraState& state, const glm::vec3& rider) const;

  std::vector<glm::vec3> _logPositions;
};

}  // namespace CpiTemplate::Game::Scripts
