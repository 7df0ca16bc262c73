#pragma once
// Fixture for physics scenarios: a test world with a fixed step of 0.02 s and
// frames of exactly one fixed step, a PhysicsWorld, and helpers that build the
// usual objects (floor, boxes, balls, trigger volumes) in one line each.

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace quendra::test {

class PhysicsTestContext {
 public:
  /// Fixed step of the context, in seconds; Step() runs one frame of exactly this length.
  static constexpr float kStep = 0.02F;

  PhysicsTestContext();

  TestWorld& Test() { return _test; }
  engine::Scene& Scene() { return _test.Scene(); }
  engine::PhysicsWorld& Physics() { return *_physics; }

  /// A static 100 × 1 × 100 box whose top face is at height topY.
  engine::GameObject& CreateFloor(float topY = 0.0F, int layer = 0);
  /// A static box collider of the given size at position.
  engine::GameObject& CreateBox(const std::string& name, const glm::vec3& position, const glm::vec3& size,
                                int layer = 0);
  /// A static trigger box.
  engine::GameObject& CreateTriggerBox(const std::string& name, const glm::vec3& position, const glm::vec3& size);
  /// A ball with a Rigidbody (dynamic unless kinematic).
  engine::GameObject& CreateBall(const std::string& name, const glm::vec3& position, float radius = 0.5F,
                                 bool kinematic = false, float mass = 1.0F);

  /// Runs one frame holding exactly one fixed step.
  void SimulateSingleStep() { _test.Step(kStep); }
  /// Runs n such frames.
  void Simulate(int steps) { _test.Frames(steps, kStep); }

 private:
  TestWorld _test;
  engine::PhysicsWorld* _physics = nullptr;
};

/// Records the trigger hooks it hears as "<name>.enter(<other>)" / "<name>.exit(<other>)".
class TriggerRecorder : public engine::Component {
 public:
  TriggerRecorder(std::vector<std::string>& log, std::string name) : _log(&log), _name(std::move(name)) {}

 protected:
  void OnTriggerEnter(engine::Collider& other) override {
    _log->push_back(_name + ".enter(" + other.GetGameObject().Name() + ")");
  }
  void OnTriggerExit(engine::Collider& other) override {
    _log->push_back(_name + ".exit(" + other.GetGameObject().Name() + ")");
  }

 private:
  std::vector<std::string>* _log;
  std::string _name;
};

}  // namespace quendra::test
