/*
 * Creates the mission side of the gameplay scene: the HUD panels, the incoming-call manager, the
 * chase and follow missions, and a running pedestrian. The builders communicate through
 * GameManager, storing panels in its fields and appending missions to its list, where a mission's
 * position is its index. Templates and icons are loaded by name, so RegisterMissionsContent must
 * run before the mission builders. BuildMissionPanels must also come before BuildAutoCallManager,
 * which reads the objective panel to find its parent. Mission objects are left inactive once
 * built, and buttons reach the game logic through operations named as strings.
 */
#include "content/gameplay/missions_content.h"

#include <memory>
#include <string>
#include <utility>

#include "aircraft_traffic/traffic/lanix_car_controller.h"
#include "content/traffic/traffic_content.h"
#include "engine/core/component.h"
#include "engine/core/resources.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event.h"
#include "engine/ui/widgets.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/missions/auto_call_manager.h"
#include "gameplay/missions/car_chase_mission.h"
#include "gameplay/missions/chase_ai.h"
#include "gameplay/missions/follow_car_mission.h"
#include "content/vehicle/vehicle_ai_content.h"
#include "vehicle/core/motrel_ai_waypoints.h"
#include "vehicle/core/motrel_car_controller.h"
#include "gameplay/missions/mission_triggers.h"

namespace content {

namespace {

// Each icon name is both the registration key and the sprite's own name; the mission builders load
// by the same constant.
constexpr const char* kChaseIcon = "ChaseMissionIcon";
constexpr const char* kFollowIcon = "FollowMissionIcon";

eng::GameObject& Panel(const char* name, eng::Transform& parent, bool active = false) {
  eng::GameObject& go = eng::ui::CreateRect(name, parent);
  go.SetActive(active);
  return go;
}

// The active flag concerns the label alone. Inside a hidden panel an active label appears together
// with that panel, while an inactive one has to be switched on separately.
eng::ui::Text& Label(const char* name, eng::Transform& parent, eng::Vec2 at = {0, 0}, bool active = true) {
  eng::GameObject& go = eng::ui::CreateRect(name, parent, at, {300, 60});
  auto& text = go.AddComponentWith<eng::ui::Text>([](eng::ui::Text& t) { t.fontSize = 32; });
  go.SetActive(active);
  return text;
}

eng::ui::Image& Picture(const char* name, eng::Transform& parent) {
  return eng::ui::CreateRect(name, parent).AddComponent<eng::ui::Image>();
}

// A button whose click runs the named operations of the given components, in order.
void ButtonTo(const char* name, eng::Transform& parent, std::initializer_list<std::pair<eng::Component*, const char*>> calls) {
  eng::GameObject& go = eng::ui::CreateRect(name, parent, {0, -100}, {200, 60});
  go.AddComponent<eng::ui::Image>();
  auto& button = go.AddComponent<eng::ui::Button>();
  // The operation is given as text, so the compiler does not check it. Renaming a method on a
  // target component means changing the matching string here too.
  for (auto [target, op] : calls) button.onClick.AddPersistentCall(eng::ui::PersistentCall(target, op));
}

// An offer panel: icon, description, reward, and buttons to start or decline.
void OfferPanel(GameManager& gm, const char* name, eng::Transform& hud, eng::Ref<eng::GameObject>& panel,
                eng::Ref<eng::ui::Image>& icon, eng::Ref<eng::ui::Text>& description, eng::Ref<eng::ui::Text>& reward) {
  eng::GameObject& go = Panel(name, hud);
  // The last four parameters refer to the manager's own fields, so these assignments link the new
  // widgets directly and one function can serve both kinds of offer.
  panel = &go;
  icon = &Picture("Icon", go.transform());
  description = &Label("DescriptionText", go.transform(), {0, 100});
  reward = &Label("RewardText", go.transform(), {0, 40});
  ButtonTo("StartBtn", go.transform(), {{&gm, "StartMission"}});
  // The panel is closed before the ad is requested, since the calls run in list order.
  ButtonTo("DeclineBtn", go.transform(), {{&gm, "CloseObjectivePanel"}, {&gm, "ShowAdOnMissionDecline"}});
}

// Extends the ordinary traffic car, so the suspect drives like traffic and gains chase behaviour
// from AIChaseCar. The new name matches the key under which the chase mission loads it.
eng::GameObject& BuildSuspectTemplate() {
  eng::GameObject& root = BuildTrafficCarTemplate();
  root.SetName(kChaseSuspectTemplate);
  eng::GameObject& marker = eng::GameObject::Create("Marker");
  // Parented without keeping the world pose, so the local position set next places the marker 3
  // units above the car's origin and it moves with the car.
  marker.transform().SetParent(&root.transform(), false);
  marker.transform().SetLocalPosition({0, 3, 0});
  eng::GameObject& smoke = eng::GameObject::Create("Smoke");
  smoke.transform().SetParent(&root.transform(), false);
  smoke.transform().SetLocalPosition({0, 1, 2});
  // Smoke starts switched off while the marker stays on; AIChaseCar holds references to both.
  smoke.SetActive(false);
  root.AddComponentWith<AIChaseCar>([&](AIChaseCar& a) {
    a.Marker = &marker;
    a.SmokeParticle = &smoke;
  });
  return root;
}

}  // namespace

// Panels are created hidden and their labels active, so showing a panel also shows its contents.
// Each widget is stored in gm as it is made.
void BuildMissionPanels(GameManager& gm, eng::Transform& hud) {
  // The countdown, the enter-car prompt, the arrest bar and the catch-up warning.
  eng::GameObject& timer = Panel("MissionTimer", hud);
  gm.timerObject = &timer;
  gm.timerText = &Label("TimerText", timer.transform(), {0, 300});
  eng::GameObject& popUp = Panel("ObjectivePopUp", hud);
  gm.ObjectivePopUp = &popUp;
  gm.ObjectivePopUpText = &Label("ObjectivePopUpText", popUp.transform());
  eng::GameObject& bar = Panel("ChaseCarHealthBar", hud);
  gm.ChaseCarHealthBar = &bar;
  gm.ChaseCarHealthFillBar = &Picture("Fill", bar.transform());
  // A filled image draws just the share given by its fill amount, which lets the picture act as a
  // progress bar.
  gm.ChaseCarHealthFillBar->type = eng::ui::ImageType::Filled;
  eng::GameObject& getBack = Panel("GetBackTimer", hud);
  gm.GetBackTimer = &getBack;
  gm.GetBackTimerText = &Label("GetBackTimerText", getBack.transform());
  gm.ChangeVehicleText = &Panel("ChangeVehicleText", hud);
  gm.Cash2xButton = &Panel("Cash2xButton", hud);

  // Offers: the trigger's and the random general one, the police station's.
  OfferPanel(gm, "MissionObjectivePanel", hud, gm.MissionObjectivePanel, gm.MissionObjectiveIcon,
             gm.MissionObjectiveDescriptionText, gm.MissionObjectiveRewardText);
  OfferPanel(gm, "PoliceStationMissionObjectivePanel", hud, gm.PoliceStationMissionObjectivePanel,
             gm.PoliceStationMissionObjectiveIcon, gm.PoliceStationMissionObjectiveDescriptionText,
             gm.PoliceStationMissionObjectiveRewardText);

  // End panels and animations.
  gm.ArrestAnimPanel = &Panel("ArrestAnimPanel", hud);
  gm.VictoryAnimPanel = &Panel("VictoryAnimPanel", hud);
  gm.LoseAnimPanel = &Panel("LoseAnimPanel", hud);
  gm.SkipMissionText = &Panel("SkipMissionText", hud);
  eng::GameObject& complete = Panel("LevelCompletePanel", hud);
  gm.LevelCompletePanel = &complete;
  gm.MissionRewardText = &Label("MissionRewardText", complete.transform(), {0, 120});
  gm.BonusRewardText = &Label("BonusRewardText", complete.transform(), {0, 60});
  gm.TotalRewardText = &Label("TotalRewardText", complete.transform(), {0, 0});
  ButtonTo("NextBtn", complete.transform(), {{&gm, "MissionNextBtn"}});
  ButtonTo("Reward2XBtn", complete.transform(), {{&gm, "Mission2XReward"}});
  eng::GameObject& failed = Panel("LevelFailedPanel", hud);
  gm.LevelFailedPanel = &failed;
  // Uses the same operation as the next button of the completion panel, so MissionNextBtn has to
  // cope with both outcomes.
  ButtonTo("NextBtn", failed.transform(), {{&gm, "MissionNextBtn"}});
  ButtonTo("SkipBtn", failed.transform(), {{&gm, "SkipMissionReward"}});
}

// Dereferences gm.MissionObjectivePanel, so that panel must exist already. The call panels become
// its siblings on the HUD; if it has no parent, they go under the manager's own object instead.
AutoCallManager& BuildAutoCallManager(GameManager& gm) {
  eng::GameObject& go = eng::GameObject::Create("AutoCallManager");
  // The call panels carry the auto-accept countdown; their buttons answer through the manager,
  // which is created first so the buttons can name it.
  eng::Transform& hud = gm.MissionObjectivePanel->transform().parent() ? *gm.MissionObjectivePanel->transform().parent()
                                                                       : go.transform();
  eng::GameObject& plain = Panel("AutoCallPanel", hud);
  eng::GameObject& withBB = Panel("AutoCallPanelWithBB", hud);
  eng::GameObject& objective = Panel("AutoCallObjective", hud);
  gm.AutoCallPanel = &plain;
  gm.autoCallPanelWithBB = &withBB;
  gm.AutoCallObjective = &objective;
  gm.AutoCallDescriptionText = &Label("DescriptionText", plain.transform(), {0, 100});
  gm.autoCallWithBBDescriptionText = &Label("DescriptionText", withBB.transform(), {0, 100});
  gm.CallObjectiveText = &Label("CallObjectiveText", objective.transform(), {0, 100});
  gm.CallObjectiveRewardText = &Label("CallObjectiveRewardText", objective.transform(), {0, 40});
  // Both countdown labels start hidden inside their panels, so showing a call panel does not by
  // itself show a countdown.
  eng::ui::Text& countdown = Label("AutoAcceptTimerText", plain.transform(), {0, -40}, false);
  eng::ui::Text& countdownBB = Label("AutoAcceptTimerText", withBB.transform(), {0, -40}, false);
  AutoCallManager& calls = go.AddComponentWith<AutoCallManager>([&](AutoCallManager& m) {
    m.autoAcceptTimerText = &countdown;
    m.autoAcceptTimerWithBBText = &countdownBB;
  });
  // Both panel variants are wired to the same two operations, so an answer reaches the manager the
  // same way whichever one is on screen.
  for (eng::GameObject* panel : {&plain, &withBB}) {
    ButtonTo("AcceptBtn", panel->transform(), {{&calls, "OnAcceptPressed"}});
    ButtonTo("DeclineBtn", panel->transform(), {{&calls, "OnDeclinePressed"}});
  }
  // Starting from the accepted call's objective closes it first (the controller's start leaves
  // it shown).
  ButtonTo("StartBtn", objective.transform(), {{&calls, "OnCallObjectivePanelClosed"}, {&gm, "StartMission"}});
  // Closing uses OnObjectivePanelClosed, whereas starting uses OnCallObjectivePanelClosed. The
  // names are close but the operations are separate, so they must not be swapped.
  ButtonTo("CloseBtn", objective.transform(), {{&calls, "OnObjectivePanelClosed"}});
  return calls;
}

// Adds a mission to gm together with the trigger zone that offers it. The returned object is
// inactive.
eng::GameObject& BuildChaseMission(GameManager& gm, float triggerX, float triggerZ) {
  eng::GameObject& mission = eng::GameObject::Create("CarChaseMission");
  mission.AddComponentWith<CarChaseMission>([](CarChaseMission& c) {
    c.MissionTime = kChaseMissionTime;
    // The suspect is loaded by name here, at build time, so its template has to be registered by
    // then.
    c.enemyCarPrefab = eng::Resources::Load<eng::GameObject>(kChaseSuspectTemplate);
  });
  // Kept off until the mission is started. The trigger below is a separate object outside this
  // one, so it stays active meanwhile.
  mission.SetActive(false);
  // Taken before the push, so it equals the new entry's position: 0 for an empty list, 2 when two
  // missions are already there. Read afterwards, it would be one too high.
  const int index = static_cast<int>(gm.Missions.size());
  gm.Missions.push_back(MissionThings{&mission, kChaseReward, eng::Resources::Load<eng::Asset>(kChaseIcon),
                                      "A suspect car is fleeing. Chase it and stop it!"});

  // Created on first need and reused afterwards, so later triggers gather under the same parent.
  if (!gm.MissionTriggersParent) gm.MissionTriggersParent = &eng::GameObject::Create("MissionTriggersParent");
  eng::GameObject& trigger = eng::GameObject::Create("ChaseMissionTrigger");
  trigger.transform().SetParent(&gm.MissionTriggersParent->transform(), false);
  // Sets a world position after parenting, so an offset on the parent would not shift the trigger.
  trigger.transform().SetPosition({triggerX, 1, triggerZ});
  // The box is centred on the object. At x -22 and z -8 it covers x -25 to -19, z -11 to -5 and
  // heights -0.5 to 2.5. As a trigger it reports entry without blocking movement.
  trigger.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& b) {
    b.size = {6, 3, 6};
    b.isTrigger = true;
  });
  // The trigger knows its mission only by list position. Inserting or removing earlier entries in
  // gm.Missions later would make it point to a different mission.
  trigger.AddComponentWith<MissionTriggers>([index](MissionTriggers& t) { t.MissionCaseIndex = index; });
  return mission;
}

// Route, spawn points and destination are all children of the mission object, so they switch on
// and off with it. Positions derive from the start: for x -40 and z -40 the route passes (-40,
// 20), (-40, 120), (-80, 160) and (-180, 160) and ends at (-240, 160). The third number of each
// waypoint is its speed.
eng::GameObject& BuildFollowMission(GameManager& gm, float x, float z) {
  eng::GameObject& mission = eng::GameObject::Create("FollowCarMission");
  // North, then west to the hideout, at town speeds.
  Motrel_AIWaypointsContainer& route = BuildWaypointRoute(
      "FollowRoute", {{x, z + 60, 60}, {x, z + 160, 60}, {x - 40, z + 200, 40}, {x - 140, z + 200, 60}, {x - 200, z + 200, 40}});
  // Keeps the world pose, because the waypoints were given in world coordinates.
  route.transform().SetParent(&mission.transform(), true);
  eng::GameObject& aiSpawn = eng::GameObject::Create("AICarSpawnPoint");
  aiSpawn.transform().SetParent(&mission.transform(), false);
  aiSpawn.transform().SetPosition({x, 0.6f, z});
  eng::GameObject& playerSpawn = eng::GameObject::Create("PlayerCarSpawnPoint");
  playerSpawn.transform().SetParent(&mission.transform(), false);
  // The route first runs towards positive z, so the player starts 20 units behind the suspect: z
  // -60 when the suspect is at -40.
  playerSpawn.transform().SetPosition({x, 0.6f, z - 20});
  auto* suspect = eng::Resources::Load<eng::GameObject>(kFollowSuspectTemplate);
  FollowCarMission& follow = mission.AddComponentWith<FollowCarMission>([&](FollowCarMission& f) {
    // A template that fails to load leaves AICar null here instead of being dereferenced.
    f.AICar = suspect ? suspect->GetComponent<Motrel_CarController>() : nullptr;
    f.waypoints = &route;
    f.AICarSpawnPoint = &aiSpawn.transform();
    f.PlayerCarSpawnPoint = &playerSpawn.transform();
  });
  eng::GameObject& destination = eng::GameObject::Create("FollowDestination");
  destination.transform().SetParent(&mission.transform(), false);
  // Matches the last waypoint in x and z, so the two must be changed together. The 14 by 14 box
  // reaches 7 units to each side, leaving room for a car that stops slightly off the point.
  destination.transform().SetPosition({x - 200, 1, z + 200});
  destination.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& b) {
    b.size = {14, 4, 14};
    b.isTrigger = true;
  });
  // Links the zone to this mission's script, which is why the script is created before the
  // destination.
  destination.AddComponentWith<LevelCompleteTrigger>([&](LevelCompleteTrigger& t) { t.followMissionScript = &follow; });
  // Also disables the destination zone, so it cannot complete the mission before the start. Unlike
  // the chase, this builder places no trigger in the world.
  mission.SetActive(false);
  gm.Missions.push_back(MissionThings{&mission, kFollowReward, eng::Resources::Load<eng::Asset>(kFollowIcon),
                                      "Tail the suspect car to its hideout. Don't fall behind!"});
  return mission;
}

// Here at is the position of the feet, and goal becomes a separate object because ChaseAI takes a
// transform as its destination.
void BuildRunner(const eng::Vec3& at, const eng::Vec3& goal) {
  eng::GameObject& point = eng::GameObject::Create("RunnerDestination");
  point.transform().SetPosition(goal);
  eng::GameObject& runner = eng::GameObject::Create("Runner");
  runner.transform().SetPosition(at);
  // With its centre at 0.9 and a height of 1.8, the capsule spans 0 to 1.8 above the object's
  // origin and so stands on the ground.
  runner.AddComponentWith<eng::CapsuleCollider>([](eng::CapsuleCollider& c) {
    c.radius = 0.3f;
    c.height = 1.8f;
    c.center = {0, 0.9f, 0};
  });
  runner.AddComponentWith<eng::NavMeshAgent>([](eng::NavMeshAgent& a) { a.SetSpeed(5); });
  runner.AddComponentWith<ChaseAI>([&](ChaseAI& c) { c.destinationPoint = &point.transform(); });
}

// Stores factories under the names that the mission builders later pass to Load.
void RegisterMissionsContent() {
  eng::Resources::RegisterAsset(kChaseIcon, [] {
    return std::static_pointer_cast<eng::Asset>(std::make_shared<eng::Sprite>(kChaseIcon, nullptr));
  });
  eng::Resources::RegisterAsset(kFollowIcon, [] {
    return std::static_pointer_cast<eng::Asset>(std::make_shared<eng::Sprite>(kFollowIcon, nullptr));
  });
  eng::Resources::RegisterTemplate(kFollowSuspectTemplate, []() -> eng::GameObject& {
    // The AI police car as the suspect: its colliders tagged "AI" for the destination.
    eng::GameObject& root = BuildPoliceCarAITemplate();
    // Replaces the police car's template name with the key used for this suspect.
    root.SetName(kFollowSuspectTemplate);
    // Passing true includes inactive children, so colliders that are currently switched off get
    // the tag too. The tag goes on each collider's own object because tagging the root would not
    // reach its children.
    for (eng::Collider* c : root.GetComponentsInChildren<eng::Collider>(true)) c->gameObject().SetTag("AI");
    return root;
  });
  eng::Resources::RegisterTemplate(kChaseSuspectTemplate, []() -> eng::GameObject& { return BuildSuspectTemplate(); });
}

}  // namespace content
