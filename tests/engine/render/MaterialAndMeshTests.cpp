// Material instances and properties, primitive meshes, and the render registry.

#include <array>

#include "RenderFixture.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderScene.h"
#include "engine/render/RenderSettings.h"

namespace quendra::test {
namespace {

using engine::Material;
using engine::MeshPrimitives;
using engine::MeshRenderer;
using engine::PrimitiveType;

TEST_F(HeadlessRenderTest, GetMaterialGivesEachRendererItsOwnCopyOnce) {
  auto shared = Material::CreateLit({1, 1, 1, 1}, "Log");
  auto& a = AddPrimitive(world.Scene(), PrimitiveType::Cube, shared, {});
  auto& b = AddPrimitive(world.Scene(), PrimitiveType::Cube, shared, {});
  // Reading the material this way has a side effect: the renderer's slot is switched from the
  // shared asset to a private copy, which is why the colour change below cannot reach the other
  // renderer.
  Material& own = a.GetMaterial();
  own.SetColor({1, 0, 0, 1});
  EXPECT_EQ(&a.GetMaterial(), &own) << "later calls return the same copy";
  EXPECT_EQ(a.SharedMaterial().get(), &own) << "the copy now sits in the slot";
  EXPECT_EQ(shared->GetColor(), glm::vec4(1)) << "the shared asset is untouched";
  EXPECT_EQ(b.SharedMaterial(), shared);
  EXPECT_EQ(own.Name(), "Log (Instance)");

  // Holding the old copy keeps its memory in use. Otherwise the next copy could be allocated at
  // the same address and the pointer comparison would fail by chance.
  const std::shared_ptr<Material> keep = a.SharedMaterial();
  a.SetSharedMaterial(shared);
  EXPECT_NE(&a.GetMaterial(), keep.get()) << "assigning a shared material again copies it again on use";
  // White shows the new copy came from the shared asset and not from the earlier red one.
  EXPECT_EQ(a.GetMaterial().GetColor(), glm::vec4(1));
}

TEST_F(HeadlessRenderTest, ReplacingOneSlotOfTheMaterialArrayTintsOnlyThatRenderer) {
  auto base = Material::CreateLit({0.5F, 0.5F, 0.5F, 1});
  auto zoneTint = Material::CreateLit({1, 1, 1, 1});
  auto& first = AddPrimitive(world.Scene(), PrimitiveType::Cube, base, {});
  auto& second = AddPrimitive(world.Scene(), PrimitiveType::Cube, base, {});
  // Both renderers start with the same two material objects, so a change made to either object
  // directly would show on both.
  for (MeshRenderer* r : {&first, &second}) r->SetSharedMaterials({base, zoneTint});

  // This is a local copy of the array; swapping an entry has no effect on the renderer until the
  // array is assigned back.
  auto materials = first.SharedMaterials();
  auto copy = materials[1]->Clone();
  materials[1] = copy;
  first.SetSharedMaterials(materials);
  // The colour is changed after the assignment and must still show, because the slot refers to
  // this very object.
  copy->SetColor({0, 1, 0, 1});

  EXPECT_EQ(first.SharedMaterials()[1]->GetColor(), glm::vec4(0, 1, 0, 1));
  EXPECT_EQ(second.SharedMaterials()[1]->GetColor(), glm::vec4(1, 1, 1, 1));
  EXPECT_EQ(first.SharedMaterials()[0], base);
}

TEST(MaterialTest, ColourPropertiesAreReadBackByName) {
  Material m;
  EXPECT_EQ(m.GetColor(Material::MainColor), glm::vec4(1)) << "main colour starts white";
  EXPECT_EQ(m.GetColor(Material::EmissionColor), glm::vec4(0, 0, 0, 1)) << "emission starts black";
  EXPECT_TRUE(m.HasColor(Material::EmissionColor));
  EXPECT_FALSE(m.HasColor("_RimColor"));
  EXPECT_EQ(m.GetColor("_RimColor"), glm::vec4(0)) << "an unknown colour reads transparent black";

  // The plain string name reaches the same property that the emission getter reads.
  m.SetColor("_EmissionColor", {1, 1, 1, 1});
  m.SetColor("_RimColor", {0.2F, 0.3F, 0.4F, 1});
  // A second write to the same name replaces the first value.
  m.SetColor("_RimColor", {0.5F, 0.5F, 0.5F, 1});
  m.SetFloat("_Glossiness", 0.25F);
  EXPECT_EQ(m.Emission(), glm::vec4(1));
  EXPECT_EQ(m.GetColor("_RimColor"), glm::vec4(0.5F, 0.5F, 0.5F, 1));
  EXPECT_EQ(m.GetFloat("_Glossiness"), 0.25F);

  const Material copy(m);
  EXPECT_EQ(copy.GetColor("_RimColor"), m.GetColor("_RimColor")) << "a copy carries every property";
}

TEST(MeshPrimitivesTest, EveryPrimitiveIsValidAndFacesOutwards) {
  struct Case {
    PrimitiveType type;
    glm::vec3 extents;
  };
  // Extents are half sizes: the capsule and cylinder are 2 tall and 1 wide, the plane is 10 by 10
  // in x and z, and the quad is 1 by 1 in x and y.
  const std::array<Case, 6> cases{{{PrimitiveType::Sphere, {0.5F, 0.5F, 0.5F}},
                                   {PrimitiveType::Capsule, {0.5F, 1.0F, 0.5F}},
                                   {PrimitiveType::Cylinder, {0.5F, 1.0F, 0.5F}},
                                   {PrimitiveType::Cube, {0.5F, 0.5F, 0.5F}},
                                   {PrimitiveType::Plane, {5.0F, 0.0F, 5.0F}},
                                   {PrimitiveType::Quad, {0.5F, 0.5F, 0.0F}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    const auto mesh = MeshPrimitives::Create(c.type);
    ASSERT_TRUE(mesh->Validate());
    EXPECT_GT(mesh->IndexCount(), 0U);
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(mesh->Bounds().Extents[axis], c.extents[axis], 1e-4F);
    // The facing test below measures directions from the origin, so it only holds for shapes
    // centred there.
    EXPECT_NEAR(glm::length(mesh->Bounds().Center), 0.0F, 1e-4F);
    // Closed shapes: each face normal points away from the centre. Flat ones: along the vertex normals.
    const auto& p = mesh->Vertices();
    const auto& n = mesh->Normals();
    const auto& t = mesh->GetTriangles();
    for (std::size_t i = 0; i < t.size(); i += 3) {
      // The cross product of two edges points to the side from which the winding runs
      // counter-clockwise. A triangle without area gives a zero vector and fails the strict
      // comparison below.
      const glm::vec3 face = glm::cross(p[t[i + 1]] - p[t[i]], p[t[i + 2]] - p[t[i]]);
      const glm::vec3 centroid = (p[t[i]] + p[t[i + 1]] + p[t[i + 2]]) / 3.0F;
      // In a flat shape through the origin each centroid lies in the surface itself, at right
      // angles to the face normal, so it cannot tell front from back. The normal of the triangle's
      // first vertex is used there.
      const bool flat = c.type == PrimitiveType::Plane || c.type == PrimitiveType::Quad;
      const glm::vec3 outwards = flat ? n[t[i]] : centroid;
      ASSERT_GT(glm::dot(face, outwards), 0.0F) << "triangle " << i / 3;
    }
  }
}

TEST(MeshTest, ValidateReportsInconsistentArrays) {
  auto mesh = engine::Mesh::Create({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {}, {0, 1, 2});
  EXPECT_TRUE(mesh->Validate());
  const std::uint64_t version = mesh->Version();
  // The setter accepts index 3 although only 0 to 2 exist; the error surfaces in the validation
  // call. The version must move even for such an edit.
  mesh->SetTriangles({0, 1, 3});
  EXPECT_GT(mesh->Version(), version) << "edits move the version the renderer uploads by";
  engine::LogCapture log;
  EXPECT_FALSE(mesh->Validate());
  EXPECT_TRUE(log.Contains(engine::LogChannel::Error, "out of range"));
  // Valid triangles are restored first so that the last failure can only come from the UVs: one
  // entry for three vertices.
  mesh->SetTriangles({0, 1, 2});
  mesh->SetUvs({{0, 0}});
  EXPECT_FALSE(mesh->Validate());
}

TEST(MeshTest, RecalculatedNormalsOfAFlatTriangleFollowItsWinding) {
  // The edges from the first vertex are (0, 0, 1) and (1, 0, 0), whose cross product is (0, 1, 0).
  // Swapping the last two indices would turn the normal downwards.
  auto mesh = engine::Mesh::Create({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {}, {}, {0, 1, 2});
  mesh->RecalculateNormals();
  for (const glm::vec3& n : mesh->Normals()) EXPECT_EQ(n, glm::vec3(0, 1, 0));
}

TEST_F(HeadlessRenderTest, TheRegistryHoldsExactlyTheActiveAndEnabledComponents) {
  engine::RenderScene& scene = engine::RenderScene::Of(world.World());
  auto& box = AddPrimitive(world.Scene(), PrimitiveType::Cube, Material::Create(), {});
  engine::GameObject& other = world.Scene().CreateGameObject("Other");
  other.AddComponent<engine::BlobShadow>();
  other.AddComponent<engine::Light>();
  EXPECT_EQ(scene.MeshRenderers().size(), 1U);
  EXPECT_EQ(scene.BlobShadows().size(), 1U);
  ASSERT_NE(scene.MainLight(), nullptr);

  // Enabling and deactivating update the registry at once; no step is run between these calls and
  // the checks.
  box.SetEnabled(false);
  EXPECT_TRUE(scene.MeshRenderers().empty());
  box.SetEnabled(true);
  // Deactivating the object drops both its shadow and its light, while the box on another object
  // stays registered.
  other.SetActive(false);
  EXPECT_EQ(scene.MeshRenderers().size(), 1U);
  EXPECT_TRUE(scene.BlobShadows().empty());
  EXPECT_EQ(scene.MainLight(), nullptr);

  world.Scene().Destroy(box.GetGameObject());
  // Destruction is deferred, so the box leaves the registry only once the world has stepped.
  world.Step();
  EXPECT_TRUE(scene.MeshRenderers().empty());
}

TEST_F(HeadlessRenderTest, RenderSettingsBelongToTheCurrentWorld) {
  engine::RenderSettings::Current().SetFog(true);
  EXPECT_TRUE(engine::RenderScene::Of(world.World()).Settings().Fog());
  // Creating a second world makes it the current one, so the static accessor now returns its
  // settings and not those with fog switched on.
  TestWorld fresh;
  EXPECT_FALSE(engine::RenderSettings::Current().Fog()) << "a new world starts without fog";
}

TEST_F(HeadlessRenderTest, NullRendererStepsAFullSceneWithoutGl) {
  for (int i = 0; i < 20; ++i) {
    AddPrimitive(world.Scene(), PrimitiveType::Cube, Material::Create(), {0, 0, static_cast<float>(i)});
  }
  auto& ps = world.Scene().CreateGameObject("Sparks").AddComponent<engine::ParticleSystem>();
  // With no continuous emission the burst is the only source, so the count after ten frames must
  // be exactly 15. A burst repeated each frame would show up as more.
  ps.Emission.RateOverTime = 0.0F;
  ps.Emission.Bursts = {{.Time = 0.0F, .Count = 15}};
  engine::UiDrawData ui;
  ui.Commands.resize(3);
  int asked = 0;
  // The provider returns a pointer to a local and counts through a reference, so both locals must
  // stay alive for as long as frames are run.
  renderer.SetUiDrawDataProvider([&] {
    ++asked;
    return &ui;
  });
  world.Frames(10);
  const engine::RenderStats& stats = renderer.LastFrameStats();
  EXPECT_EQ(stats.Frame, 10);
  EXPECT_EQ(stats.MeshInstances, 20);
  EXPECT_EQ(stats.Particles, 15);
  EXPECT_EQ(stats.UiCommands, 3);
  // Instances, particles and UI commands are counted although nothing is drawn, so scene
  // statistics can be tested without a GL context.
  EXPECT_EQ(stats.DrawCalls, 0);
  EXPECT_EQ(asked, 10) << "the UI builds its data once per frame, headless too";
}

}  // namespace
}  // namespace quendra::test
