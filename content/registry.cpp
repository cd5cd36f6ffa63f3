/*
 * Calls the registration function of each content module in one fixed order, once per process, so
 * that scenes and templates can afterwards be found by name.
 */
#include "content/registry.h"

#include "content/ai/ai_content.h"
#include "content/bootstrap_scene.h"
#include "content/characters/humanoid_content.h"
#include "content/characters/player_content.h"
#include "content/demo_scene.h"
#include "content/gameplay/bike_content.h"
#include "content/gameplay/checks_content.h"
#include "content/frontend/front_end_scenes.h"
#include "content/frontend/interface_content.h"
#include "content/gameplay/gameplay_scene.h"
#include "content/gameplay/missions_content.h"
#include "content/traffic/traffic_content.h"
#include "content/helicopter/helicopter_content.h"
#include "content/startup_scenes.h"
#include "content/test_scenes/physics_test_car.h"
#include "content/vehicle/vehicle_ai_content.h"
#include "content/vehicle/vehicle_content.h"
#include "content/vehicle/vehicle_touch_content.h"
#include "content/vehicle/vehicle_input_actions.h"

namespace content {

void RegisterAll() {
  // The flag lives as long as the process, so a test and the runner can both call this and the
  // second call returns at once, registering nothing twice.
  static bool done = false;
  if (done) return;
  // Set before the calls below rather than after them, so a registration that itself reached
  // RegisterAll would return here instead of recursing.
  done = true;
  RegisterDemoScene();
  RegisterPhysicsTestScene();
  RegisterBootstrapScene();
  RegisterStartupScenes();
  RegisterFrontEndScenes();
  RegisterCharacterContent();
  RegisterPlayerContent();
  RegisterVehicleContent();
  RegisterHelicopterContent();
  RegisterVehicleInputActions();
  RegisterVehicleAIContent();
  RegisterVehicleTouchContent();
  RegisterTrafficContent();
  RegisterChecksContent();
  RegisterMissionsContent();
  RegisterMissionsTestScene();
  RegisterGameplayScene();
  RegisterAIGraphContent();
  RegisterInterfaceContent();
  RegisterBikeContent();
}

}  // namespace content
