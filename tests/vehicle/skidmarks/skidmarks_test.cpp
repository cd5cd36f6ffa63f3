// Tyre marks: the ring of mark sections, the ribbon mesh built from it (on the main thread and
// on tasks), the per-ground manager, and the police car laying marks when its wheels lock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "engine/core/component.h"
#include "engine/core/tasks.h"
#include "engine/physics/physic_material.h"
#include "tests/support/engine_test.h"
#include "tests/vehicle/drivetrain/drivetrain_fixture.h"
#include "vehicle/body/motrel_skidmarks.h"
#include "vehicle/core/motrel.h"
#include "vehicle/core/motrel_scene_manager.h"
#include "vehicle/core/motrel_settings.h"
#include "vehicle/core/parts/motrel_wheel_collider.h"

namespace {

using eng::Vec3;
const Vec3 kUp{0, 1, 0};
constexpr float kWidth = 0.3f;

// Quads of the mesh that are not zero blocks.
int DrawnQuads(const eng::Mesh& mesh) {
  const std::vector<Vec3> v = mesh.vertices();
  int n = 0;
  for (size_t b = 0; b + 3 < v.size(); b += 4)
    if (v[b] != Vec3(0) || v[b + 2] != Vec3(0)) ++n;
  return n;
}

class SkidmarksTest : public patrol::test::EngineTest {
 protected:
  Motrel_Skidmarks& Marks(int maxMarks = 1024) {
    eng::GameObject& go = eng::GameObject::Create("Marks");
    go.transform().SetPosition({5, 1, 5});
    return go.AddComponentWith<Motrel_Skidmarks>([maxMarks](Motrel_Skidmarks& m) { m.maxMarks = maxMarks; });
  }
  // n marks along +x, step apart, chained from lastIndex; answers the last index.
  static int Strip(Motrel_Skidmarks& m, int n, float x0, float step, int lastIndex = -1, float intensity = 0.5f,
                   float z = 0) {
    for (int i = 0; i < n; ++i) lastIndex = m.AddSkidMark({x0 + step * i, 0, z}, kUp, intensity, kWidth, lastIndex);
    return lastIndex;
  }
  static eng::Mesh& MeshOf(Motrel_Skidmarks& m) { return *m.mesh->get(); }
};

TEST_F(SkidmarksTest, ConnectedMarksBuildARibbonWithEdgesAndOpacity) {
  Motrel_Skidmarks& m = Marks();
  EXPECT_EQ(m.transform().position(), Vec3(0)) << "marks are laid in world space";
  ASSERT_NE(m.mesh->get(), nullptr);
  EXPECT_EQ(m.AddSkidMark({1, 0, 0}, kUp, 0.2f, kWidth, -1), 0);
  EXPECT_EQ(m.AddSkidMark({1.5f, 0, 0}, kUp, 0.6f, kWidth, 0), 1);
  EXPECT_EQ(m.AddSkidMark({2, 0, 0}, kUp, 1.7f, kWidth, 1), 2);
  EXPECT_EQ(m.skidmarks[2].intensity, 1) << "intensity is capped";
  EXPECT_FLOAT_EQ(m.skidmarks[1].pos.y, 0.02f) << "lifted off the ground";
  // Side direction = cross(forward, up); the strip's first mark takes its follower's edges.
  const Vec3 side = glm::cross(Vec3(1, 0, 0), kUp) * (kWidth / 2);
  EXPECT_NEAR(glm::distance(m.skidmarks[1].posl, m.skidmarks[1].pos + side), 0, 1e-5f);
  EXPECT_NEAR(glm::distance(m.skidmarks[1].posr, m.skidmarks[1].pos - side), 0, 1e-5f);
  EXPECT_EQ(m.skidmarks[0].posl, m.skidmarks[1].posl);
  EXPECT_EQ(m.skidmarks[1].tangent.w, 1);
  EXPECT_EQ(MeshOf(m).vertexCount(), 0) << "nothing built before late update";

  Frame();
  EXPECT_FALSE(m.updated);
  const eng::Mesh& mesh = MeshOf(m);
  ASSERT_EQ(mesh.vertexCount(), 8);
  const std::vector<int> tris = mesh.triangles();
  EXPECT_EQ(tris, (std::vector<int>{0, 2, 1, 2, 3, 1, 4, 6, 5, 6, 7, 5}));
  const std::vector<Vec3> v = mesh.vertices();
  EXPECT_EQ(v[4], m.skidmarks[1].posl);
  EXPECT_EQ(v[7], m.skidmarks[2].posr);
  const std::vector<eng::Color> c = mesh.colors();
  ASSERT_EQ(c.size(), 8u);
  EXPECT_FLOAT_EQ(c[0].a, 0.2f);  // first segment: previous mark's opacity, then this mark's
  EXPECT_FLOAT_EQ(c[2].a, 0.6f);
  EXPECT_FLOAT_EQ(c[4].a, 0.6f);
  EXPECT_FLOAT_EQ(c[6].a, 1.0f);
  EXPECT_EQ(c[6].r + c[6].g + c[6].b, 0);
  const std::vector<eng::Vec2> uv = mesh.uv(0);
  EXPECT_EQ(uv[5], eng::Vec2(1, 0));
  EXPECT_EQ(uv[6], eng::Vec2(0, 1));
  EXPECT_EQ(mesh.normals()[6], kUp);

  const uint64_t version = mesh.version();
  Frames(3);
  EXPECT_EQ(mesh.version(), version) << "no rebuild without new marks";
}

TEST_F(SkidmarksTest, RefusedAndMergedMarks) {
  Motrel_Skidmarks& m = Marks();
  const int last = Strip(m, 2, 1, 0.5f);  // marks 0 and 1, ending at x = 1.5
  ASSERT_EQ(last, 1);
  struct Case {
    const char* what;
    Vec3 pos, normal;
    float intensity;
    int answer;  // -2: a new index
  } cases[] = {
      {"negative intensity", {3, 0, 0}, kUp, -0.1f, -1},
      {"zero position", {0, 0, 0}, kUp, 0.5f, -1},
      {"zero normal", {3, 0, 0}, {0, 0, 0}, 0.5f, -1},
      {"0.15 m from the previous mark merges", {1.65f, 0, 0}, kUp, 0.5f, 1},
      {"0.25 m away is a mark of its own", {1.75f, 0, 0}, kUp, 0.5f, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(m.AddSkidMark(c.pos, c.normal, c.intensity, kWidth, last), c.answer) << c.what;
  EXPECT_EQ(m.numMarks, 3);
}

TEST_F(SkidmarksTest, GapsStartNewStripsAndJumpsAreNotDrawn) {
  Motrel_Skidmarks& m = Marks();
  Strip(m, 3, 1, 0.5f);                           // 2 segments
  const int second = Strip(m, 3, 1, 0.5f, -1, 0.5f, 4);  // a new strip 4 m aside: 2 more
  m.AddSkidMark({30, 0, 4}, kUp, 0.5f, kWidth, second);  // the wheel jumped 28 m
  Frame();
  const eng::Mesh& mesh = MeshOf(m);
  EXPECT_EQ(mesh.vertexCount(), 5 * 4) << "the jump keeps a zero block";
  EXPECT_EQ(DrawnQuads(mesh), 4);
  for (const Vec3& p : mesh.vertices()) EXPECT_TRUE(p == Vec3(0) || p.x < 3.5f) << "nothing reaches the far mark";
  // No quad bridges the two strips.
  const std::vector<Vec3> v = mesh.vertices();
  for (size_t b = 0; b < v.size(); b += 4)
    if (v[b] != Vec3(0)) {
      EXPECT_LT(std::fabs(v[b].z - v[b + 2].z), 1);
    }
}

// A jump is a segment of 10 m or more, to the last bit of the length.
TEST_F(SkidmarksTest, JumpsStartAtTenMetres) {
  Motrel_Skidmarks& m = Marks();
  struct Row {
    float to;
    bool drawn;
  };
  const Row rows[] = {{11, false}, {std::nextafter(11.0f, 0.0f), true}, {10.5f, true}, {40, false}};
  for (size_t i = 0; i < std::size(rows); ++i) {
    const float z = 2.0f * static_cast<float>(i);
    m.AddSkidMark({rows[i].to, 0, z}, kUp, 0.5f, kWidth, m.AddSkidMark({1, 0, z}, kUp, 0.5f, kWidth, -1));
  }
  Frame();
  const std::vector<Vec3> v = MeshOf(m).vertices();
  ASSERT_EQ(v.size(), 4 * std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(v[4 * i] != Vec3(0), rows[i].drawn) << rows[i].to;
}

TEST_F(SkidmarksTest, TheRingOverwritesItsOldestMark) {
  Motrel_Skidmarks& m = Marks();
  ASSERT_EQ(m.skidmarks.size(), 1024u);
  int last = Strip(m, 1024, 1, 0.5f);
  ASSERT_EQ(last, 1023);
  Frame();
  const Vec3 oldSecond = m.skidmarks[1].posl;
  auto hasVertex = [&](const Vec3& p) {
    for (const Vec3& v : MeshOf(m).vertices())
      if (v == p) return true;
    return false;
  };
  ASSERT_TRUE(hasVertex(oldSecond));
  last = m.AddSkidMark({1 + 0.5f * 1024, 0, 0}, kUp, 0.5f, kWidth, last);
  EXPECT_EQ(last, 1024) << "indexes keep growing";
  EXPECT_FLOAT_EQ(m.skidmarks[0].pos.x, 1 + 0.5f * 1024) << "slot 0 reused";
  Frame();
  EXPECT_TRUE(hasVertex(m.skidmarks[0].posr)) << "the new segment is drawn";
  EXPECT_FALSE(hasVertex(oldSecond)) << "the segment after the overwritten mark is gone";
  EXPECT_EQ(MeshOf(m).vertexCount() % 4, 0);
  EXPECT_EQ(DrawnQuads(MeshOf(m)), MeshOf(m).vertexCount() / 4);
}

TEST_F(SkidmarksTest, CleaningEmptiesTheMeshAndBreaksTheChain) {
  Motrel_Skidmarks& m = Marks();
  const int last = Strip(m, 4, 1, 0.5f);
  Frame();
  ASSERT_GT(MeshOf(m).vertexCount(), 0);
  m.Clean();
  Frame();
  EXPECT_EQ(MeshOf(m).vertexCount(), 0);
  EXPECT_TRUE(MeshOf(m).triangles().empty());
  // A wheel still holding its old index starts afresh instead of joining a wiped mark.
  EXPECT_EQ(m.AddSkidMark({9, 0, 0}, kUp, 0.5f, kWidth, last), 0);
  EXPECT_EQ(m.skidmarks[0].lastIndex, -1);
  EXPECT_EQ(m.AddSkidMark({9.5f, 0, 0}, kUp, 0.5f, kWidth, 0), 1);
  Frame();
  EXPECT_EQ(MeshOf(m).vertexCount(), 4);
}

TEST_F(SkidmarksTest, BackgroundBuildsMatchTheMainThreadAndKeepLateMarks) {
  *Motrel_SceneManager::mutlithreadingSupported = true;
  Motrel_Skidmarks& m = Marks();
  const int last = Strip(m, 5, 1, 0.5f);
  const Motrel_Skidmarks::MeshArrays expected = Motrel_Skidmarks::BuildMesh(m.skidmarks, m.numMarks, m.maxMarks);
  Frame();
  EXPECT_TRUE(m.asyncDrawing);
  Strip(m, 3, 3.5f, 0.5f, last);  // added while the task runs
  eng::Tasks::WaitIdle();
  Frame();  // result of the first build arrives
  EXPECT_EQ(MeshOf(m).vertices(), expected.vertices);
  EXPECT_EQ(MeshOf(m).triangles(), expected.triangles);
  for (int i = 0; i < 4 && (m.asyncDrawing || m.updated); ++i) {
    eng::Tasks::WaitIdle();
    Frame();
  }
  EXPECT_EQ(MeshOf(m).vertexCount(), 7 * 4) << "marks added during a build show up after it";

  // A destroyed component drops the result of its running build.
  m.AddSkidMark({6, 0, 0}, kUp, 0.5f, kWidth, 7);
  Frame();
  eng::Destroy(&m.gameObject());
  eng::Tasks::WaitIdle();
  Frames(2);
}

// Every element to the bit: a stale kept quad, a block left at its old place or bounds
// missing a rewritten block all show here.
template <class T>
bool SameBits(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// The mesh a rebuild from scratch gives, through the mesh's own setters.
void ExpectMeshOfRing(const Motrel_Skidmarks& m, const eng::Mesh& mesh, const std::string& when) {
  const Motrel_Skidmarks::MeshArrays a =
      Motrel_Skidmarks::BuildMesh(m.skidmarks, m.numMarks, static_cast<int>(m.skidmarks.size()));
  eng::Mesh& ref = eng::Mesh::Create("reference");
  ref.SetVertices(a.vertices);
  ref.SetNormals(a.normals);
  ref.SetTangents(a.tangents);
  ref.SetTriangles(a.triangles);
  ref.SetColors(a.colors);
  ref.SetUVs(0, a.uvs);
  ASSERT_TRUE(SameBits(mesh.vertices(), ref.vertices())) << when;
  ASSERT_TRUE(SameBits(mesh.normals(), ref.normals())) << when;
  ASSERT_TRUE(SameBits(mesh.tangents(), ref.tangents())) << when;
  ASSERT_TRUE(SameBits(mesh.colors(), ref.colors())) << when;
  ASSERT_TRUE(SameBits(mesh.uv(0), ref.uv(0))) << when;
  ASSERT_EQ(mesh.triangles(), ref.triangles()) << when;
  ASSERT_EQ(mesh.uvDimension(0), ref.uvDimension(0)) << when;
  const eng::Bounds got = mesh.bounds(), want = ref.bounds();
  ASSERT_TRUE(std::memcmp(&got, &want, sizeof got) == 0) << when;
  eng::Destroy(&ref);
}

// Rebuilds keep what did not change from the build before; over random marks, merges, jumps,
// strips branching off one mark, cleans, ring wrap-arounds, outside changes to the mesh and
// switches between main-thread and background builds, each mesh equals a rebuild from scratch.
TEST_F(SkidmarksTest, RebuildsMatchAFullRebuildThroughAnyHistory) {
  // Rare cleans for the full ring, so it fills and wraps; a ring of two words of 64 slots.
  for (const auto [ringSize, cleanPerMille] : {std::pair{1024, 1}, std::pair{40, 20}, std::pair{100, 5}}) {
    eng::Engine::Reset();
    Motrel_Skidmarks& m = Marks(ringSize);
    std::mt19937 rng(7 + ringSize);
    auto uniform = [&rng](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    auto chance = [&rng](int percent) { return static_cast<int>(rng() % 100) < percent; };
    constexpr int kWheels = 4;
    int last[kWheels] = {-1, -1, -1, -1};
    Vec3 at[kWheels];
    for (int w = 0; w < kWheels; ++w) at[w] = {1.0f + w, 0, 1};
    for (int frame = 0; frame < 900; ++frame) {
      const bool tasks = (frame / 50) % 2 == 1;
      *Motrel_SceneManager::mutlithreadingSupported = tasks;
      const int adds = chance(10) ? 0 : static_cast<int>(rng() % 10);
      for (int k = 0; k < adds; ++k) {
        const int w = static_cast<int>(rng() % kWheels);
        if (chance(5)) last[w] = -1;  // the wheel stopped skidding
        Vec3 step{uniform(0.05f, 0.6f), 0, uniform(-0.3f, 0.3f)};
        if (chance(3)) step.x += 12;  // a jump
        at[w] += step;
        const Vec3 normal = chance(10) ? Vec3(0, 0.96f, 0.28f) : kUp;
        const int from = chance(4) && m.numMarks > 0 ? static_cast<int>(rng() % m.numMarks) : last[w];  // a branch
        last[w] = m.AddSkidMark(at[w], normal, uniform(-0.05f, 1.2f), kWidth, from);
      }
      if (static_cast<int>(rng() % 1000) < cleanPerMille) m.Clean();
      if (chance(3)) {
        // Someone else writes the mesh: its storage no longer holds the last build.
        eng::Mesh& mesh = MeshOf(m);
        if (chance(50)) mesh.Clear();
        else mesh.SetVertices(std::vector<Vec3>(mesh.vertices().size(), Vec3(3)));
        m.updated = true;
      }
      Frame();
      if (tasks) {
        eng::Tasks::WaitIdle();
        eng::MainThread::Drain();
        if (m.updated) {
          // Marks came in after the build started: their build runs now.
          Frame();
          eng::Tasks::WaitIdle();
          eng::MainThread::Drain();
        }
      }
      ASSERT_FALSE(m.asyncDrawing);
      ExpectMeshOfRing(m, MeshOf(m), "ring " + std::to_string(ringSize) + ", frame " + std::to_string(frame));
    }
  }
}

// The last quad goes when the ring moves past the mark it continues, while every quad before it
// stays where it was: the bounds must shrink with it.
TEST_F(SkidmarksTest, DroppingTheLastQuadShrinksTheBounds) {
  *Motrel_SceneManager::mutlithreadingSupported = false;
  Motrel_Skidmarks& m = Marks(8);
  m.AddSkidMark({1, 0, 5}, kUp, 0.5f, kWidth, -1);               // 0
  const int branch = m.AddSkidMark({1, 0, 0}, kUp, 0.5f, kWidth, -1);  // 1
  Strip(m, 5, 1, 0.5f, -1, 0.5f, 2);                             // 2 .. 6
  m.AddSkidMark({9, 0, 0}, kUp, 0.5f, kWidth, branch);           // 7: a long quad from mark 1
  Frame();
  m.updated = true;  // once more, so both sets of mesh storage hold this ring
  Frame();
  ExpectMeshOfRing(m, MeshOf(m), "before");
  ASSERT_GT(MeshOf(m).bounds().max().x, 8);
  m.AddSkidMark({1.2f, 0, 2.5f}, kUp, 0.5f, kWidth, -1);  // 8 takes slot 0; mark 1 leaves the ring
  Frame();
  ExpectMeshOfRing(m, MeshOf(m), "after");
  EXPECT_LT(MeshOf(m).bounds().max().x, 8);
}

// A second mark continuing a strip's first mark gives that mark new edges: the quad of the
// first follower, far back in the ring and not written again, must follow.
TEST_F(SkidmarksTest, AStripStartTakingNewEdgesRedrawsTheQuadsThatContinueIt) {
  *Motrel_SceneManager::mutlithreadingSupported = false;
  Motrel_Skidmarks& m = Marks();
  Strip(m, 63, 1, 0.5f, -1, 0.5f, 5);  // slots 0 .. 62: 62 quads
  // The start in slot 63, its strip from slot 64 on: a word of 64 slots apart.
  const int start = m.AddSkidMark({1, 0, 0}, kUp, 0.5f, kWidth, -1);
  ASSERT_EQ(start, 63);
  Strip(m, 100, 1.5f, 0.5f, start);
  Frame();
  m.updated = true;
  Frame();
  const Vec3 before = MeshOf(m).vertices()[4 * 62];
  m.AddSkidMark({1, 0, 1}, kUp, 0.5f, kWidth, start);  // branches off at a right angle
  Frame();
  ExpectMeshOfRing(m, MeshOf(m), "after the branch");
  EXPECT_NE(MeshOf(m).vertices()[4 * 62], before);
}

// A build that outlived a disable keeps its storage; the one after it takes fresh storage and
// the late result of the old one must not make the next rebuild keep quads it never had.
TEST_F(SkidmarksTest, ALateBuildFromBeforeADisableLeavesNoStaleQuads) {
  *Motrel_SceneManager::mutlithreadingSupported = true;
  Motrel_Skidmarks& m = Marks();
  int last = Strip(m, 30, 1, 0.5f);
  Frame();
  ASSERT_TRUE(m.asyncDrawing);
  m.SetEnabled(false);
  m.SetEnabled(true);
  last = Strip(m, 5, 16, 0.5f, last);
  Frame();  // a second build while the first still runs
  eng::Tasks::WaitIdle();
  eng::MainThread::Drain();
  for (int i = 0; i < 4; ++i) {
    last = Strip(m, 3, 18.5f + 1.5f * i, 0.5f, last);
    Frame();
    eng::Tasks::WaitIdle();
    eng::MainThread::Drain();
    ExpectMeshOfRing(m, MeshOf(m), "round " + std::to_string(i));
  }
}

class SkidmarksManagerTest : public dt::DrivetrainTest {};

TEST_F(SkidmarksManagerTest, OneMarksObjectPerGroundAndRequestsRouteToIt) {
  Motrel_SkidmarksManager* mgr = Motrel_SkidmarksManager::Instance();
  ASSERT_NE(mgr, nullptr);
  EXPECT_EQ(Motrel_SkidmarksManager::Instance(), mgr);
  const Motrel_GroundMaterials* grounds = Motrel_RuntimeSettings::MotrelGroundMaterialsInstance();
  ASSERT_EQ(mgr->skidmarks.size(), grounds->frictions.size());
  ASSERT_EQ(mgr->skidmarksIndexes.size(), grounds->frictions.size());
  for (size_t i = 0; i < mgr->skidmarks.size(); ++i) {
    Motrel_Skidmarks* s = mgr->skidmarks[i].get();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->transform().parent(), &mgr->transform());
    EXPECT_EQ(s->gameObject().name(), "Skidmarks_" + grounds->frictions[i].groundMaterial->name());
  }

  // Ground 1 is new: nothing laid, then the next call starts a strip there.
  EXPECT_EQ(mgr->AddSkidMark({1, 0, 0}, kUp, 0.5f, kWidth, -1, 1), -1);
  EXPECT_EQ(mgr->skidmarks[1]->numMarks, 0);
  EXPECT_EQ(mgr->AddSkidMark({1, 0, 0}, kUp, 0.5f, kWidth, -1, 1), 0);
  EXPECT_EQ(mgr->AddSkidMark({1.5f, 0, 0}, kUp, 0.5f, kWidth, 0, 1), 1);
  EXPECT_EQ(mgr->skidmarksIndexes[1], 1);
  // Another wheel on ground 2 switches the scene's ground: both wheels restart.
  EXPECT_EQ(mgr->AddSkidMark({5, 0, 0}, kUp, 0.5f, kWidth, -1, 2), -1);
  EXPECT_EQ(mgr->AddSkidMark({2, 0, 0}, kUp, 0.5f, kWidth, 1, 1), -1);
  EXPECT_EQ(mgr->_lastGroundIndex, 1);
  EXPECT_EQ(mgr->AddSkidMark({-1, 0, 0}, kUp, 0.5f, kWidth, -1, 7), -1) << "unknown ground";
  EXPECT_EQ(mgr->AddSkidMark({-1, 0, 0}, kUp, 0.5f, kWidth, -1, -1), -1);
  EXPECT_EQ(mgr->_lastGroundIndex, 1);

  mgr->AddSkidMark({5, 0, 0}, kUp, 0.5f, kWidth, -1, 2);
  mgr->AddSkidMark({5, 0, 0}, kUp, 0.5f, kWidth, -1, 2);
  ASSERT_EQ(mgr->skidmarks[2]->numMarks, 1);
  mgr->CleanSkidmarks(1);
  EXPECT_EQ(mgr->skidmarks[1]->numMarks, 0);
  EXPECT_EQ(mgr->skidmarks[2]->numMarks, 1);
  mgr->CleanSkidmarks(9);  // out of range: ignored
  Motrel::CleanSkidmarks();
  EXPECT_EQ(mgr->skidmarks[2]->numMarks, 0);
  EXPECT_TRUE(mgr->skidmarks[2]->updated);
}

TEST_F(SkidmarksManagerTest, LockedWheelsOfThePoliceCarLayRibbonsOnAsphalt) {
  Motrel_CarController& car = SpawnCar();
  Drive(1);
  Pedals(car).throttleInput = 1;
  Drive(4);
  Pedals(car).throttleInput = 0;
  Pedals(car).brakeInput = 1;  // locks the wheels at this speed
  Drive(0.6);
  // The ribbon is rebuilt on a task: let the last rebuild finish and come home.
  eng::Tasks::WaitIdle();
  eng::MainThread::Drain();
  Motrel_SkidmarksManager* mgr = eng::FindObjectOfType<Motrel_SkidmarksManager>();
  ASSERT_NE(mgr, nullptr) << "the first mark makes the manager";
  Motrel_Skidmarks& asphalt = *mgr->skidmarks[0];
  EXPECT_GT(asphalt.numMarks, 4);
  const eng::Mesh& mesh = *asphalt.mesh->get();
  EXPECT_GT(DrawnQuads(mesh), 2) << "connected marks form quads";
  bool opaque = false;
  for (const eng::Color& c : mesh.colors()) {
    EXPECT_GE(c.a, 0);
    EXPECT_LE(c.a, 1);
    opaque |= c.a > 0;
  }
  EXPECT_TRUE(opaque);
  EXPECT_EQ(mgr->skidmarks[1]->numMarks, 0);
}

}  // namespace
