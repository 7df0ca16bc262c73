#pragma once
// Builders of the level's recurring objects: logs and the leading log, the
// rider, gate blocks, jump points, particle presets and shared materials.
// Level templates hold the numbers; these functions hold the shapes.

#include <memory>
#include <string>

#include <glm/glm.hpp>

namespace engine {
class GameObject;
class Material;
class Mesh;
class ParticleSystem;
class Scene;
class Transform;
class WorldText;
}  // namespace engine

namespace CpiTemplate::Game::Scripts {

class CharacterBehaviour;
class InteractableBehaviour;
class JumpPoint;
class LeaderLogBehaviour;
class LogBehaviour;

namespace Prefabs {

/// Dimensions of one log, in world units.
struct LogSize {
  static constexpr float Length = 5.0F;
  static constexpr float Radius = 0.9F;
};

/// Layout priorities of the world labels: higher ones keep their place, lower ones move out of their way.
struct LabelPriority {
  static constexpr int Zone = 0;
  /// The rider's body: no zone label covers it (gate labels keep their places even over the rider).
  static constexpr int Rider = 1;
  /// The log count gives way to a gate column passing behind it: the values to choose from come first.
  static constexpr int Count = 2;
  static constexpr int Gate = 3;
};
/// Smallest line height of a gate's value on a 975-pixel-high screen, in pixels (figures of 14.6 px).
inline constexpr float GateLabelMinScreenHeight = 20.0F;

/// Parses "#rrggbb" or "#rrggbbaa"; false when malformed.
bool ParseColor(std::string_view text, glm::vec4& out);

/// A lit material of one colour (shared by the callers that ask for the same colour).
std::shared_ptr<engine::Material> Lit(const glm::vec4& color);
/// An unlit, alpha-blended particle material.
std::shared_ptr<engine::Material> ParticleMaterial(bool additive);

/// A log of the chain under parent (renderer off, trails off).
LogBehaviour& BuildLog(engine::Scene& scene, engine::Transform& parent, int index);
/// The leading log under parent, with its shadow.
LeaderLogBehaviour& BuildLeader(engine::Scene& scene, engine::Transform& parent);
/// The rider with its rig, animator, count text and ragdoll.
CharacterBehaviour& BuildCharacter(engine::Scene& scene, engine::Transform& parent);
/// A gate block of a kind ("adder", "subtracter", "multiplier", "divider") under a group.
InteractableBehaviour* BuildGateBlock(engine::Scene& scene, engine::Transform& group, const std::string& kind, int value,
                                      float width, float height, float y);
/// A jump point trigger.
JumpPoint& BuildJumpPoint(engine::Scene& scene, engine::Transform& parent, const glm::vec3& position, float width,
                          float height);

/// A one-shot burst (add, remove, puff, money, zone hit).
engine::ParticleSystem& BuildBurst(engine::Scene& scene, engine::Transform& parent, const glm::vec4& color, int count,
                                   float speed, float size);
/// A continuous trail emitter (path or booster trail).
engine::ParticleSystem& BuildTrail(engine::Scene& scene, engine::Transform& parent, const glm::vec4& color,
                                   const glm::vec3& localPosition);
/// A confetti cannon.
engine::ParticleSystem& BuildConfetti(engine::Scene& scene, engine::Transform& parent, const glm::vec3& localPosition);
/// The multiplier label of a finish zone (fades out when too far away to read).
engine::WorldText& BuildZoneLabel(engine::Scene& scene, engine::Transform& zone);
/// A world text label.
engine::WorldText& BuildLabel(engine::Scene& scene, engine::Transform& parent, const std::string& text,
                              float lineHeight, const glm::vec3& localPosition);

}  // namespace Prefabs
}  // namespace CpiTemplate::Game::Scripts
