// The traffic spawner's pool, its placement ring around the camera, the take-back of far
// cars, no-spawn zones; the traffic light's cycle and its stop line; the test scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "aircraft_traffic/traffic/lanix.h"
#include "aircraft_traffic/traffic/lanix_car_controller.h"
#include "aircraft_traffic/traffic/lanix_dont_spawn_around.h"
#include "aircraft_traffic/traffic/lanix_lane.h"
#include "aircraft_traffic/traffic/lanix_scene_manager.h"
#include "aircraft_traffic/traffic/lanix_traffic_light.h"
#include "aircraft_traffic/traffic/lanix_traffic_spawner.h"
#include "aircraft_traffic/traffic/lanix_waypoint.h"
#include "content/traffic/traffic_content.h"
#include "engine/core/layers.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "tests/support/engine_test.h"

namespace {

using eng::Vec3;
using State = Lanix_TrafficLight::LightState;

// Returns evenly spaced points with both ends included. The spacing is a wish: the distance is
// divided into the nearest whole number of steps, so 12 m at 5 gives two steps of 6 m, and 160 to
// 290 at 5 gives 26 steps and 27 points. At least one step is made, so equal ends do not divide by
// zero. The spacing itself must not be zero.
std::vector<Vec3> Line(const Vec3& from, const Vec3& to, float spacing) {
  const int n = std::max(1, static_cast<int>(std::round(eng::Distance(from, to) / spacing)));
  std::vector<Vec3> out;
  for (int i = 0; i <= n; ++i) out.push_back(from + (to - from) * (static_cast<float>(i) / n));
  return out;
}

// A car is in use while its own object is switched on. That flag is what the spawner turns on and
// off; the state of the container above it is not considered.
bool On(const Lanix_CarController* car) { return car->gameObject().activeSelf(); }

// Fixture for the spawner: it provides a car that does not move, a tagged camera and a spawner
// standing at the origin. With these, distances from the ring's centre can be read straight from a
// car's position.
class TrafficSpawnerTest : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    content::DefineTrafficLayers();
  }

  // A car without a body: it stays exactly where the spawner puts it.
  static Lanix_CarController& StillCarTemplate(VehicleType type = VehicleType::Sedan) {
    // Templates do not count as scene objects: a later search for car controllers, inactive ones
    // included, finds only the pool's cars.
    eng::GameObject& tpl = eng::GameObject::CreateTemplate("StillCar");
    return tpl.AddComponentWith<Lanix_CarController>([type](Lanix_CarController& c) {
      // Without an offset the car stands exactly on its waypoint, which the placement test checks
      // to within a millimetre.
      c.spawnPositionOffset = Vec3(0);
      c.vehicleType = type;
      c.useRaycasts = false;
    });
  }
  static eng::Camera& MakeCamera(const Vec3& position, const Vec3& forward = eng::vec3::forward) {
    eng::GameObject& go = eng::GameObject::Create("Camera");
    // The tag is what makes this the scene's main camera, which the spawner looks up when it has
    // none of its own.
    go.SetTag("MainCamera");
    go.transform().SetPosition(position);
    go.transform().SetForward(forward);
    return go.AddComponent<eng::Camera>();
  }
  // A spawner at the origin (following nothing) with one pool entry.
  static Lanix_TrafficSpawner& MakeSpawner(Lanix_CarController& tpl, int amount,
                                          void (*configure)(Lanix_TrafficSpawner&) = nullptr) {
    eng::GameObject& go = eng::GameObject::Create("Spawner");
    // The pool is built while the component is being added, so its entries must be set in this
    // function; set afterwards they would come too late.
    return go.AddComponentWith<Lanix_TrafficSpawner>([&](Lanix_TrafficSpawner& s) {
      s.trafficVehicles.push_back({&tpl, amount});
      s.followType = Lanix_TrafficSpawner::FollowType::Off;
      // This runs last so that a test can override the entries and the follow type set above.
      if (configure) configure(s);
    });
  }
  // The pool's order is kept, so two results can be compared to show that the same objects are in
  // the same places.
  static std::vector<Lanix_CarController*> Pool(const Lanix_TrafficSpawner& s) {
    std::vector<Lanix_CarController*> out;
    for (const auto& c : s.spawnedTrafficVehicles) out.push_back(c.get());
    return out;
  }
  static int ActiveCount(const Lanix_TrafficSpawner& s) {
    int n = 0;
    for (const auto& c : s.spawnedTrafficVehicles) n += On(c.get()) ? 1 : 0;
    return n;
  }
};

// --- the pool ---

TEST_F(TrafficSpawnerTest, PoolIsMadeOnceOffUnderTheContainerAndReusedWithoutGrowing) {
  // All these waypoints lie between 150 and 300 m from the origin, inside the spawner's default
  // ring.
  Lanix::CreateNewLaneWithWaypoints(Line({0, 0, 160}, {0, 0, 290}, 5), 1.5f, 50);
  Lanix_CarController& sedan = StillCarTemplate();
  Lanix_CarController& van = StillCarTemplate(VehicleType::Van);
  eng::GameObject& go = eng::GameObject::Create("Spawner");
  Lanix_TrafficSpawner& s = go.AddComponentWith<Lanix_TrafficSpawner>([&](Lanix_TrafficSpawner& sp) {
    // Amounts are per entry: 3 sedans and 2 vans make five cars, and the four asked for without a
    // template are skipped.
    sp.trafficVehicles = {{&sedan, 3}, {nullptr, 4}, {&van, 2}};
    sp.followType = Lanix_TrafficSpawner::FollowType::Off;
    // The limit is below the pool size, so two cars stay spare and the choice between them can
    // vary.
    sp.maximumActiveVehicles = 3;
    sp.isNight = true;
  });

  // Read before any frame has run: the cars exist, switched off, as soon as the spawner has been
  // added.
  const std::vector<Lanix_CarController*> pool = Pool(s);
  ASSERT_EQ(pool.size(), 5u);  // the entry without a template makes nothing
  ASSERT_TRUE(s.container);
  EXPECT_EQ(s.container->name(), "Lanix_TrafficVehiclesContainer");
  int vans = 0;
  for (Lanix_CarController* car : pool) {
    EXPECT_FALSE(On(car));
    EXPECT_TRUE(car->isNight);
    EXPECT_EQ(car->transform().parent(), &s.container->transform());
    vans += car->vehicleType == VehicleType::Van ? 1 : 0;
  }
  EXPECT_EQ(vans, 2);

  // Cars come and go over many checks; the pool keeps the same five objects.
  std::map<const Lanix_CarController*, int> timesPlaced;
  std::map<const Lanix_CarController*, bool> was;
  // 300 frames of 0.1 s are 30 s, with a take-back each 2 s. That makes 15 rounds of up to three
  // cars; the test demands 14 full ones, 42 placements.
  for (int i = 0; i < 30 * 10; ++i) {
    Frame(0.1f);
    for (Lanix_CarController* car : pool) {
      // A placement is a change from off to on between two frames. A car not yet in the map reads
      // as off, so its first appearance counts.
      if (On(car) && !was[car]) ++timesPlaced[car];
      was[car] = On(car);
    }
    if (i % 20 == 19)  // take everything back now and then
      for (Lanix_CarController* car : pool) s.DeactivateVehicle(car);
  }
  // Same pointers in the same order: nothing was destroyed, added or replaced.
  EXPECT_EQ(Pool(s), pool);
  EXPECT_EQ(eng::FindObjectsOfType<Lanix_CarController>(true).size(), 5u);
  int placements = 0;
  for (auto& [car, n] : timesPlaced) placements += n;
  EXPECT_GE(placements, 3 * 14);  // three cars after each take-back (the last may be cut short)
  // The map holds only cars that were placed at least once, so a spare that was never chosen does
  // not fail this check.
  for (auto& [car, n] : timesPlaced) EXPECT_GE(n, 2) << "a placed car comes back after a take-back";

  s.isNight = false;
  // Changing the spawner's flag reaches the cars only through this call, which covers those that
  // are off as well.
  s.CheckIsNight();
  for (Lanix_CarController* car : pool) EXPECT_FALSE(car->isNight);
}

// --- placement ---

TEST_F(TrafficSpawnerTest, CarsAppearOnRingWaypointsApartFromEachOtherAndOutsideNoSpawnZones) {
  // One straight lane through the spawner, and a zone that covers part of the ring ahead.
  Lanix::CreateNewLaneWithWaypoints(Line({0, 0, -400}, {0, 0, 400}, 5), 1.5f, 50);
  eng::GameObject& zoneObject = eng::GameObject::Create("Zone");
  // With a radius of 40 the zone blocks z from 180 to 260. The rest of the ring ahead and all of
  // it behind stay available.
  zoneObject.transform().SetPosition({0, 0, 220});
  zoneObject.AddComponentWith<Lanix_DontSpawnAround>([](Lanix_DontSpawnAround& z) { z.radius = 40; });
  // By default the close radius is ignored just after enabling; with that switched off the ring
  // must hold from the first frame.
  Lanix_TrafficSpawner& s = MakeSpawner(StillCarTemplate(), 10, [](Lanix_TrafficSpawner& sp) {
    sp.ignoreCloseRadiusOnEnable = false;
  });

  std::vector<Lanix_CarController*> pool = Pool(s);
  std::map<const Lanix_CarController*, bool> was;
  int placements = 0, maxActive = 0;
  for (int i = 0; i < 20 * 20; ++i) {
    Frame(0.05f);
    ASSERT_EQ(s.closeRadius, 150);  // half the radius
    const int active = ActiveCount(s);
    maxActive = std::max(maxActive, active);
    // Six is the spawner's default limit and the pool has ten cars, so it is the limit and not the
    // pool that stops placement.
    ASSERT_LE(active, 6);
    for (Lanix_CarController* car : pool) {
      if (On(car) && !was[car]) {
        ++placements;
        const Vec3 p = car->transform().position();
        const float d = eng::Magnitude(p);
        // The lane has waypoints at exactly 150 and 300 m, and both bounds are strict, so neither
        // may be chosen.
        EXPECT_GT(d, 150);
        EXPECT_LT(d, 300);
        EXPECT_GE(eng::Distance(p, zoneObject.transform().position()), 40) << p.z;
        ASSERT_TRUE(car->currentWaypoint);
        // A placed car starts on its waypoint and has that same one as its next target, until it
        // moves on along the lane.
        EXPECT_EQ(car->nextWaypoint, car->currentWaypoint);
        EXPECT_LT(eng::Distance(p, car->currentWaypoint->transform().position()), 1e-3f);
        for (Lanix_CarController* other : pool) {
          if (other != car && On(other)) {
            // The 15 m gap is checked only for a car that has just appeared, against those that
            // are on at that moment.
            EXPECT_GE(eng::Distance(p, other->transform().position()), 15);
          }
        }
      }
      was[car] = On(car);
    }
    // Without this the six places would stay taken, since these cars do not move, and only the
    // first placements would be tested. Taking the even indices leaves the others standing, so the
    // gap still has cars to be measured against.
    if (i % 40 == 39)  // every two seconds take half of them back, so placing goes on
      for (size_t k = 0; k < pool.size(); k += 2) s.DeactivateVehicle(pool[k]);
  }
  // The limit is also reached, so the upper bound above was not met merely by placing too few.
  EXPECT_EQ(maxActive, 6);
  EXPECT_GT(placements, 20);
}

TEST_F(TrafficSpawnerTest, RightAfterEnablingCarsMayAppearCloseByThenTheRingHoldsAgain) {
  // Waypoints only within 100 m: outside the ring, inside the disc.
  Lanix::CreateNewLaneWithWaypoints(Line({0, 0, -100}, {0, 0, 100}, 5), 1.5f, 50);
  // With a close radius of 0 each of these waypoints qualifies; at 150 none does. Whether cars
  // appear thus shows which radius is in force.
  Lanix_TrafficSpawner& s = MakeSpawner(StillCarTemplate(), 4);
  EXPECT_FLOAT_EQ(s.closeRadius, 0);
  Frames(3, 0.02f);  // the first check, at 0.04 s
  EXPECT_GT(ActiveCount(s), 0);
  // The automatic calculation has to be off while the radius is ignored, because it would set half
  // of 300 again and undo the 0.
  EXPECT_FALSE(s.autoCalculateCloseRadius);

  // Together with the three frames before, this passes the first second, after which the flag and
  // the radius come back.
  Seconds(1.1, 0.02f);
  EXPECT_TRUE(s.autoCalculateCloseRadius);
  EXPECT_FLOAT_EQ(s.closeRadius, 150);
  // Cars close to the centre are within the outer radius and are not taken back on their own, so
  // they are removed by hand. Any car seen afterwards would be a new placement.
  for (Lanix_CarController* car : Pool(s)) s.DeactivateVehicle(car);
  Seconds(3, 0.02f);
  EXPECT_EQ(ActiveCount(s), 0) << "no waypoint in the ring: nothing is placed";
  EXPECT_TRUE(s.waypointsInRadius.empty());

  // Switched off and on again: the close radius is ignored for a moment once more.
  s.gameObject().SetActive(false);
  s.gameObject().SetActive(true);
  Seconds(1.0, 0.02f);
  EXPECT_GT(ActiveCount(s), 0);
}

TEST_F(TrafficSpawnerTest, SwitchedOffWhileIgnoringTheCloseRadiusItGetsItsRingBack) {
  Lanix_TrafficSpawner& s = MakeSpawner(StillCarTemplate(), 1, [](Lanix_TrafficSpawner& sp) {
    // A hand-set radius with the calculation off differs from the defaults, so restoring the true
    // values can be told from falling back to half the radius.
    sp.autoCalculateCloseRadius = false;
    sp.closeRadius = 120;
  });
  Seconds(0.5, 0.02f);
  EXPECT_FLOAT_EQ(s.closeRadius, 0);
  s.gameObject().SetActive(false);  // stops the routine that would restore it
  EXPECT_FLOAT_EQ(s.closeRadius, 120);
  EXPECT_FALSE(s.autoCalculateCloseRadius);
  Seconds(2, 0.02f);
  s.gameObject().SetActive(true);
  // No frame runs between these switches. Switching off must restore 120 before switching on saves
  // the value again; otherwise the temporary 0 would be saved as the real radius.
  s.gameObject().SetActive(false);
  s.gameObject().SetActive(true);  // twice in a row: what is restored is still the real value
  Seconds(1.5, 0.02f);
  EXPECT_FLOAT_EQ(s.closeRadius, 120);
  EXPECT_FALSE(s.autoCalculateCloseRadius);
}

TEST_F(TrafficSpawnerTest, ADisabledSpawnerPlacesNothing) {
  Lanix::CreateNewLaneWithWaypoints(Line({0, 0, 160}, {0, 0, 290}, 5), 1.5f, 50);
  Lanix_TrafficSpawner& s = MakeSpawner(StillCarTemplate(), 3);
  s.SetEnabled(false);
  // The waypoints are in the ring and cars are waiting, so only the disabled component explains
  // three seconds without a placement.
  Seconds(3, 0.05f);
  EXPECT_EQ(ActiveCount(s), 0);
  s.SetEnabled(true);
  Seconds(1.1, 0.05f);
  EXPECT_GT(ActiveCount(s), 0);
}

TEST_F(TrafficSpawnerTest, WhetherAPlacedCarMayStart) {
  Lanix_Lane& open = Lanix::CreateNewLaneWithWaypoints(Line({0, 0, 100}, {0, 0, 200}, 10), 1.5f, 50);
  Lanix_Lane& noSedans = Lanix::CreateNewLaneWithWaypoints(Line({50, 0, 100}, {50, 0, 200}, 10), 1.5f, 50);
  noSedans.supportedSedan = false;
  eng::GameObject& zone = eng::GameObject::Create("Zone");
  zone.transform().SetPosition({-100, 0, 150});
  zone.AddComponentWith<Lanix_DontSpawnAround>([](Lanix_DontSpawnAround& z) { z.radius = 25; });
  eng::Camera& cam = MakeCamera({0, 0, 0});
  Lanix_TrafficSpawner& s = MakeSpawner(StillCarTemplate(), 2, [](Lanix_TrafficSpawner& sp) {
    sp.checkTrafficPerSecond = 1000;  // only the checks the test asks for
  });
  // The test for being behind the camera needs one; it is given here directly, as this spawner
  // does not follow any.
  s.mainCamera = &cam;
  Lanix_CarController& active = *Pool(s)[0];
  Lanix_CarController& car = *Pool(s)[1];
  active.transform().SetPosition({0, 0, 150});
  // Only cars that are on count for the gap, so this one is activated, after it has been put in
  // place.
  s.ActivateVehicle(&active, true);
  ASSERT_TRUE(On(&active));

  struct Case {
    const char* what;
    Vec3 at;
    Lanix_Lane* lane;
    bool behindSwitch;
    bool zoneOn;
    bool accepted;
  };
  // The candidate needs 15 m to the active car at z = 150: 164 is too near, 166 is not. The zone
  // is centred at (-100, 0, 150) with radius 25: (-110, 0, 140) is about 14.1 m away and inside, z
  // = 176 is 26 m away and outside. The two rows at x = 50 share one position and differ only in
  // the lane.
  const Case cases[] = {
      {"14 m from an active car", {0, 0, 164}, &open, false, true, false},
      {"16 m from an active car", {0, 0, 166}, &open, false, true, true},
      {"on a lane without sedans", {50, 0, 150}, &noSedans, false, true, false},
      {"without a lane", {50, 0, 150}, nullptr, false, true, true},
      {"inside a no-spawn zone", {-110, 0, 140}, &open, false, true, false},
      {"inside a switched-off zone", {-110, 0, 140}, &open, false, false, true},
      {"just outside a zone", {-100, 0, 176}, &open, false, true, true},
      {"behind the camera, switch on", {0, 0, -150}, &open, true, true, false},
      {"behind the camera, switch off", {0, 0, -150}, &open, false, true, true},
      {"in front of the camera, switch on", {30, 0, 150}, &open, true, true, true},
  };
  for (const Case& c : cases) {
    zone.SetActive(c.zoneOn);
    s.dontSpawnBehindCamera = c.behindSwitch;
    car.transform().SetPosition(c.at);
    // The waypoint only tells which lane the car would use. The distances are taken from the car's
    // own position, so the two need not match here.
    car.currentWaypoint = c.lane ? c.lane->waypoints[0].get() : nullptr;
    EXPECT_EQ(s.CheckTraffic(&car), c.accepted) << c.what;
  }
}

// --- taking cars back ---

TEST_F(TrafficSpawnerTest, CarsLeftFarBehindAreSwitchedOffWithinAFrameAndPlacedAroundTheCameraAgain) {
  // Two stretches of road 2 km apart; the camera moves from one to the other.
  Lanix::CreateNewLaneWithWaypoints(Line({0, 0, -300}, {0, 0, 300}, 5), 1.5f, 50);
  // The ring around either camera position finds waypoints on its own stretch, while cars on the
  // other one are far beyond the 300 m radius.
  Lanix::CreateNewLaneWithWaypoints(Line({0, 0, 1700}, {0, 0, 2300}, 5), 1.5f, 50);
  eng::Camera& cam = MakeCamera({0, 10, 0});
  Lanix_TrafficSpawner& s = MakeSpawner(StillCarTemplate(), 3, [](Lanix_TrafficSpawner& sp) {
    sp.followType = Lanix_TrafficSpawner::FollowType::FollowCamera;
  });
  s.mainCamera = &cam;
  // The moment matters: with no periodic check due in the next two frames, the cars switched off
  // below must have been caught by the per-frame distance test.
  Seconds(2.5, 0.05f);  // half-way between two checks
  ASSERT_EQ(ActiveCount(s), 3);
  EXPECT_EQ(s.transform().position(), Vec3(0, 10, 0));

  cam.transform().SetPosition({0, 10, 2000});
  Frame(0.05f);  // the spawner follows late in the frame...
  EXPECT_EQ(s.transform().position(), Vec3(0, 10, 2000));
  Frame(0.05f);  // ...and the next frame takes the far cars back
  EXPECT_EQ(ActiveCount(s), 0);
  // Long enough to include one periodic check, which fills the three places again from the second
  // stretch.
  Seconds(1.1, 0.05f);
  EXPECT_EQ(ActiveCount(s), 3);
  for (Lanix_CarController* car : Pool(s)) EXPECT_LT(eng::Distance(car->transform().position(), {0, 10, 2000}), 300);
}

TEST_F(TrafficSpawnerTest, CarsBehindTheCameraAreSwitchedOffOnlyWhenFarEnough) {
  eng::Camera& cam = MakeCamera({0, 0, 0});
  Lanix::CreateNewLaneWithWaypoints({{400, 0, 0}}, 1.5f, 50);  // a ring to check, far from the cars
  Lanix_TrafficSpawner& s = MakeSpawner(StillCarTemplate(), 1, [](Lanix_TrafficSpawner& sp) {
    sp.checkTrafficPerSecond = 1000;
    // A radius of 500 keeps cars 60 m away from being taken back for distance, so only the rule
    // about the camera can switch them off.
    sp.radius = 500;
    sp.maximumActiveVehicles = 1;  // the pool's one car is active: nothing is placed
  });
  s.mainCamera = &cam;
  Frame(0.05f);
  Lanix_CarController& car = *Pool(s)[0];
  struct Case {
    Vec3 at;
    bool switchOn;
    bool staysOn;
  };
  // The camera looks along +z. With the switch on, 60 m behind is far enough to be taken back and
  // 40 m is not; 60 m ahead, or behind with the switch off, the car stays.
  const Case cases[] = {
      {{0, 0, -60}, true, false}, {{0, 0, -40}, true, true}, {{0, 0, 60}, true, true}, {{0, 0, -60}, false, true}};
  for (const Case& c : cases) {
    s.disableVehiclesBehindCamera = c.switchOn;
    car.transform().SetPosition(c.at);
    // The same car serves all rows and the first one leaves it off, so it is activated anew, after
    // it has been moved.
    s.ActivateVehicle(&car, true);
    s.Check();
    EXPECT_EQ(On(&car), c.staysOn) << c.at.z << (c.switchOn ? " switch on" : " switch off");
  }
}

TEST_F(TrafficSpawnerTest, FollowingTheCamera) {
  eng::Camera& cam = MakeCamera({5, 20, -7}, eng::Normalized(Vec3(1, 0, 1)));
  // No cars are needed here: the pool entry asks for zero and only the spawner's own transform is
  // watched.
  Lanix_TrafficSpawner& s = MakeSpawner(StillCarTemplate(), 0);
  s.mainCamera = &cam;
  s.followType = Lanix_TrafficSpawner::FollowType::ParentCamera;
  Frame();
  EXPECT_EQ(s.transform().parent(), &cam.transform());
  // As a child with no offset the spawner moves with the camera without being updated.
  EXPECT_EQ(s.transform().localPosition(), Vec3(0));

  s.followType = Lanix_TrafficSpawner::FollowType::FollowCamera;
  Frame();
  // A change of mode must undo the parenting of the previous one; position and direction are then
  // copied from the camera.
  EXPECT_EQ(s.transform().parent(), nullptr);
  EXPECT_LT(eng::Distance(s.transform().position(), {5, 20, -7}), 1e-4f);
  EXPECT_GT(glm::dot(s.transform().forward(), cam.transform().forward()), 0.9999f);

  s.followType = Lanix_TrafficSpawner::FollowType::Off;
  cam.transform().SetPosition({100, 0, 100});
  Frame();
  // Switched off, the spawner keeps the place it had last, although the camera has moved away.
  EXPECT_LT(eng::Distance(s.transform().position(), {5, 20, -7}), 1e-4f);

  // With no camera given it takes the scene's main camera only when told to.
  s.mainCamera = nullptr;
  s.followType = Lanix_TrafficSpawner::FollowType::FollowCamera;
  Frame();
  // A camera tagged as the main one exists, but an empty reference stays empty until the runtime
  // lookup is allowed.
  EXPECT_FALSE(s.mainCamera);
  s.checkMainCameraRuntime = true;
  Frame();
  EXPECT_EQ(s.mainCamera.get(), &cam);
  EXPECT_LT(eng::Distance(s.transform().position(), {100, 0, 100}), 1e-4f);
}

// --- traffic lights ---

class TrafficLightTest : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    content::DefineTrafficLayers();
  }
  // Raw pointers to parts that the scene owns, so the rig may be copied freely but is of use only
  // while the scene lives. Both arrays are in the order red, yellow, green.
  struct Rig {
    Lanix_TrafficLight* light;
    eng::BoxCollider* line;
    eng::BoxCollider* ignore;
    eng::MeshRenderer* lamps[3];
    eng::Light* sources[3];
  };
  // Builds a complete light with its two boxes, lamps and sources. Without waitFor the light runs
  // on its own timer; with it, it depends on the other light.
  static Rig MakeLight(const Vec3& at, Lanix_TrafficLight* waitFor = nullptr) {
    Rig r{};
    eng::GameObject& go = eng::GameObject::Create("Light");
    go.transform().SetPosition(at);
    auto child = [&](const char* name, const Vec3& local) -> eng::GameObject& {
      eng::GameObject& c = eng::GameObject::Create(name);
      c.transform().SetParent(&go.transform(), false);
      c.transform().SetLocalPosition(local);
      return c;
    };
    r.line = &child("StopLine", {0, 1, 0}).AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& b) {
      b.size = {6, 2, 0.5f};
      b.isTrigger = true;
    });
    r.ignore = &child("Ignore", {10, 1, 0}).AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& b) {
      b.size = {6, 2, 0.5f};
      b.isTrigger = true;
    });
    for (int i = 0; i < 3; ++i) {
      eng::GameObject& lamp = child("Lamp", {4, 3.0f - i * 0.4f, 0});
      // Each lamp gets a material of its own, so that the emission colour of one does not show on
      // the others.
      r.lamps[i] = &lamp.AddComponentWith<eng::MeshRenderer>(
          [](eng::MeshRenderer& m) { m.SetSharedMaterial(&eng::Material::Create("Lamp")); });
      r.sources[i] = &lamp.AddComponent<eng::Light>();
    }
    // The light comes last: at its creation it puts its children and both boxes on their layers,
    // so these must already be attached and assigned.
    r.light = &go.AddComponentWith<Lanix_TrafficLight>([&](Lanix_TrafficLight& t) {
      t.triggerCollider = r.line;
      t.triggerIgnoreCollider = r.ignore;
      t.redLight = r.lamps[0];
      t.yellowLight = r.lamps[1];
      t.greenLight = r.lamps[2];
      t.redLightSource = r.sources[0];
      t.yellowLightSource = r.sources[1];
      t.greenLightSource = r.sources[2];
      t.waitForThisLight = waitFor;
    });
    return r;
  }
};

TEST_F(TrafficLightTest, CyclesRedGreenYellowAndHoldsItsStopLineForThirtyTwoOfFiftyTwoSeconds) {
  Rig r = MakeLight({0, 0, 0});
  // At creation the light and everything below it go on the traffic-light layer, the second
  // box on "Ignore Raycast".
  EXPECT_EQ(r.light->gameObject().layer(), content::kLayerTrafficLight);
  EXPECT_EQ(r.line->gameObject().layer(), content::kLayerTrafficLight);
  EXPECT_EQ(r.lamps[0]->gameObject().layer(), content::kLayerTrafficLight);
  EXPECT_EQ(r.ignore->gameObject().layer(), eng::Layers::NameToLayer("Ignore Raycast"));

  // In lamp order, which is not the order in time: green follows red, and yellow comes before the
  // next red.
  const eng::Color lit[3] = {{1, 0, 0, 1}, {1, 235 / 255.0f, 4 / 255.0f, 1}, {0, 1, 0, 1}};
  const State lampState[3] = {State::Red, State::Yellow, State::Green};
  constexpr float dt = 0.1f;
  float lineTime = 0;
  State previous = State::Red;
  std::vector<State> order{State::Red};
  // 1040 frames of 0.1 s are two cycles of 52 s. The five more let the return to red be recorded
  // even if it comes a frame late.
  for (int i = 1; i <= 1045; ++i) {  // two full cycles
    Frame(dt);
    const double t = i * dt;
    // The tiny addend keeps a time that rounding leaves just below the end of a cycle from being
    // counted in the old one.
    const double inCycle = std::fmod(t + 1e-6, 52.0);
    // Red lasts 30 s, green 20 and yellow 2. The stop line is on for red and yellow, 32 s in each
    // cycle.
    const State expected = inCycle < 30 ? State::Red : inCycle < 50 ? State::Green : State::Yellow;
    // The light adds up its own frame times, so a change may come a frame early or late. The state
    // is not checked within 0.15 s of one.
    if (std::fabs(inCycle - 30) > 0.15 && std::fabs(inCycle - 50) > 0.15 && inCycle > 0.15 && inCycle < 51.85) {
      ASSERT_EQ(r.light->lightState, expected) << t;
    }
    EXPECT_EQ(r.line->enabled(), r.light->lightState != State::Green) << t;
    // Only the two full cycles count, which gives 2 * 32 = 64 s; the extra frames would add to the
    // sum.
    if (i <= 1040) lineTime += r.line->enabled() ? dt : 0;
    if (r.light->lightState != previous) order.push_back(r.light->lightState);
    // The lamps show the state the light had at the start of this frame.
    for (int k = 0; k < 3; ++k) {
      // The lamps run one frame behind the state, so they are compared with the previous one. That
      // is why it is updated only after this loop.
      const bool on = lampState[k] == previous;
      const eng::Color c = r.lamps[k]->material()->GetColor("_EmissionColor");
      EXPECT_EQ(c, on ? lit[k] : eng::Color(0, 0, 0, 0)) << t << " lamp " << k;
      EXPECT_FLOAT_EQ(r.sources[k]->intensity, on ? 1 : 0);
    }
    previous = r.light->lightState;
  }
  EXPECT_NEAR(lineTime, 64, 0.25f);
  const std::vector<State> cycle{State::Red, State::Green, State::Yellow, State::Red, State::Green, State::Yellow,
                                 State::Red};
  EXPECT_EQ(order, cycle);
}

// The other light's red gives this one green and its green gives red. While the other is yellow
// neither rule applies and this light's own timer decides.
TEST_F(TrafficLightTest, ALightThatWaitsForAnotherIsGreenExactlyWhileTheOtherIsRed) {
  Rig a = MakeLight({0, 0, 0});
  Rig b = MakeLight({20, 0, 20}, a.light);
  bool sawYellow = false;
  for (int i = 0; i < 1100; ++i) {
    Frame(0.1f);
    ASSERT_EQ(b.light->lightState == State::Green, a.light->lightState == State::Red) << i;
    if (a.light->lightState == State::Green) {
      ASSERT_EQ(b.light->lightState, State::Red) << i;
    }
    if (a.light->lightState == State::Yellow) {
      // Both lights were created together, so their timers are in step and the second is yellow in
      // the same two seconds. 110 s of running include two such phases.
      sawYellow = true;
      // Its own timer runs on meanwhile (at 50..52 s of its cycle it is yellow too).
      ASSERT_EQ(b.light->lightState, State::Yellow) << i;
    }
    EXPECT_EQ(b.line->enabled(), b.light->lightState != State::Green);
  }
  // Without this the yellow case could go untested unnoticed if that state never came up.
  EXPECT_TRUE(sawYellow);
}

TEST_F(TrafficLightTest, ItsStopLineHoldsATrafficCarOnRedAndLetsItGoOnGreen) {
  constexpr float kStep = 0.02f;
  content::BuildTrafficTestGround(400);
  Lanix::CreateNewLaneWithWaypoints(Line({0, 0, 0}, {0, 0, 300}, 20), 1.5f, 50);
  Rig r = MakeLight({0, 0, 60});  // its stop line lies on the default layer until the light starts
  eng::GameObject& tpl = content::BuildTrafficCarTemplate();
  Lanix_CarController& car =
      *eng::Instantiate(tpl, Vec3{0, 0, 0}, eng::QuatIdentity()).GetComponent<Lanix_CarController>();
  // Still red, which lasts until 30 s, and long enough for the car to have reached the line and
  // stopped.
  Seconds(25, kStep);
  EXPECT_EQ(r.light->lightState, State::Red);
  EXPECT_TRUE(car.stoppedForReason);
  EXPECT_LT(car.currentSpeed, 1);
  // The car's position plus 2.2 must stay short of the line at 60, so it has to stop before z =
  // 57.8. The next check, z above 30, shows that it did drive up to the light.
  EXPECT_LT(car.transform().position().z + 2.2f, 60);
  EXPECT_GT(car.transform().position().z, 30);
  EXPECT_FLOAT_EQ(car.stoppedTime, 0) << "a red light is no reason to overtake";
  // This brings the time to 38 s, about 8 s into green, in which the car must start again and get
  // beyond z = 80.
  Seconds(13, kStep);  // green from 30 s
  EXPECT_EQ(r.light->lightState, State::Green);
  EXPECT_GT(car.transform().position().z, 80);
}

// --- the test scene ---

TEST_F(TrafficSpawnerTest, TestSceneKeepsASmallPoolOnTheLoopAwayFromTheNoSpawnZone) {
  content::RegisterTrafficContent();
  eng::SceneManager::LoadSceneNow("TrafficTest");
  Lanix_TrafficSpawner* s = Lanix_SceneManager::Instance()->spawner.get();
  Frame(0.02f);
  // Read again after the frame: a spawner registers with the manager when it starts, so it need
  // not be there right after loading.
  s = Lanix_SceneManager::Instance()->spawner.get();
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->spawnedTrafficVehicles.size(), static_cast<size_t>(content::kTrafficTestPoolSize));
  ASSERT_NE(eng::FindObjectOfType<Lanix_TrafficLight>(), nullptr);
  ASSERT_NE(eng::FindObjectOfType<Lanix_DontSpawnAround>(), nullptr);
  std::map<const Lanix_CarController*, bool> was;
  int placements = 0;
  // 1000 steps of 0.02 s, that is 20 s of traffic.
  for (int i = 0; i < 20 * 50; ++i) {
    Frame(0.02f);
    ASSERT_LE(ActiveCount(*s), content::kTrafficTestMaxActive);
    for (const auto& ref : s->spawnedTrafficVehicles) {
      const Lanix_CarController* car = ref.get();
      // The zone is checked only in the frame in which a car appears. It forbids placing cars
      // there, not driving through later.
      if (On(car) && !was[car]) {
        ++placements;
        const Vec3 p = car->transform().position();
        // The height is set to zero so that the distance is measured on the ground, whatever
        // height the car is placed at.
        EXPECT_GE(eng::Distance(Vec3(p.x, 0, p.z), content::kTrafficTestNoSpawnCentre),
                  content::kTrafficTestNoSpawnRadius);
      }
      was[car] = On(car);
    }
  }
  EXPECT_GT(placements, 0);
  float fastest = 0;
  for (const auto& car : s->spawnedTrafficVehicles)
    if (On(car.get())) fastest = std::max(fastest, car->currentSpeed);
  // One moving car is enough: others may be waiting at the light or have just been placed.
  EXPECT_GT(fastest, 5) << "the placed cars drive off";
  EXPECT_EQ(s->mainCamera.get(), eng::Camera::main());
  // The spawner stands where the camera does, so the ring lies around the viewer in this scene as
  // well.
  EXPECT_LT(eng::Distance(s->transform().position(), content::kTrafficTestCameraPosition), 1e-3f);
  // An error logged at any point in the run fails the test and shows its text, even if the traffic
  // itself looked right.
  for (const eng::LogLine& line : eng::Log::Captured()) EXPECT_NE(line.level, eng::LogLevel::Error) << line.text;
}

}  // namespace
