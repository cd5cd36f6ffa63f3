/*
 * Checks how skid marks are stored, chained and turned into a mesh, and which wheels lay them.
 * AddSkidMark takes the index of the previous mark, or -1 to start a chain, and returns the new
 * index for the next call. The mesh follows in the next frame, so tests add marks, run a frame and
 * only then read segments, vertices or colours. The last two tests leave the laying to
 * WheelSkidmarks on real wheels.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "gameplay/vehicles/bike/skidmarks.h"
#include "tests/gameplay/vehicles/bike_test_support.h"

namespace {

using patrol::test::BikeFixture;

class BikeSkidmarksTest : public BikeFixture {
 protected:
  Skidmarks& Marks() {
    eng::GameObject& go = content::BuildBikeSkidmarks();
    // Placed away from the origin so that the move back to it on start can be checked.
    go.transform().SetPosition({3, 1, 2});
    return *go.GetComponent<Skidmarks>();
  }
  static eng::Mesh& MeshOf(Skidmarks& s) { return *s.GetComponent<eng::MeshFilter>()->sharedMesh(); }
};

TEST_F(BikeSkidmarksTest, RingReusesTheFirstSectionForThe1025thMark) {
  Skidmarks& s = Marks();
  Frame(kStep);
  EXPECT_EQ(s.transform().position(), eng::Vec3(0));  // moved to the origin when started
  int last = -1;
  for (int i = 0; i < 1025; ++i) last = s.AddSkidMark({0, 0, i * 0.5f}, {0, 1, 0}, 0.8f, last);
  // The returned index keeps counting past the ring's 1024 slots. Mark 1024 lands in slot 0, while
  // its link to the previous mark remains the running number 1023.
  EXPECT_EQ(last, 1024);
  EXPECT_EQ(s.numMarks, 1025);
  const markSection& first = (*s.skidmarks)[0];
  EXPECT_EQ(first.pos, eng::Vec3(0, 0.02f, 1024 * 0.5f));
  EXPECT_EQ(first.lastIndex, 1023);
  // Side points half the width either side of a mark heading along +z.
  EXPECT_NEAR(std::fabs(first.posl.x - first.posr.x), 0.275f, 1e-4f);
  Frame(kStep);
  // Every chained mark whose previous is still in the ring draws one quad.
  EXPECT_EQ(s.segmentCount(), 1022);
  // A segment takes four vertices and two triangles, hence six indices.
  EXPECT_EQ(MeshOf(s).vertexCount(), 4 * 1022);
  EXPECT_EQ(static_cast<int>(MeshOf(s).triangles().size()), 6 * 1022);
}

TEST_F(BikeSkidmarksTest, IntensityIsCappedAndNegativeAnswersMinusOne) {
  Skidmarks& s = Marks();
  Frame(kStep);
  // A refused mark uses up no index, so the next one accepted is still number 0.
  EXPECT_EQ(s.AddSkidMark({0, 0, 0}, {0, 1, 0}, -0.1f, -1), -1);
  EXPECT_EQ(s.numMarks, 0);
  EXPECT_EQ(s.AddSkidMark({0, 0, 0}, {0, 1, 0}, 3, -1), 0);
  EXPECT_FLOAT_EQ((*s.skidmarks)[0].intensity, 1);
  const int second = s.AddSkidMark({0, 0, 1}, {0, 1, 0}, 0.4f, 0);
  Frame(kStep);
  const auto colours = MeshOf(s).colors();
  ASSERT_EQ(colours.size(), 4u);
  // The quad joins two marks and fades between them: its first vertex carries the earlier mark's
  // capped intensity of 1, its last the later mark's 0.4.
  EXPECT_FLOAT_EQ(colours[0].a, 1);
  EXPECT_FLOAT_EQ(colours[3].a, 0.4f);
  // A chain's first mark takes the side direction of its successor.
  EXPECT_EQ((*s.skidmarks)[0].tangent, (*s.skidmarks)[second].tangent);
}

TEST_F(BikeSkidmarksTest, MeshIsRebuiltOnlyInFramesWithANewMark) {
  Skidmarks& s = Marks();
  Frame(kStep);
  const int a = s.AddSkidMark({0, 0, 0}, {0, 1, 0}, 0.5f, -1);
  s.AddSkidMark({0, 0, 1}, {0, 1, 0}, 0.5f, a);
  Frame(kStep);
  EXPECT_EQ(MeshOf(s).vertexCount(), 4);
  // Emptied by hand so that any rebuild in the next frames would show up as vertices.
  MeshOf(s).Clear();
  Frames(3, kStep);
  EXPECT_EQ(MeshOf(s).vertexCount(), 0);  // no new mark: left alone
  // Continues the chain from mark 1, making two segments and so 8 vertices.
  s.AddSkidMark({0, 0, 2}, {0, 1, 0}, 0.5f, 1);
  Frame(kStep);
  EXPECT_EQ(MeshOf(s).vertexCount(), 8);
}

TEST_F(BikeSkidmarksTest, WheelsOfBikesOnlyGetMarksAndMissingManagerLogsOnce) {
  Ground();
  BikeControl& bike = SpawnBike();
  eng::GameObject& car = eng::GameObject::Create("Car");
  car.AddComponent<eng::Rigidbody>();
  eng::GameObject& carWheel = eng::GameObject::Create("CarWheel");
  carWheel.transform().SetParent(&car.transform(), false);
  carWheel.AddComponent<eng::WheelCollider>();
  Marks();
  Frame(kStep);
  EXPECT_NE(bike.wheels[0].collider->GetComponent<WheelSkidmarks>(), nullptr);
  EXPECT_NE(bike.wheels[1].collider->GetComponent<WheelSkidmarks>(), nullptr);
  EXPECT_EQ(carWheel.GetComponent<WheelSkidmarks>(), nullptr);

  // The reset removes the skid mark manager along with the bike and car, so nothing from above may
  // be used after it. The lone wheel then runs for a second without a manager, enough steps to
  // expose a message logged each time.
  eng::Engine::Reset();
  eng::Log::ClearCapture();
  eng::GameObject& lone = eng::GameObject::Create("LoneWheel");
  lone.AddComponent<eng::Rigidbody>();
  lone.AddComponent<eng::WheelCollider>();
  lone.AddComponent<WheelSkidmarks>();
  Seconds(1, kStep);
  int lines = 0;
  for (const auto& l : eng::Log::Captured())
    if (l.text == "No skidmarks object found. Skidmarks will not be drawn") ++lines;
  EXPECT_EQ(lines, 1);
}

TEST_F(BikeSkidmarksTest, ASlidingBikeLaysChainedMarks) {
  Ground();
  BikeControl& bike = SpawnBike();
  Skidmarks& s = Marks();
  Frame(kStep);
  // Slide sideways: the contact patches slip far beyond the start value.
  for (int i = 0; i < 20; ++i) {
    // Set again before each step because tyre friction would otherwise slow the slide.
    Body(bike).SetVelocity({6, 0, 3});
    Step();
  }
  EXPECT_GT(s.numMarks, 10);
  EXPECT_GT(s.segmentCount(), 0);
  bike.activeControl = false;
}

}  // namespace
