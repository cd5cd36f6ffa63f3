// The AI driver on the police car from its template: waypoints, speed matching, laps, rays,
// control hand-over, stuck recovery, following and brake zones.
#include <cmath>

#include "content/vehicle/vehicle_ai_content.h"
#include "content/vehicle/vehicle_content.h"
#include "content/vehicle/vehicle_input_actions.h"
#include "engine/core/component.h"
#include "engine/core/resources.h"
#include "engine/core/time.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "tests/support/engine_test.h"
#include "vehicle/core/motrel_ai_waypoints.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_scene_manager.h"
#include "vehicle/core/parts/motrel_ai.h"
#include "vehicle/core/parts/motrel_input.h"
#include "vehicle/core/parts/motrel_other_addons.h"

namespace {

using Mode = Motrel_AI::NavigationMode;

class VehicleAI : public patrol::test::EngineTest {
 protected:
  static constexpr float kStep = 0.02f;

  void SetUp() override {
    EngineTest::SetUp();
    content::RegisterVehicleContent();
    content::RegisterVehicleInputActions();
    content::RegisterVehicleAIContent();
    // Physics step and frame step are equal, so each Frame(kStep) is meant to run one physics
    // step.
    eng::Time::SetFixedDeltaTime(kStep);
    // Called for its effect: the manager is there before any car is spawned, and the hand-over
    // test reads its list of vehicles.
    Motrel_SceneManager::Instance();
  }

  Motrel_AI& Spawn(const eng::Vec3& at = {0, 0.6f, 0}, const eng::Quat& rot = eng::QuatIdentity()) {
    eng::GameObject* tpl = eng::Resources::Load<eng::GameObject>(content::kPoliceCarAITemplate);
    EXPECT_NE(tpl, nullptr);
    eng::GameObject& go = eng::Instantiate(*tpl, at, rot);
    // The driver may sit below the car's root, so callers that need the whole car go through
    // transform().root().
    Motrel_AI* ai = go.GetComponentInChildren<Motrel_AI>(true);
    EXPECT_NE(ai, nullptr);
    return *ai;
  }

  Motrel_CarController* PlayerCar(const eng::Vec3& at) {
    eng::GameObject& go =
        eng::Instantiate(*eng::Resources::Load<eng::GameObject>(content::kPoliceCarTemplate), at, eng::QuatIdentity());
    go.SetTag("Player");
    return go.GetComponent<Motrel_CarController>();
  }

  void Ground(bool navigation) {
    eng::GameObject& g = content::BuildVehicleTestGround(150.0f);
    // Without navigation this is only something to stand on; with it, a nav mesh is built from the
    // ground as well, which following a target needs.
    g.navigationStatic = navigation;
    if (!navigation) return;
    eng::NavMeshBuildSettings s = eng::NavMesh::buildSettings();
    s.voxelSize = 0.5f;
    s.agentRadius = 1;
    eng::NavMesh::SetBuildSettings(s);
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(eng::NavMesh::Build());
  }

  // One physics step of the driver at a given speed, with the car left where it is.
  static void StepAt(Motrel_AI& ai, float speed) {
    // FixedUpdate is called directly and no physics runs, so the speed written here is the one the
    // driver sees and the distances set up by a test stay exact.
    ai.CarController()->speed = speed;
    ai.FixedUpdate();
  }

  void Steps(int n) { Frames(n, kStep); }
};

TEST_F(VehicleAI, WaypointsPassWithinTheDistanceAndMatchSpeedAheadOfThem) {
  Motrel_AI& ai = Spawn();
  // Rays are off so that only the waypoint rules shape the inputs.
  ai.useRaycasts = false;
  Frame(kStep);  // start: navigator and detector
  struct Case {
    float distance, speed, targetSpeed;
    bool passes;
    float throttle, brake;
  };
  // Matching begins r < |speed| * 20 / 30: 60 m ahead at 90 km/h.
  const Case cases[] = {
      {19.5f, 0, 100, true, 1, 0},   // inside 20 m: passed
      {20.5f, 0, 100, false, 1, 0},  // outside
      {59, 90, 40, false, 0, 1},     // near: brake down to 40
      {61, 90, 40, false, 1, 0},     // not yet near: full throttle
      {30, 50, 50.5f, false, 0.5f, 0},
  };
  // At 90 km/h matching starts at 90 * 20 / 30 = 60 m, so 59 brakes and 61 does not. At 50 it
  // starts at about 33 m, so 30 is near, and a target only 0.5 above the speed gives half
  // throttle.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    eng::GameObject& route = eng::GameObject::Create("Route");
    Motrel_AIWaypointsContainer& r = route.AddComponent<Motrel_AIWaypointsContainer>();
    eng::GameObject& w = eng::GameObject::Create("W");
    w.transform().SetPosition(ai.transform().position() + eng::Vec3(0, 0, c.distance));
    Motrel_Waypoint& wp = w.AddComponent<Motrel_Waypoint>();
    wp.targetSpeed = c.targetSpeed;
    // A second waypoint far ahead makes passing the first move the index to 1. With a single one
    // it would wrap to 0 and look as if nothing had passed.
    eng::GameObject& far = eng::GameObject::Create("Far");
    far.transform().SetPosition({0, 0, 500});
    r.waypoints = {&wp, &far.AddComponent<Motrel_Waypoint>()};
    ai.waypointsContainer = &r;
    ai.currentWaypointIndex = 0;
    ai.totalWaypointsPassed = 0;
    // Cleared so that a value left by the previous case cannot satisfy this one.
    ai.brakeInput = ai.throttleInput = 0;
    StepAt(ai, c.speed);
    EXPECT_EQ(ai.currentWaypointIndex, c.passes ? 1 : 0);
    EXPECT_EQ(ai.totalWaypointsPassed, c.passes ? 1 : 0);
    EXPECT_NEAR(ai.throttleInput, c.throttle, 1e-4f);
    EXPECT_NEAR(ai.brakeInput, c.brake, 1e-4f);
  }
}

TEST_F(VehicleAI, LapsWrapAndStopAfterLapHolds) {
  Motrel_AI& ai = Spawn();
  ai.useRaycasts = false;
  Frame(kStep);
  Motrel_AIWaypointsContainer& route =
      content::BuildWaypointRoute("Route", {{0, 100, 80}, {0, 5, 80}});  // the second one is reached
  EXPECT_EQ(route.waypoints.size(), 2u);
  ai.waypointsContainer = &route;
  // An index from a longer route starts this one from its first waypoint.
  ai.currentWaypointIndex = 7;
  StepAt(ai, 0);
  EXPECT_EQ(ai.currentWaypointIndex, 0);
  ai.currentWaypointIndex = 1;
  StepAt(ai, 0);
  // Passing the last waypoint wraps the index to 0 and counts a lap. The total is 1, so correcting
  // the index of 7 earlier counted as neither a pass nor a lap.
  EXPECT_EQ(ai.currentWaypointIndex, 0);
  EXPECT_EQ(ai.lap, 1);
  EXPECT_EQ(ai.totalWaypointsPassed, 1);

  ai.stopAfterLap = true;
  // One lap is already done, so the hold applies at the very next step: pedals and steering at
  // zero, handbrake on.
  ai.stopLap = 1;
  StepAt(ai, 40);
  EXPECT_EQ(ai.throttleInput, 0);
  EXPECT_EQ(ai.brakeInput, 0);
  EXPECT_EQ(ai.steerInput, 0);
  EXPECT_EQ(ai.handbrakeInput, 1);

  // A missing route holds the car too.
  ai.stopAfterLap = false;
  ai.waypointsContainer = nullptr;
  // Released by hand so that the 1 expected below comes from this step and not from the lap hold.
  ai.handbrakeInput = 0;
  StepAt(ai, 40);
  EXPECT_EQ(ai.handbrakeInput, 1);
  EXPECT_EQ(ai.throttleInput, 0);
}

TEST_F(VehicleAI, RaysSteerAwayFromSideObstaclesOnly) {
  Ground(false);
  Motrel_AI& ai = Spawn();
  ai.navigationMode = Mode::Off;
  Steps(5);
  const eng::Vec3 origin = ai.FrontOrigin();
  EXPECT_NEAR(origin.z, 1.35f, 1e-3f);  // the front axle

  // A wall across the centre ray, 4 m ahead: seen, but no steering.
  eng::GameObject& centre = eng::GameObject::Create("Centre");
  centre.transform().SetPosition(origin + eng::Vec3(0, 0, 4.05f));
  centre.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& c) { c.size = {0.5f, 2, 0.1f}; });
  // The wall was placed between frames, so its position has to reach the physics world before the
  // driver casts its rays in the direct call below.
  eng::Physics::SyncTransforms();
  ai.FixedUpdate();
  EXPECT_TRUE(ai.raycasting);
  EXPECT_FLOAT_EQ(ai.rayInput, 0);
  EXPECT_FALSE(ai.ignoreWaypointNow);
  centre.SetActive(false);

  // A wall square to the 30 degree ray on the right, its face 2 m out: steer left by 0.8.
  const eng::Quat turn = eng::AngleAxis(30, eng::Vec3(0, 1, 0));
  eng::GameObject& right = eng::GameObject::Create("Right");
  // The box is 0.1 m thick, so a centre 2.05 m out puts the near face at 2 m.
  right.transform().SetPositionAndRotation(origin + turn * eng::Vec3(0, 0, 2.05f), turn);
  right.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& c) { c.size = {0.4f, 2, 0.1f}; });
  // A trigger nearer on the same ray changes nothing.
  eng::GameObject& trig = eng::GameObject::Create("Trigger");
  trig.transform().SetPositionAndRotation(origin + turn * eng::Vec3(0, 0, 1.0f), turn);
  trig.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& c) {
    c.size = {0.4f, 2, 0.1f};
    c.isTrigger = true;
  });
  eng::Physics::SyncTransforms();
  ai.FixedUpdate();
  EXPECT_TRUE(ai.raycasting);
  EXPECT_NEAR(ai.rayInput, -0.8f, 1e-3f);
  EXPECT_TRUE(ai.ignoreWaypointNow);
  // The trigger lies about a metre nearer on the same ray, yet the wall is what gets recorded.
  EXPECT_EQ(ai.obstacle.get(), &right);

  right.SetActive(false);
  // With nothing left to hit, a single step must clear the steering, the flag and the remembered
  // obstacle; a stale one would keep the car turning.
  ai.FixedUpdate();
  EXPECT_FALSE(ai.raycasting);
  EXPECT_EQ(ai.obstacle.get(), nullptr);
  EXPECT_FLOAT_EQ(ai.rayInput, 0);
}

TEST_F(VehicleAI, EnableAndDisableHandControlOverAndNoControlGivesZeros) {
  Ground(false);
  Motrel_AI& ai = Spawn();
  Motrel_CarController* cc = ai.CarController();
  Motrel_Input* in = cc->Inputs();
  ASSERT_NE(in, nullptr);
  EXPECT_TRUE(cc->externalControl);
  EXPECT_TRUE(in->overridePlayerInputs);
  EXPECT_EQ(Motrel_SceneManager::Instance()->Vehicles().size(), 1u);
  // An AI car is never the player's.
  EXPECT_EQ(Motrel_SceneManager::Instance()->activePlayerVehicle.get(), nullptr);

  // With navigation off the driver leaves the inputs as the test wrote them, so the same 0.7 can
  // be followed to the input part.
  ai.navigationMode = Mode::Off;
  ai.throttleInput = 0.7f;
  Steps(3);
  EXPECT_NEAR(in->inputs->throttleInput, 0.7f, 1e-4f);  // fed to the input part
  EXPECT_GT(cc->throttleInput_P, 0.5f);

  // Losing control zeroes all four inputs, the handbrake included, unlike the lap hold, which sets
  // the handbrake to 1.
  cc->canControl = false;
  ai.steerInput = 0.5f;
  Steps(1);
  EXPECT_EQ(ai.throttleInput, 0);
  EXPECT_EQ(ai.brakeInput, 0);
  EXPECT_EQ(ai.steerInput, 0);
  EXPECT_EQ(ai.handbrakeInput, 0);
  cc->canControl = true;

  ai.SetEnabled(false);
  EXPECT_FALSE(cc->externalControl);
  EXPECT_FALSE(in->overridePlayerInputs);
  EXPECT_TRUE(Motrel_SceneManager::Instance()->Vehicles().empty());
  // Enabling again must take control back and register the car once, hence a size of 1.
  ai.SetEnabled(true);
  EXPECT_TRUE(cc->externalControl);
  EXPECT_EQ(Motrel_SceneManager::Instance()->Vehicles().size(), 1u);
}

TEST_F(VehicleAI, StuckForTwoSecondsReversesAndDrivesOnAtFour) {
  Ground(false);
  Motrel_AI& ai = Spawn();
  ai.navigationMode = Mode::Off;
  ai.useRaycasts = false;
  Motrel_CarController* cc = ai.CarController();
  cc->KillEngine();  // nothing moves the car: the timings alone
  Steps(5);
  // The five steps above took 0.1 s, so this check falls at 1.9 s, the next at 2.1 s and the last
  // at 4.1 s, each just beside a limit of 2 or 4 s.
  Seconds(1.8, kStep);
  EXPECT_FALSE(ai.reversingNow);
  Seconds(0.2, kStep);
  EXPECT_TRUE(ai.reversingNow);
  EXPECT_EQ(ai.throttleInput, 0);
  EXPECT_EQ(ai.brakeInput, 1);
  EXPECT_EQ(ai.handbrakeInput, 0);
  Seconds(2.0, kStep);
  EXPECT_FALSE(ai.reversingNow);
  EXPECT_LT(ai.resetTime, 0.5f);
}

TEST_F(VehicleAI, BackingOutDrivesTheCarBackwards) {
  Ground(false);
  Motrel_AI& ai = Spawn();
  ai.navigationMode = Mode::Off;
  ai.useRaycasts = false;
  const float z0 = ai.transform().position().z;
  Seconds(3.5, kStep);  // stuck at rest from the start: backing out after 2 s
  // Speed is signed, so reversing shows as a negative value. At 3.5 s the car is still inside the
  // reversing phase, which runs from about 2 to 4 s.
  EXPECT_LT(ai.CarController()->speed, -1.0f);
  EXPECT_LT(ai.transform().position().z, z0 - 0.3f);
}

TEST_F(VehicleAI, FollowingStopsShortOfTheTarget) {
  Ground(true);
  Motrel_CarController* target = PlayerCar({0, 0.6f, 70});
  Motrel_AI& ai = Spawn();
  ai.navigationMode = Mode::FollowTarget;
  ai.transform().root().gameObject().SetTag("Player");  // its own root is never a target
  Seconds(25, kStep);
  // Both cars carry the tag "Player" by now, so exactly one entry shows that the driver left its
  // own car out.
  ASSERT_EQ(ai.targetsInZone.size(), 1u);
  EXPECT_EQ(ai.targetChase.get(), &target->transform());
  const float gap = eng::Distance(ai.transform().position(), target->transform().position());
  EXPECT_LT(ai.CarController()->absoluteSpeed(), 1.0f);
  EXPECT_GT(gap, 5.0f);   // not in its boot
  EXPECT_LT(gap, 40.0f);  // but close behind
}

TEST_F(VehicleAI, BrakeZoneSlowsTheDriverInsideIt) {
  Ground(false);
  Motrel_AI& ai = Spawn();
  ai.useRaycasts = false;
  Motrel_AIBrakeZone& zone = content::BuildBrakeZone("Zone", 0, 0, 10, 10, 30);
  // The zone is noticed through the physics world, so it needs real steps; the direct calls in
  // StepAt would not find it.
  Steps(2);
  EXPECT_EQ(ai.brakeZone.get(), &zone);
  ai.navigationMode = Mode::Off;
  ai.throttleInput = 1;
  // At 50 the zone's limit of 30 is exceeded, so full throttle becomes full brake. At 20 the same
  // inputs must pass through untouched.
  StepAt(ai, 50);
  EXPECT_EQ(ai.throttleInput, 0);
  EXPECT_EQ(ai.brakeInput, 1);
  ai.throttleInput = 1;
  ai.brakeInput = 0;
  StepAt(ai, 20);  // slower than the zone asks: unchanged
  EXPECT_EQ(ai.throttleInput, 1);
  EXPECT_EQ(ai.brakeInput, 0);

  // The zone is moved away instead of the car. Leaving it has to clear the reference, or the
  // driver would go on braking for a zone it is no longer in.
  zone.transform().SetPosition({0, 1.5f, 40});
  Steps(2);
  EXPECT_EQ(ai.brakeZone.get(), nullptr);
}

}  // namespace
