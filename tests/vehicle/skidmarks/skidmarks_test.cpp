// Tyre marks: the ring of mark sections, the ribbon mesh built from it (on the main thread and
// on tasks), the per-ground manager, and the police car laying marks when its wheels lock.
#include <gtest/gtest.h>

#include <cmath>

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
