/*
 * Spreads a look-at turn over a chain of bones, spine first and head last. Turning a bone carries
 * the head along, so the head's position and facing are read again for each bone. The limit is
 * tied to the head's facing on entry, so the bones must already hold the animated pose.
 */
#include "engine/anim/LookAtIk.h"

#include <array>
#include <utility>

#include "engine/core/Transform.h"
#include "engine/math/MathUtil.h"

namespace engine {

void LookAtIk::Solve(Transform* spine, Transform* chest, Transform* neck, Transform& head, const glm::vec3& eyeOffset,
                     const LookAtSettings& settings) {
  const float weight = math::Clamp01(settings.weight);
  const float maxDegrees = 180.0F * (1.0F - math::Clamp01(settings.clampWeight));
  if (weight <= 0.0F || maxDegrees <= 0.0F) return;
  const float body = math::Clamp01(settings.bodyWeight);
  const float headShare = math::Clamp01(settings.headWeight);
  const glm::vec3 animatedForward = head.Forward();
  const glm::quat identity(1.0F, 0.0F, 0.0F, 0.0F);

  // Shares of the turn still missing when each bone's turn comes.
  const std::array<std::pair<Transform*, float>, 4> chain = {{
      {spine, 0.3F * body},
      {chest, 0.5F * body},
      {neck, 0.4F * headShare},
      {&head, headShare},
  }};
  // With body, head and overall weight 1, no clamp and a fixed eye point, a flat 100-degree turn
  // splits into about 30, 35, 14 and 21 degrees.
  for (const auto& [bone, share] : chain) {
    const float amount = weight * share;
    if (bone == nullptr || amount <= 0.0F) continue;
    const glm::vec3 wanted = math::SafeNormalize(settings.position - head.TransformPoint(eyeOffset));
    // The eye point sits on the target, so there is no direction to turn to; turns already made
    // stay.
    if (wanted == glm::vec3(0.0F)) return;
    // The clamp is measured from the animated direction, not from where the previous bones left the head.
    glm::quat toWanted = math::FromToRotation(animatedForward, wanted);
    const float degrees = math::Angle(animatedForward, wanted);
    if (degrees > maxDegrees) toWanted = math::Slerp(identity, toWanted, maxDegrees / degrees);
    const glm::vec3 goal = toWanted * animatedForward;
    const glm::quat missing = math::FromToRotation(head.Forward(), goal);
    // Multiplying on the left applies the partial turn in world space, on top of the bone's
    // current rotation.
    bone->SetRotation(glm::normalize(math::Slerp(identity, missing, amount) * bone->Rotation()));
  }
}

}  // namespace engine
