/*
 * Turns a JSON level template into a tree of game objects in a scene. The text is first validated
 * without touching the scene, then parsed again and built: track paths come first, because jump
 * points, gates and the stack refer to them by index, then the stack with its rider, the finish
 * ramp and the ground. The build steps share one context that carries the paths, the track lane
 * and the lowest height from step to step. The level root stays inactive until all of it is wired.
 * Failed checks are thrown with the JSON pointer of the bad value, and the public functions turn
 * them into error results.
 */
#include "game/level/LevelTemplate.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/math/Gradient.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/text/WorldText.h"
#include "engine/track/SplineComputer.h"
#include "engine/track/SplineMeshOutput.h"
#include "game/camera/CameraTarget.h"
#include "game/finish/FinishBehaviour.h"
#include "game/finish/FinishController.h"
#include "game/finish/FinishMultiplierBehaviour.h"
#include "game/flow/ConfettiBehaviour.h"
#include "game/flow/LevelBehaviour.h"
#include "game/flow/PlayerController.h"
#include "game/level/Prefabs.h"
#include "game/runner/BoosterBehaviour.h"
#include "game/runner/CharacterBehaviour.h"
#include "game/runner/GameLayers.h"
#include "game/runner/GroundCheckBehaviour.h"
#include "game/runner/InteractableBehaviour.h"
#include "game/runner/JumpPoint.h"
#include "game/runner/LeaderLogBehaviour.h"
#include "game/runner/PathBehaviour.h"
#include "game/runner/StackController.h"
#include "game/runner/TrackLane.h"
#include "game/scenery/CreativeScenery.h"
#include "game/scenery/LevelScenery.h"
#include "game/tutorial/HoldHintBehaviour.h"
#include "game/tools/ColorData.h"

namespace CpiTemplate::Game::Scripts {
namespace {

using json = nlohmann::json;

/// A failed check: the JSON pointer of the value and what is wrong with it.
struct TemplateError {
  std::string pointer;
  std::string reason;
};

// Reads typed values with their JSON pointer, so every error names where it is.
class Reader {
 public:
  explicit Reader(const json& root) : _root(root) {}

  const json& At(const std::string& pointer) const { return _root.at(json::json_pointer(pointer)); }
  // False also when a parent is missing, so "/track/width" takes its fallback in a level that has
  // no "/track" at all.
  bool Has(const std::string& pointer) const { return _root.contains(json::json_pointer(pointer)); }

  // Asking for number_float accepts a number of either sort, because JSON text such as 8 is stored
  // as an integer. Other types must match exactly.
  const json& Require(const std::string& pointer, json::value_t type, const char* what) const {
    if (!Has(pointer)) throw TemplateError{pointer, fmt::format("missing {}", what)};
    const json& v = At(pointer);
    const bool ok = type == json::value_t::number_float ? v.is_number() : v.type() == type;
    if (!ok) throw TemplateError{pointer, fmt::format("expected {}", what)};
    return v;
  }
  // The fallback stands in for an absent value alone. A value that is present but of the wrong
  // type, null included, still throws, so a typo in the template is reported and not silently
  // replaced. The other typed readers follow the same rule.
  float Number(const std::string& pointer, std::optional<float> fallback = std::nullopt) const {
    if (!Has(pointer)) {
      if (fallback) return *fallback;
      throw TemplateError{pointer, "missing number"};
    }
    const json& v = At(pointer);
    if (!v.is_number()) throw TemplateError{pointer, "expected a number"};
    const double d = v.get<double>();
    if (!std::isfinite(d)) throw TemplateError{pointer, "expected a finite number"};
    return static_cast<float>(d);
  }
  int Integer(const std::string& pointer, std::optional<int> fallback = std::nullopt) const {
    if (!Has(pointer)) {
      if (fallback) return *fallback;
      throw TemplateError{pointer, "missing whole number"};
    }
    const json& v = At(pointer);
    // A number written with a fraction or exponent, such as 3.0, is stored as a floating-point
    // value and is rejected here even though it is whole.
    if (!v.is_number_integer()) throw TemplateError{pointer, "expected a whole number"};
    return v.get<int>();
  }
  bool Bool(const std::string& pointer, bool fallback) const {
    if (!Has(pointer)) return fallback;
    const json& v = At(pointer);
    if (!v.is_boolean()) throw TemplateError{pointer, "expected true or false"};
    return v.get<bool>();
  }
  std::string String(const std::string& pointer, std::optional<std::string> fallback = std::nullopt) const {
    if (!Has(pointer)) {
      if (fallback) return *fallback;
      throw TemplateError{pointer, "missing text"};
    }
    const json& v = At(pointer);
    if (!v.is_string()) throw TemplateError{pointer, "expected text"};
    return v.get<std::string>();
  }
  glm::vec4 Color(const std::string& pointer, std::optional<glm::vec4> fallback = std::nullopt) const {
    // Without a fallback, a missing colour falls through to String, which throws for it.
    if (!Has(pointer) && fallback) return *fallback;
    const std::string text = String(pointer);
    glm::vec4 c;
    if (!Prefabs::ParseColor(text, c)) throw TemplateError{pointer, "expected a colour like \"#ffaa00\""};
    return c;
  }
  glm::vec3 Vec3(const std::string& pointer) const {
    const json& v = Require(pointer, json::value_t::array, "an [x, y, z] array");
    if (v.size() != 3) throw TemplateError{pointer, "expected three numbers [x, y, z]"};
    // Each component is read through its own pointer, so a bad z in the third point of the first
    // path is reported at /paths/0/points/2/2.
    return {Number(pointer + "/0"), Number(pointer + "/1"), Number(pointer + "/2")};
  }
  // Throws when the array is missing, so callers with an optional section ask Has first.
  std::size_t Size(const std::string& pointer) const {
    return Require(pointer, json::value_t::array, "an array").size();
  }

 private:
  // Not owned. The parsed document must outlive the reader, and the references from At and Require
  // point into it.
  const json& _root;
};

// Both bounds are inclusive. Validate and Build share this check, and the same default of 60 logs,
// so they agree on which chains are allowed.
void CheckLogCount(int logs) {
  if (logs < LevelTemplate::MinStackLogs) {
    throw TemplateError{"/stack/logs", fmt::format("the chain needs at least {} logs (the upgrade bound), got {}",
                                                   LevelTemplate::MinStackLogs, logs)};
  }
  if (logs > LevelTemplate::MaxStackLogs) {
    throw TemplateError{"/stack/logs", fmt::format("the chain can have at most {} logs (the authoring tool's limit), got {}",
                                                   LevelTemplate::MaxStackLogs, logs)};
  }
}

// The state the build steps pass along. BuildPaths fills the paths, the lane and the lowest
// height, so it has to run before the steps that read them.
struct BuildContext {
  BuildContext(engine::Scene& s, Reader& reader) : scene(s), r(reader) {}
  engine::Scene& scene;
  Reader& r;
  // Null until Build creates the level root. The error handlers in InstantiateText use this to
  // tell whether there is anything to destroy.
  engine::GameObject* root = nullptr;
  // One entry for each template path, in template order, so a "path" number in the JSON indexes
  // this list directly.
  std::vector<PathBehaviour*> paths;
  float trackWidth = 12.0F;
  // Lowest control point of the paths, lowered further by the end of the finish ramp if that is
  // deeper. The default ground height is derived from it.
  float lowestY = 0.0F;
  glm::vec3 lastPoint{0.0F};
  // Owned here during the build, then moved to a holder component on the level root. If the build
  // fails before that move, both objects are freed with the context.
  std::unique_ptr<::Game::Scripts::Tools::ColorData> colorData;
  std::unique_ptr<TrackLane> lane = std::make_unique<TrackLane>();
};

// The positions and normals are copied so that the copies can be moved into the mesh, which leaves
// the generated track data unchanged.
std::shared_ptr<engine::Mesh> ToMesh(const engine::TrackMesh& track) {
  std::vector<glm::vec3> positions = track.positions;
  std::vector<glm::vec3> normals = track.normals;
  auto mesh = std::make_shared<engine::Mesh>("Track");
  mesh->SetVertices(std::move(positions));
  mesh->SetNormals(std::move(normals));
  mesh->SetUvs(track.uvs);
  mesh->SetTriangles(track.indices);
  mesh->RecalculateBounds();
  return mesh;
}

// The backdrop preset a level names ("/scenery", optional).
std::string SceneryName(const Reader& r) {
  // Read without a fallback, so callers check that "/scenery" is present first.
  std::string name = r.String("/scenery");
  if (!CreativeScenery::IsKnown(name)) {
    throw TemplateError{"/scenery", "unknown scenery \"" + name + "\" (expected " + CreativeScenery::KnownNames() + ")"};
  }
  return name;
}

// Creates a game object with a spline, behaviour, mesh and trigger volume for each path, and
// gathers the samples that make up the lane. A second pass after the loop decides which boosters
// belong to the lane.
void BuildPaths(BuildContext& c) {
  const std::size_t count = c.r.Size("/paths");
  if (count == 0) throw TemplateError{"/paths", "a level needs at least one path"};
  const glm::vec4 trackColor = c.r.Color("/track/color", glm::vec4(0.55F, 0.85F, 0.6F, 1.0F));
  const glm::vec4 boosterColor = c.r.Color("/track/boosterColor", glm::vec4(1.0F, 0.62F, 0.25F, 1.0F));
  const float thickness = c.r.Number("/track/thickness", 3.0F);
  // Starts far above any sensible track so that the first control point replaces it in the minimum
  // below.
  c.lowestY = 1e9F;
  // The lane follows the main tracks and the boosters on the main line: those that no main track runs
  // under (a booster side path hangs over one).
  std::vector<std::pair<float, float>> mainSpans;  // z from, to
  // Boosters wait here until all paths are read, since the main track running under one may come
  // later in the template.
  std::vector<std::vector<glm::vec3>> boosters;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string p = fmt::format("/paths/{}", i);
    const std::string kind = c.r.String(p + "/kind", "path");
    auto& obj = c.scene.CreateGameObject(fmt::format("Path{}", i), &c.root->GetTransform());
    auto& spline = obj.AddComponent<engine::SplineComputer>();
    const std::size_t points = c.r.Size(p + "/points");
    if (points < 2) throw TemplateError{p + "/points", "a path needs at least two control points"};
    for (std::size_t j = 0; j < points; ++j) {
      const glm::vec3 v = c.r.Vec3(fmt::format("{}/points/{}", p, j));
      spline.AddControlPoint(v);
      c.lowestY = std::min(c.lowestY, v.y);
    }
    // Checked once all the points are in, before the length, mesh or trigger are taken from the
    // curve.
    if (!spline.IsValid()) {
      throw TemplateError{p + "/points", "the control points do not make a curve (" + spline.GetSpline().Error() + ")"};
    }
    PathBehaviour* path = nullptr;
    obj.SetActive(false);  // components get their references before they wake up
    if (kind == "booster") {
      path = &obj.AddComponent<BoosterBehaviour>();
    } else if (kind == "sub") {
      path = &obj.AddComponent<SubPathBehaviour>();
    } else if (kind == "path") {
      path = &obj.AddComponent<PathBehaviour>();
    } else {
      // Thrown while the object is still inactive. The half-built level is destroyed by the
      // handler in InstantiateText.
      throw TemplateError{p + "/kind", "expected \"path\", \"sub\" or \"booster\""};
    }
    path->_spline = &spline;
    obj.SetActive(true);
    auto& meshObj = c.scene.CreateGameObject("Mesh", &obj.GetTransform());
    auto& output = meshObj.AddComponent<engine::SplineMeshOutput>();
    output.Settings.width = c.r.Number(p + "/width", c.trackWidth);
    output.Settings.thickness = thickness;
    output.Settings.step = 2.0F;
    if (!output.Generate()) throw TemplateError{p, "the track mesh could not be generated"};
    meshObj.SetLayer(GameLayers::Platform);
    meshObj.AddComponent<engine::MeshRenderer>(ToMesh(output.Mesh()),
                                               Prefabs::Lit(kind == "booster" ? boosterColor : trackColor));
    // The volume is 2 units wider than the track mesh it belongs to, and follows a width set on
    // the single path.
    path->BuildTriggerVolume(output.Settings.width + 2.0F, 3.5F, 40.0F);
    // A "sub" path takes no part in the lane. It is not sampled, and it does not count as main
    // track under a booster either.
    if (kind == "path" || kind == "booster") {
      std::vector<glm::vec3> samples;
      // Samples lie 2 units apart and the exact end is added after the loop. A length of 5 gives
      // 0, 2, 4 and 5; a length of 4 gives 0, 2 and 4, because the strict comparison keeps the end
      // from being added twice.
      for (float d = 0.0F; d < spline.Length(); d += 2.0F) samples.push_back(spline.PositionByDistance(d));
      samples.push_back(spline.PositionByDistance(spline.Length()));
      if (kind == "path") {
        // The span is taken from the first and last sample, so the overlap test below relies on
        // tracks running towards larger z.
        mainSpans.emplace_back(samples.front().z, samples.back().z);
        c.lane->Add(samples);
      } else {
        boosters.push_back(std::move(samples));
      }
    }
    c.paths.push_back(path);
    c.lastPoint = spline.PositionByDistance(spline.Length());
  }
  for (const std::vector<glm::vec3>& booster : boosters) {
    const float from = booster.front().z;
    const float to = booster.back().z;
    // Two spans overlap when each starts before the other ends. With main tracks over z 0 to 660
    // and 700 to 1200, a booster from 720 to 900 lies over the second and is left out, while one
    // from 660 to 700 just touches both and joins the lane, since the comparisons are strict.
    const bool over = std::any_of(mainSpans.begin(), mainSpans.end(),
                                  [&](const std::pair<float, float>& span) { return span.first < to && from < span.second; });
    // These are added after all the main tracks, so pieces do not reach the lane in order of z.
    if (!over) c.lane->Add(booster);
  }
}

// A position on a path at a distance, lifted along the path's up.
glm::vec3 OnPath(BuildContext& c, const std::string& pointer, float lift) {
  // Reads "path" and "distance" below the given pointer and throws if either points off the level,
  // so the caller gets a place that is on a path.
  const int index = c.r.Integer(pointer + "/path");
  if (index < 0 || static_cast<std::size_t>(index) >= c.paths.size()) {
    throw TemplateError{pointer + "/path", fmt::format("no path {} (the level has {})", index, c.paths.size())};
  }
  PathBehaviour* path = c.paths[static_cast<std::size_t>(index)];
  float d = c.r.Number(pointer + "/distance");
  // On a path 500 long, -20 becomes 480. A value of -600 becomes -100, which is still negative and
  // is rejected by the next check.
  if (d < 0.0F) d += path->Length();  // negative distances count from the end
  if (d < 0.0F || d > path->Length()) {
    throw TemplateError{pointer + "/distance", fmt::format("outside the path (length {:.1f})", path->Length())};
  }
  // The lift is turned with the path, so on a climb the point moves at right angles to the track
  // and not straight up.
  const glm::quat rot = path->GetLookRotation(d);
  return path->GetPositionByDistance(d) + rot * glm::vec3(0.0F, lift, 0.0F);
}

// Jump points are optional: a level without the section gets no parent object for them either.
void BuildJumpPoints(BuildContext& c) {
  if (!c.r.Has("/jumpPoints")) return;
  auto& parent = c.scene.CreateGameObject("JumpPoints", &c.root->GetTransform());
  for (std::size_t i = 0; i < c.r.Size("/jumpPoints"); ++i) {
    const std::string p = fmt::format("/jumpPoints/{}", i);
    // A low jump point sits on the ride line only, so a flying stack passes over it.
    const bool low = c.r.Bool(p + "/low", false);
    // An explicit position wins, and "path" and "distance" are then not read. Otherwise the point
    // is placed on the path, lifted 2 units for a low one and 6 for a normal one.
    const glm::vec3 position = c.r.Has(p + "/position") ? c.r.Vec3(p + "/position") : OnPath(c, p, low ? 2.0F : 6.0F);
    auto& jump = Prefabs::BuildJumpPoint(c.scene, parent.GetTransform(), position, c.trackWidth + 4.0F, low ? 3.0F : 14.0F);
    jump._power = c.r.Number(p + "/power", 1.0F);
    jump._forceJump = c.r.Bool(p + "/force", false);
    jump._finishJump = c.r.Bool(p + "/finish", false);
  }
}

// Builds each gate as a group object on the path with its blocks stacked from the bottom up. The
// section is optional.
void BuildGates(BuildContext& c) {
  if (!c.r.Has("/gates")) return;
  auto& parent = c.scene.CreateGameObject("Gates", &c.root->GetTransform());
  for (std::size_t i = 0; i < c.r.Size("/gates"); ++i) {
    const std::string p = fmt::format("/gates/{}", i);
    auto& groupObj = c.scene.CreateGameObject(fmt::format("Gate{}", i), &parent.GetTransform());
    // This has to come before the rotation lookup below: OnPath rejects a bad path index, and the
    // lookup then uses that index without a check of its own.
    groupObj.GetTransform().SetPosition(OnPath(c, p, 0.0F));
    const int pathIndex = c.r.Integer(p + "/path");
    const float d = c.r.Number(p + "/distance");
    const glm::quat rot = c.paths[static_cast<std::size_t>(pathIndex)]->GetLookRotation(d);
    // Upright columns facing the track direction (yaw only).
    const glm::vec3 fwd = rot * glm::vec3(0, 0, 1);
    groupObj.GetTransform().SetRotation(engine::math::LookRotation(glm::vec3(fwd.x, 0.0F, fwd.z)));
    auto& group = groupObj.AddComponent<InteractableParentBehaviour>();
    // One white burst for the whole group, not one for each block.
    group._puffParticle = &Prefabs::BuildBurst(c.scene, groupObj.GetTransform(), glm::vec4(1.0F), 24, 10.0F, 1.0F);
    const std::size_t blocks = c.r.Size(p + "/blocks");
    if (blocks == 0) throw TemplateError{p + "/blocks", "a gate needs at least one block"};
    // Running height at which the next block is placed. With the default base and block heights 6
    // and 15, the blocks go at -1 and 5, and the column ends at 20.
    float y = c.r.Number(p + "/base", -1.0F);
    for (std::size_t b = 0; b < blocks; ++b) {
      const std::string bp = fmt::format("{}/blocks/{}", p, b);
      const std::string kind = c.r.String(bp + "/kind");
      const int value = c.r.Integer(bp + "/value");
      // The direction of a block comes from its kind, so the value has no sign: a loss of 7 is a
      // "subtracter" with value 7. Zero is refused as well, which also rules out dividing by it.
      if (value <= 0) throw TemplateError{bp + "/value", "expected a positive value"};
      const float height = c.r.Number(bp + "/height", 6.0F);
      if (height <= 0.0F) throw TemplateError{bp + "/height", "expected a positive height"};
      // A null result is taken to mean an unknown kind, so a new kind of block has to be supported
      // in BuildGateBlock before a template can use it.
      if (Prefabs::BuildGateBlock(c.scene, groupObj.GetTransform(), kind, value, c.trackWidth + 2.0F, height, y) ==
          nullptr) {
        throw TemplateError{bp + "/kind", "expected \"adder\", \"subtracter\", \"multiplier\" or \"divider\""};
      }
      y += height;
    }
  }
}

// A unit cube in two parts: the sides and bottom (0) and the top face (1), so a zone's frame and its
// tinted top take one material each.
const std::shared_ptr<engine::Mesh>& ZonePlatformMesh() {
  // Built on the first call and then shared by all zones of all levels, so it must not be changed
  // for a single zone. Differences between zones belong in their materials and scale.
  static const std::shared_ptr<engine::Mesh> mesh = [] {
    const auto& cube = engine::MeshPrimitives::Shared(engine::PrimitiveType::Cube);
    // Both parts keep the cube's full vertex list and differ in their triangles, so the original
    // indices stay valid in each.
    auto split = engine::Mesh::Create(cube->Vertices(), cube->Normals(), cube->Uvs(), {}, "ZonePlatform");
    std::vector<std::uint32_t> frame;
    std::vector<std::uint32_t> top;
    const auto& indices = cube->GetTriangles(0);
    const auto& normals = cube->Normals();
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
      // The first corner's normal decides for the whole triangle, which works because the corners
      // of a flat cube face share one normal. Without normals, all triangles go to the frame.
      const bool up = !normals.empty() && normals[indices[i]].y > 0.9F;
      auto& target = up ? top : frame;
      target.insert(target.end(), {indices[i], indices[i + 1], indices[i + 2]});
    }
    split->SetSubMeshCount(2);
    split->SetTriangles(std::move(frame), 0);
    split->SetTriangles(std::move(top), 1);
    split->RecalculateBounds();
    return split;
  }();
  return mesh;
}

// Builds the entry trigger, the row of multiplier zones and the confetti cannons. It needs the
// leading log, whose crossing the entry checks, and it may lower lowestY, so it runs before the
// ground is placed.
void BuildFinish(BuildContext& c, PlayerController& player, LeaderLogBehaviour& leader) {
  const glm::vec3 start = c.r.Vec3("/finish/position");
  const int zones = c.r.Integer("/finish/zones", 30);
  if (zones < 1 || zones > 200) throw TemplateError{"/finish/zones", "expected 1 to 200 zones"};
  const float zoneLength = c.r.Number("/finish/zoneLength", 8.0F);
  if (zoneLength <= 0.5F) throw TemplateError{"/finish/zoneLength", "expected a zone length above 0.5"};
  const float slope = c.r.Number("/finish/slope", 6.0F);
  const float width = c.r.Number("/finish/width", c.trackWidth + 6.0F);
  // Distance along the ramp from the finish position to the front edge of the first zone.
  const float offset = c.r.Number("/finish/offset", 0.0F);

  auto& finishRoot = c.scene.CreateGameObject("Finish", &c.root->GetTransform());
  auto& controller = finishRoot.AddComponent<FinishController>();
  if (c.r.Has("/finish/colors")) {
    for (std::size_t i = 0; i < c.r.Size("/finish/colors"); ++i) {
      controller._colors.push_back(c.r.Color(fmt::format("/finish/colors/{}", i)));
    }
  }
  // Covers both a missing colour list and an empty one, so the controller has at least one colour
  // to work with.
  if (controller._colors.empty()) {
    for (const char* hex : {"#ff6b6b", "#ffd93d", "#6bcb77", "#4d96ff", "#c77dff", "#ff9f1c"}) {
      glm::vec4 col;
      Prefabs::ParseColor(hex, col);
      controller._colors.push_back(col);
    }
  }

  // The entry: a tall trigger across the start of the ramp, with the line check on the same object.
  auto& entry = c.scene.CreateGameObject("FinishEntry", &finishRoot.GetTransform());
  entry.SetLayer(GameLayers::Finish);
  entry.GetTransform().SetPosition(start + glm::vec3(0.0F, 10.0F, 0.0F));
  auto& entryBox = entry.AddComponent<engine::BoxCollider>();
  entryBox.SetSize({width + 10.0F, 40.0F, 4.0F});
  entryBox.SetIsTrigger(true);
  // Kept inactive until the leader, the stack point and the ramp below are assigned, so that
  // neither behaviour wakes with a null reference.
  entry.SetActive(false);
  auto& scraping = entry.AddComponent<ScrapingFinishBehaviour>();
  auto& check = entry.AddComponent<FinishCheckBehaviour>();
  check._leader = &leader;
  auto& stackPoint = c.scene.CreateGameObject("InitialStackPoint", &finishRoot.GetTransform());
  stackPoint.GetTransform().SetPosition(start);
  scraping._initialStackPoint = &stackPoint.GetTransform();

  auto& ramp = c.scene.CreateGameObject("Ramp", &finishRoot.GetTransform());
  // The ramp object is the parent of all the zones, so this one reference reaches the whole row.
  scraping._path = &ramp;
  entry.SetActive(true);

  const glm::quat tilt = engine::math::Euler(slope, 0.0F, 0.0F);
  // All zones share this direction and tilt, so they join into one straight ramp.
  const glm::vec3 along = tilt * glm::vec3(0.0F, 0.0F, 1.0F);
  // One frame material serves all zones. The top material is created inside the loop, one for each
  // zone.
  auto base = engine::Material::CreateLit(glm::vec4(0.95F, 0.95F, 0.97F, 1.0F));
  for (int i = 0; i < zones; ++i) {
    // The half places the centre in the middle of the zone. With length 8 and no offset the
    // centres lie at 4, 12, 20 and so on, and neighbouring zones meet edge to edge.
    const glm::vec3 centre = start + along * (offset + zoneLength * (static_cast<float>(i) + 0.5F));
    auto& zoneObj = c.scene.CreateGameObject(fmt::format("Zone{}", i + 1), &ramp.GetTransform());
    zoneObj.SetLayer(GameLayers::Finish);
    zoneObj.GetTransform().SetPositionAndRotation(centre, tilt);
    auto& trigger = zoneObj.AddComponent<engine::BoxCollider>();
    trigger.SetSize({width, 4.0F, zoneLength});
    // Raised by half its height of 4, so the trigger fills the space directly above the zone's
    // surface and not the platform under it.
    trigger.SetCenter({0.0F, 2.0F, 0.0F});
    trigger.SetIsTrigger(true);

    auto& platform = c.scene.CreateGameObject("Platform", &zoneObj.GetTransform());
    platform.SetLayer(GameLayers::Platform);
    // Half of the 1.5 thickness down, so the platform's top face lies level with the zone's
    // origin. Change this together with the thickness used for the collider and the visual.
    platform.GetTransform().SetLocalPosition({0.0F, -0.75F, 0.0F});
    auto& solid = platform.AddComponent<engine::BoxCollider>();
    solid.SetSize({width, 1.5F, zoneLength});
    // Two materials: the frame (0) and the tinted top (1) that the zone copies and flashes.
    auto top = engine::Material::CreateLit(glm::vec4(1.0F));
    auto& platformVisual = c.scene.CreateGameObject("Visual", &platform.GetTransform());
    // Slightly shorter than the collider, which leaves a visible seam: a zone of 8 is drawn 7.84
    // long. The solid boxes still meet, so nothing can catch on the seam.
    platformVisual.GetTransform().SetLocalScale({width, 1.5F, zoneLength * 0.98F});
    auto& renderer = platformVisual.AddComponent<engine::MeshRenderer>();
    renderer.SetMesh(ZonePlatformMesh());
    renderer.SetSharedMaterials({base, top});

    zoneObj.SetActive(false);
    auto& zone = zoneObj.AddComponent<FinishMultiplierBehaviour>();
    zone._platformRenderer = &renderer;
    zone._textField = &Prefabs::BuildZoneLabel(c.scene, zoneObj.GetTransform());
    // Turned a quarter about x so the label lies flat along the zone.
    zone._textField->GetTransform().SetLocalEulerAngles({90.0F, 0.0F, 0.0F});
    zone._interactionParticles.push_back(
        &Prefabs::BuildBurst(c.scene, zoneObj.GetTransform(), glm::vec4(1.0F, 1.0F, 1.0F, 1.0F), 16, 8.0F, 0.8F));
    zoneObj.SetActive(true);
  }

  auto& confettiObj = c.scene.CreateGameObject("Confetti", &finishRoot.GetTransform());
  auto& confetti = confettiObj.AddComponent<ConfettiBehaviour>();
  const glm::vec3 end = start + along * (zoneLength * static_cast<float>(zones));
  // Pairs of cannons on both sides of the ramp, every few zones, so the burst is in view of the finish
  // camera wherever the rider comes down.
  ConfettiBatch batch;
  constexpr float kCannonSpacing = 40.0F;
  const float rampLength = offset + zoneLength * static_cast<float>(zones);
  // Rounded to the nearest count, with at least one pair for a short ramp. A ramp of 240 gets 6
  // pairs, centred in equal shares at 20, 60, 100 up to 220; a ramp of 8 rounds to 0 and gets one
  // pair at 4.
  const int pairs = std::max(1, static_cast<int>(std::round(rampLength / kCannonSpacing)));
  for (int k = 0; k < pairs; ++k) {
    const glm::vec3 at = start + along * (rampLength * (static_cast<float>(k) + 0.5F) / static_cast<float>(pairs));
    for (const float side : {-1.0F, 1.0F}) {
      // The offset is the full width from the centre line, so each cannon stands half a ramp width
      // beyond the edge.
      batch.Confettis.push_back(
          &Prefabs::BuildConfetti(c.scene, confettiObj.GetTransform(), at + glm::vec3(side * width, 0.0F, 0.0F)));
    }
  }
  confetti._batches.push_back(batch);
  // The ramp's end can lie below the paths, and the default ground must be below it too.
  c.lowestY = std::min(c.lowestY, end.y);
  (void)player;
}

// Builds the whole level under one root, so destroying that root undoes a failed build. The order
// of the steps matters, since later ones read what earlier ones leave in the context.
engine::GameObject* Build(BuildContext& c, const std::string& name) {
  c.root = &c.scene.CreateGameObject("Level_" + name);
  // Held inactive until the last step, because the stack, player and finish refer to each other
  // and some of those pointers are set near the end.
  c.root->SetActive(false);
  auto& level = c.root->AddComponent<QuendraLevelBehaviour>();
  // Read before the other steps, which derive the widths of tracks, jump points, gates and finish
  // from it.
  c.trackWidth = c.r.Number("/track/width", 12.0F);
  if (c.trackWidth < 2.0F) throw TemplateError{"/track/width", "expected a width of at least 2"};

  if (c.r.Has("/sky")) {
    // The sky is all or nothing: once "/sky" is present, each of the three colours is required.
    level._skybox = engine::Material::CreateGradientSky(c.r.Color("/sky/top"), c.r.Color("/sky/horizon"),
                                                        c.r.Color("/sky/bottom"));
  }
  if (c.r.Has("/scenery")) c.root->AddComponent<LevelScenery>().Preset = SceneryName(c.r);

  BuildPaths(c);
  BuildJumpPoints(c);
  BuildGates(c);

  // The stack: the leading log on the starting path, the chain laid out behind it.
  const int logCount = c.r.Integer("/stack/logs", 60);
  // Validate has already made this check. It is repeated so that Build does not depend on how it
  // was reached.
  CheckLogCount(logCount);
  auto& playerObj = c.scene.CreateGameObject("Player", &c.root->GetTransform());
  auto& stackObj = c.scene.CreateGameObject("Stack", &playerObj.GetTransform());
  const int startPath = c.r.Integer("/stack/path", 0);
  if (startPath < 0 || static_cast<std::size_t>(startPath) >= c.paths.size()) {
    throw TemplateError{"/stack/path", "no such path"};
  }
  const float startDistance = c.r.Number("/stack/distance", 10.0F);
  PathBehaviour* path = c.paths[static_cast<std::size_t>(startPath)];
  const glm::quat startRot = path->GetLookRotation(startDistance);
  // The ride height is 2 units above the path's line, measured along the path's up.
  const glm::vec3 startPos = path->GetPositionByDistance(startDistance) + startRot * glm::vec3(0, 2, 0);

  auto& leader = Prefabs::BuildLeader(c.scene, stackObj.GetTransform());
  leader.GetTransform().SetPositionAndRotation(startPos, startRot);
  for (int i = 0; i < logCount; ++i) {
    auto& log = Prefabs::BuildLog(c.scene, stackObj.GetTransform(), i);
    // The logs are laid 2 units apart in a straight line back from the start, without following
    // the track's curve. The first one shares the leader's place, and with 60 logs the last lies
    // 118 units behind.
    log.GetTransform().SetPositionAndRotation(startPos - startRot * glm::vec3(0, 0, 2.0F * static_cast<float>(i)),
                                              startRot);
  }
  auto& stack = stackObj.AddComponent<StackController>();
  stack._path = path;
  // A plain pointer into the context. It stays good when the lane moves to the holder below,
  // because moving a unique_ptr does not move the object it owns.
  stack._lane = c.lane.get();
  stack._removeParticle = &Prefabs::BuildBurst(c.scene, stackObj.GetTransform(), glm::vec4(0.9F, 0.35F, 0.3F, 1.0F),
                                               30, 12.0F, 0.9F);
  std::vector<engine::Gradient> gradients;
  const std::size_t gradientCount = c.r.Has("/colors") ? c.r.Size("/colors") : 0;
  for (std::size_t g = 0; g < gradientCount; ++g) {
    const std::string gp = fmt::format("/colors/{}", g);
    const std::size_t keys = c.r.Size(gp);
    // The lower bound also protects the division below, which uses the number of colours minus
    // one.
    if (keys < 2 || keys > 8) throw TemplateError{gp, "a gradient needs 2 to 8 colours"};
    std::vector<engine::GradientColorKey> colorKeys;
    for (std::size_t k = 0; k < keys; ++k) {
      // Spreads the colours evenly from 0 to 1: three colours sit at 0, 0.5 and 1.
      colorKeys.push_back({c.r.Color(fmt::format("{}/{}", gp, k)), static_cast<float>(k) / static_cast<float>(keys - 1)});
    }
    engine::Gradient gradient;
    const std::vector<engine::GradientAlphaKey> alphaKeys{{1.0F, 0.0F}, {1.0F, 1.0F}};
    gradient.SetKeys(colorKeys, alphaKeys);
    gradients.push_back(gradient);
  }
  // Used when "/colors" is absent or an empty array, so the table holds at least one gradient.
  if (gradients.empty()) {
    engine::Gradient gradient;
    const std::vector<engine::GradientColorKey> colorKeys{{glm::vec4(1.0F, 0.45F, 0.35F, 1.0F), 0.0F},
                                                          {glm::vec4(1.0F, 0.85F, 0.3F, 1.0F), 1.0F}};
    const std::vector<engine::GradientAlphaKey> alphaKeys{{1.0F, 0.0F}, {1.0F, 1.0F}};
    gradient.SetKeys(colorKeys, alphaKeys);
    gradients.push_back(gradient);
  }
  c.colorData = std::make_unique<::Game::Scripts::Tools::ColorData>(std::move(gradients));

  auto& cameraTargetObj = c.scene.CreateGameObject("CameraTarget", &c.root->GetTransform());
  auto& cameraTarget = cameraTargetObj.AddComponent<CameraTarget>(nullptr, PositionFollowType::XYZ,
                                                                  RotationFollowType::None, UpdateMethod::Late);
  stack._cameraTarget = &cameraTarget;

  auto& character = Prefabs::BuildCharacter(c.scene, playerObj.GetTransform());
  // The leader is centred on startPos, so one log radius higher puts the character on top of it.
  character.GetTransform().SetPosition(startPos + glm::vec3(0, Prefabs::LogSize::Radius, 0));
  auto& player = playerObj.AddComponent<PlayerController>();
  player._stack = &stack;
  player._character = &character;
  player._moneyParticle = &Prefabs::BuildBurst(c.scene, character.GetTransform(), glm::vec4(1.0F, 0.85F, 0.2F, 1.0F),
                                               20, 8.0F, 0.7F);

  // Must come after the leader exists and before the ground check, whose default height uses the
  // lowestY this call may lower.
  BuildFinish(c, player, leader);

  auto& ground = c.scene.CreateGameObject("GroundCheck", &c.root->GetTransform());
  // Unless the template sets a height, the ground lies 40 units below the lowest point of the
  // level.
  ground.GetTransform().SetPosition({0.0F, c.r.Number("/ground/y", c.lowestY - 40.0F), 0.0F});
  auto& groundCheck = ground.AddComponent<GroundCheckBehaviour>();
  groundCheck._leader = &leader;

  // The gradient table and the lane must outlive the stack: keep them on the level root.
  struct ColorDataHolder : engine::Component {
    std::unique_ptr<::Game::Scripts::Tools::ColorData> data;
    std::unique_ptr<TrackLane> lane;
  };
  auto& holder = c.root->AddComponent<ColorDataHolder>();
  // From here on the context no longer owns the table or the lane, so both live as long as the
  // level root and outlast this build.
  holder.data = std::move(c.colorData);
  holder.lane = std::move(c.lane);
  stack._colorData = holder.data.get();
  c.root->AddComponent<HoldHintBehaviour>();

  // Everything is wired by now, so the components can wake with their references in place.
  c.root->SetActive(true);
  return c.root;
}

}  // namespace

// Looks for the assets in four steps: the environment variable, the working directory and its
// parents, the executable's directory and its parents, then a plain relative "assets". A set
// variable is taken as it is, without checking that the directory exists.
std::filesystem::path LevelTemplate::AssetsRoot() {
  if (const char* env = std::getenv("QUENDRA_ASSETS"); env != nullptr && *env != '\0') return env;
  std::error_code ec;
  // From /work/game/build this tries /work/game/build, then /work/game, and so on up. With the
  // error code, a failure gives an empty path and skips the loop instead of throwing.
  for (std::filesystem::path dir = std::filesystem::current_path(ec); !dir.empty(); dir = dir.parent_path()) {
    if (std::filesystem::is_directory(dir / "assets" / "Levels", ec)) return dir / "assets";
    // The parent of the filesystem root is the root itself, so without this the loop would never
    // end.
    if (dir == dir.parent_path()) break;
  }
  // Where this link does not exist the result is empty, the loop below does not run and the
  // relative fallback is used.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  for (std::filesystem::path dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
    if (std::filesystem::is_directory(dir / "assets" / "Levels", ec)) return dir / "assets";
    if (dir == dir.parent_path()) break;
  }
  return "assets";
}

std::filesystem::path LevelTemplate::ResourceFile(std::string_view resourcePath) {
  // The extension is appended as text, so a dot in the level name survives: "Levels/Level_3"
  // becomes Levels/Level_3.json under the assets root.
  return AssetsRoot() / (std::string(resourcePath) + ".json");
}

// Loads the file and hands its text on. An empty file gets past the open check and is then
// reported by Validate as invalid JSON.
engine::Result<engine::GameObject*> LevelTemplate::Instantiate(std::string_view resourcePath, engine::Scene& scene) {
  const auto file = ResourceFile(resourcePath);
  std::ifstream in(file);
  if (!in) return engine::Error{fmt::format("Level template '{}' not found (looked for {})", resourcePath, file.string())};
  std::stringstream text;
  text << in.rdbuf();
  return InstantiateText(text.str(), file.string(), scene);
}

engine::Result<engine::GameObject*> LevelTemplate::InstantiateText(std::string_view text, std::string_view sourceName,
                                                                   engine::Scene& scene) {
  // Runs first so that a template with a basic mistake is refused before a single object is
  // created. It also means the parse below repeats one that has already succeeded.
  if (auto valid = Validate(text, sourceName); !valid) return engine::Error{valid.ErrorMessage()};
  const json root = json::parse(text);
  Reader reader(root);
  BuildContext context{scene, reader};
  std::string name = std::filesystem::path(std::string(sourceName)).stem().string();
  // Build adds this prefix itself, so "Level_3.json" gives a root called Level_3 and not
  // Level_Level_3.
  if (name.rfind("Level_", 0) == 0) name = name.substr(6);
  try {
    return Build(context, name);
  } catch (const TemplateError& e) {
    // Build creates the root before it reads any value, and all later objects hang below it, so
    // destroying it removes the half-built level.
    if (context.root != nullptr) scene.Destroy(*context.root);
    return engine::Error{fmt::format("Level template {} at {}: {}", sourceName, e.pointer, e.reason)};
  } catch (const json::exception& e) {
    if (context.root != nullptr) scene.Destroy(*context.root);
    return engine::Error{fmt::format("Level template {}: {}", sourceName, e.what())};
  }
}

// Checks the outline of a template without a scene: format, path points, log count, start path,
// finish position, sky and scenery. Path kinds, jump points, gates and log colours are checked
// during the build, so text that passes here can still be refused by InstantiateText.
engine::Result<void> LevelTemplate::Validate(std::string_view text, std::string_view sourceName) {
  json root;
  try {
    root = json::parse(text);
  } catch (const json::parse_error& e) {
    return engine::Error{fmt::format("Level template {} is not valid JSON (byte {}): {}", sourceName, e.byte, e.what())};
  }
  if (!root.is_object()) return engine::Error{fmt::format("Level template {} at : expected an object", sourceName)};
  Reader r(root);
  try {
    // A template without a format number counts as format 1.
    if (r.Integer("/format", 1) != 1) throw TemplateError{"/format", "unknown format (expected 1)"};
    const std::size_t paths = r.Size("/paths");
    if (paths == 0) throw TemplateError{"/paths", "a level needs at least one path"};
    for (std::size_t i = 0; i < paths; ++i) {
      const std::string p = fmt::format("/paths/{}", i);
      if (r.Size(p + "/points") < 2) throw TemplateError{p + "/points", "a path needs at least two control points"};
      // The value is not used. The call is made for the error it throws when a point is malformed,
      // as are the reads of the finish position and the sky below.
      for (std::size_t j = 0; j < r.Size(p + "/points"); ++j) r.Vec3(fmt::format("{}/points/{}", p, j));
    }
    CheckLogCount(r.Integer("/stack/logs", 60));
    const int start = r.Integer("/stack/path", 0);
    if (start < 0 || static_cast<std::size_t>(start) >= paths) throw TemplateError{"/stack/path", "no such path"};
    r.Vec3("/finish/position");
    if (r.Has("/sky")) {
      r.Color("/sky/top");
      r.Color("/sky/horizon");
      r.Color("/sky/bottom");
    }
    if (r.Has("/scenery")) SceneryName(r);
  } catch (const TemplateError& e) {
    return engine::Error{fmt::format("Level template {} at {}: {}", sourceName, e.pointer, e.reason)};
  }
  return {};
}

}  // namespace CpiTemplate::Game::Scripts
