/*
 * Assembles the playable scene in one pass: world objects, cameras and HUD widgets come first,
 * then the GameManager, whose initializer receives pointers to them. The check, pause, mission,
 * vehicle, world and activity builders run afterwards because each takes the manager and extends
 * or reads what it holds. That makes the order of calls part of the contract: a builder moved
 * ahead of the manager's setup would find empty fields. The scene is registered as a callback, so
 * registering creates no objects by itself.
 */
#include "content/gameplay/gameplay_scene.h"

#include <string>
#include <vector>

#include "content/characters/player_content.h"
#include "content/gameplay/checks_content.h"
#include "content/frontend/front_end_scenes.h"
#include "content/frontend/rank_ui.h"
#include "content/gameplay/missions_content.h"
#include "content/gameplay/missions_reporter.h"
#include "content/gameplay/vehicles_content.h"
#include "content/gameplay/world_content.h"
#include "content/gameplay/activities_content.h"
#include "content/gameplay/pause_menu.h"
#include "content/traffic/traffic_content.h"
#include "content/services/shop_review_content.h"
#include "content/vehicle/vehicle_camera_content.h"
#include "content/vehicle/vehicle_content.h"
#include "engine/core/component.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "gameplay/controller/game_constants.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/controls/punch_button_handler.h"
#include "services/ads/auto_ads_manager.h"
#include "services/shop/in_app_manager.h"

namespace content {

namespace {

// Hidden by default, so a caller that wants the panel visible at scene start must pass true.
eng::GameObject& Panel(const char* name, eng::Transform& canvas, bool active = false) {
  eng::GameObject& go = eng::ui::CreateRect(name, canvas);
  go.SetActive(active);
  return go;
}

// Returns the Text rather than its object, so the result can be linked straight into a manager
// field even when the label starts hidden.
eng::ui::Text& Label(const char* name, eng::Transform& canvas, eng::Vec2 at, bool active = true) {
  eng::GameObject& go = eng::ui::CreateRect(name, canvas, at, {300, 60});
  auto& text = go.AddComponentWith<eng::ui::Text>([](eng::ui::Text& t) { t.fontSize = 32; });
  go.SetActive(active);
  return text;
}

}  // namespace

GameManager& BuildGameplayScene() {
  // The ground carries the navigation mesh the chase spawns its suspect on.
  BuildVehicleTestGround(500.0f).navigationStatic = true;

  // This first officer becomes entry 0 of the officer list and so playerThings[0], the one
  // BuildChecks equips.
  eng::GameObject& officer = SpawnPlayerOfficer({0, 0, 0});
  eng::GameObject& playerCamera = BuildPlayerCamera(officer);
  AddVehicleCameraToScene();
  // The lookup is by name, so it has to follow the call that adds the camera to the scene.
  eng::GameObject* motrelCamera = eng::GameObject::Find(kVehicleCameraTemplate);

  eng::GameObject& spawnPoint = eng::GameObject::Create("PlayerCarSpawnPoint");
  spawnPoint.transform().SetPosition({4, 0.6f, 6});

  eng::GameObject& traffic = eng::GameObject::Create("TrafficSpawner");

  BuildRankUi();
  BuildRateUsPrompt();
  eng::ui::EventSystem::FindOrCreate();
  eng::Transform& hud = eng::ui::CreateCanvas("GameplayCanvas").transform();
  // The automatic interstitial's 5 s countdown ("Ad Starting in Ns").
  eng::GameObject& countdown = Panel("AdCountdownPanel", hud);
  // The label is active inside a hidden panel, so switching the panel on is enough to show the
  // number.
  eng::ui::Text& counter = Label("AdCountdownText", countdown.transform(), {0, 0});
  eng::GameObject::Create("AutoAdsManager").AddComponentWith<AutoAdsManager>([&](AutoAdsManager& a) {
    a.countdownPanel = &countdown;
    a.Counter = &counter;
  });
  // The one panel made here that starts active, because the scene opens with the officer on foot.
  eng::GameObject& playerControls = Panel("PlayerControls", hud, true);
  eng::GameObject& motrelControls = Panel("MotrelControls", hud);
  eng::GameObject& carExit = Panel("CarExitBtn", hud);
  eng::GameObject& enterBtn = Panel("VehicleEnterBtn", hud);
  eng::GameObject& enterRewarded = Panel("VehicleEnterRewardVideo", hud);
  eng::GameObject& sirenOn = Panel("SirenBtnOn", hud);
  eng::GameObject& sirenOff = Panel("SirenBtnOff", hud);
  eng::GameObject& fuelUi = Panel("VehicleFuelUI", hud);
  eng::GameObject& repairUi = Panel("VehicleRepairUI", hud);
  eng::GameObject& pause = Panel("PausePanel", hud);
  eng::GameObject& wasted = Panel("WastedAnimPanel", hud);
  eng::ui::Text& cash = Label("CashText", hud, {-400, 300});
  // Starts hidden, unlike the cash text, which is visible from the start.
  eng::ui::Text& xp = Label("XpIncreaseText", hud, {0, 200}, false);

  // The control canvases are switched off as canvases at a mission's end.
  playerControls.AddComponent<eng::ui::Canvas>();
  // The punch key puts the officer's weapon away 2 s after a punch.
  playerControls.AddComponent<PunchButtonHandler>();
  motrelControls.AddComponent<eng::ui::Canvas>();

  // One officer per character of the garage; the controller keeps only the chosen one.
  std::vector<eng::GameObject*> officers{&officer};
  // Starts at 1 because the officer spawned above already fills slot 0. A count of 3 would add
  // Officer1 and Officer2, keeping list positions equal to garage indices.
  for (int i = 1; i < kGarageCharacterCount; ++i) {
    officers.push_back(&SpawnPlayerOfficer({0, 0, 0}));
    officers.back()->SetName("Officer" + std::to_string(i));
  }

  eng::GameObject& root = eng::GameObject::Create("GameManager");
  GameManager& manager = root.AddComponentWith<GameManager>([&](GameManager& gm) {
    // Has to run before BuildGameplayMissions, which finds the HUD through the objective panel
    // created here.
    BuildMissionPanels(gm, hud);
    // Keeps the order of the officer list, so an index into playerThings is also a garage
    // character index. The remaining three members start empty.
    for (eng::GameObject* o : officers) gm.playerThings.push_back(PlayerThingsCivilianCheck{&o->transform(), {}, {}, {}});
    gm.PlayerCamera = &playerCamera;
    gm.PlayerControls = &playerControls;
    gm.MotrelCamera = motrelCamera;
    gm.MotrelControls = &motrelControls;
    gm.CarExitBtn = &carExit;
    // One button object serves both exit fields, so hiding it through either one hides it for
    // both.
    gm.VehicleExitBtn = &carExit;
    gm.VehicleEnterBtn = &enterBtn;
    gm.VehicleEnterRewardVideo = &enterRewarded;
    gm.SirenBtnOn = &sirenOn;
    gm.SirenBtnOff = &sirenOff;
    gm.VehicleFuelUI = &fuelUi;
    gm.VehicleRepairUI = &repairUi;
    gm.PausePanel = &pause;
    gm.WastedAnimPanel = &wasted;
    gm.CashText = &cash;
    gm.XpIncreaseText = &xp;
    gm.TrafficSpawner = &traffic;
    gm.PlayerCarSpawnPoint = &spawnPoint.transform();
    // One parked car per car of the garage.
    for (int i = 0; i < kGarageCarCount; ++i)
      gm.PlayerCars.push_back(eng::Resources::Load<eng::GameObject>(GarageCarTemplateName(i)));
    BuildVehicleHud(gm, hud);
  });
  BuildChecks(manager, hud);
  BuildPauseMenu(manager);
  BuildGameplayMissions(manager);
  BuildGameplayVehicles(manager);
  // The dog keeps company with the character chosen in the garage; the others are switched off.
  const int chosen = *GameConstants::SelectedPlayer;
  BuildGameplayWorld(manager, chosen > 0 && chosen < static_cast<int>(officers.size()) ? *officers[chosen] : officer,
                     hud);
  BuildGameplayActivities(manager, hud);
  return manager;
}

// Needs the mission panels already linked into gm. The chase is added before the follow mission
// and takes the lower index in gm.Missions.
void BuildGameplayMissions(GameManager& gm) {
  BuildAutoCallManager(gm);
  // The suspect drives the traffic test's lane loop (x 0 to 60, z -80 to 80).
  BuildTrafficTestLoop();
  // Shares x and z with the player car's spawn point but lies at ground height instead of 0.6.
  eng::GameObject& chasePos = eng::GameObject::Create("PoliceChasePos");
  chasePos.transform().SetPosition({4, 0, 6});
  gm.policeChasePos = &chasePos.transform();
  BuildChaseMission(gm, kChaseTriggerX, kChaseTriggerZ);
  BuildFollowMission(gm, kFollowStartX, kFollowStartZ);
  // The goal is 40 units away along negative z, about 8 seconds in a straight line at the runner's
  // speed of 5.
  BuildRunner({-28, 0, -26}, {-28, 0, -66});
  eng::GameObject::Create("MissionsReporter").AddComponent<MissionsReporter>();
}

void RegisterGameplayScene() {
  eng::SceneManager::Register(kGameplayScene, kGameplayBuildIndex, [] { BuildGameplayScene(); });
}

}  // namespace content
