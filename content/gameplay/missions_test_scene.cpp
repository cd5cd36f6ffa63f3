#include <fmt/format.h>

#include "content/gameplay/gameplay_scene.h"
#include "content/gameplay/missions_content.h"
#include "content/vehicle/vehicle_input_actions.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/vehicles/player_vehicle.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_scene_manager.h"

namespace content {

namespace {

// Puts the officer into the car the controller spawned at its start: the car gets its input
// part and the driven-vehicle layer, and the car view replaces the on-foot one.
class MissionsTestAtTheWheel final : public eng::Component {
  ENG_COMPONENT(MissionsTestAtTheWheel)
 public:
  void Start() override {
    GameManager* gm = GameManager::instance();
    auto* car = eng::FindObjectOfType<Motrel_CarController>();
    if (!gm || !car) {
      eng::Log::Error("[MissionsTest] no controller or no police car to drive");
      return;
    }
    AddVehicleInput(car->gameObject());
    // The mission triggers answer the player's colliders, the driven car's included.
    for (eng::Collider* c : car->GetComponentsInChildren<eng::Collider>()) c->gameObject().SetTag("Player");
    gm->CurrentPlayerVehicle = &car->gameObject().AddComponent<PlayerVehicle>();
    gm->TogglePlayerAndVehicle(false, true);
    for (const eng::Ref<eng::GameObject>& view : {gm->MotrelCamera, gm->MotrelControls})
      if (view) view->SetActive(true);
    if (Motrel_SceneManager* vehicles = Motrel_SceneManager::Instance()) vehicles->RegisterPlayer(car);  // the camera follows it
    const eng::Vec3 p = car->transform().position();
    eng::Log::Infof("[MissionsTest] at the wheel of '{}' at ({:.1f}, {:.1f})", car->gameObject().name(), p.x, p.z);
  }
};

}  // namespace

void RegisterMissionsTestScene() {
  eng::SceneManager::Register(kMissionsTestScene, -1, [] {
    BuildGameplayScene();
    // A lay-by well away from the suspect's lane loop, to let a chase run out.
    eng::GameObject::Create(kMissionsTestLayBy).transform().SetPosition({-120, 0, 40});
    eng::GameObject::Create("MissionsTestAtTheWheel").AddComponent<MissionsTestAtTheWheel>();
  });
}

}  // namespace content
