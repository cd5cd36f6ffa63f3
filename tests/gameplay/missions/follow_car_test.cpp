/*
 * Exercises the follow mission: a suspect drives a route, a distance watch fails the player after
 * 15 s beyond 50 m, and the suspect's arrival at the destination completes the mission. Follow()
 * builds it all as mission 1 and must run first; with a car from Drive(), StartMission() then
 * spawns the suspect. The watch measures from the view camera, so At() moves the camera along with
 * the suspect to hold a fixed distance while time runs. AIArrives() triggers the arrival without
 * the long drive.
 */
#include <string>

#include "content/vehicle/vehicle_ai_content.h"
#include "engine/core/resources.h"
#include "engine/physics/collider.h"
#include "gameplay/missions/follow_car_mission.h"
#include "tests/gameplay/missions/missions_fixture.h"
#include "vehicle/core/motrel_ai_waypoints.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/parts/motrel_ai.h"
#include "vehicle/core/parts/motrel_other_addons.h"

namespace missions_test {
namespace {

class FollowTest : public MissionsTest {
 protected:
  // The controller with a follow mission as mission 1 (suspect: the AI police car) and its
  // destination trigger; a view camera the test places.
  FollowCarMission& Follow() {
    Build();
    eng::GameObject& cam = eng::GameObject::Create("PlayerCamera");
    gm->PlayerCamera = &cam;
    view = &cam.transform();
    route = &content::BuildWaypointRoute("FollowRoute", {{0, 100}, {0, 200}});
    eng::GameObject& mission = eng::GameObject::Create("FollowMission");
    eng::GameObject& aiSpawn = eng::GameObject::Create("AISpawn");
    aiSpawn.transform().SetPosition({0, 0.6f, 20});
    eng::GameObject& playerSpawn = eng::GameObject::Create("PlayerSpawn");
    playerSpawn.transform().SetPosition({0, 0, 5});
    follow = &mission.AddComponentWith<FollowCarMission>([&](FollowCarMission& f) {
      // This is the controller on the template; the mission drives a copy of it, which ends up in
      // SpawnedAICar.
      f.AICar = eng::Resources::Load<eng::GameObject>(content::kPoliceCarAITemplate)->GetComponent<Motrel_CarController>();
      f.waypoints = route;
      f.AICarSpawnPoint = &aiSpawn.transform();
      f.PlayerCarSpawnPoint = &playerSpawn.transform();
    });
    eng::GameObject& goal = eng::GameObject::Create("Destination");
    // As a child of the mission object the destination goes on and off with it, so it cannot react
    // before the start.
    goal.transform().SetParent(&mission.transform(), false);
    // This is 320 m from the suspect's spawn point, so the distance tests are not cut short by an
    // arrival.
    goal.transform().SetPosition({0, 1, -300});
    goal.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& b) {
      b.size = {10, 4, 10};
      b.isTrigger = true;
    });
    destination = &goal.AddComponentWith<LevelCompleteTrigger>([&](LevelCompleteTrigger& t) { t.followMissionScript = follow; });
    mission.SetActive(false);
    gm->Missions.push_back(MissionThings{&mission, 300, {}, "Follow"});
    gm->CurrentMission = 1;
    return *follow;
  }
  // Seconds with the view camera held at a distance beside the suspect.
  void At(float metres, double seconds) {
    // The small margin absorbs the rounding of the summed 1/60 steps, which could otherwise add a
    // frame: 0.1 s is to be 6 frames, not 7.
    for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60) {
      // The camera moves before the frame so that the watch sees the new distance in it. Once the
      // suspect is removed the camera stays where it was and time still runs.
      if (follow->SpawnedAICar) view->SetPosition(follow->SpawnedAICar->transform().position() + eng::Vec3{metres, 0, 0});
      Frame();
    }
  }
  // A body tagged "AI" dropped into the destination.
  void AIArrives() {
    eng::GameObject& car = eng::GameObject::Create("ArrivingAI");
    car.SetTag("AI");
    car.transform().SetPosition({0, 1, -300});
    car.AddComponentWith<eng::Rigidbody>([](eng::Rigidbody& b) { b.SetIsKinematic(true); });
    car.AddComponent<eng::BoxCollider>();
  }

  // Non-owning pointers, null until Follow() has filled them.
  FollowCarMission* follow = nullptr;
  LevelCompleteTrigger* destination = nullptr;
  Motrel_AIWaypointsContainer* route = nullptr;
  eng::Transform* view = nullptr;
};

TEST_F(FollowTest, InACarTheSuspectAppearsOnItsRouteAndThePlayerAtTheStart) {
  Follow();
  // Starts away from the player's spawn point, so that the move to z = 5 can be seen.
  PlayerVehicle& car = Drive({30, 0, 30});
  gm->StartMission();
  ASSERT_TRUE(follow->SpawnedAICar);
  EXPECT_NE(&follow->SpawnedAICar->gameObject(), &follow->AICar->gameObject());
  EXPECT_FLOAT_EQ(follow->SpawnedAICar->transform().position().z, 20);
  EXPECT_EQ(follow->SpawnedAICar->OtherAddonsManager()->AI()->waypointsContainer.get(), route);
  EXPECT_FLOAT_EQ(car.transform().position().z, 5);  // put at the player's spawn pose
  EXPECT_FALSE(gm->isRunning);                       // no countdown
  EXPECT_FALSE(Shown(gm->ObjectivePopUp));
}

TEST_F(FollowTest, FallingBehindWarnsAndEveryReturnRestoresTheFullTime) {
  Follow();
  Drive();
  gm->StartMission();
  // 14 of the 15 s are used up, which leaves 1 s on the display.
  At(51, 14);
  EXPECT_TRUE(Shown(gm->GetBackTimer));
  EXPECT_EQ(TextOf(gm->GetBackTimerText), "00:01");
  // Six frames inside 50 m are enough to clear the whole 14 s, not just a part of it.
  At(49, 0.1);
  EXPECT_FALSE(Shown(gm->GetBackTimer));
  EXPECT_FLOAT_EQ(follow->distanceTimer, 0);
  // 14.5 s are left, and the display rounds down to 14.
  At(51, 0.5);
  EXPECT_EQ(TextOf(gm->GetBackTimerText), "00:14");
  // With 14.5 s used, half a second remains: the display already reads zero, but the mission has
  // not failed yet.
  At(51, 14.0);
  EXPECT_EQ(TextOf(gm->GetBackTimerText), "00:00");
  EXPECT_FALSE(follow->hasFailed);
  // Brings the time behind to 15.1 s, just over the limit.
  At(51, 0.6);
  EXPECT_TRUE(follow->hasFailed);  // 15 s beyond 50 m in a row
  At(51, 3.1);
  EXPECT_TRUE(Shown(gm->LevelFailedPanel));
  EXPECT_FALSE(follow->SpawnedAICar);  // removed with the mission object
}

TEST_F(FollowTest, OnFootTheWarningNeitherGrowsNorResets) {
  Follow();
  Drive();
  gm->StartMission();
  At(80, 10);
  const float behind = follow->distanceTimer;
  gm->CurrentPlayerVehicle = nullptr;  // got out far behind
  // Added to the 10 s before it, this would pass the 15 s limit if the timer still ran on foot.
  At(80, 20);
  EXPECT_FLOAT_EQ(follow->distanceTimer, behind);
  // Coming close does not clear the timer either, since there is no vehicle to follow in.
  At(10, 5);
  EXPECT_FLOAT_EQ(follow->distanceTimer, behind);
  EXPECT_FALSE(follow->hasFailed);
}

TEST_F(FollowTest, TheSuspectReachingTheDestinationCompletesOnceWithTheVictoryPanel) {
  Follow();
  Drive();
  gm->StartMission();
  AIArrives();
  // Several short steps give physics the chance to report the body inside the trigger.
  Seconds(0.1, 0.02f);
  EXPECT_TRUE(follow->hasReached);
  AIArrives();  // a second "AI" body does nothing
  // Far beyond 50 m, so a watch that still ran would show the warning; it also brings the time to
  // 1.8 s, just before the victory panel at 2 s.
  At(200, 1.7);  // the distance watch has stopped
  EXPECT_FALSE(Shown(gm->GetBackTimer));
  EXPECT_FALSE(Shown(gm->VictoryAnimPanel));
  Seconds(0.3);
  EXPECT_TRUE(Shown(gm->VictoryAnimPanel));
  Seconds(2.0);  // 4 s: completion, though the mission object (and the trigger) went off
  EXPECT_TRUE(Shown(gm->LevelCompletePanel));
  EXPECT_FALSE(Shown(gm->Missions[1].MissionObject));
  Seconds(1.0);
  EXPECT_FALSE(Shown(gm->VictoryAnimPanel));
  // Leaves time for a second completion to show up in the count or the coins, had the second body
  // caused one.
  Seconds(5);
  EXPECT_EQ(GameManager::missionsCompleted(), 1);
  EXPECT_EQ(eng::SettingsStore::GetInt("coins", 0), gm->TotalReward);
  // The mission's own reward of 300 plus a bonus of at least 300.
  EXPECT_GE(gm->TotalReward, 300 + 300);
}

TEST_F(FollowTest, OnFootThePromptWaitsForAVehicle) {
  Follow();
  gm->StartMission();
  EXPECT_EQ(TextOf(gm->ObjectivePopUpText), "ENTER CAR IN <color=red>30s</color>");
  EXPECT_FALSE(follow->SpawnedAICar);
  // Well inside the 30 s wait, so the vehicle arrives in time.
  Seconds(2);
  Drive();
  Frame();
  EXPECT_TRUE(follow->SpawnedAICar);
  EXPECT_FALSE(Shown(gm->ObjectivePopUp));
}

}  // namespace
}  // namespace missions_test
