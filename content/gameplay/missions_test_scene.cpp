#include <fmt/format.h>

#include "content/gameplay/gameplay_scene.h"
#include "content/gameplay/missions_content.h"
#include "content/vehicle/vehicle_input_actions.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/vehicles/dummy_vehicle.h"
#include "gameplay/vehicles/player_vehicle.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_scene_manager.h"

namespace content {

namespace {

// Puts the officer into the police car the controller parked at its start, the way the
// enter button does.
class MissionsTestAtTheWheel final : public eng::Component {
  ENG_COMPONENT(MissionsTestAtTheWheel)
 public:
  void Start() override {
    GameManager* gm = GameManager::instance();
    DummyVehicle* parked = nullptr;
    if (gm && gm->PlayerCarSpawnPoint)
      for (DummyVehicle* d : eng::FindObjectsOfType<DummyVehicle>())
        if (glm::distance(d->transform().position(), gm->PlayerCarSpawnPoint->position()) < 1.0f) parked = d;
    if (!gm || !parked) {
      eng::Log::Error("[MissionsTest] no controller or no parked police car to drive");
      return;
    }
    gm->triggeredVehicle = parked;
    gm->EnterVehicleFunction();
    auto* car = gm->CurrentPlayerVehicle ? gm->CurrentPlayerVehicle->car() : nullptr;
    if (!car) {
      eng::Log::Error("[MissionsTest] the parked police car gave no drivable car");
      return;
    }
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
