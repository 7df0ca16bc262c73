/*
 * Assembles the recurring level objects by creating GameObjects in a scene, adding components and
 * wiring raw pointers between them. A level builder calls the public functions; these lean on
 * shared helpers for holders, trails, labels, bursts and materials, so a change to a helper
 * reaches the logs, the leader and the gates together. Ownership of the objects stays with the
 * scene, and the returned references only point into it. The log mesh and lit materials are shared
 * through weak caches, while particle and gate materials are made anew per call. Order matters
 * inside a builder: a behaviour's pointers are filled before it is switched off, stopped or
 * activated.
 */
#include "game/level/Prefabs.h"

#include <charconv>
#include <map>

#include <fmt/format.h>

#include "engine/anim/RiderRig.h"
#include "engine/anim/Animator.h"
#include "engine/anim/RiderRig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/math/Gradient.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Material.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/text/WorldText.h"
#include "game/runner/CharacterBehaviour.h"
#include "game/runner/GameLayers.h"
#include "game/runner/InteractableBehaviour.h"
#include "game/runner/JointBehaviour.h"
#include "game/runner/JumpPoint.h"
#include "game/runner/LeaderLogBehaviour.h"

namespace CpiTemplate::Game::Scripts::Prefabs {
namespace {

// Returns the value 0 to 15 of one hex digit in either case. Any other character gives -1, which
// ParseColor tests before it combines two digits.
int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Logs share one cylinder mesh. The cache is weak, so it doesn't keep the mesh alive: once the
// last renderer lets go of it, the next call finds the pointer expired and builds a new one.
std::shared_ptr<engine::Mesh> LogMesh() {
  static std::weak_ptr<engine::Mesh> cache;
  if (auto mesh = cache.lock()) return mesh;
  auto mesh = engine::MeshPrimitives::Cylinder(LogSize::Radius, LogSize::Length, 14);
  cache = mesh;
  return mesh;
}

// Gives a log the two anchor transforms its behaviour refers to. Both sit at local y 0.9, one
// radius above the axis, which is the top of the log. They are children of the log and so move
// with it. BuildLog and BuildLeader both call this, the leader being passed as its LogBehaviour
// base.
void AddHolders(engine::Scene& scene, LogBehaviour& log) {
  auto& holder = scene.CreateGameObject("CharacterHolder", &log.GetTransform());
  holder.GetTransform().SetLocalPosition({0.0F, LogSize::Radius, 0.0F});
  log._characterHolder = &holder.GetTransform();
  auto& endHolder = scene.CreateGameObject("EndCharacterHolder", &log.GetTransform());
  endHolder.GetTransform().SetLocalPosition({0.0F, LogSize::Radius, 0.0F});
  log._endCharacterHolder = &endHolder.GetTransform();
}

// Puts the mesh on a child object, so that the turn needed to lay it down leaves the log's own
// axes alone. The collider size, holders and trails are given in those unturned axes, with the
// log's length along x.
void AddVisual(engine::Scene& scene, LogBehaviour& log) {
  // The cylinder stands along y; the log lies across the track (x).
  auto& mesh = scene.CreateGameObject("LogMesh", &log.GetTransform());
  // A quarter turn about z brings the cylinder's y axis onto x, matching the box collider, which
  // is 5 units wide in x.
  mesh.GetTransform().SetLocalEulerAngles({0.0F, 0.0F, 90.0F});
  auto& renderer = mesh.AddComponent<engine::MeshRenderer>(LogMesh(), Lit(glm::vec4(0.75F, 0.5F, 0.3F, 1.0F)));
  log._logObject = &mesh;
  log._meshRenderer = &renderer;
}

// Adds four looping trails and one burst. With a length of 5 and a radius of 0.9 the trails start
// at x -2.5 and 2.5 and y -0.9, the lower edge of either end. A path trail and a booster trail
// share each spot, so the behaviour can switch between them without moving an emitter.
void AddTrails(engine::Scene& scene, LogBehaviour& log) {
  const glm::vec4 white(1.0F, 1.0F, 1.0F, 0.8F);
  // The red and green values matter beyond the look: BuildTrail picks additive blending from them.
  // Red 1.0 with green 0.55 passes its test, whereas white with green 1.0 doesn't.
  const glm::vec4 booster(1.0F, 0.55F, 0.1F, 0.9F);
  const float side = LogSize::Length * 0.5F;
  log._pathParticleLeft = &BuildTrail(scene, log.GetTransform(), white, {-side, -LogSize::Radius, 0.0F});
  log._pathParticleRight = &BuildTrail(scene, log.GetTransform(), white, {side, -LogSize::Radius, 0.0F});
  log._boosterParticleLeft = &BuildTrail(scene, log.GetTransform(), booster, {-side, -LogSize::Radius, 0.0F});
  log._boosterParticleRight = &BuildTrail(scene, log.GetTransform(), booster, {side, -LogSize::Radius, 0.0F});
  log._addParticle = &BuildBurst(scene, log.GetTransform(), glm::vec4(1.0F, 1.0F, 0.6F, 1.0F), 12, 6.0F, 0.5F);
}

}  // namespace

// Reads two hex digits per channel and writes to out only when the whole text is valid, so a
// caller's default survives a failure. "#ff8000" gives 1.0, 128 / 255 = 0.502 and 0.0, with alpha
// left at 1.
bool ParseColor(std::string_view text, glm::vec4& out) {
  // The length is tested first, so text[0] is never read from an empty view.
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
  float c[4] = {0, 0, 0, 1};
  // Seven characters run the loop for i = 0 to 2 and nine for i = 0 to 3, which is why c[3] keeps
  // its preset 1 when no alpha is given.
  for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
    const int hi = Hex(text[1 + i * 2]);
    const int lo = Hex(text[2 + i * 2]);
    if (hi < 0 || lo < 0) return false;
    c[i] = static_cast<float>(hi * 16 + lo) / 255.0F;
  }
  out = {c[0], c[1], c[2], c[3]};
  return true;
}

// Looks up a live material by the exact float values of the colour; two colours that differ in the
// last bit get separate materials. Since holders share the object, changing the colour or blend of
// a returned material changes it for everyone who asked for that colour. Code that needs its own
// settings should create a material directly, as BuildGateBlock does.
std::shared_ptr<engine::Material> Lit(const glm::vec4& color) {
  static std::map<std::tuple<float, float, float, float>, std::weak_ptr<engine::Material>> cache;
  const auto key = std::make_tuple(color.r, color.g, color.b, color.a);
  if (auto it = cache.find(key); it != cache.end()) {
    // An expired entry falls through, and the assignment below replaces it under the same key.
    if (auto m = it->second.lock()) return m;
  }
  auto material = engine::Material::CreateLit(color);
  cache[key] = material;
  return material;
}

// Unlike Lit this makes a new material on every call, so each particle system can be adjusted
// without touching another.
std::shared_ptr<engine::Material> ParticleMaterial(bool additive) {
  auto material = engine::Material::Create(engine::MaterialShader::Unlit, additive ? "ParticleAdd" : "Particle");
  material->SetBlend(additive ? engine::MaterialBlend::Additive : engine::MaterialBlend::Transparent);
  return material;
}

// Builds a chain log in a dormant state: kinematic, so physics forces don't move it, with a
// trigger box that reports contact without blocking. The index only goes into the object's name.
LogBehaviour& BuildLog(engine::Scene& scene, engine::Transform& parent, int index) {
  auto& obj = scene.CreateGameObject(fmt::format("Log{}", index), &parent);
  obj.SetLayer(GameLayers::Log);
  obj.AddComponent<JointBehaviour>();
  auto& body = obj.AddComponent<engine::Rigidbody>();
  body.SetIsKinematic(true);
  auto& box = obj.AddComponent<engine::BoxCollider>();
  // The box encloses the lying cylinder: 5 across the track, and a diameter of 1.8 in height and
  // depth.
  box.SetSize({LogSize::Length, LogSize::Radius * 2.0F, LogSize::Radius * 2.0F});
  box.SetIsTrigger(true);
  auto& log = obj.AddComponent<LogBehaviour>();
  AddVisual(scene, log);
  AddHolders(scene, log);
  AddTrails(scene, log);
  // BuildTrail sets its emitters to play on awake, so they have to be stopped here. This and the
  // renderer switch come after the helpers above, once the pointers to the trails and the renderer
  // have been filled in.
  log.StopAllTrailParticles();
  log.ToggleRenderer(false);
  return log;
}

// Differs from BuildLog in three ways: the box stays solid instead of being a trigger, a shadow
// object is attached, and AddVisual isn't called, so _logObject and _meshRenderer aren't set here.
LeaderLogBehaviour& BuildLeader(engine::Scene& scene, engine::Transform& parent) {
  auto& obj = scene.CreateGameObject("LeaderLog", &parent);
  obj.SetLayer(GameLayers::Leader);
  obj.AddComponent<JointBehaviour>();
  auto& body = obj.AddComponent<engine::Rigidbody>();
  body.SetMass(1.0F);
  body.SetIsKinematic(true);
  auto& box = obj.AddComponent<engine::BoxCollider>();
  box.SetSize({LogSize::Length, LogSize::Radius * 2.0F, LogSize::Radius * 2.0F});
  // The leader's own shadow disc, placed on the platform below it every frame.
  auto& shadow = scene.CreateGameObject("Shadow", &obj.GetTransform());
  auto& blob = shadow.AddComponent<engine::BlobShadow>();
  blob.Radius = 3.2F;
  auto& leader = obj.AddComponent<LeaderLogBehaviour>();
  leader._shadow = &shadow;
  AddHolders(scene, leader);
  AddTrails(scene, leader);
  leader.StopAllTrailParticles();
  return leader;
}

// Builds the rider in dependency order: body and trigger, then the rig, then the animator that
// drives the rig, and last the behaviour that holds pointers to them. The 1.6 scale on the root
// also applies to its children, so offsets below are in unscaled rider units; the count label at y
// 2.9 ends up 4.64 above the rider's origin when the parents are unscaled.
CharacterBehaviour& BuildCharacter(engine::Scene& scene, engine::Transform& parent) {
  auto& obj = scene.CreateGameObject("Character", &parent);
  obj.SetLayer(GameLayers::Character);
  obj.GetTransform().SetLocalScale(glm::vec3(1.6F));
  // The rider's own body carries only the finish trigger. Its weight is in the ragdoll's bones: when the ragdoll
  // takes over and this body is simulated too, it stays where the rider let go instead of falling through
  // everything (and dragging the bones and the camera's follow point with it).
  auto& body = obj.AddComponent<engine::Rigidbody>();
  body.SetIsKinematic(true);
  body.SetUseGravity(false);
  auto& capsule = obj.AddComponent<engine::CapsuleCollider>();
  capsule.SetRadius(0.35F);
  capsule.SetHeight(1.8F);
  // Half the height of 1.8, so the capsule's lower end rests on the rider's origin.
  capsule.SetCenter({0.0F, 0.9F, 0.0F});
  capsule.SetIsTrigger(true);

  engine::RiderRigOptions options;
  options.boneLayer = GameLayers::Character;
  // Called with a bone and its shape to give that bone something visible. It captures nothing from
  // this function, so it has no dangling references if the rig keeps it.
  options.visualFactory = [](engine::GameObject& bone, const engine::BoneShape& shape) {
    static const glm::vec4 colors[] = {{1.0F, 0.8F, 0.66F, 1.0F}, {0.15F, 0.55F, 0.95F, 1.0F},
                                       {0.2F, 0.2F, 0.35F, 1.0F}, {0.95F, 0.25F, 0.3F, 1.0F},
                                       {0.1F, 0.1F, 0.1F, 1.0F}};
    const auto slot = static_cast<std::size_t>(shape.color);
    // An index past the five colours falls back to the first one; a negative index becomes huge in
    // the cast and lands there too.
    const glm::vec4 color = colors[slot < std::size(colors) ? slot : 0];
    auto& visual = bone.GetScene().CreateGameObject("Visual", &bone.GetTransform());
    visual.GetTransform().SetLocalPosition(shape.center);
    std::shared_ptr<engine::Mesh> mesh;
    if (shape.kind == engine::BoneShapeKind::Sphere) {
      mesh = engine::MeshPrimitives::Sphere(shape.radius, 12, 8);
    } else {
      mesh = engine::MeshPrimitives::Capsule(shape.radius, shape.length, 10, 3);
      // The capsule mesh is built along y. Axis 0 turns it onto x and axis 2 onto z, while any
      // other value leaves it upright.
      if (shape.axis == 0) visual.GetTransform().SetLocalEulerAngles({0.0F, 0.0F, 90.0F});
      if (shape.axis == 2) visual.GetTransform().SetLocalEulerAngles({90.0F, 0.0F, 0.0F});
    }
    visual.AddComponent<engine::MeshRenderer>(mesh, Lit(color));
  };
  auto& rig = engine::RiderRig::Create(obj, options);
  auto& animator = obj.AddComponent<engine::Animator>();
  animator.SetRig(&rig);

  auto& character = obj.AddComponent<CharacterBehaviour>();
  character._animator = &animator;
  character._rig = &rig;
  // The rig may have no root, in which case _body is null and users of it have to allow for that.
  character._body = rig.Root() != nullptr ? &rig.Root()->GetGameObject() : nullptr;
  // The log count over the rider's head, large and outlined so it reads on pale tracks and skies.
  character._text = &BuildLabel(scene, obj.GetTransform(), "0", 1.5F, {0.0F, 2.9F, 0.0F});
  character._text->OutlineColor = glm::vec4(0.05F, 0.1F, 0.25F, 0.9F);
  // Whatever the zoom, the count reads the same: never a speck, never a banner over the rider.
  character._text->MinScreenHeight = 26.0F;
  character._text->MaxScreenHeight = 40.0F;
  character._text->Priority = LabelPriority::Count;
  // The rider's body keeps the zone labels off it (a multiplier would cover the rider standing on its zone).
  auto& keepClear = BuildLabel(scene, obj.GetTransform(), "", 1.0F, {0.0F, 0.9F, 0.0F});
  keepClear.ReserveSize = {1.8F, 3.0F};
  keepClear.Priority = LabelPriority::Rider;
  return character;
}

namespace {
constexpr float GateBlockDepth = 4.5F;
}  // namespace

// The y argument is the block's lower edge, not its centre: y = 1 with height 4 puts the centre at
// 3 and the block from 1 to 5. An unknown kind destroys the half-built object and returns null, so
// callers must test the result.
InteractableBehaviour* BuildGateBlock(engine::Scene& scene, engine::Transform& group, const std::string& kind,
                                      int value, float width, float height, float y) {
  auto& obj = scene.CreateGameObject(fmt::format("{}{}", kind, value), &group);
  obj.SetLayer(GameLayers::TrackTrigger);
  obj.GetTransform().SetLocalPosition({0.0F, y + height * 0.5F, 0.0F});
  // Deep enough that a stack at full speed (200 units/s, 4 units a physics step) cannot step over it
  // between two steps: the leading log (1.8 deep) always overlaps it for one step.
  auto& box = obj.AddComponent<engine::BoxCollider>();
  // With the log's 1.8 the two overlap along 4.5 + 1.8 = 6.3 units of travel, more than the 4
  // covered in a step. Reducing the depth or raising the top speed has to keep that margin.
  box.SetSize({width, height, GateBlockDepth});
  box.SetIsTrigger(true);

  const bool good = kind == "adder" || kind == "multiplier";
  const glm::vec4 color = good ? glm::vec4(0.25F, 0.8F, 0.45F, 0.55F) : glm::vec4(0.95F, 0.3F, 0.3F, 0.55F);
  auto& cube = scene.CreateGameObject("Cube", &obj.GetTransform());
  // The size is set on this child rather than on the block itself, which would stretch the label
  // and the collider as well. The visible cube is much thinner than the trigger around it.
  cube.GetTransform().SetLocalScale({width, height, 0.6F});
  // A private material, because the transparent blend set below would otherwise spread to other
  // users of a shared one.
  auto material = engine::Material::Create(engine::MaterialShader::Lit, "Gate");
  material->SetColor(color);
  material->SetBlend(engine::MaterialBlend::Transparent);
  cube.AddComponent<engine::MeshRenderer>(engine::MeshPrimitives::Shared(engine::PrimitiveType::Cube), material);

  InteractableBehaviour* block = nullptr;
  obj.SetActive(false);  // the block's label and group are set before it wakes up
  if (kind == "adder") {
    block = &obj.AddComponent<AdderBehaviour>();
    block->_interactableType = InteractableTypes::Adder;
  } else if (kind == "subtracter") {
    block = &obj.AddComponent<SubtracterBehaviour>();
    block->_interactableType = InteractableTypes::Subtracter;
  } else if (kind == "multiplier") {
    block = &obj.AddComponent<MultiplierBehaviour>();
  } else if (kind == "divider") {
    block = &obj.AddComponent<DividerBehaviour>();
  } else {
    scene.Destroy(obj);
    return nullptr;
  }
  block->_value = value;
  block->_interactableCube = &cube;
  // Line height follows the block up to a cap of 3: a height of 4 gives 1.8, and heights above
  // about 6.7 reach the cap. The offset of -0.4 puts the text just in front of the cube, whose
  // face is at -0.3. The text starts empty here.
  block->_text = &BuildLabel(scene, obj.GetTransform(), "", std::min(height * 0.45F, 3.0F), {0.0F, 0.0F, -0.4F});
  // Readable from far off (figures of 14 px and more), so the player can pick the block in time.
  block->_text->MinScreenHeight = GateLabelMinScreenHeight;
  block->_text->MaxScreenHeight = 80.0F;
  block->_text->Priority = LabelPriority::Gate;
  obj.SetActive(true);
  return block;
}

JumpPoint& BuildJumpPoint(engine::Scene& scene, engine::Transform& parent, const glm::vec3& position, float width,
                          float height) {
  auto& obj = scene.CreateGameObject("JumpPoint", &parent);
  obj.SetLayer(GameLayers::TrackTrigger);
  // The position is in world space, unlike the local offsets used by the other builders, so the
  // parent's placement doesn't shift it.
  obj.GetTransform().SetPosition(position);
  auto& box = obj.AddComponent<engine::BoxCollider>();
  box.SetSize({width, height, 3.0F});
  box.SetIsTrigger(true);
  return obj.AddComponent<JumpPoint>();
}

// The speed and size arguments are upper limits, with lower ones derived from them. The log's add
// effect passes 6 and 0.5, giving speeds of 3 to 6 and sizes of 0.3 to 0.5. It doesn't play on
// awake, so its owner has to start it.
engine::ParticleSystem& BuildBurst(engine::Scene& scene, engine::Transform& parent, const glm::vec4& color, int count,
                                   float speed, float size) {
  auto& obj = scene.CreateGameObject("Burst", &parent);
  auto& p = obj.AddComponent<engine::ParticleSystem>();
  p.Main.Looping = false;
  p.Main.PlayOnAwake = false;
  p.Main.Duration = 0.5F;
  p.Main.StartLifetime = {0.4F, 0.8F};
  p.Main.StartSpeed = {speed * 0.5F, speed};
  p.Main.StartSize = {size * 0.6F, size};
  p.Main.StartColor = {color, glm::vec4(glm::vec3(color), color.a * 0.7F)};
  p.Main.GravityModifier = 0.5F;
  p.Main.SimulationSpace = engine::ParticleSimulationSpace::World;
  // With no continuous rate, particles come only from the burst entry below, and count is the
  // number asked for.
  p.Emission.RateOverTime = 0.0F;
  p.Emission.Bursts = {engine::ParticleBurst{0.0F, count, 1, 0.01F}};
  p.Shape.ShapeType = engine::ParticleShapeType::Sphere;
  p.Shape.Radius = 0.5F;
  p.SizeOverLifetime.Enabled = true;
  p.Render.Material = ParticleMaterial(false);
  return p;
}

// Plays on awake, so a caller that wants it quiet must stop it, as the log builders do. World
// simulation space leaves emitted particles behind on the track instead of dragging them along
// with the log.
engine::ParticleSystem& BuildTrail(engine::Scene& scene, engine::Transform& parent, const glm::vec4& color,
                                   const glm::vec3& localPosition) {
  auto& obj = scene.CreateGameObject("Trail", &parent);
  obj.GetTransform().SetLocalPosition(localPosition);
  auto& p = obj.AddComponent<engine::ParticleSystem>();
  p.Main.Looping = true;
  p.Main.PlayOnAwake = true;
  p.Main.StartLifetime = {0.3F, 0.5F};
  p.Main.StartSpeed = {0.5F, 1.5F};
  p.Main.StartSize = {0.35F, 0.7F};
  p.Main.StartColor = color;
  p.Main.SimulationSpace = engine::ParticleSimulationSpace::World;
  p.Main.MaxParticles = 40;
  p.Main.CullBehindCamera = true;  // most of a long chain trails behind the camera
  // At 40 a second and a lifetime of at most 0.5 s about 20 particles are alive at once, well
  // inside the limit of 40. Raising the rate or lifetime may need a higher limit.
  p.Emission.RateOverTime = 40.0F;
  p.Shape.ShapeType = engine::ParticleShapeType::Sphere;
  p.Shape.Radius = 0.3F;
  p.SizeOverLifetime.Enabled = true;
  // The blend is derived from the colour: strong red with green below 0.7 counts as a booster and
  // becomes additive. A new trail colour such as plain red would turn additive as well.
  p.Render.Material = ParticleMaterial(color.r > 0.9F && color.g < 0.7F);
  return p;
}

engine::ParticleSystem& BuildConfetti(engine::Scene& scene, engine::Transform& parent, const glm::vec3& localPosition) {
  auto& obj = scene.CreateGameObject("Confetti", &parent);
  obj.GetTransform().SetLocalPosition(localPosition);
  // Tips the emitter so that its local z axis points up.
  obj.GetTransform().SetLocalEulerAngles({-90.0F, 0.0F, 0.0F});
  auto& p = obj.AddComponent<engine::ParticleSystem>();
  p.Main.Looping = false;
  p.Main.PlayOnAwake = false;
  p.Main.Duration = 1.0F;
  p.Main.StartLifetime = {2.0F, 3.5F};
  p.Main.StartSpeed = {25.0F, 45.0F};
  p.Main.StartSize = {0.6F, 1.2F};
  p.Main.StartColor = {glm::vec4(1.0F, 0.3F, 0.4F, 1.0F), glm::vec4(0.3F, 0.7F, 1.0F, 1.0F)};
  p.Main.GravityModifier = 1.5F;
  p.Main.SimulationSpace = engine::ParticleSimulationSpace::World;
  p.Emission.RateOverTime = 0.0F;
  // The 120 pieces come from a single burst, as in BuildBurst, and the random start angle and spin
  // in both directions keep them from tumbling in step.
  p.Emission.Bursts = {engine::ParticleBurst{0.0F, 120, 1, 0.01F}};
  p.Shape.ShapeType = engine::ParticleShapeType::Cone;
  p.Shape.Angle = 30.0F;
  p.Main.StartRotation = {0.0F, 360.0F};
  p.Main.AngularVelocity = {-420.0F, 420.0F};
  p.Render.Sprite = engine::ParticleSprite::Confetti;
  p.Render.Material = ParticleMaterial(false);
  return p;
}

// Starts without text, which the caller sets, and lies 0.05 above the zone's origin.
engine::WorldText& BuildZoneLabel(engine::Scene& scene, engine::Transform& zone) {
  auto& label = BuildLabel(scene, zone, "", 3.0F, {0.0F, 0.05F, 0.0F});
  // Zones far down the ramp shrink into one column of specks: they fade out instead.
  label.FadeBelowScreenHeight = 22.0F;
  label.MaxScreenHeight = 90.0F;
  label.Priority = LabelPriority::Zone;
  return label;
}

// Common base of the labels in this file. It sets just text, line height and place; screen height
// limits, priority and outline are left at the component's defaults for the caller to change.
engine::WorldText& BuildLabel(engine::Scene& scene, engine::Transform& parent, const std::string& text,
                              float lineHeight, const glm::vec3& localPosition) {
  auto& obj = scene.CreateGameObject("Label", &parent);
  obj.GetTransform().SetLocalPosition(localPosition);
  auto& label = obj.AddComponent<engine::WorldText>();
  label.SetText(text);
  label.LineHeight = lineHeight;
  return label;
}

}  // namespace CpiTemplate::Game::Scripts::Prefabs
