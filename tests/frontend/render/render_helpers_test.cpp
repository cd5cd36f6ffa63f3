// The outline effect and the memory-tiered culling.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "content/frontend/interface_content.h"
#include "engine/core/component.h"
#include "engine/core/resources.h"
#include "engine/device/application.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "frontend/render/memory_culling.h"
#include "frontend/render/outline_shader_custom.h"
#include "tests/support/engine_test.h"

namespace {

using eng::Vec3;
using Mode = OutlineShaderCustom::Mode;

// Every test here builds its mesh and renderer by hand and adds the outline last. Adding it to an
// active object prepares the mesh and appends the mask and fill materials inside that call, so
// most checks need no frame; only values written later by the update do.
class Outline : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    content::RegisterInterfaceContent();
  }
  // The renderer gets its own materials before an outline exists, because the outline's two are
  // expected behind whatever the list already holds.
  eng::GameObject& Object(const char* name, eng::Mesh& mesh, std::vector<eng::Material*> materials) {
    auto& go = eng::GameObject::Create(name);
    go.AddComponent<eng::MeshFilter>().SetSharedMesh(&mesh);
    go.AddComponent<eng::MeshRenderer>().SetSharedMaterials(materials);
    return go;
  }
  // An empty slot becomes "?" so that it shows up as a mismatch in the comparison instead of being
  // dereferenced.
  static std::vector<std::string> Names(const eng::Renderer& r) {
    std::vector<std::string> out;
    for (const auto& m : r.sharedMaterials()) out.push_back(m ? m->name() : "?");
    return out;
  }
};

TEST_F(Outline, CubeCornersShareTheNormalisedSumOfTheirThreeFaces) {
  const eng::Mesh& cube = eng::CreatePrimitiveMesh(eng::PrimitiveType::Cube);
  // Six faces with four corners each: every corner position occurs three times, once per face,
  // each time with a different normal. That repetition is what the smoothing has to merge.
  ASSERT_EQ(cube.vertexCount(), 24);
  const auto smooth = OutlineShaderCustom::SmoothNormals(cube);
  const auto v = cube.vertices();
  ASSERT_EQ(smooth.size(), 24u);
  for (size_t i = 0; i < v.size(); ++i) {
    // copysign keeps only the side of each axis the corner lies on, so the cube's size does not
    // matter. A corner on the +x, +y, -z side sums (1,0,0), (0,1,0) and (0,0,-1) to (1,1,-1),
    // which normalises to about (0.577, 0.577, -0.577).
    const Vec3 expected = glm::normalize(Vec3(std::copysign(1.0f, v[i].x), std::copysign(1.0f, v[i].y),
                                              std::copysign(1.0f, v[i].z)));
    EXPECT_NEAR(glm::length(smooth[i] - expected), 0, 1e-5) << i;
  }
}

TEST_F(Outline, SmoothingEdgeCases) {
  // Opposite normals at one point cancel to zero; a lone vertex keeps its own; a mesh
  // without normals answers zero normals for every vertex.
  auto& m = eng::Mesh::Create("Edges");
  m.SetVertices({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}});
  m.SetNormals({{0, 1, 0}, {0, -1, 0}, {0, 0, 1}});
  // The comparison is exact. Normalising the cancelled sum would divide by a zero length and give
  // NaN, which equals nothing, so the zero vector has to come out as it is.
  EXPECT_EQ(OutlineShaderCustom::SmoothNormals(m), (std::vector<Vec3>{{0, 0, 0}, {0, 0, 0}, {0, 0, 1}}));
  auto& bare = eng::Mesh::Create("Bare");
  bare.SetVertices({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}});
  EXPECT_EQ(OutlineShaderCustom::SmoothNormals(bare), std::vector<Vec3>(3, Vec3(0)));
}

TEST_F(Outline, ASharedMeshIsPreparedOnceAndMaterialsStayOneMaskAndOneFill) {
  eng::Mesh& mesh = eng::Mesh::Create("Shared");
  mesh.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  mesh.SetNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
  mesh.SetTriangles({0, 1, 2});
  auto& paint = eng::Material::Create("Paint");
  auto& a = Object("A", mesh, {&paint});
  auto& outlineA = a.AddComponent<OutlineShaderCustom>();
  // The smoothed normals travel in UV channel 3 as three-component vectors, and they are there as
  // soon as the component has been added.
  EXPECT_EQ(mesh.uvDimension(3), 3);
  // Marked after the first outline: a second outline of the same mesh must not rewrite it.
  mesh.SetUVs(3, std::vector<Vec3>(3, Vec3(7)));
  auto& b = Object("B", mesh, {&paint});
  b.AddComponent<OutlineShaderCustom>();
  std::vector<eng::Vec3> uv3;
  mesh.GetUVs(3, uv3);
  // A second preparation would have put the smoothed normal (0,0,-1) here in place of the sevens.
  EXPECT_EQ(uv3[0], Vec3(7));

  auto* r = a.GetComponent<eng::MeshRenderer>();
  // The order counts as much as the names: the renderer's own material stays first, then the mask,
  // then the fill.
  const std::vector<std::string> outlined{"Paint", "OutlineMask (Instance)", "OutlineFill (Instance)"};
  EXPECT_EQ(Names(*r), outlined);
  // Two rounds, because a switch-off that left a material behind or a switch-on that appended a
  // second pair would make the list grow from one round to the next.
  for (int i = 0; i < 2; ++i) {
    outlineA.SetEnabled(false);
    EXPECT_EQ(Names(*r), std::vector<std::string>{"Paint"});
    outlineA.SetEnabled(true);
    EXPECT_EQ(Names(*r), outlined);
  }
  // Each outline owns its instances.
  EXPECT_NE(r->sharedMaterials()[1].get(), b.GetComponent<eng::MeshRenderer>()->sharedMaterials()[1].get());
}

TEST_F(Outline, SubmeshesAreCombinedOnlyWhenEveryOneHasAMaterial) {
  struct Case {
    int submeshes;
    size_t materials;
    int after;
  };
  // Two submeshes with two materials gain a third that joins them. A single submesh already covers
  // the whole mesh, so nothing is added. Three submeshes with only two materials stay at three,
  // since one of them has no material.
  for (const Case& c : {Case{2, 2, 3}, Case{1, 1, 1}, Case{3, 2, 3}}) {
    auto& m = eng::Mesh::Create("Parts");
    m.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    m.SetSubMeshCount(c.submeshes);
    for (int s = 0; s < c.submeshes; ++s) m.SetTriangles({0, 1, 2}, s);
    OutlineShaderCustom::CombineSubmeshes(m, c.materials);
    EXPECT_EQ(m.subMeshCount(), c.after) << c.submeshes << " submeshes, " << c.materials << " materials";
    // The combined submesh is appended, so its index is the old count. It holds the triangles of
    // all the others: two submeshes of 3 indices give 6.
    if (c.after > c.submeshes) EXPECT_EQ(m.GetTriangles(c.submeshes).size(), 3u * c.submeshes);
  }
}

TEST_F(Outline, ModesWriteTheirDepthTestsAndWidthInTheNextFrame) {
  struct Case {
    Mode mode;
    int maskZ, fillZ;
    float width;
  };
  auto& go = Object("Car", eng::CreatePrimitiveMesh(eng::PrimitiveType::Cube), {&eng::Material::Create("Paint")});
  auto& o = go.AddComponent<OutlineShaderCustom>();
  o.SetOutlineWidth(3);
  // The modes run on one outline in sequence, so each must overwrite both depth tests left by the
  // one before. SilhouetteOnly alone writes a width of 0 although 3 was set.
  for (const Case& c : {Case{Mode::OutlineAll, 8, 8, 3}, Case{Mode::OutlineVisible, 8, 4, 3},
                        Case{Mode::OutlineHidden, 8, 5, 3}, Case{Mode::OutlineAndSilhouette, 4, 8, 3},
                        Case{Mode::SilhouetteOnly, 4, 5, 0}}) {
    o.SetOutlineMode(c.mode);
    o.SetOutlineColor(eng::Color(1, 0, 0, 1));
    // The setters' values are read from the materials only after a frame, in which the update
    // writes them and drops needsUpdate.
    Frame();
    EXPECT_FALSE(o.needsUpdate);
    EXPECT_EQ(o.outlineMaskMaterial->GetFloat("_ZTest"), c.maskZ) << static_cast<int>(c.mode);
    EXPECT_EQ(o.outlineFillMaterial->GetFloat("_ZTest"), c.fillZ) << static_cast<int>(c.mode);
    EXPECT_EQ(o.outlineFillMaterial->GetFloat("_OutlineWidth"), c.width) << static_cast<int>(c.mode);
    EXPECT_EQ(o.outlineFillMaterial->GetColor("_OutlineColor"), eng::Color(1, 0, 0, 1));
  }
  // This reference is taken before the object goes. It turns empty once the material it points to
  // is destroyed, which shows that the outline takes its own instances with it.
  eng::Ref<eng::Material> mask = o.outlineMaskMaterial;
  eng::Destroy(go);
  Frame();
  EXPECT_FALSE(mask);
}

TEST_F(Outline, BakesAreUsedWhenTheyFitAndKeptInStepWithTheSwitch) {
  eng::Mesh& mesh = eng::Mesh::Create("Baked");
  mesh.SetVertices({{0, 0, 0}, {0, 0, 0}});
  mesh.SetNormals({{1, 0, 0}, {0, 1, 0}});
  auto& go = Object("Baked", mesh, {&eng::Material::Create("Paint")});
  // Hidden before the outline is added, so that the bake can be made and altered before the
  // outline wakes and reads it.
  go.SetActive(false);
  auto& o = go.AddComponent<OutlineShaderCustom>();  // wakes when the object is shown
  o.precomputeOutline = true;
  o.OnValidate();
  // With the switch on and no bake yet, OnValidate makes one: the mesh as key, and as value one
  // vector per vertex, here two.
  ASSERT_EQ(o.bakeKeys.size(), 1u);
  ASSERT_EQ(o.bakeValues[0].data.size(), 2u);
  o.bakeValues[0].data = {Vec3(0, 0, 1), Vec3(0, 0, 1)};  // a bake stands in for the computation
  go.SetActive(true);
  std::vector<Vec3> uv3;
  mesh.GetUVs(3, uv3);
  // Computed normals would be (1,0,0) plus (0,1,0) normalised, about (0.707, 0.707, 0). Getting
  // (0,0,1) means the stored bake was copied instead.
  EXPECT_EQ(uv3, std::vector<Vec3>(2, Vec3(0, 0, 1)));

  // A bake of another length is not read: the normals are computed.
  eng::Mesh& other = eng::Mesh::Create("Changed");
  other.SetVertices({{0, 0, 0}, {0, 0, 0}, {1, 1, 1}});
  other.SetNormals({{1, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  auto& go2 = Object("Changed", other, {&eng::Material::Create("Paint")});
  go2.SetActive(false);
  auto& o2 = go2.AddComponent<OutlineShaderCustom>();
  o2.bakeKeys = {&other};
  // One vector against three vertices, so the lengths do not match.
  o2.bakeValues = {{{Vec3(0, 0, 1)}}};
  go2.SetActive(true);
  other.GetUVs(3, uv3);
  // The first two vertices share a point and a normal, so their sum normalises back to (1,0,0);
  // the third stands alone and keeps (0,1,0).
  EXPECT_EQ(uv3, (std::vector<Vec3>{{1, 0, 0}, {1, 0, 0}, {0, 1, 0}}));

  // Upkeep: lists of different lengths, or a bake with the switch off, are cleared.
  o2.bakeKeys.push_back(&other);
  // Two keys now face one value. The pairing by index is broken, so both lists are dropped
  // together.
  o2.OnValidate();
  EXPECT_TRUE(o2.bakeKeys.empty());
  EXPECT_TRUE(o2.bakeValues.empty());
  o.precomputeOutline = false;
  o.OnValidate();
  EXPECT_TRUE(o.bakeKeys.empty());
  // Validation also marks the outline, so the next frame writes its material values again.
  EXPECT_TRUE(o.needsUpdate);
}

// --- culling ---

class Culling : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    content::RegisterInterfaceContent();
  }
  void TearDown() override {
    // Takes back the memory size a test has set, so that it does not carry over into the next one.
    eng::SystemInfo::SetSystemMemorySize(std::nullopt);
    EngineTest::TearDown();
  }
  // Builds a new camera and runs a frame, so the culling has been applied when it returns. The far
  // plane of 1234 occurs in no tier used here: reading it back means the component left it alone.
  eng::Camera& Camera(bool dontUpdateFar, CamCulling* asset) {
    auto& go = eng::GameObject::Create("Camera");
    auto& cam = go.AddComponent<eng::Camera>();
    cam.SetFarClipPlane(1234);
    go.AddComponentWith<CullTarvoDistance>([&](CullTarvoDistance& c) {
      c.CamCullingData = asset;
      c.DontUpdateFar = dontUpdateFar;
    });
    Frame();
    return cam;
  }
};

TEST_F(Culling, TheFirstTierAboveTheDevicesMemoryAppliesElseTheLast) {
  auto* tiers = eng::Resources::Load<CamCulling>("CamCulling");
  ASSERT_NE(tiers, nullptr);
  ASSERT_EQ(tiers->CullDistances.size(), 3u);
  struct Case {
    int memory;
    float far;
  };
  // 1000 falls under the first tier and 3000 under the second. 4096 already gets the last one, so
  // the second tier's limit lies above 3000 but not above 4096. 10000 shares the last tier's 900.
  for (const Case& c : {Case{1000, 350}, Case{3000, 600}, Case{4096, 900}, Case{10000, 900}}) {
    eng::SystemInfo::SetSystemMemorySize(c.memory);
    eng::Camera& cam = Camera(false, tiers);
    EXPECT_EQ(cam.farClipPlane(), c.far) << c.memory;
    EXPECT_TRUE(cam.layerCullSpherical());
  }
}

TEST_F(Culling, LayersOutsideTheMaskAreSkippedAndTheFarPlaneCanBeKept) {
  auto& asset = eng::InstantiateAsset(CamCulling{});
  // One tier for memory below 8192, with a far plane of 500 and pairs of layer and distance.
  // Layers 40 and -1 lie outside the 32 entries a camera has and must not be written.
  asset.CullDistances = {{8192, 500, {{3, 50}, {40, 90}, {-1, 10}, {3, 70}}}};
  eng::SystemInfo::SetSystemMemorySize(3000);
  eng::Camera& cam = Camera(true, &asset);
  // The tier's 500 is held back by DontUpdateFar, while its layer distances are still applied.
  EXPECT_EQ(cam.farClipPlane(), 1234);
  // Layers that the tier does not name stay at 0.
  std::array<float, 32> expected{};
  expected[3] = 70;  // the later entry wins
  EXPECT_EQ(cam.layerCullDistances(), expected);

  auto& empty = eng::InstantiateAsset(CamCulling{});
  eng::Camera& untouched = Camera(false, &empty);
  // Without any tier there is not even a last one to fall back on, so the camera keeps its own far
  // plane.
  EXPECT_EQ(untouched.farClipPlane(), 1234);
}

TEST_F(Culling, OnlyTheFirstRuleAboveTheMemoryTurnsItsObjectsOff) {
  eng::SystemInfo::SetSystemMemorySize(2000);
  auto& a = eng::GameObject::Create("Reflections");
  auto& b = eng::GameObject::Create("Crowd");
  auto& c = eng::GameObject::Create("Trees");
  int raised = 0;
  eng::GameObject::Create("Rules").AddComponentWith<RamBasedObjVisibility>([&](RamBasedObjVisibility& r) {
    r.visibilityHandlers.resize(2);
    r.visibilityHandlers[0].RamThreshold = 3000;
    // The empty reference in the middle must be skipped without ending the walk: the object behind
    // it still has to be turned off.
    r.visibilityHandlers[0].ObjToTurnOff = {&a, {}, &b};
    // The two events add 1 and 10, so the sum tells which ran and how often: 1 is the first once,
    // 2 the first twice, 11 both.
    r.visibilityHandlers[0].OnTurnOff.AddListener([&] { ++raised; });
    // 6000 is above the device's 2000 as well, yet this rule must not run, because the search ends
    // at the first match.
    r.visibilityHandlers[1].RamThreshold = 6000;
    r.visibilityHandlers[1].ObjToTurnOff = {&c};
    r.visibilityHandlers[1].OnTurnOff.AddListener([&] { raised += 10; });
  });
  Frame();
  EXPECT_FALSE(a.activeSelf());
  EXPECT_FALSE(b.activeSelf());
  EXPECT_TRUE(c.activeSelf());
  EXPECT_EQ(raised, 1);

  eng::SystemInfo::SetSystemMemorySize(9000);  // above every rule: nothing
  auto& d = eng::GameObject::Create("Fog");
  eng::GameObject::Create("Rules2").AddComponentWith<RamBasedObjVisibility>([&](RamBasedObjVisibility& r) {
    r.visibilityHandlers.resize(1);
    // 9000 exceeds the only limit. Unlike the camera tiers, these rules have no fallback to the
    // last entry.
    r.visibilityHandlers[0].RamThreshold = 6000;
    r.visibilityHandlers[0].ObjToTurnOff = {&d};
  });
  Frame();
  EXPECT_TRUE(d.activeSelf());
}

}  // namespace
