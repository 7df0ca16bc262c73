/*
 * Builds the world that physics tests run in and the objects they place in it. The world is
 * created with its fixed step set to kStep, and the physics system is added right after. The box
 * helper also makes the floor and the trigger volumes, while the ball helper assembles its own
 * object with a body.
 */
#include "PhysicsTestContext.h"

namespace quendra::test {
namespace {

engine::WorldOptions PhysicsOptions() {
  engine::WorldOptions options;
  options.fixedDeltaTime = PhysicsTestContext::kStep;
  return options;
}

}  // namespace

PhysicsTestContext::PhysicsTestContext() : _test(PhysicsOptions()) {
  _physics = &_test.World().AddSystem<engine::PhysicsWorld>();
}

// Boxes are placed by their centre, so a floor one unit thick sits half a unit lower: topY 0 gives
// a centre at -0.5.
engine::GameObject& PhysicsTestContext::CreateFloor(float topY, int layer) {
  return CreateBox("Floor", glm::vec3(0.0F, topY - 0.5F, 0.0F), glm::vec3(100.0F, 1.0F, 100.0F), layer);
}

engine::GameObject& PhysicsTestContext::CreateBox(const std::string& name, const glm::vec3& position,
                                                  const glm::vec3& size, int layer) {
  engine::GameObject& obj = Scene().CreateGameObject(name);
  obj.SetLayer(layer);
  // The pose goes in before the collider: queries see a new collider at once, but a later move
  // only after a step or sync.
  obj.GetTransform().SetPosition(position);
  obj.AddComponent<engine::BoxCollider>(size);
  return obj;
}

engine::GameObject& PhysicsTestContext::CreateTriggerBox(const std::string& name, const glm::vec3& position,
                                                         const glm::vec3& size) {
  engine::GameObject& obj = CreateBox(name, position, size);
  obj.GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
  return obj;
}

engine::GameObject& PhysicsTestContext::CreateBall(const std::string& name, const glm::vec3& position, float radius,
                                                   bool kinematic, float mass) {
  engine::GameObject& obj = Scene().CreateGameObject(name);
  obj.GetTransform().SetPosition(position);
  auto& body = obj.AddComponent<engine::Rigidbody>();
  body.SetIsKinematic(kinematic);
  body.SetMass(mass);
  obj.AddComponent<engine::SphereCollider>(radius);
  return obj;
}

}  // namespace quendra::test
