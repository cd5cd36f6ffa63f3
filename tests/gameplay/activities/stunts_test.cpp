/*
 * Drives the road stunt, its goal, the jump platform and the ramp goals through their trigger and
 * button entry points, then steps game time and reads back flags, panels, coins and labels.
 * StuntsTest supplies the completion panel and the vehicles; JumpTest and RampTest build their own
 * scenes on top of it. Many waits stop just short of a delay and then step just past it, so a
 * timer that runs early or late fails. Objects get at least a frame to start before a trigger or
 * press is sent to them.
 */
#include <gtest/gtest.h>

#include "aircraft_traffic/helicopter/helicopter_controller.h"
#include "engine/core/component.h"
#include "engine/core/settings_store.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "gameplay/activities/ramp_platform_manager.h"
#include "gameplay/activities/ramp_victory_trigger.h"
#include "gameplay/activities/stunt_triggers.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/vehicles/player_vehicle.h"
#include "tests/gameplay/activities/activity_fixture.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/input/motrel_ui_controller.h"

namespace {

namespace ui = eng::ui;

class StuntsTest : public activities_test::ActivityFixture {
 protected:
  void SetUp() override {
    ActivityFixture::SetUp();
    // The panel is linked hidden, so that a ramp test can see it appear and go away again.
    Controller([&](GameManager& g) { g.missionCompletePanel = &Hidden("RampCompletePanel"); });
  }
  // A driven car far from every volume; its controller is off so nothing moves it.
  eng::Collider& Car() {
    eng::GameObject& root = eng::GameObject::Create("Car");
    root.SetTag("Player");
    root.transform().SetPosition({0, 500, 0});
    // Gravity is switched off in the initialiser, or the car would fall from 500 during the waits
    // and could reach a test volume.
    rb = &root.AddComponentWith<eng::Rigidbody>([](eng::Rigidbody& r) { r.SetUseGravity(false); });
    root.AddComponent<Motrel_CarController>().SetEnabled(false);
    eng::Collider& c = root.AddComponent<eng::BoxCollider>();
    root.AddComponent<PlayerVehicle>();
    return c;
  }
  // A driven vehicle without a car controller, as the bike is.
  eng::Collider& Bike() {
    eng::GameObject& root = eng::GameObject::Create("Bike");
    root.SetTag("Player");
    root.transform().SetPosition({0, 500, 0});
    eng::Collider& c = root.AddComponent<eng::BoxCollider>();
    root.AddComponent<PlayerVehicle>();
    return c;
  }
  // Body of the car made last by Car(); null until then, so a test has to call Car() before it
  // reads this.
  eng::Rigidbody* rb = nullptr;
};

TEST_F(StuntsTest, TheRoadBoostsAndOpensTheGoalOnlyForACarOutsideMissions) {
  eng::GameObject& goalObject = eng::GameObject::Create("Goal");
  auto& goal = goalObject.AddComponent<StuntVictoryTrigger>();
  auto& nos = ui::CreateRect("Nos", *hud).AddComponent<Motrel_UIController>();
  eng::GameObject& roadObject = eng::GameObject::Create("Road");
  auto& road = roadObject.AddComponentWith<RoadStuntTrigger>([&](RoadStuntTrigger& r) {
    r.controller = &nos;
    r.victoryTrigger = &goalObject;
  });
  Frame();
  Seconds(3.05);  // shown at the start, unreached: it hides itself
  ASSERT_FALSE(goalObject.activeSelf());

  eng::Collider& bike = Bike();
  road.OnTriggerEnter(bike);  // no car controller: a warning and nothing
  eng::Collider& car = Car();
  // The car first passes during a mission. The flag, the boost and the goal must all stay
  // untouched, so the mission has to be ruled out before any effect starts.
  gm->isMissionStarted = true;
  road.OnTriggerEnter(car);
  EXPECT_FALSE(road.isTriggered);
  EXPECT_FALSE(nos.triggerNosActive);
  EXPECT_FALSE(goalObject.activeSelf());

  gm->isMissionStarted = false;
  road.OnTriggerEnter(car);
  EXPECT_TRUE(road.isTriggered);
  EXPECT_TRUE(nos.triggerNosActive);
  EXPECT_TRUE(goalObject.activeSelf());
  // The road clears its own flag within 3.05 s. The goal is still open after the same wait,
  // although a goal shown at the start would have hidden itself after 3 s.
  Seconds(3.05);
  EXPECT_FALSE(road.isTriggered);

  // Opened by the road, the goal waits until it is reached; then it pays 50 and hides 1.5 s
  // later.
  EXPECT_TRUE(goalObject.activeSelf());
  goal.OnTriggerEnter(bike);
  EXPECT_EQ(Coins(), 0);
  // Two entries in a row leave 50 coins, not 100: a goal already reached ignores the second one.
  goal.OnTriggerEnter(car);
  goal.OnTriggerEnter(car);
  EXPECT_EQ(Coins(), 50);
  // 1.45 s is just short of the 1.5 s delay, and the further 0.1 s makes 1.55 s, just past it.
  Seconds(1.45);
  EXPECT_TRUE(goalObject.activeSelf());
  Seconds(0.1);
  EXPECT_FALSE(goalObject.activeSelf());
  EXPECT_FALSE(goal.isTriggered);
}

TEST_F(StuntsTest, AGoalShownAtTheStartHidesAfterThreeSecondsUnlessReached) {
  eng::GameObject& idle = eng::GameObject::Create("IdleGoal");
  idle.AddComponent<StuntVictoryTrigger>();
  eng::GameObject& reached = eng::GameObject::Create("ReachedGoal");
  auto& r = reached.AddComponent<StuntVictoryTrigger>();
  Frame();
  Seconds(2.5);
  // Reached at 2.5 s. After 0.6 s more the clock stands at 3.1 s, past the idle goal's 3 s, while
  // the reached goal is 0.6 s into its own 1.5 s. The last 1.0 s brings that to 1.6 s and hides
  // it.
  r.OnTriggerEnter(Car());
  Seconds(0.6);
  EXPECT_FALSE(idle.activeSelf());
  EXPECT_TRUE(reached.activeSelf());  // reached at 2.5 s, hidden by its own 1.5 s
  Seconds(1.0);
  EXPECT_FALSE(reached.activeSelf());
}

TEST_F(StuntsTest, ARoadWithoutItsNosButtonDoesNothing) {
  auto& road = eng::GameObject::Create("Road").AddComponent<RoadStuntTrigger>();
  Frame();
  // A car outside a mission would normally set off the road, so the unlinked controller is what
  // stops it here, before the flag is set.
  road.OnTriggerEnter(Car());
  EXPECT_FALSE(road.isTriggered);
}

class JumpTest : public StuntsTest {
 protected:
  void SetUp() override {
    StuntsTest::SetUp();
    eng::GameObject& ground = eng::GameObject::Create("Ground");
    // Centre -0.5 with height 1 puts the top face at height 0, half a unit below the vehicle
    // placed at 0.5.
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& b) { b.size = {400, 1, 400}; });
    platform = &eng::GameObject::Create("Platform");
    eng::GameObject& button = ui::CreateRect("JumpBtn", *hud);
    auto& b = button.AddComponent<ui::Button>();
    button.AddComponent<ui::Image>();
    // Nothing here hides the platform, yet the tests find it inactive before the first jump: the
    // manager does that itself once it has it.
    manager = &eng::GameObject::Create("Ramps").AddComponentWith<RampPlatformManager>([&](RampPlatformManager& m) {
      m.jumpButton = &b;
      m.jumpPlatformPrefab = platform;
      m.jumpCounterText = &ui::CreateRect("Counter", button.transform()).AddComponent<ui::Text>();
      m.warningText = &ui::CreateRect("Warning", *hud).AddComponent<ui::Text>();
    });
    // A vehicle that tells its grounding by a ray down: the helicopter on its pad.
    vehicle = &eng::GameObject::Create("Vehicle");
    vehicle->SetTag("Player");
    vehicle->transform().SetPosition({0, 0.5f, 0});
    vehicle->AddComponent<Rotavel::HelicopterController>();
    vehicle->AddComponent<PlayerVehicle>();
    // These frames let the components start and the vehicle find the ground below it before a test
    // asks for a jump.
    Frames(2);
  }
  const std::string& Label() const { return manager->jumpCounterText->text; }
  bool WarningShown() const { return manager->warningText->gameObject().activeSelf(); }
  eng::GameObject* platform = nullptr;
  eng::GameObject* vehicle = nullptr;
  RampPlatformManager* manager = nullptr;
};

TEST_F(JumpTest, ThreeJumpsThenAdThenARefillWithoutAPlatform) {
  EXPECT_EQ(Label(), "3");
  EXPECT_FALSE(platform->activeSelf());
  // The label counts 3, 2, 1 and then reads AD where 0 would stand. The wait inside the loop is
  // needed because a press locks the button, and the next click has to meet an interactable one.
  for (const char* left : {"2", "1", "AD"}) {
    ASSERT_TRUE(ui::Click("JumpBtn"));
    EXPECT_EQ(Label(), left);
    EXPECT_FALSE(manager->jumpButton->interactable);
    Seconds(3.05);  // the button comes back after 3 s
    EXPECT_TRUE(manager->jumpButton->interactable);
  }
  EXPECT_TRUE(platform->activeSelf());
  // The third platform has stood for about 3 of its 30 seconds, so it is hidden by hand. Otherwise
  // the press at AD, which refills the count to 3 but places nothing, could not be told from a
  // placement.
  platform->SetActive(false);
  ASSERT_TRUE(ui::Click("JumpBtn"));
  EXPECT_EQ(manager->warningText->text, RampPlatformManager::kNoJumps);
  EXPECT_TRUE(WarningShown());
  EXPECT_EQ(Label(), "3");
  EXPECT_FALSE(platform->activeSelf());
  EXPECT_FALSE(manager->jumpButton->interactable);
  // The warning lasts 2 s and the button lock 3 s, both counted from the same press: at 2.05 s the
  // text is gone, at 3.05 s the button is back.
  Seconds(2.05);
  EXPECT_FALSE(WarningShown());
  Seconds(1.0);
  EXPECT_TRUE(manager->jumpButton->interactable);
}

TEST_F(JumpTest, PlacedAheadAndEachPlacementStandsAFreshThirtySeconds) {
  manager->ActivateRampPlatform();
  EXPECT_TRUE(platform->activeSelf());
  // The vehicle stands at (0, 0.5, 0) facing +Z, so the platform lands 5 units along its forward
  // at the same height.
  EXPECT_NEAR(eng::Distance(platform->transform().position(), eng::Vec3(0, 0.5f, 5)), 0, 1e-4f);
  Seconds(20);
  // A turn of 90 degrees about Y points forward along +X, so from x = 50 the platform goes to x =
  // 55. The move comes 20 s in; a timer left over from the first placement would hide the platform
  // 10 s later.
  vehicle->transform().SetPositionAndRotation({50, 0.5f, 0}, eng::FromEuler(0, 90, 0));
  manager->ActivateRampPlatform();
  EXPECT_NEAR(eng::Distance(platform->transform().position(), eng::Vec3(55, 0.5f, 0)), 0, 1e-4f);
  EXPECT_NEAR(eng::Angle(platform->transform().forward(), eng::Vec3(1, 0, 0)), 0, 0.01f);
  Seconds(29.9);  // the first placement's 30 s have long passed
  EXPECT_TRUE(platform->activeSelf());
  Seconds(0.2);
  EXPECT_FALSE(platform->activeSelf());
}

TEST_F(JumpTest, AnObstacleAheadOrLeavingTheGroundKeepsTheCount) {
  eng::GameObject& wall = eng::GameObject::Create("Wall");
  // The wall is 0.2 thick, so its near face is at z = 5.7. That is beyond the platform's centre at
  // 5, so the obstacle check has to look past that point.
  wall.transform().SetPosition({0, 1, 5.8f});
  wall.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& b) { b.size = {4, 2, 0.2f}; });
  Frames(2);
  manager->ActivateRampPlatform();
  EXPECT_EQ(manager->warningText->text, RampPlatformManager::kObstacle);
  EXPECT_EQ(manager->jumpCounter, 3);
  EXPECT_FALSE(platform->activeSelf());
  // No jump was spent, so the refused press must not lock the button either.
  EXPECT_TRUE(manager->jumpButton->interactable);

  eng::Destroy(&wall);
  vehicle->transform().SetPosition({0, 20, 0});  // airborne
  // The obstacle warning has 0.5 s left when the airborne press raises a new one. At 0.6 s after
  // that press the first timer has run out but the text must still stand; at 2.1 s it must be
  // gone.
  Seconds(1.5);
  manager->ActivateRampPlatform();
  EXPECT_EQ(manager->jumpCounter, 3);
  EXPECT_FALSE(platform->activeSelf());
  Seconds(0.6);  // a newer warning keeps its own 2 s
  EXPECT_TRUE(WarningShown());
  Seconds(1.5);
  EXPECT_FALSE(WarningShown());

  gm->CurrentPlayerVehicle = nullptr;  // on foot: nothing placed
  vehicle->transform().SetPosition({0, 0.5f, 0});
  manager->ActivateRampPlatform();
  EXPECT_FALSE(platform->activeSelf());
  EXPECT_EQ(manager->jumpCounter, 3);
}

class RampTest : public StuntsTest {
 protected:
  // Builds a goal with its own marker and a hidden win effect, then runs a frame so that it has
  // started before a car is sent in.
  RampVictoryTrigger& Goal(const char* name) {
    eng::GameObject& go = eng::GameObject::Create(name);
    eng::GameObject& marker = eng::GameObject::Create("Marker");
    eng::GameObject& fx = eng::GameObject::Create("Fx");
    fx.SetActive(false);
    auto& g = go.AddComponentWith<RampVictoryTrigger>([&](RampVictoryTrigger& r) {
      r.particle = &marker;
      r.winFX = &fx;
    });
    Frame();
    return g;
  }
};

TEST_F(RampTest, LandingFreezesTheCarTheClaimPaysAndTheGoalRearmsFifteenSecondsLater) {
  RampVictoryTrigger& goal = Goal("Goal");
  eng::Collider& car = Car();
  goal.OnTriggerEnter(car);
  EXPECT_TRUE(goal.isTriggered);
  EXPECT_TRUE(rb->isKinematic());
  EXPECT_TRUE(goal.winFX->activeSelf());
  // The game manager holds the goal that was reached, because the claim is made on the manager and
  // not on the goal.
  EXPECT_EQ(gm->rampVictoryTrigger.get(), &goal);
  Seconds(1.45);
  EXPECT_FALSE(gm->missionCompletePanel->activeSelf());
  Seconds(0.1);
  EXPECT_TRUE(gm->missionCompletePanel->activeSelf());
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.01f);

  gm->OnClickRamp3XReward();  // no ad manager: the panel stays
  EXPECT_TRUE(gm->missionCompletePanel->activeSelf());
  // The claim pays 100, frees the car, hides the marker and brings the time scale back from 0.01
  // to 1. The 15 s until the goal rearms are counted from here.
  gm->ResetRampMission();
  EXPECT_EQ(Coins(), 100);
  EXPECT_FALSE(rb->isKinematic());
  EXPECT_FALSE(gm->missionCompletePanel->activeSelf());
  EXPECT_FALSE(goal.particle->activeSelf());
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.0f);
  Seconds(14.9);
  goal.OnTriggerEnter(car);  // not armed yet
  EXPECT_FALSE(rb->isKinematic());
  Seconds(0.2);
  EXPECT_FALSE(goal.isTriggered);
  EXPECT_TRUE(goal.particle->activeSelf());

  goal.OnTriggerEnter(car);
  Seconds(1.6);
  gm->Ramp3X();  // the video's reward: 200 in all
  // 100 from the first claim and 200 from this one.
  EXPECT_EQ(Coins(), 300);
}

TEST_F(RampTest, TwoGoalsClaimedWithinFifteenSecondsBothRearm) {
  RampVictoryTrigger& first = Goal("First");
  RampVictoryTrigger& second = Goal("Second");
  eng::Collider& car = Car();
  first.OnTriggerEnter(car);
  Seconds(1.6);
  gm->ResetRampMission();
  Seconds(5);
  // The first goal still has 10 s to wait here. A single timer shared by both, or a rearm that
  // looked up the manager's current goal when it ran out, would leave the first one triggered. By
  // the end it has had 5 + 1.6 + 15 = 21.6 s.
  second.OnTriggerEnter(car);
  Seconds(1.6);
  gm->ResetRampMission();
  Seconds(15);
  EXPECT_FALSE(first.isTriggered);
  EXPECT_FALSE(second.isTriggered);
}

}  // namespace
