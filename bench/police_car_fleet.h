#pragma once
// Fresh engines with the vehicle content and police cars: a fleet on a big asphalt ground, on a
// grid far enough apart that their circles never meet, or one settled car.
#include <vector>

#include "content/vehicle/vehicle_content.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/resources.h"
#include "engine/core/time.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_scene_manager.h"

namespace bench {

inline std::vector<Motrel_CarController*> SpawnPoliceCarFleet(int cars) {
  eng::Engine::Reset();
  content::RegisterVehicleContent();
  eng::Time::SetFixedDeltaTime(0.02f);
  content::BuildVehicleTestGround(2500.0f);
  Motrel_SceneManager::Instance();
  eng::GameObject* tpl = eng::Resources::Load<eng::GameObject>(content::kPoliceCarTemplate);
  std::vector<Motrel_CarController*> all;
  for (int i = 0; i < cars; ++i) {
    eng::Vec3 at{(i % 10) * 80.0f - 360.0f, 0.6f, (i / 10) * 80.0f - 160.0f};
    all.push_back(eng::Instantiate(*tpl, at, eng::QuatIdentity()).GetComponent<Motrel_CarController>());
  }
  return all;
}

// One police car at the origin of a small ground, settled for a few steps.
inline Motrel_CarController& SpawnSettledPoliceCar() {
  eng::Engine::Reset();
  content::RegisterVehicleContent();
  eng::Time::SetFixedDeltaTime(0.02f);
  content::BuildVehicleTestGround(200.0f);
  Motrel_SceneManager::Instance();
  eng::GameObject* tpl = eng::Resources::Load<eng::GameObject>(content::kPoliceCarTemplate);
  auto& car = *eng::Instantiate(*tpl, {0, 0.6f, 0}, eng::QuatIdentity()).GetComponent<Motrel_CarController>();
  eng::Engine::Get().RunFrames(5, 0.02f);
  return car;
}

}  // namespace bench
