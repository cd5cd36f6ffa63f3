// The traffic car's route keeping, inputs and life cycle, on a car without a body (its
// physics steps leave currentSpeed where the test puts it).
#include <gtest/gtest.h>

#include <vector>

#include "aircraft_traffic/traffic/lanix.h"
#include "aircraft_traffic/traffic/lanix_car_controller.h"
#include "aircraft_traffic/traffic/lanix_lane.h"
#include "aircraft_traffic/traffic/lanix_scene_manager.h"
#include "aircraft_traffic/traffic/lanix_waypoint.h"
#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "tests/support/engine_test.h"

namespace {

using eng::Vec3;

// Checks single decisions of the car controller: which waypoint comes next, how fast to go, which
// inputs and gear to use, and what enabling and disabling reset. A test usually builds a small
// lane, adds a bare car, sets its three route pointers by hand and runs a frame or two before
// reading the controller's fields. As nothing moves such a car, its position and speed stay as
// set, and expected values can be worked out exactly. Lanes come before the car where the test
// relies on the waypoint the car picks when enabled.
class TrafficCarRouteTest : public patrol::test::EngineTest {
 protected:
  static constexpr float kStep = 0.02f;

  // A straight lane north: waypoints every 20 m from z = 0.
  Lanix_Lane& NorthLane(int count, float speed = 60, float x = 0) {
    std::vector<Vec3> p;
    for (int i = 0; i < count; ++i) p.push_back(Vec3(x, 0, 20.0f * i));
    return Lanix::CreateNewLaneWithWaypoints(p, 1.5f, speed);
  }
  // An index past the lane's end throws instead of reading beyond the vector, and so does a
  // negative one, which the cast turns into a huge value.
  static Lanix_Waypoint& At(Lanix_Lane& lane, int i) { return *lane.waypoints.at(static_cast<size_t>(i)); }

  // The position is set before the component is added, because adding it enables the car, and that
  // is when it looks for the closest waypoint. The offset is cleared in the callback, ahead of
  // that enable; otherwise the car would be lifted by 0.5 m and not stand where the test put it.
  Lanix_CarController& BodilessCar(const Vec3& position) {
    eng::GameObject& go = eng::GameObject::Create("car");
    go.transform().SetPosition(position);
    return go.AddComponentWith<Lanix_CarController>([](Lanix_CarController& c) { c.spawnPositionOffset = Vec3(0); });
  }
  // Replaces whatever the car chose when it was enabled. Null is accepted for a leg without a past
  // waypoint.
  static void Route(Lanix_CarController& car, Lanix_Waypoint* past, Lanix_Waypoint* current, Lanix_Waypoint* next) {
    car.pastWaypoint = past;
    car.currentWaypoint = current;
    car.nextWaypoint = next;
  }
};

TEST_F(TrafficCarRouteTest, AWaypointIsPassedWithinItsRadiusOrOnceItIsCloseBehind) {
  struct Case {
    // The waypoint in question is at z = 20. From 19 the car is 1 m short and passes; from 15 and
    // 10 it is 5 m and 10 m short and does not; at 23 it is 3 m beyond and passes too. Passing
    // moves each route pointer on by one.
    float carZ;
    bool passes;
  };
  // Look-ahead at rest is 1.25 m past the car's projection on the leg, clamped to the leg.
  for (const Case& c : std::vector<Case>{{19, true}, {15, false}, {23, true}, {10, false}}) {
    // Each case starts with a fresh engine, so lanes and cars of the earlier cases are not there
    // to be found.
    eng::Engine::Reset();
    Lanix_Lane& l = NorthLane(3);
    Lanix_CarController& car = BodilessCar(Vec3(0, 0, c.carZ));
    Route(car, &At(l, 0), &At(l, 1), &At(l, 2));
    Frame(kStep);
    EXPECT_EQ(car.currentWaypoint.get() == &At(l, 2), c.passes) << c.carZ;
    EXPECT_EQ(car.pastWaypoint.get() == &At(l, 1), c.passes) << c.carZ;
  }
}

TEST_F(TrafficCarRouteTest, DesiredSpeedIsTheMaximumFarFromTheWaypointAndScaledNearIt) {
  Lanix_Lane& lane = Lanix::CreateNewLaneWithWaypoints({{0, 0, 0}, {0, 0, 100}, {0, 0, 200}}, 1.5f, 60);
  Lanix_CarController& car = BodilessCar(Vec3(0, 0, 0));
  // Set well away from the lane's 60, so the check can tell the car's own maximum from a scaled
  // waypoint speed.
  car.maximumSpeed = 130;
  Route(car, &At(lane, 0), &At(lane, 1), &At(lane, 2));
  Frame(kStep);
  EXPECT_FLOAT_EQ(car.desiredSpeed, 130);  // look-ahead 98.75 m short of the waypoint

  struct Case {
    // At z = 48.75 the look-ahead is 50 m short, which gives 60 × 1.1667 = 70 km/h; at 78.75 it is
    // 20 m short, giving 55; at 96 it is 2.75 m short, giving about 46.4.
    float carZ, expected;
  };
  // d = 100 - carZ - 1.25; desired = 60 × (0.75 + 0.5 × d / 60).
  for (const Case& c : std::vector<Case>{{48.75f, 60 * (0.75f + 0.5f * 50 / 60)}, {78.75f, 60 * (0.75f + 0.5f * 20 / 60)},
                                         {96, 60 * (0.75f + 0.5f * 2.75f / 60)}}) {
    car.transform().SetPosition(Vec3(0, 0, c.carZ));
    Route(car, &At(lane, 0), &At(lane, 1), &At(lane, 2));
    Frame(kStep);
    EXPECT_NEAR(car.desiredSpeed, c.expected, 0.01f) << c.carZ;
  }
}

TEST_F(TrafficCarRouteTest, AWaitingWaypointHoldsTheCarForItsTimeThenLetsItGo) {
  Lanix_Lane& lane = NorthLane(4);
  At(lane, 1).wait = 5;
  // One metre short of the waiting waypoint, so the first frame passes it and starts the wait. The
  // checks then fall at about 4.8 s and 5.2 s, on either side of the 5 s.
  Lanix_CarController& car = BodilessCar(Vec3(0, 0, 19));
  Route(car, &At(lane, 0), &At(lane, 1), &At(lane, 2));
  car.throttleInput = 0.8f;
  Frame(kStep);
  ASSERT_EQ(car.pastWaypoint.get(), &At(lane, 1));
  Seconds(4.8, kStep);
  EXPECT_TRUE(car.stopNow);
  EXPECT_FLOAT_EQ(car.throttleInput, 0);
  EXPECT_FLOAT_EQ(car.brakeInput, 1);
  Seconds(0.4, kStep);
  EXPECT_FALSE(car.stopNow);
  EXPECT_FLOAT_EQ(car.waitingAtWaypoint, 0);
  // Standing still, it pulls away again.
  Seconds(0.5, kStep);
  EXPECT_GE(car.throttleInputRaw, 0.1f);
  EXPECT_FLOAT_EQ(car.brakeInputRaw, 0);
}

TEST_F(TrafficCarRouteTest, AboutOneCarInThreeTurnsOffAtAJunctionIntoALaneThatAllowsIt) {
  Lanix_Lane& main = NorthLane(3);
  Lanix_Lane& side = Lanix::CreateNewLaneWithWaypoints({{10, 0, 30}, {30, 0, 30}}, 1.5f, 60);
  Lanix_Waypoint& junction = At(main, 1);
  junction.interConnectionWaypoint = &At(side, 0);
  junction.UpdateWaypoint();
  // The turn has to be the slower way, or the speed check on turning cars below would prove
  // nothing.
  ASSERT_GT(junction.desiredSpeedForNextWaypoint, junction.desiredSpeedForInterConnectionWaypoint);

  // The next waypoint is drawn when the car passes one, so each round puts the same car back 1 m
  // before the lane's start and lets one frame pass it. The car is destroyed at the end, with a
  // frame to carry that out, so it is gone before the next batch.
  auto trials = [&](int n) {
    Lanix_CarController& car = BodilessCar(Vec3(0, 0, -1));
    int turned = 0;
    for (int i = 0; i < n; ++i) {
      car.transform().SetPosition(Vec3(0, 0, -1));
      Route(car, nullptr, &At(main, 0), &junction);
      Frame(kStep);  // passes the lane's first waypoint; the junction is next
      EXPECT_EQ(car.currentWaypoint.get(), &junction);
      const bool off = car.nextWaypoint.get() == &At(side, 0);
      EXPECT_TRUE(off || car.nextWaypoint.get() == &At(main, 2));
      EXPECT_EQ(car.interconnecting, off);
      if (off) {
        // Distance scaling never goes below 0.75, so a value under 0.75 of the straight-on speed
        // shows that the slower turning speed was used.
        EXPECT_LT(car.desiredSpeed, junction.desiredSpeedForNextWaypoint * 0.75f);
      }
      turned += off ? 1 : 0;
    }
    eng::Destroy(&car.gameObject());
    Frame(kStep);
    return turned;
  };
  const int turned = trials(300);
  // One in three of 300 is 100; the band of 30 either side is more than three standard deviations,
  // so chance rarely breaks it.
  EXPECT_GT(turned, 70);
  EXPECT_LT(turned, 130);

  side.supportedSedan = false;  // the cars are sedans
  EXPECT_EQ(trials(60), 0);
}

TEST_F(TrafficCarRouteTest, BelowFifteenKmhTheCarKeepsSomeThrottleUnlessAlreadyTooFast) {
  Lanix_Lane& lane = Lanix::CreateNewLaneWithWaypoints({{0, 0, 0}, {0, 0, 20}, {0, 0, 40}}, 1.5f, 16);
  Lanix_CarController& car = BodilessCar(Vec3(0, 0, 5));
  car.lookAhead = 0;  // keeps the desired speed independent of the speed
  Route(car, &At(lane, 0), &At(lane, 1), &At(lane, 2));
  Frame(kStep);
  const float desired = car.desiredSpeed;
  ASSERT_NEAR(desired, 16 * (0.75f + 0.5f * 15 / 60), 0.01f);
  struct Case {
    float speed, min, max;
  };
  // The desired speed is 16 × 0.875 = 14 km/h. At 6 the throttle is 1 − 6 / 14 = 0.57; at 13.99
  // the formula gives almost nothing and the floor of 0.1 applies; at 14.5 the car is too fast, so
  // even the floor is dropped.
  const std::vector<Case> cases = {
      {0, 1, 1},                                    // 1 − 0
      {6, 1 - 6 / desired, 1 - 6 / desired},        // proportional, above the floor
      {desired - 0.01f, 0.1f, 0.1f},                // nearly there: the floor
      {desired + 0.5f, 0, 0},                       // faster than desired: none
  };
  for (const Case& c : cases) {
    car.currentSpeed = c.speed;
    // Cleared so that any braking seen afterwards comes from this case.
    car.brakeInputRaw = 0;
    Frame(kStep);
    Frame(kStep);
    EXPECT_GE(car.throttleInputRaw, c.min - 1e-3f) << c.speed;
    EXPECT_LE(car.throttleInputRaw, c.max + 1e-3f) << c.speed;
    EXPECT_FLOAT_EQ(car.brakeInputRaw, 0) << c.speed;  // no braking below 15 km/h
  }
}

TEST_F(TrafficCarRouteTest, ACarWithNoNetworkStandsOnItsBrakes) {
  Lanix_CarController& car = BodilessCar(Vec3(0, 0, 0));
  Seconds(0.5, kStep);
  EXPECT_FALSE(car.currentWaypoint);
  EXPECT_FLOAT_EQ(car.throttleInput, 0);
  EXPECT_FLOAT_EQ(car.brakeInput, 1);
  EXPECT_FLOAT_EQ(car.desiredSpeed, 0);
}

TEST_F(TrafficCarRouteTest, EnablingPicksTheClosestWaypointAndLiftsTheCarEachTime) {
  Lanix_Lane& lane = NorthLane(4);
  // Built by hand, because the spawn offset must keep its default here: the lift of 0.5 m is part
  // of the test, and it adds up with each enable, from 0.5 to 1.0.
  eng::GameObject& go = eng::GameObject::Create("car");
  go.transform().SetPosition(Vec3(2, 0, 41));
  Lanix_CarController& car = go.AddComponent<Lanix_CarController>();
  EXPECT_NEAR(go.transform().position().y, 0.5f, 1e-5f);
  EXPECT_EQ(car.currentWaypoint.get(), &At(lane, 2));
  EXPECT_EQ(car.nextWaypoint.get(), &At(lane, 2));
  EXPECT_EQ(car.pastWaypoint.get(), &At(lane, 1));
  EXPECT_EQ(car.CurrentLane(), &lane);
  EXPECT_FLOAT_EQ(car.currentEngineRPM, car.minEngineRPM);

  car.throttleInput = 0.7f;
  car.currentGear = 3;
  go.SetActive(false);
  EXPECT_FLOAT_EQ(car.throttleInput, 0);
  EXPECT_EQ(car.currentGear, 0);
  go.SetActive(true);
  EXPECT_NEAR(go.transform().position().y, 1.0f, 1e-5f);
  EXPECT_EQ(car.currentWaypoint.get(), &At(lane, 2));  // kept: it had one

  int enabled = 0, disabled = 0;
  car.outputEvent_OnEnable.AddListener([&](const Lanix_Output&) { ++enabled; });
  car.outputEvent_OnDisable.AddListener([&](const Lanix_Output&) { ++disabled; });
  go.SetActive(false);
  go.SetActive(true);
  EXPECT_EQ(enabled, 1);
  EXPECT_EQ(disabled, 1);
}

TEST_F(TrafficCarRouteTest, ACarSwitchedOffWhileBackingOutDrivesNormallyWhenSwitchedOnAgain) {
  NorthLane(4);
  Lanix_CarController& car = BodilessCar(Vec3(0, 0, 5));
  car.StartRoutine(car.Reverse());
  Frame(kStep);
  ASSERT_TRUE(car.ignoreInputs);
  EXPECT_EQ(car.direction, -1);
  car.gameObject().SetActive(false);
  // Longer than the manoeuvre itself, which takes about a second, and spent switched off in the
  // middle of it. Neither the reversed direction nor the ignored inputs may be left over.
  Seconds(2, kStep);
  car.gameObject().SetActive(true);
  EXPECT_FALSE(car.ignoreInputs);
  EXPECT_EQ(car.direction, 1);
  Seconds(0.5, kStep);
  EXPECT_GT(car.throttleInput, 0.1f);  // follows its wanted throttle again
}

TEST_F(TrafficCarRouteTest, ShiftSpeedsSplitTheTopSpeedOverTheGears) {
  Lanix_CarController& car = BodilessCar(Vec3(0));
  car.maximumSpeed = 160;
  // The last shift comes at 0.8 of the top speed, 128 km/h, and the six gears share that evenly:
  // 128 / 6 = 21.333 for each step.
  const float expected[6] = {21.333f, 42.667f, 64, 85.333f, 106.667f, 128};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(car.GearShiftSpeed(i), expected[i], 1e-3f) << i;
}

TEST_F(TrafficCarRouteTest, AtHighSpeedAndLowRevsTheGearboxDoesNotDropToFirst) {
  Lanix_CarController& car = BodilessCar(Vec3(0));
  car.maximumSpeed = 160;
  car.currentGear = 5;
  car.engineRunning = false;  // keep the revs down
  // The highest shift speed is 128, so at 140 no gear has its shift speed still ahead. The search
  // then finds nothing and the car must keep its gear. At 70 the shift speeds 64 and 85.3 lie on
  // either side, which gives index 3.
  car.currentSpeed = 140;     // past every shift speed
  car.currentEngineRPM = car.wantedEngineRPMRaw = 3000;
  Seconds(0.5, kStep);
  EXPECT_EQ(car.currentGear, 5);
  car.currentSpeed = 70;  // the gear for 70 km/h is the fourth (index 3)
  Seconds(0.5, kStep);
  EXPECT_EQ(car.currentGear, 3);
}

TEST_F(TrafficCarRouteTest, EachEnableGivesTheBodyOneRandomPaint) {
  eng::GameObject& go = eng::GameObject::Create("car");
  eng::GameObject& shell = eng::CreatePrimitive(eng::PrimitiveType::Cube, "shell");
  shell.transform().SetParent(&go.transform(), false);
  eng::GameObject& door = eng::CreatePrimitive(eng::PrimitiveType::Cube, "door");
  door.transform().SetParent(&go.transform(), false);
  eng::MeshRenderer* shellR = shell.GetComponent<eng::MeshRenderer>();
  eng::MeshRenderer* doorR = door.GetComponent<eng::MeshRenderer>();
  // The paint list is filled before the component is enabled, so the first colour is already
  // applied when the test reads it. The entry without a renderer must be passed over as well.
  go.AddComponentWith<Lanix_CarController>([&](Lanix_CarController& c) {
    c.paints.push_back({shellR, 0, "_Color"});
    c.paints.push_back({doorR, 0, "_BaseColor"});
    c.paints.push_back({doorR, 5, "_Color"});  // no such slot: skipped
    c.paints.push_back({nullptr, 0, "_Color"});
  });
  const eng::Color first = shellR->materials()[0]->GetColor("_Color");
  EXPECT_EQ(doorR->materials()[0]->GetColor("_BaseColor"), first);
  EXPECT_FLOAT_EQ(first.a, 1);
  go.SetActive(false);
  go.SetActive(true);
  EXPECT_NE(shellR->materials()[0]->GetColor("_Color"), first);
}

TEST_F(TrafficCarRouteTest, BoundsComeFromTheRenderersMeasuredUnrotated) {
  eng::GameObject& go = eng::GameObject::Create("car");
  go.transform().SetRotation(eng::AngleAxis(90, eng::vec3::up));
  eng::GameObject& shell = eng::CreatePrimitive(eng::PrimitiveType::Cube, "shell");
  shell.transform().SetParent(&go.transform(), false);
  // The cube measures 1 m, so the half sizes are 1, 0.6 and 2.3. With the car turned by 90
  // degrees, measuring along the world axes would swap length and width and give a front of 1.
  // Rear and left are signed offsets, hence negative.
  shell.transform().SetLocalScale({2, 1.2f, 4.6f});
  Lanix_CarController& car = go.AddComponent<Lanix_CarController>();
  car.CalculateBounds();
  EXPECT_NEAR(car.bounds.front, 2.3f, 1e-4f);
  EXPECT_NEAR(car.bounds.rear, -2.3f, 1e-4f);
  EXPECT_NEAR(car.bounds.right, 1, 1e-4f);
  EXPECT_NEAR(car.bounds.left, -1, 1e-4f);
  EXPECT_NEAR(car.bounds.up, 0.6f, 1e-4f);
  EXPECT_NEAR(go.transform().forward().x, 1, 1e-4f);  // rotation restored
}

}  // namespace
