/*
 * Checks renderer bounds, the copy-on-first-access rule for materials and meshes, and the rules
 * meshes and materials apply to data written to them. Mesh data is tested along three routes:
 * copying setters, setters that take rvalues, and whole buffers prepared in advance. The routes
 * are compared with each other, and bad arrays must be refused the same way on each. Refusals show
 * up as captured log messages, so tests clear the capture before counting them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "tests/support/engine_test.h"

namespace {

using eng::GameObject;
using eng::Material;
using eng::Mesh;
using eng::MeshFilter;
using eng::MeshRenderer;
using eng::Vec3;

// Compares each component within a tolerance, since rotation and scaling leave small rounding
// errors that exact equality would reject.
void ExpectNear(const Vec3& a, const Vec3& b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

using RendererTest = patrol::test::EngineTest;

TEST_F(RendererTest, BoundsFollowTheTransformAtOnce) {
  GameObject& cube = eng::CreatePrimitive(eng::PrimitiveType::Cube);
  auto* r = cube.GetComponent<MeshRenderer>();
  ASSERT_NE(r, nullptr);
  ExpectNear(r->bounds().center, Vec3(0));
  ExpectNear(r->bounds().size(), Vec3(1));

  cube.transform().SetPosition(Vec3(3, 0, -2));
  ExpectNear(r->bounds().center, Vec3(3, 0, -2));  // no frame needed

  cube.transform().SetEulerAngles(Vec3(0, 45, 0));
  // Turned 45 degrees about y, a unit square spans cos 45 + sin 45 = 1.414 along both x and z, so
  // the axis-aligned box grows while the height stays 1.
  const float d = std::sqrt(2.0f);
  ExpectNear(r->bounds().size(), Vec3(d, 1, d));

  // A parent's move and scale reach the child's bounds too.
  GameObject& parent = GameObject::Create("Parent");
  cube.transform().SetParent(&parent.transform(), false);
  // The cube's own position and rotation are cleared so that the result below comes from the
  // parent alone: centre at its position, width doubled by its x scale.
  cube.transform().SetLocalPosition(Vec3(0));
  cube.transform().SetLocalRotation(eng::QuatIdentity());
  parent.transform().SetPosition(Vec3(0, 5, 0));
  parent.transform().SetLocalScale(Vec3(2, 1, 1));
  ExpectNear(r->bounds().center, Vec3(0, 5, 0));
  ExpectNear(r->bounds().size(), Vec3(2, 1, 1));
}

TEST_F(RendererTest, BoundsOfOtherRendererKinds) {
  GameObject& skinned = GameObject::Create("Body");
  skinned.transform().SetPosition(Vec3(1, 0, 0));
  auto& smr = skinned.AddComponent<eng::SkinnedMeshRenderer>();
  // The plane mesh is 10 by 10 and flat, so its box has no height.
  smr.SetSharedMesh(&eng::CreatePrimitiveMesh(eng::PrimitiveType::Plane));
  ExpectNear(smr.bounds().center, Vec3(1, 0, 0));
  ExpectNear(smr.bounds().size(), Vec3(10, 0, 10));

  GameObject& fx = GameObject::Create("Sparks");
  fx.transform().SetPosition(Vec3(0, 2, 0));
  auto& pr = fx.AddComponent<eng::ParticleSystemRenderer>();
  ExpectNear(pr.bounds().center, Vec3(0, 2, 0));
  // With no particle system on the object, the box shrinks to a point at the object's position.
  ExpectNear(pr.bounds().size(), Vec3(0));

  // The kinds are told apart by type.
  eng::Renderer* base = &pr;
  EXPECT_NE(dynamic_cast<eng::ParticleSystemRenderer*>(base), nullptr);
  EXPECT_EQ(dynamic_cast<eng::TrailRenderer*>(base), nullptr);
  EXPECT_TRUE(pr.isVisible());
}

TEST_F(RendererTest, MaterialsBecomeInstancesOnFirstAccess) {
  Material& paint = Material::Create("Paint");
  paint.SetColor(eng::Color::red());
  GameObject& a = eng::CreatePrimitive(eng::PrimitiveType::Cube, "A");
  GameObject& b = eng::CreatePrimitive(eng::PrimitiveType::Cube, "B");
  auto* ra = a.GetComponent<MeshRenderer>();
  auto* rb = b.GetComponent<MeshRenderer>();
  // Both slots hold the same material on purpose, to show later that copies are made per slot and
  // not per distinct material.
  ra->SetSharedMaterials({&paint, &paint});
  rb->SetSharedMaterial(&paint);

  // This read puts a copy in the slot. From then on even sharedMaterial() answers the copy, while
  // the other renderer keeps the original.
  Material* mine = ra->material();
  ASSERT_NE(mine, nullptr);
  EXPECT_NE(mine, &paint);
  EXPECT_EQ(mine->name(), "Paint (Instance)");
  EXPECT_EQ(mine->color(), eng::Color::red());
  mine->SetColor(eng::Color::blue());
  EXPECT_EQ(paint.color(), eng::Color::red());
  EXPECT_EQ(rb->sharedMaterial(), &paint);
  EXPECT_EQ(ra->sharedMaterial(), mine);

  // Later reads answer the same instances; every slot gets its own.
  const auto all = ra->materials();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0], mine);
  EXPECT_NE(all[1], &paint);
  EXPECT_NE(all[1], mine);
  // Comparing the pointer lists shows that a second read makes no further copies.
  EXPECT_EQ(ra->materials(), all);

  // A material given as the renderer's own is not copied again.
  Material& own = Material::Create("Own");
  ra->SetMaterials({&own});
  EXPECT_EQ(ra->material(), &own);

  // A copied object makes its own instance on first read.
  rb->material()->SetFloat("_Cutoff", 0.5f);
  GameObject& c = eng::Instantiate(b);
  Material* copyMat = c.GetComponent<MeshRenderer>()->material();
  EXPECT_NE(copyMat, rb->material());
  EXPECT_FLOAT_EQ(copyMat->GetFloat("_Cutoff"), 0.5f);
}

TEST_F(RendererTest, MeshFilterCopiesItsMeshOnFirstAccess) {
  Mesh& shared = eng::CreatePrimitiveMesh(eng::PrimitiveType::Quad);
  GameObject& a = GameObject::Create("A");
  GameObject& b = GameObject::Create("B");
  auto& fa = a.AddComponent<MeshFilter>();
  auto& fb = b.AddComponent<MeshFilter>();
  fa.SetSharedMesh(&shared);
  fb.SetSharedMesh(&shared);

  // The first call to mesh() swaps a private copy into the filter, and sharedMesh() answers that
  // copy afterwards. The other filter still points at the original.
  Mesh* own = fa.mesh();
  EXPECT_NE(own, &shared);
  EXPECT_EQ(fa.mesh(), own);
  EXPECT_EQ(fa.sharedMesh(), own);
  // The vertices come back by value, so the edit reaches the mesh only through SetVertices. The
  // shared quad's first z must remain 0.
  auto v = own->vertices();
  v[0] += Vec3(0, 0, -0.3f);
  own->SetVertices(v);
  EXPECT_FLOAT_EQ(shared.vertices()[0].z, 0);
  EXPECT_EQ(fb.sharedMesh(), &shared);
}

// A filter's own copy goes with the filter (a car's dented meshes would stay otherwise);
// the shared mesh stays.
TEST_F(RendererTest, AFiltersOwnMeshGoesWithIt) {
  Mesh& shared = eng::CreatePrimitiveMesh(eng::PrimitiveType::Quad);
  GameObject& a = GameObject::Create("A");
  auto& fa = a.AddComponent<MeshFilter>();
  fa.SetSharedMesh(&shared);
  // Calling mesh() here creates the copy before the assets are counted, so the expected drop of
  // one is exactly that copy.
  eng::Ref<Mesh> own(fa.mesh());
  const size_t assets = eng::Engine::Get().assetCount();
  eng::Destroy(&a);
  // Destroy is deferred, so frames have to pass before the reference reads empty.
  Frame();
  Frame();
  EXPECT_FALSE(own) << "the copy is gone";
  EXPECT_EQ(eng::Engine::Get().assetCount(), assets - 1);
  EXPECT_EQ(shared.vertexCount(), 4);
}

TEST_F(RendererTest, MeshArraysAreCopiesAndKeepTheirRules) {
  Mesh& m = eng::CreatePrimitiveMesh(eng::PrimitiveType::Cube);
  // A cube has 6 faces with 4 vertices each, which lets every face have its own normals, and 6 x 2
  // triangles x 3 indices make 36.
  EXPECT_EQ(m.vertexCount(), 24);
  EXPECT_EQ(m.triangles().size(), 36u);

  // A copy taken for background work does not change the mesh.
  std::vector<Vec3> copy = m.vertices();
  copy[0] = Vec3(9);
  EXPECT_NE(m.vertices()[0], Vec3(9));

  eng::Log::ClearCapture();
  // Three normals do not fit 24 vertices, so the array is refused and the old 24 stay.
  m.SetNormals(std::vector<Vec3>(3, Vec3(0, 1, 0)));
  EXPECT_EQ(m.normals().size(), 24u);
  EXPECT_TRUE(eng::Log::Contains("Mesh.normals is out of bounds"));
  // Index 99 is past the last vertex, 23. The next list fails for another reason: two indices do
  // not make a whole triangle. Both leave the old 36 in place, giving two log entries.
  m.SetTriangles({0, 1, 99});
  EXPECT_EQ(m.triangles().size(), 36u);
  m.SetTriangles({0, 1});
  EXPECT_EQ(m.triangles().size(), 36u);
  EXPECT_EQ(eng::Log::Count("Failed setting triangles"), 2);

  // Normals recomputed from the faces match the authored face normals.
  const auto authored = m.normals();
  // The normals are emptied first, so a RecalculateNormals that did nothing could not pass on
  // leftovers.
  m.SetNormals({});
  m.RecalculateNormals();
  const auto computed = m.normals();
  ASSERT_EQ(computed.size(), authored.size());
  for (size_t i = 0; i < computed.size(); ++i) ExpectNear(computed[i], authored[i]);

  // Writing vertices leaves the bounds until they are recalculated.
  auto verts = m.vertices();
  for (auto& p : verts) p *= 2.0f;
  m.SetVertices(verts);
  ExpectNear(m.bounds().size(), Vec3(1));
  m.RecalculateBounds();
  ExpectNear(m.bounds().size(), Vec3(2));

  // A new vertex count resizes the other arrays and drops triangles that no longer fit.
  m.SetVertices(std::vector<Vec3>(4, Vec3(0)));
  EXPECT_EQ(m.normals().size(), 4u);
  EXPECT_TRUE(m.triangles().empty());
}

// A mesh rebuilt every frame hands its arrays over as rvalues: the result is what copies
// give, the same rules refuse bad arrays, and the caller gets the previous storage back.
TEST_F(RendererTest, ArraysHandedOverSwapStorageUnderTheSameRules) {
  Mesh& copied = Mesh::Create("copied");
  Mesh& moved = Mesh::Create("moved");
  const std::vector<Vec3> verts{{0, 0, 0}, {2, 0, 0}, {0, 0, 3}, {2, 0, 3}};
  const std::vector<Vec3> normals(4, Vec3(0, 1, 0));
  const std::vector<eng::Vec4> tangents(4, eng::Vec4(1, 0, 0, 1));
  const std::vector<eng::Color> colors(4, eng::Color(0, 0, 0, 0.5f));
  const std::vector<int> tris{0, 2, 1, 2, 3, 1};
  // Two rounds are needed: only in the second does the mesh hold storage from an earlier build to
  // hand back.
  for (int frame = 0; frame < 2; ++frame) {
    copied.Clear();
    copied.SetVertices(verts);
    copied.SetNormals(normals);
    copied.SetTangents(tangents);
    copied.SetTriangles(tris);
    copied.SetColors(colors);

    std::vector<Vec3> v = verts, n = normals;
    std::vector<eng::Vec4> t = tangents;
    std::vector<eng::Color> c = colors;
    std::vector<int> tr = tris;
    // Remembers the address of the vector's storage, so that the swap can be seen after the call.
    const Vec3* given = v.data();
    moved.Clear();
    moved.SetVertices(std::move(v));
    moved.SetNormals(std::move(n));
    moved.SetTangents(std::move(t));
    moved.SetTriangles(std::move(tr));
    moved.SetColors(std::move(c));
    // Reading v after std::move is deliberate: the setter swaps, so v now owns another block of
    // memory.
    if (frame == 1) EXPECT_NE(v.data(), given) << "the previous frame's storage comes back";
    EXPECT_EQ(moved.vertices(), copied.vertices());
    EXPECT_EQ(moved.normals(), copied.normals());
    EXPECT_EQ(moved.tangents(), copied.tangents());
    EXPECT_EQ(moved.colors(), copied.colors());
    EXPECT_EQ(moved.triangles(), copied.triangles());
    ExpectNear(moved.bounds().size(), Vec3(2, 0, 3));
  }

  eng::Log::ClearCapture();
  std::vector<Vec3> shortNormals(3, Vec3(0, 1, 0));
  // std::move is only a cast; the setter decides whether to take the storage. It must check the
  // length before swapping, or the caller would lose an array the mesh refused.
  moved.SetNormals(std::move(shortNormals));
  EXPECT_EQ(moved.normals(), normals) << "a refused array leaves the mesh's own";
  EXPECT_EQ(shortNormals.size(), 3u) << "and the caller's untouched";
  std::vector<int> outOfRange{0, 1, 9};
  moved.SetTriangles(std::move(outOfRange));
  EXPECT_EQ(moved.triangles(), tris);
  EXPECT_EQ(eng::Log::Count("Failed setting triangles"), 1);
  EXPECT_TRUE(eng::Log::Contains("Mesh.normals is out of bounds"));
}

// Buffers prepared off the main thread give the mesh the setters would make; what comes back
// is unprepared, so reused storage never carries the bounds of an earlier build.
TEST_F(RendererTest, PreparedBuffersMatchTheSettersAndNeverGoStale) {
  Mesh& viaSetters = Mesh::Create("setters");
  Mesh& viaBuffers = Mesh::Create("buffers");
  // Channel 2 is not part of the buffers filled below, so its dimension must read 0 once
  // SetBuffers has replaced the contents.
  viaBuffers.SetUVs(2, std::vector<eng::Vec2>(3, eng::Vec2(1)));  // dropped as Clear drops it
  // The points span x -1 to 2, y -5 to 4 and z 0 to 3, a box of 3 x 9 x 3. Unequal sides on both
  // sides of zero would expose swapped axes or a wrong centre.
  const std::vector<Vec3> verts{{-1, 0, 0}, {2, 0, 0}, {0, 4, 3}, {2, -5, 3}};
  const std::vector<Vec3> normals(4, Vec3(0, 1, 0));
  const std::vector<eng::Vec4> tangents(4, eng::Vec4(1, 0, 0, 1));
  const std::vector<eng::Color> colors(4, eng::Color(0, 0, 0, 0.5f));
  const std::vector<eng::Vec2> uvs{{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  const std::vector<int> tris{0, 2, 1, 2, 3, 1};
  // Overwrites each array the tests use, because after SetBuffers the struct holds the mesh's
  // previous storage. The scale changes the bounds between builds so that stale ones can be
  // noticed.
  auto fill = [&](Mesh::Buffers& b, float scale) {
    b.vertices = verts;
    for (Vec3& v : b.vertices) v *= scale;
    b.normals = normals;
    b.tangents = tangents;
    b.colors = colors;
    b.uv0.clear();
    // Texture coordinates are stored with four components whatever their real width, so
    // uvDimension has to say that only two count.
    for (const eng::Vec2& uv : uvs) b.uv0.emplace_back(uv.x, uv.y, 0, 0);
    b.uvDimension = 2;
    b.triangles = tris;
  };

  viaSetters.Clear();
  viaSetters.SetVertices(verts);
  viaSetters.SetNormals(normals);
  viaSetters.SetTangents(tangents);
  viaSetters.SetTriangles(tris);
  viaSetters.SetColors(colors);
  viaSetters.SetUVs(0, uvs);

  Mesh::Buffers b;
  fill(b, 1);
  b.Prepare();
  EXPECT_TRUE(b.prepared());
  // The version must rise on a buffer swap, so code that compares versions can tell the mesh
  // changed.
  const uint64_t version = viaBuffers.version();
  viaBuffers.SetBuffers(b);
  EXPECT_GT(viaBuffers.version(), version);
  EXPECT_FALSE(b.prepared()) << "the old storage comes back unprepared";
  EXPECT_EQ(viaBuffers.vertices(), viaSetters.vertices());
  EXPECT_EQ(viaBuffers.normals(), viaSetters.normals());
  EXPECT_EQ(viaBuffers.tangents(), viaSetters.tangents());
  EXPECT_EQ(viaBuffers.colors(), viaSetters.colors());
  EXPECT_EQ(viaBuffers.triangles(), viaSetters.triangles());
  EXPECT_EQ(viaBuffers.uv(0), viaSetters.uv(0));
  EXPECT_EQ(viaBuffers.uvDimension(0), 2);
  EXPECT_EQ(viaBuffers.uvDimension(2), 0);
  EXPECT_EQ(viaBuffers.bounds().center, viaSetters.bounds().center);
  EXPECT_EQ(viaBuffers.bounds().extents, viaSetters.bounds().extents);

  // Refilled and handed over without Prepare: the bounds are of the new vertices.
  fill(b, 2);
  viaBuffers.SetBuffers(b);
  ExpectNear(viaBuffers.bounds().size(), 2.0f * viaSetters.bounds().size());

  // Arrays breaking the rules are refused as the setters refuse them.
  eng::Log::ClearCapture();
  fill(b, 1);
  // Leaves three normals for four vertices and seven indices, which is not a multiple of three.
  // Each bad array is refused by itself: vertices and colours still go in.
  b.normals.pop_back();
  b.triangles.push_back(0);
  b.Prepare();
  viaBuffers.SetBuffers(b);
  EXPECT_TRUE(eng::Log::Contains("Mesh.normals is out of bounds"));
  EXPECT_EQ(eng::Log::Count("Failed setting triangles"), 1);
  EXPECT_EQ(viaBuffers.vertices(), verts);
  EXPECT_TRUE(viaBuffers.normals().empty());
  EXPECT_TRUE(viaBuffers.triangles().empty());
  EXPECT_EQ(viaBuffers.bounds().size(), Vec3(0)) << "no triangles set, no bounds computed";
  EXPECT_EQ(viaBuffers.colors(), colors);

  // An index past the last vertex, or below zero, is caught wherever it sits in the list.
  const std::vector<int> nine{0, 2, 1, 2, 3, 1, 0, 1, 3};
  // With four vertices, 4 is the first invalid index and -1 the nearest one below zero. Trying
  // both at all nine positions catches a check that skips the start, the end or a leftover part of
  // the list.
  for (int bad : {4, -1}) {
    for (size_t at = 0; at < nine.size(); ++at) {
      eng::Log::ClearCapture();
      fill(b, 1);
      b.triangles = nine;
      b.triangles[at] = bad;
      viaBuffers.SetBuffers(b);
      EXPECT_TRUE(viaBuffers.triangles().empty()) << bad << " at " << at;
      EXPECT_EQ(eng::Log::Count("Failed setting triangles"), 1) << bad << " at " << at;
    }
  }
  // After the refused lists, the same nine indices without a bad value must go in, so a refusal
  // leaves nothing behind in the mesh or the buffers.
  fill(b, 1);
  b.triangles = nine;
  viaBuffers.SetBuffers(b);
  EXPECT_EQ(viaBuffers.triangles(), nine);
}

// Bounds gathered in pieces while writing equal the whole-array pass to the bit, where the
// order of equal values and NaNs decides: +0 against -0, a NaN first or later, infinities.
TEST_F(RendererTest, BoundsGatheredInPiecesMatchTheWholePass) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = INFINITY;
  // Comparisons with NaN are false and +0 equals -0, so which value a minimum or maximum keeps
  // depends on the order of its operands. These lists put such values first, in the middle and
  // last.
  const std::vector<std::vector<Vec3>> lists = {
      {{1, 2, 3}, {-4, 5, 0}, {2, -1, 7}, {0, 0, 0}},
      {{0, 0, 0}, {-0.0f, -0.0f, 1}, {-0.0f, 0, -0.0f}, {0, -0.0f, 0}},
      {{-0.0f, -0.0f, -0.0f}, {0, 0, 0}, {1, 1, 1}, {-0.0f, 2, 0}},
      {{nan, 1, 2}, {-3, 4, 5}, {6, nan, -7}, {8, 9, 10}},
      {{1, 1, 1}, {nan, nan, nan}, {-2, 5, 0}, {nan, -9, 3}},
      {{inf, -inf, 0}, {inf, -inf, nan}, {-inf, inf, 1}, {2, 3, 4}},
  };
  // Compares raw bits, because float equality would accept +0 for -0 and would reject a NaN
  // against an identical NaN. It relies on the bounds starting with six floats.
  auto bitsOf = [](const eng::Bounds& b) {
    std::vector<uint32_t> bits(6);
    std::memcpy(bits.data(), &b, sizeof(float) * 6);
    return bits;
  };
  for (size_t l = 0; l < lists.size(); ++l) {
    Mesh::Buffers whole;
    whole.vertices = lists[l];
    whole.Prepare();
    Mesh& a = Mesh::Create("whole");
    a.SetBuffers(whole);
    // Gathered as one piece per cut, joined in order.
    for (size_t cut = 0; cut <= lists[l].size(); ++cut) {
      Mesh::VertexRange first, second;
      for (size_t i = 0; i < lists[l].size(); ++i) (i < cut ? first : second).Add(lists[l][i]);
      // The second piece is added to the first, not the reverse, to keep the order in which the
      // whole pass meets the values.
      first.Add(second);
      Mesh::Buffers b;
      b.vertices = lists[l];
      b.triangles = {0, 1, 3};
      // The caller passes in the gathered range and the largest index in the triangles, here 3, so
      // neither array has to be scanned for them.
      b.Prepare(first, 3);
      Mesh& m = Mesh::Create("gathered");
      m.SetBuffers(b);
      EXPECT_EQ(bitsOf(m.bounds()), bitsOf(a.bounds())) << "list " << l << ", cut " << cut;
      EXPECT_EQ(m.triangles(), (std::vector<int>{0, 1, 3}));
    }
  }

  // Lengths and the largest index are still checked: a refused list takes the setters' way.
  eng::Log::ClearCapture();
  Mesh::VertexRange range;
  for (const Vec3& v : lists[0]) range.Add(v);
  Mesh::Buffers b;
  b.vertices = lists[0];
  b.normals.assign(3, Vec3(0, 1, 0));
  // The range and index are valid here; only the three normals for four vertices are wrong, so
  // this tests the length check alone.
  b.Prepare(range, 3);
  Mesh& m = Mesh::Create("refused");
  m.SetBuffers(b);
  EXPECT_TRUE(eng::Log::Contains("Mesh.normals is out of bounds"));
  // The vertices are assigned again because SetBuffers exchanged the storage. The range still
  // fits, as the points are the same.
  b.vertices = lists[0];
  b.normals.clear();
  b.triangles = {0, 1, 4};
  // The reported largest index, 4, is one past the last of four vertices, which must be enough to
  // refuse the triangles.
  b.Prepare(range, 4);
  m.SetBuffers(b);
  EXPECT_EQ(eng::Log::Count("Failed setting triangles"), 1);
  EXPECT_TRUE(m.triangles().empty());
}

TEST_F(RendererTest, SubMeshesAndUvChannels) {
  Mesh& m = eng::CreatePrimitiveMesh(eng::PrimitiveType::Quad);
  EXPECT_EQ(m.subMeshCount(), 1);
  const auto all = m.triangles();
  m.SetSubMeshCount(2);
  // The second part gets the same indices as the first, so triangles(), which joins the parts,
  // doubles in length.
  m.SetTriangles(all, 1);
  EXPECT_EQ(m.GetTriangles(1), all);
  EXPECT_EQ(m.triangles().size(), 2 * all.size());
  // A part that does not exist reads as an empty list.
  EXPECT_TRUE(m.GetTriangles(5).empty());

  const std::vector<Vec3> smooth(4, Vec3(0.1f, 0.2f, 0.3f));
  // Channel 3 stores three components. Reading it back as Vec3 returns them in full, while uv()
  // gives just the first two; channel 0 is unaffected.
  m.SetUVs(3, smooth);
  EXPECT_EQ(m.uvDimension(3), 3);
  std::vector<Vec3> back;
  m.GetUVs(3, back);
  EXPECT_EQ(back, smooth);
  EXPECT_EQ(m.uv(3)[0], eng::Vec2(0.1f, 0.2f));
  EXPECT_EQ(m.uv(0).size(), 4u);

  m.Clear();
  EXPECT_EQ(m.vertexCount(), 0);
  // Clearing does not go down to zero parts: one remains, as on a new quad.
  EXPECT_EQ(m.subMeshCount(), 1);
  EXPECT_EQ(m.uvDimension(0), 0);
}

TEST_F(RendererTest, MaterialProperties) {
  Material& m = Material::Create("Lamp", "Standard");
  EXPECT_FALSE(m.HasProperty("_EmissionColor"));
  // A colour that was never set reads as zeros, alpha included, and not as opaque black.
  EXPECT_EQ(m.GetColor("_EmissionColor"), eng::Color(0, 0, 0, 0));
  m.SetColor("_EmissionColor", eng::Color(2, 2, 2, 1));
  EXPECT_TRUE(m.HasProperty("_EmissionColor"));
  EXPECT_EQ(m.GetVector("_EmissionColor"), eng::Vec4(2, 2, 2, 1));

  // Whole and fractional numbers share one value per name: 8 set as an integer reads 8.0, and 0.75
  // read as an integer is cut to 0, not rounded to 1.
  m.SetInt("_ZTest", 8);
  EXPECT_FLOAT_EQ(m.GetFloat("_ZTest"), 8);
  m.SetFloat("_BlurIntensity", 0.75f);
  EXPECT_EQ(m.GetInt("_BlurIntensity"), 0);

  EXPECT_FALSE(m.IsKeywordEnabled("_EMISSION"));
  m.EnableKeyword("_EMISSION");
  // Enabling twice keeps one entry and is not counted, so a single disable is enough to turn the
  // keyword off.
  m.EnableKeyword("_EMISSION");
  EXPECT_EQ(m.shaderKeywords().size(), 1u);
  m.DisableKeyword("_EMISSION");
  EXPECT_FALSE(m.IsKeywordEnabled("_EMISSION"));

  eng::Texture2D& lit = eng::Texture2D::Create("BrakeOn", 512, 256);
  eng::Sprite& sprite = eng::Sprite::Create("BrakeOnSprite", &lit);
  EXPECT_FLOAT_EQ(sprite.width(), 512);
  // Setting the texture by this name is the same as setting the main texture. The offset works the
  // other way round: set through the main-texture call, read by name.
  m.SetTexture("_MainTex", sprite.texture());
  EXPECT_EQ(m.mainTexture(), &lit);
  EXPECT_EQ(m.mainTextureScale(), eng::Vec2(1, 1));
  m.SetMainTextureOffset(eng::Vec2(0, 0.25f));
  EXPECT_EQ(m.GetTextureOffset("_MainTex"), eng::Vec2(0, 0.25f));
  EXPECT_EQ(m.renderQueue(), 2000);
}

}  // namespace
