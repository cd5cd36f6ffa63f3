// The traffic car on the physics wheel: lane following, bends, turning off at a lane's end,
// the engine switch and the gearbox, and the test scene's loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "aircraft_traffic/traffic/lanix.h"
#include "aircraft_traffic/traffic/lanix_car_controller.h"
#include "aircraft_traffic/traffic/lanix_lane.h"
#include "aircraft_traffic/traffic/lanix_scene_manager.h"
#include "aircraft_traffic/traffic/lanix_waypoint.h"
#include "content/traffic/traffic_content.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "tests/support/engine_test.h"

namespace {

using eng::Vec3;

// Drives complete cars on their wheels over a test ground and checks what they do after seconds of
// simulated time. The fixture lays the ground; a test builds its lanes and then spawns cars from a
// template, because a car looks for its waypoint when it is enabled. Frames of 0.02 s move the
// simulation on while the tests read speed, pose, gear and route from the controller. Lanes and
// cars live in the engine's global state, which the scene-loading test resets before it begins.
class TrafficCarDriveTest : public patrol::test::EngineTest {
 protected:
  static constexpr float kStep = 0.02f;

  void SetUp() override {
    EngineTest::SetUp();
    content::BuildTrafficTestGround(800);
  }
  // The number of legs is rounded, so both ends are exact but the spacing is approximate: 288 m at
  // 20 m gives 14 legs of about 20.6 m. At least one leg is kept, because a distance that rounded
  // to zero legs would make the division by n yield NaN.
  static std::vector<Vec3> Line(const Vec3& from, const Vec3& to, float spacing) {
    const int n = std::max(1, static_cast<int>(std::round(eng::Distance(from, to) / spacing)));
    std::vector<Vec3> out;
    for (int i = 0; i <= n; ++i) out.push_back(from + (to - from) * (static_cast<float>(i) / n));
    return out;
  }
  // The settings are changed on the template before the copy is made, so they already hold when
  // the new car is enabled. The plain function pointer means a lambda passed here cannot capture
  // anything. Yaw 0 faces along +z.
  Lanix_CarController& SpawnCar(const Vec3& position, float yawDegrees = 0,
                                void (*configure)(Lanix_CarController&) = nullptr) {
    eng::GameObject& tpl = content::BuildTrafficCarTemplate();
    if (configure) configure(*tpl.GetComponent<Lanix_CarController>());
    eng::GameObject& go = eng::Instantiate(tpl, position, eng::AngleAxis(yawDegrees, eng::vec3::up));
    return *go.GetComponent<Lanix_CarController>();
  }
  // Signed speed in km/h along the car's nose: 10 m/s straight ahead gives 36, and rolling
  // backwards gives a negative value.
  static float Forward(const Lanix_CarController& car) {
    return glm::dot(car.rigid->velocity(), car.transform().forward()) * 3.6f;
  }
};

TEST_F(TrafficCarDriveTest, FollowsAStraightLaneAtItsDesiredSpeed) {
  Lanix::CreateNewLaneWithWaypoints(Line({0, 0, -400}, {0, 0, 400}, 20), 1.5f, 60);
  Lanix_CarController& car = SpawnCar({0, 0, -400});
  // The pull-away is left out of the averages. At no more than 55 km/h, these 15 s and the 10 s
  // measured next take the car less than 400 m along the 800 m lane, so it stays clear of the end.
  Seconds(15, kStep);
  double speedSum = 0, desiredSum = 0;
  float maxOffset = 0, maxSpeed = 0, maxDesired = 0;
  int n = 0;
  for (int i = 0; i < 500; ++i) {
    Frame(kStep);
    speedSum += car.currentSpeed;
    desiredSum += car.desiredSpeed;
    maxSpeed = std::max(maxSpeed, car.currentSpeed);
    maxDesired = std::max(maxDesired, car.desiredSpeed);
    maxOffset = std::max(maxOffset, std::fabs(car.transform().position().x));
    ++n;
  }
  const double speed = speedSum / n, desired = desiredSum / n;
  // The waypoints' 60 km/h scaled by the look-ahead's distance to them (0.75 to 1.25).
  EXPECT_GT(desired, 60 * 0.75);
  // With waypoints 20 m apart the look-ahead is at most 20 m short of the next one, so the factor
  // peaks at 0.75 + 0.5 × 20 / 60 = 0.917, or 55 km/h, and the full 60 is not reached.
  EXPECT_LT(desired, 60 * 1.0);
  EXPECT_GT(speed, 0.8 * desired);
  EXPECT_LT(maxSpeed, maxDesired);
  EXPECT_GT(Forward(car), 0);
  EXPECT_LT(maxOffset, 0.3f);
  EXPECT_LT(std::fabs(car.transform().forward().x), 0.02f);
}

TEST_F(TrafficCarDriveTest, SlowsForABendAndLeavesItOnTheNextLeg) {
  // North, a right-angle bend over two waypoints, then east.
  std::vector<Vec3> p = Line({0, 0, -300}, {0, 0, 0}, 20);
  // The two extra points spread the turn: the heading goes from 0 to about 22 degrees, then 68,
  // then 90.
  p.push_back({4, 0, 10});
  p.push_back({14, 0, 14});
  for (const Vec3& q : Line({24, 0, 14}, {400, 0, 14}, 20)) p.push_back(q);
  Lanix::CreateNewLaneWithWaypoints(p, 1.5f, 60);
  Lanix_CarController& car = SpawnCar({0, 0, -300});

  // Both speeds start at the failing extreme, so a car that never enters a measuring window fails
  // the checks: 0 is not above 30, and 1e9 is not below 0.8 of the straight's speed.
  float straightSpeed = 0, bendSpeed = 1e9f;
  for (int i = 0; i < 50 * 60; ++i) {
    Frame(kStep);
    const Vec3 pos = car.transform().position();
    if (pos.z > -60 && pos.z < -40 && pos.x < 1) straightSpeed = std::max(straightSpeed, car.currentSpeed);
    if (pos.z > -5 && pos.x < 14) bendSpeed = std::min(bendSpeed, car.currentSpeed);
    if (pos.x > 120) break;
  }
  ASSERT_GT(straightSpeed, 30);
  EXPECT_LT(bendSpeed, 0.8f * straightSpeed);
  const Vec3 pos = car.transform().position();
  EXPECT_GT(pos.x, 120);
  EXPECT_NEAR(pos.z, 14, 0.6f);
  EXPECT_GT(car.transform().forward().x, 0.99f);
}

TEST_F(TrafficCarDriveTest, TurnsIntoTheConnectedLaneAtTheEndOfItsLane) {
  Lanix_Lane& north = Lanix::CreateNewLaneWithWaypoints(Line({0, 0, 0}, {0, 0, 160}, 20), 1.5f, 50);
  Lanix_Lane& east = Lanix::CreateNewLaneWithWaypoints(Line({12, 0, 172}, {300, 0, 172}, 20), 1.5f, 50);
  // The lanes leave a diagonal gap of about 17 m between (0, 160) and (12, 172), and this link is
  // what joins them. It is set after the lane was built, so the lane is updated before a car
  // drives on it.
  Lanix::FindLastWaypointOfLane(north)->interConnectionWaypoint = Lanix::FindFirstWaypointOfLane(east);
  north.UpdateLane();
  Lanix_CarController& car = SpawnCar({0, 0, 0});
  Lanix_Waypoint* end = Lanix::FindLastWaypointOfLane(north);
  // Latched, because the car is in this state only while it approaches the end of the north lane.
  bool legIntoEast = false;
  for (int i = 0; i < 40 * 60; ++i) {
    Frame(kStep);
    // Heading for the lane's end, the car's next waypoint is the connected lane's first.
    if (car.currentWaypoint.get() == end && car.interconnecting &&
        car.nextWaypoint.get() == Lanix::FindFirstWaypointOfLane(east))
      legIntoEast = true;
    if (car.transform().position().x > 100) break;
  }
  EXPECT_TRUE(legIntoEast);
  ASSERT_TRUE(car.currentWaypoint);
  EXPECT_EQ(car.CurrentLane(), &east);
  EXPECT_NEAR(car.transform().position().z, 172, 0.6f);
  EXPECT_GT(car.transform().forward().x, 0.99f);
  EXPECT_GT(car.currentSpeed, 25);
}

TEST_F(TrafficCarDriveTest, WithTheEngineOffNoWheelIsDriven) {
  Lanix::CreateNewLaneWithWaypoints(Line({0, 0, -400}, {0, 0, 400}, 20), 1.5f, 60);
  Lanix_CarController& car = SpawnCar({0, 0, -400});
  Seconds(12, kStep);
  const float before = car.currentSpeed;
  ASSERT_GT(before, 30);
  car.engineRunning = false;
  bool anyTorque = false;
  float minThrottle = 1;
  for (int i = 0; i < 400; ++i) {
    Frame(kStep);
    for (const auto& w : car.wheels) anyTorque |= w.wheelCollider->motorTorque != 0;
    minThrottle = std::min(minThrottle, car.throttleInput);
  }
  EXPECT_FALSE(anyTorque);
  EXPECT_FLOAT_EQ(car.fuelInput, 0);
  EXPECT_LT(car.currentSpeed, before - 2);  // rolling out and braking by its inputs only

  // A car that starts with the engine off does not pull away, though it asks for throttle.
  Lanix_CarController& parked = SpawnCar({6, 0, 0}, 0, [](Lanix_CarController& c) { c.engineRunning = false; });
  // The parked car was enabled before this lane existed, so it could only pick a waypoint of the
  // lane at x = 0. That one is cleared, and switching the car off and on makes it look again; a
  // car that still has a waypoint keeps it. The registry is refreshed in between so that the new
  // lane can be found.
  Lanix::CreateNewLaneWithWaypoints(Line({6, 0, 0}, {6, 0, 200}, 20), 1.5f, 60);
  parked.currentWaypoint = nullptr;
  Seconds(0.1, kStep);
  parked.gameObject().SetActive(false);
  Lanix_SceneManager::Instance()->UpdateEverything();
  parked.gameObject().SetActive(true);
  Seconds(5, kStep);
  EXPECT_GT(parked.throttleInput, 0.5f);
  EXPECT_LT(parked.currentSpeed, 1);
  EXPECT_FLOAT_EQ(parked.currentEngineRPM, 0);
}

TEST_F(TrafficCarDriveTest, GearsShiftUpAsTheSpeedRises) {
  // Waypoints far apart: the car aims for its maximum speed.
  Lanix::CreateNewLaneWithWaypoints(Line({0, 0, -700}, {0, 0, 700}, 100), 1.5f, 140);
  Lanix_CarController& car = SpawnCar({0, 0, -700});
  struct Shift {
    int from, to;
    float speed;
  };
  std::vector<Shift> shifts;
  int gear = car.currentGear;
  for (int i = 0; i < 45 * 50 && car.transform().position().z < 600; ++i) {
    Frame(kStep);
    // The gear is polled once a frame, so a shift is noted with the speed at the end of that
    // frame. The 1 km/h margins in the checks below leave room for the difference.
    if (car.currentGear != gear) {
      shifts.push_back({gear, car.currentGear, car.currentSpeed});
      gear = car.currentGear;
    }
  }
  ASSERT_GE(shifts.size(), 3u);
  int top = 0;
  for (size_t i = 0; i < shifts.size(); ++i) {
    const Shift& s = shifts[i];
    top = std::max(top, s.to);
    if (s.to > s.from) {
      EXPECT_EQ(s.to, s.from + 1);
      EXPECT_GE(s.speed, car.GearShiftSpeed(s.from) - 1) << s.from << "->" << s.to;
    } else {
      // Back down only to the gear whose shift speed is still ahead.
      EXPECT_LT(s.speed, car.GearShiftSpeed(s.to) + 1) << s.from << "->" << s.to;
    }
    if (i < 3) {
      EXPECT_GT(s.to, s.from) << "shift " << i;  // pulling away goes up only
    }
  }
  // Gears count from 0, so this asks for the fifth.
  EXPECT_GE(top, 4);
  EXPECT_GT(car.currentSpeed, 80);
}

TEST_F(TrafficCarDriveTest, AHardHitCrashesTheCarWhichBrakesAndDisappearsAfterItsTime) {
  Lanix::CreateNewLaneWithWaypoints(Line({0, 0, 0}, {0, 0, 200}, 20), 1.5f, 50);
  eng::GameObject& wall = eng::GameObject::Create("wall");
  wall.transform().SetPosition({0, 1, 60});
  wall.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& b) { b.size = {6, 2, 1}; });
  Lanix_CarController& car = SpawnCar({0, 0, 0}, 0, [](Lanix_CarController& c) {
    c.canCrash = true;
    c.disableAfterCrash = 2;
    c.useRaycasts = false;  // drives straight into it
  });
  int contacts = 0;
  car.outputEvent_OnCollision.AddListener([&](const Lanix_Output&) { ++contacts; });
  for (int i = 0; i < 30 * 50 && !car.crashed; ++i) Frame(kStep);
  ASSERT_TRUE(car.crashed);
  EXPECT_GE(contacts, 1);
  // Half a second into its 2 s the crashed car must still be there, standing on its brakes. The
  // 1.6 s that follow make 2.1 s, just past its time.
  Seconds(0.5, kStep);
  EXPECT_FLOAT_EQ(car.brakeInput, 1);
  EXPECT_FLOAT_EQ(car.throttleInput, 0);
  EXPECT_FLOAT_EQ(car.desiredSpeed, 0);
  EXPECT_TRUE(car.gameObject().activeSelf());
  Seconds(1.6, kStep);
  EXPECT_FALSE(car.gameObject().activeSelf());
}

TEST_F(TrafficCarDriveTest, ACarOnItsRoofIsSetUprightAfterThreeSeconds) {
  Lanix::CreateNewLaneWithWaypoints(Line({0, 0, 0}, {0, 0, 200}, 20), 1.5f, 50);
  Lanix_CarController& car = SpawnCar({0, 1.5f, 0}, 30);
  // Set after the spawn, which can only give a yaw. The half roll is applied first and the yaw
  // second, so the roof points straight down.
  car.transform().SetRotation(eng::AngleAxis(30, eng::vec3::up) * eng::AngleAxis(180, eng::vec3::forward));
  Seconds(2.5, kStep);
  EXPECT_LT(car.transform().up().y, 0);
  Seconds(1, kStep);
  EXPECT_GT(car.transform().up().y, 0.9f);
  EXPECT_LT(car.m_checkUpsideDown, 1);
}

TEST_F(TrafficCarDriveTest, TheTestSceneKeepsTwoCarsLappingItsLoop) {
  // SetUp has already laid a ground of its own, so the engine starts afresh here. The content is
  // registered before the scene and the car template are loaded by name.
  eng::Engine::Reset();
  content::RegisterTrafficContent();
  eng::SceneManager::LoadSceneNow("TrafficTest");
  // Two cars of our own on the loop; the scene's spawner and light would add and hold others.
  for (const char* name : {"Lanix_TrafficSpawner", "TrafficLight"}) {
    eng::GameObject* go = eng::GameObject::Find(name);
    ASSERT_NE(go, nullptr) << name;
    go->SetActive(false);
  }
  eng::GameObject* tpl = eng::Resources::Load<eng::GameObject>(content::kTrafficCarTemplate);
  ASSERT_NE(tpl, nullptr);
  eng::Instantiate(*tpl, eng::Vec3{0, 0, -60}, eng::QuatIdentity());
  eng::Instantiate(*tpl, eng::Vec3{60, 0, 40}, eng::AngleAxis(180, eng::vec3::up));
  Lanix_SceneManager* registry = Lanix_SceneManager::Instance();
  ASSERT_EQ(registry->allLanes.size(), 3u);
  ASSERT_EQ(registry->allVehicles.size(), 2u);
  // A set keeps a lane once however many frames the car spends on it, so a size of 3 at the end
  // means the car has been on each of the three lanes.
  std::vector<std::set<Lanix_Lane*>> visited(2);
  for (int i = 0; i < 80 * 50; ++i) {
    Frame(kStep);
    for (int c = 0; c < 2; ++c)
      if (Lanix_Lane* lane = registry->allVehicles[c]->CurrentLane()) visited[c].insert(lane);
  }
  for (int c = 0; c < 2; ++c) {
    Lanix_CarController& car = *registry->allVehicles[c];
    EXPECT_EQ(visited[c].size(), 3u) << c;
    EXPECT_GT(car.transform().up().y, 0.95f) << c;
    EXPECT_GT(car.currentSpeed, 15) << c;
  }
}

}  // namespace
