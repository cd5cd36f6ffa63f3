/*
 * Plays the chase mission through the shared mission controller: the start in a car or on foot,
 * the search for a spawn point, the arrest bar, the countdown and the clean-up. Chase() must come
 * first, since it builds the controller, the suspect template and the mission entry that the other
 * steps use. Tests of the whole mission then call StartMission(), while tests of the arrest bar
 * leave it out and place a suspect with SuspectAt(), so that no spawn search or countdown
 * interferes. Deadlines are checked by stepping time to just before and just after them.
 */
#include <string>

#include "engine/core/log.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/collider.h"
#include "gameplay/missions/car_chase_mission.h"
#include "tests/gameplay/missions/missions_fixture.h"

namespace missions_test {
namespace {

// The colour tags belong to the compared string, so a change of markup fails the tests just as a
// wrong number does.
constexpr const char* kPrompt30 = "ENTER CAR IN <color=red>30s</color>";

class ChaseTest : public MissionsTest {
 protected:
  // The controller with a chase as mission 1, a view camera at the origin and, with ground,
  // a baked navigation mesh around it.
  CarChaseMission& Chase(bool ground = true) {
    Build();
    if (ground) {
      // A box 1 m high centred at y = -0.5 has its top at y = 0, and its 80 m sides reach 40 m
      // from the origin, well beyond the 24 m allowed for the spawn point.
      eng::GameObject& floor = eng::GameObject::Create("Ground");
      floor.navigationStatic = true;
      floor.transform().SetPosition({0, -0.5f, 0});
      floor.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& b) { b.size = {80, 1, 80}; });
      // Baked only after the floor exists and is marked static, or the mesh would have no ground
      // to cover.
      eng::NavMesh::Build();
    }
    eng::GameObject& cam = eng::GameObject::Create("PlayerCamera");
    cam.transform().SetPosition({0, 1.5f, 0});
    gm->PlayerCamera = &cam;
    eng::GameObject& suspect = eng::GameObject::CreateTemplate("Suspect");
    // Without gravity a suspect keeps the height it was placed at, so its distance changes only as
    // a test intends.
    suspect.AddComponentWith<eng::Rigidbody>([](eng::Rigidbody& b) { b.SetUseGravity(false); });
    eng::GameObject& marker = eng::GameObject::Create("Marker");
    // Marker and smoke are children of the template, so they are part of what each instantiated
    // suspect brings along.
    marker.transform().SetParent(&suspect.transform(), false);
    eng::GameObject& smoke = eng::GameObject::Create("Smoke");
    smoke.transform().SetParent(&suspect.transform(), false);
    suspect.AddComponentWith<AIChaseCar>([&](AIChaseCar& a) {
      a.Marker = &marker;
      a.SmokeParticle = &smoke;
    });
    suspectTemplate = &suspect;
    eng::GameObject& mission = eng::GameObject::Create("ChaseMission");
    chase = &mission.AddComponentWith<CarChaseMission>([&](CarChaseMission& c) {
      c.MissionTime = 90;
      c.enemyCarPrefab = &suspect;
    });
    // Switched off before it is registered, so that the mission script waits for StartMission().
    mission.SetActive(false);
    gm->Missions.push_back(MissionThings{&mission, 200, {}, "Chase"});
    // The pushed entry gets index 1 because Build() has already registered the probe mission as
    // entry 0.
    gm->CurrentMission = 1;
    return *chase;
  }

  // A suspect placed by hand at a distance from the driven car, on its own (no mission).
  AIChaseCar& SuspectAt(float metres) {
    // Placed on the x axis, so metres equals the distance to a car driven at the origin.
    eng::GameObject& car = eng::Instantiate(*suspectTemplate, eng::Vec3{metres, 0, 0}, eng::QuatIdentity());
    // One frame lets the new components start before a test reads their state.
    Frame();
    return *car.GetComponent<AIChaseCar>();
  }

  // Neither pointer owns its object, and both are null until Chase() has run.
  CarChaseMission* chase = nullptr;
  eng::GameObject* suspectTemplate = nullptr;
};

TEST_F(ChaseTest, InACarTheChaseStartsAtOnceWithItsCountdownAndSuspect) {
  Chase();
  Drive();
  gm->StartMission();
  EXPECT_TRUE(chase->missionStarted);
  EXPECT_FALSE(Shown(gm->ObjectivePopUp));
  EXPECT_TRUE(gm->isRunning);
  EXPECT_FLOAT_EQ(gm->GetElapsedTime(), 90);
  // The spawn search is given a few frames, so the suspect is not expected as soon as
  // StartMission() returns.
  Frames(3);
  ASSERT_TRUE(chase->spawnedEnemyCar);
  EXPECT_TRUE(Shown(gm->ChaseCarHealthBar));
  const eng::Vec3 p = chase->spawnedEnemyCar->transform().position();
  EXPECT_TRUE(eng::NavMesh::IsOnNavMesh(p));
  EXPECT_LE(std::hypot(p.x, p.z), 20 + 3 + 1);  // within the first ring and the check range
}

TEST_F(ChaseTest, OnFootThePromptCountsWholeSecondsAndFailsAfterThirty) {
  Chase();
  gm->StartMission();
  EXPECT_TRUE(Shown(gm->ObjectivePopUp));
  EXPECT_EQ(TextOf(gm->ObjectivePopUpText), kPrompt30);
  Seconds(0.5);
  EXPECT_EQ(TextOf(gm->ObjectivePopUpText), kPrompt30);  // 29.5 s rounds up to 30
  // 1.05 s have passed in all, so 28.95 s are left and round up to 29.
  Seconds(0.55);
  EXPECT_EQ(TextOf(gm->ObjectivePopUpText), "ENTER CAR IN <color=red>29s</color>");
  // At 29.85 s the remaining 0.15 s still shows as 1, so the prompt does not reach 0 before the
  // failure.
  Seconds(28.8);
  EXPECT_EQ(TextOf(gm->ObjectivePopUpText), "ENTER CAR IN <color=red>1s</color>");
  EXPECT_FALSE(chase->missionFailed);
  EXPECT_FALSE(gm->isRunning);  // no countdown before the chase
  Seconds(0.2);
  EXPECT_TRUE(chase->missionFailed);
  EXPECT_FALSE(chase->spawnedEnemyCar);
  // The failed panel follows the failure by 3 s; the extra 0.1 s steps past that moment.
  Seconds(3.1);
  EXPECT_TRUE(Shown(gm->LevelFailedPanel));
  EXPECT_FALSE(Shown(gm->ObjectivePopUp));
}

TEST_F(ChaseTest, GettingIntoAVehicleDuringTheWaitStartsTheChase) {
  Chase();
  gm->StartMission();
  Seconds(5);
  Drive();
  // The wait notices the vehicle on a frame, not inside Drive().
  Frame();
  EXPECT_FALSE(Shown(gm->ObjectivePopUp));
  EXPECT_TRUE(chase->missionStarted);
  EXPECT_TRUE(gm->isRunning);
  // This goes past the end of the 30 s wait but stays inside the 90 s countdown, so a failure here
  // could only come from a wait that was not ended.
  Seconds(30);
  EXPECT_FALSE(chase->missionFailed);
}

TEST_F(ChaseTest, WithoutANavigationMeshTheSpawnSearchTimesOutAfterThreeSeconds) {
  Chase(false);
  Drive();
  gm->StartMission();
  Seconds(2.9);
  EXPECT_FALSE(chase->missionFailed);
  Seconds(0.2);
  EXPECT_TRUE(chase->missionFailed);
  // A count of 1 also shows that the timeout is reported once and not on every frame after it.
  EXPECT_EQ(eng::Log::Count("CarChaseMission: Failed to find NavMesh spawn (timeout)"), 1);
  EXPECT_FALSE(chase->spawnedEnemyCar);
}

TEST_F(ChaseTest, StayingWithinTenMetresForFourSecondsArrestsTheSuspect) {
  Chase();
  Drive();
  AIChaseCar& suspect = SuspectAt(9.9f);
  EXPECT_TRUE(suspect.Marker->activeSelf());
  EXPECT_FALSE(suspect.SmokeParticle->activeSelf());
  Seconds(3.9);
  EXPECT_FALSE(suspect.oneTime);
  // 3.9 s of the 4 s needed give 3.9 / 4 = 0.975; the tolerance covers the frame spent in
  // SuspectAt().
  EXPECT_NEAR(gm->ChaseCarHealthFillBar->fillAmount(), 0.975f, 0.01f);
  Seconds(0.1);
  EXPECT_TRUE(suspect.oneTime);
  EXPECT_FLOAT_EQ(gm->ChaseCarHealthFillBar->fillAmount(), 1);
  EXPECT_TRUE(suspect.SmokeParticle->activeSelf());
  EXPECT_FALSE(suspect.Marker->activeSelf());
  EXPECT_FALSE(suspect.GetComponent<eng::Rigidbody>()->isKinematic());
  Seconds(0.55);
  EXPECT_TRUE(suspect.GetComponent<eng::Rigidbody>()->isKinematic());  // stands still
  EXPECT_FALSE(Shown(gm->ArrestAnimPanel));
  Seconds(1.5);
  EXPECT_TRUE(Shown(gm->ArrestAnimPanel));  // handed over to the arrest sequence
}

TEST_F(ChaseTest, AtTenMetresTheBarNeverFillsAndSinksAQuarterASecond) {
  Chase();
  Drive();
  AIChaseCar& suspect = SuspectAt(10.0f);
  // Exactly 10 m is already outside the range, and the sinking bar stops at 0 instead of going
  // negative.
  Seconds(10);
  EXPECT_FLOAT_EQ(gm->ChaseCarHealthFillBar->fillAmount(), 0);
  // Filled by hand so that there is something to lose: 0.5 less 0.25 for one second leaves 0.25.
  gm->ChaseCarHealthFillBar->SetFillAmount(0.5f);
  Seconds(1.0);
  EXPECT_NEAR(gm->ChaseCarHealthFillBar->fillAmount(), 0.25f, 0.01f);
  EXPECT_FALSE(suspect.oneTime);
}

TEST_F(ChaseTest, TheBarMeasuresFromTheVehicleDrivenNow) {
  Chase();
  PlayerVehicle& first = Drive({-50, 0, 0});
  AIChaseCar& suspect = SuspectAt(0);
  Seconds(1);
  EXPECT_FLOAT_EQ(gm->ChaseCarHealthFillBar->fillAmount(), 0);
  eng::Destroy(&first.gameObject());  // got out: the parked copy is another object
  Frame();
  Drive({5, 0, 0});                   // and into a vehicle beside the suspect
  Seconds(5);
  EXPECT_TRUE(suspect.oneTime);
}

TEST_F(ChaseTest, EndingTheMissionRemovesTheSuspectAndStopsTheWait) {
  Chase();
  Drive();
  gm->StartMission();
  Frames(3);
  ASSERT_TRUE(chase->spawnedEnemyCar);
  // The reference is taken while the suspect lives and turns false once it is destroyed, which the
  // frame after MissionOverThings() allows for.
  eng::Ref<eng::GameObject> suspect = chase->spawnedEnemyCar.get();
  gm->MissionOverThings();
  Frame();
  EXPECT_FALSE(suspect);

  // The second half starts on foot, so that the wait for a car runs and can be stopped.
  gm->CurrentPlayerVehicle = nullptr;
  gm->StartMission();
  ASSERT_TRUE(chase->waitForCarRoutine->running());
  gm->MissionOverThings();
  EXPECT_FALSE(chase->waitForCarRoutine->running());
  // Longer than the 30 s wait, so a routine that was still alive would have set the failure flag
  // by now.
  Seconds(31);
  EXPECT_FALSE(chase->missionFailed);
}

TEST_F(ChaseTest, TheCountdownRunningOutFailsTheChase) {
  Chase();
  Drive();
  // Replaces the 90 s set by Chase(); it has to come before StartMission(), which starts the
  // countdown with it.
  chase->MissionTime = 5;
  gm->StartMission();
  Seconds(5.1);
  EXPECT_FALSE(gm->isRunning);
  Seconds(3);
  EXPECT_TRUE(Shown(gm->LevelFailedPanel));
  EXPECT_FALSE(Shown(gm->LevelCompletePanel));
  EXPECT_FALSE(chase->gameObject().activeSelf());
}

}  // namespace
}  // namespace missions_test
