// Lanes, waypoints, the toolkit's geometry and the traffic registry.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "aircraft_traffic/traffic/lanix.h"
#include "aircraft_traffic/traffic/lanix_car_controller.h"
#include "aircraft_traffic/traffic/lanix_dont_spawn_around.h"
#include "aircraft_traffic/traffic/lanix_lane.h"
#include "aircraft_traffic/traffic/lanix_scene_manager.h"
#include "aircraft_traffic/traffic/lanix_settings.h"
#include "aircraft_traffic/traffic/lanix_traffic_spawner.h"
#include "aircraft_traffic/traffic/lanix_waypoint.h"
#include "engine/core/component.h"
#include "engine/core/layers.h"
#include "tests/support/engine_test.h"

namespace {

using eng::Vec3;

// Fixture for lanes and the registry. It adds no layers of its own, so a test that needs one
// defines it itself.
class TrafficLanesTest : public patrol::test::EngineTest {
 protected:
  // The checked at() throws on a bad index. A negative one is covered too, since the cast turns it
  // into a huge unsigned value.
  static Lanix_Waypoint& At(Lanix_Lane& lane, int i) { return *lane.waypoints.at(static_cast<size_t>(i)); }
  // Objects already marked for destruction can still be in the scene's list, so they are left out
  // of the count.
  static int CountObjectsNamed(const std::string& name) {
    int n = 0;
    for (eng::GameObject* g : eng::AllSceneObjects())
      if (!g->destroyRequested() && g->name() == name) ++n;
    return n;
  }
};

TEST_F(TrafficLanesTest, NearestPointOnLineProjectsAndSurvivesAZeroDirection) {
  // The direction is normalised before use: the projection of (3, 1, 7) is 7 along z. With the raw
  // length of 5 used twice the result would be z = 175.
  EXPECT_EQ(Lanix::NearestPointOnLine({0, 0, 0}, {0, 0, 5}, {3, 1, 7}), Vec3(0, 0, 7));
  // The line runs on behind its start: the point lies 5 m back along x, so the result is 1 - 5 =
  // -4 and not the start itself.
  EXPECT_EQ(Lanix::NearestPointOnLine({1, 0, 0}, {2, 0, 0}, {-4, 2, 0}), Vec3(-4, 0, 0));
  // A zero direction has no length to divide by; the start point comes back instead of NaN.
  EXPECT_EQ(Lanix::NearestPointOnLine({1, 2, 3}, {0, 0, 0}, {9, 9, 9}), Vec3(1, 2, 3));
}

TEST_F(TrafficLanesTest, ClampVectorUsesTheBoxWhicheverWayRoundItsCornersAre) {
  struct Case {
    Vec3 target, a, b, expected;
  };
  // Each component is held between the smaller and the larger of its two corner values. In the
  // second row x goes from -1 to 0, y from 12 to 10, and z stays at 5.
  const std::vector<Case> cases = {
      {{5, 5, 5}, {0, 0, 0}, {10, 10, 10}, {5, 5, 5}},
      {{-1, 12, 5}, {0, 0, 0}, {10, 10, 10}, {0, 10, 5}},
      {{-1, 12, 5}, {10, 10, 10}, {0, 0, 0}, {0, 10, 5}},     // swapped corners
      {{-1, 12, 20}, {0, 10, 0}, {10, 0, 10}, {0, 10, 10}},   // mixed per component
      {{3, 3, 3}, {2, 2, 2}, {2, 2, 2}, {2, 2, 2}},           // a point box
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Lanix::ClampVector(c.target, c.a, c.b), c.expected);
    // Exchanging the corners must change nothing, so each row is tested in both orders.
    EXPECT_EQ(Lanix::ClampVector(c.target, c.b, c.a), c.expected);
  }
}

TEST_F(TrafficLanesTest, EqualVehicleTypeReadsTheLaneFlagAndRefusesUnknownTypes) {
  Lanix_Lane& lane = eng::GameObject::Create("L").AddComponent<Lanix_Lane>();
  // Types 0 to 8 are accepted by a new lane, while 9 and -1 are refused below. Adding a vehicle
  // type means moving both this loop's end and the refused value.
  for (int t = 0; t <= 8; ++t) EXPECT_TRUE(Lanix::EqualVehicleType(static_cast<VehicleType>(t), lane)) << t;
  lane.supportedBus = false;
  lane.supportedPolice = false;
  EXPECT_FALSE(Lanix::EqualVehicleType(VehicleType::Bus, lane));
  EXPECT_FALSE(Lanix::EqualVehicleType(VehicleType::Police, lane));
  // The flags are independent: switching off buses and police leaves taxis allowed.
  EXPECT_TRUE(Lanix::EqualVehicleType(VehicleType::Taxi, lane));
  EXPECT_FALSE(Lanix::EqualVehicleType(static_cast<VehicleType>(9), lane));
  EXPECT_FALSE(Lanix::EqualVehicleType(static_cast<VehicleType>(-1), lane));
}

TEST_F(TrafficLanesTest, UpdateLaneOrdersNamesFlagsAndFacesWaypointsAlongTheLane) {
  // The numbers after the points are the waypoint radius and the target speed, given to each
  // waypoint of the lane.
  Lanix_Lane& lane = Lanix::CreateNewLaneWithWaypoints({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}}, 2, 60);
  ASSERT_EQ(lane.waypoints.size(), 3u);
  EXPECT_EQ(lane.gameObject().name(), "Lane_0");
  EXPECT_EQ(lane.transform().parent()->gameObject().name(), "Lanix_Lanes");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(At(lane, i).index, i);
    EXPECT_EQ(At(lane, i).gameObject().name(), "Waypoint" + std::to_string(i));
    EXPECT_EQ(At(lane, i).connectedLane.get(), &lane);
    EXPECT_FLOAT_EQ(At(lane, i).radius, 2);
  }
  EXPECT_TRUE(At(lane, 0).firstWaypoint);
  EXPECT_FALSE(At(lane, 0).lastWaypoint);
  EXPECT_FALSE(At(lane, 1).firstWaypoint || At(lane, 1).lastWaypoint);
  EXPECT_TRUE(At(lane, 2).lastWaypoint);
  EXPECT_EQ(At(lane, 0).nextWaypoint.get(), &At(lane, 1));
  EXPECT_EQ(At(lane, 2).previousWaypoint.get(), &At(lane, 1));
  // An open lane ends in an empty link; only closing the circuit fills it.
  EXPECT_EQ(At(lane, 2).nextWaypoint.get(), nullptr);
  // Each waypoint faces the way cars arrive: the first toward its successor, the others away
  // from their predecessor.
  EXPECT_NEAR(glm::dot(At(lane, 0).transform().forward(), Vec3(0, 0, 1)), 1, 1e-5f);
  // Waypoint 1 keeps the +z of the leg that leads to it, although its next leg turns to +x. That
  // difference is what the turn angle measures.
  EXPECT_NEAR(glm::dot(At(lane, 1).transform().forward(), Vec3(0, 0, 1)), 1, 1e-5f);
  EXPECT_NEAR(glm::dot(At(lane, 2).transform().forward(), Vec3(1, 0, 0)), 1, 1e-5f);
  EXPECT_EQ(At(lane, 2).waypointPosition, Vec3(10, 0, 10));
}

TEST_F(TrafficLanesTest, FirstWaypointFacesItsSuccessorOnTheFirstUpdate) {
  // Waypoints made by hand, not by the lane tools: the lane has never been updated.
  eng::GameObject& laneGo = eng::GameObject::Create("lane");
  Lanix_Lane& lane = laneGo.AddComponent<Lanix_Lane>();
  std::vector<Lanix_Waypoint*> w;
  for (Vec3 p : {Vec3(0, 0, 0), Vec3(10, 0, 0)}) {
    eng::GameObject& g = eng::GameObject::Create("w");
    // Parenting is the only tie this test makes between the waypoints and the lane, so UpdateLane
    // has to find them through it.
    g.transform().SetParent(&laneGo.transform(), false);
    g.transform().SetPosition(p);
    w.push_back(&g.AddComponent<Lanix_Waypoint>());
  }
  w[0]->nextWaypoint = w[1];
  w[1]->previousWaypoint = w[0];
  // Within one update the waypoint must be turned before its angle is measured. Unturned it would
  // face +z with its successor at +x, which gives 90 degrees and half the speed, 40, instead of 0
  // and 80.
  lane.UpdateLane();
  EXPECT_NEAR(w[0]->angleToNextWaypoint, 0, 1e-3f);
  EXPECT_NEAR(w[0]->desiredSpeedForNextWaypoint, 80, 1e-3f);
}

TEST_F(TrafficLanesTest, SingleWaypointLaneHasItFirstAndNotLast) {
  Lanix_Lane& lane = Lanix::CreateNewLaneWithWaypoints({{5, 0, 5}}, 1.5f, 80);
  ASSERT_EQ(lane.waypoints.size(), 1u);
  EXPECT_TRUE(At(lane, 0).firstWaypoint);
  // The first flag takes precedence when one waypoint is both ends, so a search for the last
  // waypoint finds none on such a lane.
  EXPECT_FALSE(At(lane, 0).lastWaypoint);
}

TEST_F(TrafficLanesTest, DesiredSpeedsFollowTheTurnAtEachWaypoint) {
  // Straight on, a right angle, and a hairpin straight back.
  Lanix_Lane& lane = Lanix::CreateNewLaneWithWaypoints({{0, 0, 0}, {0, 0, 20}, {0, 0, 40}, {20, 0, 40}}, 1.5f, 60);
  Lanix_Waypoint& start = At(lane, 0);
  Lanix_Waypoint& straight = At(lane, 1);
  Lanix_Waypoint& corner = At(lane, 2);
  Lanix_Waypoint& end = At(lane, 3);
  // The speeds checked here fit target * (1 - angle / 180): 60 at 0 degrees, 30 at 90 and 0 at
  // 180.
  EXPECT_NEAR(start.desiredSpeedForNextWaypoint, 60, 1e-3f);
  EXPECT_NEAR(straight.angleToNextWaypoint, 0, 1e-3f);
  EXPECT_NEAR(straight.desiredSpeedForNextWaypoint, 60, 1e-3f);
  EXPECT_NEAR(straight.distanceToNextWaypoint, 20, 1e-4f);
  // The lane reaches the corner along +z and leaves it along +x, hence 90 degrees.
  EXPECT_NEAR(corner.angleToNextWaypoint, 90, 1e-3f);
  EXPECT_NEAR(corner.desiredSpeedForNextWaypoint, 30, 1e-3f);
  // No successor: distance and angle 0, the full target speed.
  EXPECT_FLOAT_EQ(end.distanceToNextWaypoint, 0);
  // With no successor there is no turn to slow down for, so the end keeps the full 60 and not 0.
  EXPECT_FLOAT_EQ(end.angleToNextWaypoint, 0);
  EXPECT_FLOAT_EQ(end.desiredSpeedForNextWaypoint, 60);

  // A link into another lane that lies straight behind: no speed into it.
  Lanix_Lane& other = Lanix::CreateNewLaneWithWaypoints({{0, 0, 10}, {0, 0, -10}}, 1.5f, 60);
  // Setting a link recomputes nothing, so UpdateWaypoint has to follow. The waypoint at z = 20
  // faces +z and the link leads to z = 10: 10 m away at 180 degrees.
  straight.interConnectionWaypoint = &At(other, 0);
  straight.UpdateWaypoint();
  EXPECT_NEAR(straight.angleToInterConnectionWaypoint, 180, 1e-3f);
  EXPECT_NEAR(straight.desiredSpeedForInterConnectionWaypoint, 0, 1e-3f);
  EXPECT_NEAR(straight.distanceToInterConnectionWaypoint, 10, 1e-4f);
  // A missing link gives the full target speed, so a speed of 0 means a reversal and not an absent
  // link.
  EXPECT_FLOAT_EQ(start.desiredSpeedForInterConnectionWaypoint, 60);  // no link
}

TEST_F(TrafficLanesTest, CircuitsCloseAndBreak) {
  Lanix_Lane& lane = Lanix::CreateNewLaneWithWaypoints({{0, 0, 0}, {0, 0, 20}, {20, 0, 20}, {20, 0, 0}}, 1.5f, 50);
  // Closing sets both directions, the last waypoint's next and the first one's previous, and
  // brings the angles and speeds up to date.
  Lanix::CloseCircuit(lane);
  EXPECT_EQ(At(lane, 3).nextWaypoint.get(), &At(lane, 0));
  EXPECT_EQ(At(lane, 0).previousWaypoint.get(), &At(lane, 3));
  // Closed, the first waypoint faces along the lane from the last: a right angle to its successor.
  EXPECT_NEAR(At(lane, 0).angleToNextWaypoint, 90, 1e-3f);
  // Waypoint 3 is reached along -z and left along -x, again 90 degrees, which halves 50 to 25.
  EXPECT_NEAR(At(lane, 3).desiredSpeedForNextWaypoint, 25, 1e-3f);
  // A waypoint added to a closed lane keeps the circuit closed through it.
  Lanix_Waypoint& added = Lanix::CreateNextWaypoint(lane, {10, 0, -5}, 1.5f, 50);
  // The new waypoint goes in after index 3, the old end, and takes over that one's link to the
  // start.
  EXPECT_EQ(At(lane, 3).nextWaypoint.get(), &added);
  EXPECT_EQ(added.nextWaypoint.get(), &At(lane, 0));
  Lanix::BreakCircuit(lane);
  // Breaking clears both halves of the closing link, and at the new end: the added waypoint, no
  // longer index 3.
  EXPECT_EQ(added.nextWaypoint.get(), nullptr);
  EXPECT_EQ(At(lane, 0).previousWaypoint.get(), nullptr);
  // The text is matched literally, including its double space and its spelling.
  EXPECT_TRUE(eng::Log::Contains("Breaked circuit of lane  Lane_0."));
}

TEST_F(TrafficLanesTest, AddWaypointsBetweenFillsLongLegsInOrder) {
  Lanix_Lane& lane = Lanix::CreateNewLaneWithWaypoints({{0, 0, 0}, {0, 0, 40}}, 1.5f, 50);
  // The 40 m leg is split at 20, then each 20 m half at 10 and 30. A gap of exactly 10 is not
  // split again, so three waypoints are added to the two.
  Lanix::AddWaypointsBetween(At(lane, 0), At(lane, 1), 5);
  // Halved while more than 10 m apart: every 10 m.
  ASSERT_EQ(lane.waypoints.size(), 5u);
  // Index and position rise together, so new waypoints are inserted at their place in the lane and
  // not appended after its end.
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(At(lane, i).transform().position().z, 10.0f * i, 1e-4f) << i;
    if (i < 4) {
      EXPECT_EQ(At(lane, i).nextWaypoint.get(), &At(lane, i + 1));
    }
  }
  // The flag stays with the original end, which has moved from index 1 to index 4.
  EXPECT_TRUE(At(lane, 4).lastWaypoint);
}

// --- registry ---

TEST_F(TrafficLanesTest, RegistryIsCreatedOnceWhenAbsentAndFoundWhenPresent) {
  // The first call creates the registry with its object; the second must find that one, so the
  // count stays at one.
  Lanix_SceneManager* a = Lanix_SceneManager::Instance();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->gameObject().name(), "Lanix_SceneManager");
  EXPECT_EQ(Lanix_SceneManager::Instance(), a);
  EXPECT_EQ(CountObjectsNamed("Lanix_SceneManager"), 1);

  // A fresh engine forgets it; a registry placed in the scene is found, not duplicated.
  eng::Engine::Reset();
  // The reset has destroyed the earlier registry, so the pointer a is no longer used. This one is
  // placed before the next Instance() call, which would otherwise create its own.
  Lanix_SceneManager& placed = eng::GameObject::Create("TrafficRegistry").AddComponent<Lanix_SceneManager>();
  EXPECT_EQ(Lanix_SceneManager::Instance(), &placed);
  // The registry found keeps the name of the object it sits on, so no object with the default name
  // appears.
  EXPECT_EQ(CountObjectsNamed("Lanix_SceneManager"), 0);
}

TEST_F(TrafficLanesTest, RegistryCollectsTheNetworkAndUpdatesLanesWhenCreated) {
  Lanix_Lane& a = Lanix::CreateNewLaneWithWaypoints({{0, 0, 0}, {0, 0, 10}}, 1.5f, 50);
  Lanix_Lane& b = Lanix::CreateNewLaneWithWaypoints({{5, 0, 0}, {5, 0, 10}, {5, 0, 20}}, 1.5f, 50);
  // Writing targetSpeed does not recompute anything by itself; the desired speed stays at 50 until
  // the lane is updated.
  At(b, 0).targetSpeed = 20;  // changed after the lane was last updated
  EXPECT_FLOAT_EQ(At(b, 0).desiredSpeedForNextWaypoint, 50);
  // The zone's announcement brings the registry into being.
  Lanix_DontSpawnAround& zone = eng::GameObject::Create("zone").AddComponent<Lanix_DontSpawnAround>();
  Lanix_SceneManager& r = *Lanix_SceneManager::Instance();
  ASSERT_EQ(r.allLanes.size(), 2u);
  EXPECT_EQ(r.allLanes[0].get(), &a);
  EXPECT_EQ(r.allLanes[1].get(), &b);
  // Two waypoints from the first lane and three from the second.
  EXPECT_EQ(r.allWaypoints.size(), 5u);
  ASSERT_EQ(r.dontSpawnArounds.size(), 1u);
  EXPECT_EQ(r.dontSpawnArounds[0].get(), &zone);
  // On its creation the registry updated the lanes it collected, so the changed target speed has
  // now taken effect.
  EXPECT_FLOAT_EQ(At(b, 0).desiredSpeedForNextWaypoint, 20);
}

TEST_F(TrafficLanesTest, RegistryFollowsZonesAndCarsAsTheyAreEnabledAndDisabled) {
  Lanix_SceneManager& r = *Lanix_SceneManager::Instance();
  eng::GameObject& zoneGo = eng::GameObject::Create("zone");
  Lanix_DontSpawnAround& zone = zoneGo.AddComponent<Lanix_DontSpawnAround>();
  EXPECT_EQ(r.dontSpawnArounds.size(), 1u);
  const auto held = r.dontSpawnArounds;  // a reader's copy stays as it was
  // Disabling the component is enough to take the zone off the list; its object stays active.
  zone.SetEnabled(false);
  EXPECT_TRUE(r.dontSpawnArounds.empty());
  EXPECT_EQ(held.size(), 1u);
  zone.SetEnabled(true);
  // Enabling what is already enabled must not list the zone twice.
  zone.SetEnabled(true);
  EXPECT_EQ(r.dontSpawnArounds.size(), 1u);

  eng::GameObject& carGo = eng::GameObject::Create("car");
  Lanix_CarController& car = carGo.AddComponent<Lanix_CarController>();
  // The car is listed as soon as its component is added; no frame has to pass.
  ASSERT_EQ(r.allVehicles.size(), 1u);
  EXPECT_EQ(r.allVehicles[0].get(), &car);
  // Switching off the whole object counts like disabling the component, which is how pooled cars
  // leave and rejoin the list.
  carGo.SetActive(false);
  EXPECT_TRUE(r.allVehicles.empty());
  carGo.SetActive(true);
  EXPECT_EQ(r.allVehicles.size(), 1u);

  // A disabled registry hears nothing.
  r.SetEnabled(false);
  carGo.SetActive(false);
  EXPECT_EQ(r.allVehicles.size(), 1u);
}

TEST_F(TrafficLanesTest, CarsEnabledBeforeTheRegistryExistsAreListed) {
  eng::GameObject& carGo = eng::GameObject::Create("car");
  carGo.AddComponent<Lanix_CarController>();  // creates the registry on the way
  // A car brings a registry into being, so destroying that registry is how the test gets a car
  // without one. It is destroyed at once so that the new one below is alone.
  eng::DestroyImmediate(&Lanix_SceneManager::Instance()->gameObject());
  Lanix_SceneManager& fresh = eng::GameObject::Create("again").AddComponent<Lanix_SceneManager>();
  // The new registry missed the car's announcement, so it has to search the scene for cars that
  // are already enabled.
  ASSERT_EQ(fresh.allVehicles.size(), 1u);
  EXPECT_EQ(&fresh.allVehicles[0]->gameObject(), &carGo);
}

TEST_F(TrafficLanesTest, ASecondSpawnerThatStartsDestroysTheFirstSpawnersObject) {
  eng::GameObject& first = eng::GameObject::Create("spawner1");
  first.AddComponent<Lanix_TrafficSpawner>();
  // A spawner registers when it starts, which takes a frame; adding the component is not enough.
  Frame();
  Lanix_SceneManager& r = *Lanix_SceneManager::Instance();
  ASSERT_TRUE(r.spawner);
  EXPECT_EQ(&r.spawner->gameObject(), &first);

  eng::GameObject& second = eng::GameObject::Create("spawner2");
  Lanix_TrafficSpawner& s2 = second.AddComponent<Lanix_TrafficSpawner>();
  // The Ref is taken while the first object still lives, so its destruction can be seen afterwards
  // without touching the dead object.
  eng::Ref<eng::GameObject> firstRef(&first);
  Frame();
  // The latest spawner to start wins, and the old one's whole object goes with it, so two pools
  // never run side by side here.
  EXPECT_EQ(r.spawner.get(), &s2);
  EXPECT_FALSE(firstRef);
  EXPECT_EQ(eng::FindObjectsOfType<Lanix_TrafficSpawner>().size(), 1u);
}

TEST_F(TrafficLanesTest, CarsReachTheRegistryThroughTheirCore) {
  Lanix_CarController& car = eng::GameObject::Create("car").AddComponent<Lanix_CarController>();
  EXPECT_EQ(car.sceneManager(), Lanix_SceneManager::Instance());
  // On the car itself the lookup of the controller leads back to the same component.
  EXPECT_EQ(car.carController(), &car);
}

TEST_F(TrafficLanesTest, SettingsFallBackToTheirDefaultsAndAreKept) {
  Lanix_Settings& s = Lanix_Settings::Instance();
  // The settings are one shared object: a second call returns the same address, so a change made
  // through one reference is seen through the other.
  EXPECT_EQ(&Lanix_Settings::Instance(), &s);
  // These names are looked up in the engine's layer table, so they must match the names defined
  // there; an unknown name moves nothing, as the next test shows.
  EXPECT_EQ(s.trafficLightsLayer, "Lanix_TrafficLight");
  EXPECT_EQ(s.trafficVehiclesLayer, "Lanix_TrafficVehicle");
  EXPECT_EQ(s.unselectedWaypointColor, eng::Color(1, 235 / 255.0f, 4 / 255.0f, 1));
}

TEST_F(TrafficLanesTest, SetLayerMovesOnlyItsOwnObjectAfterTheFirstFrame) {
  eng::Layers::Define(17, "Lanix_TrafficLight");
  eng::GameObject& go = eng::GameObject::Create("light");
  eng::GameObject& child = eng::GameObject::Create("lamp");
  child.transform().SetParent(&go.transform(), false);
  // The name is set as the component is added, but the layer changes only in the first frame;
  // until then the object stays on layer 0.
  go.AddComponentWith<Lanix_SetLayer>([](Lanix_SetLayer& l) { l.layerName = "Lanix_TrafficLight"; });
  EXPECT_EQ(go.layer(), 0);
  Frame();
  EXPECT_EQ(go.layer(), 17);
  // Children keep their layer, unlike below a traffic light, which moves its whole hierarchy.
  EXPECT_EQ(child.layer(), 0);

  eng::GameObject& other = eng::GameObject::Create("other");
  other.AddComponentWith<Lanix_SetLayer>([](Lanix_SetLayer& l) { l.layerName = "NoSuchLayer"; });
  Frame();
  // A name that was never defined leaves the object on the layer it had.
  EXPECT_EQ(other.layer(), 0);
}

}  // namespace
