/*
 * Two independent components that ask the game manager for what they show and cope with its
 * absence. The icon switcher polls once per frame in a routine and sets its sprite once per
 * completed wait, while the scaler recomputes its size in every update.
 */
#include "frontend/ui/hud_markers.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "engine/ui/widgets.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/vehicles/dummy_vehicle.h"

ENG_OP(SwitchVehicleIcon, Switch);
ENG_OP(SwitchVehicleIcon, WaitAndSwitch);

// --- SwitchVehicleIcon ---

void SwitchVehicleIcon::OnEnable() { StartRoutine(WaitAndSwitch()); }

eng::Routine SwitchVehicleIcon::WaitAndSwitch() {
  while (!GameManager::instance()) co_await eng::NextFrame();
  while (true) {
    // Fetched again on each pass, because the manager found by the first loop may be gone after a
    // frame's wait.
    GameManager* gm = GameManager::instance();
    if (gm && gm->triggeredVehicle) break;
    co_await eng::NextFrame();
  }
  Switch();
}

void SwitchVehicleIcon::Switch() {
  if (!image || sprites.size() <= 2) {
    eng::Log::Error("SwitchVehicleIcon: Image or Sprites not set properly!");
    return;
  }
  GameManager* gm = GameManager::instance();
  DummyVehicle* vehicle = gm ? gm->triggeredVehicle.get() : nullptr;
  if (!vehicle) return;
  // The type is used directly as an index, so sprites must follow the order of the type values. A
  // type outside the range leaves the icon as it was.
  const int type = vehicle->vehicleType;
  if (type < DummyVehicle::kCar || type > DummyVehicle::kHelicopter) return;
  eng::Asset* sprite = sprites[static_cast<size_t>(type)].get();
  image->SetSprite(sprite, sprite ? sprite->name() : std::string());
}

// --- MarkerScaler ---

namespace {
eng::Transform* ActiveCamera() {
  GameManager* gm = GameManager::instance();
  return gm ? gm->GetActiveCamera() : nullptr;
}
}  // namespace

void MarkerScaler::Start() { player = ActiveCamera(); }

void MarkerScaler::Update() {
  if (!player || !player->gameObject().activeInHierarchy()) player = ActiveCamera();
  if (!player) return;
  const float d = glm::length(player->position() - transform().position());
  // With the defaults, a camera 5 units away gives t = 0.25 and scale 1.25, and at 30 units t
  // stops at 1 and the scale at 2. A maxDistance of zero or less gives maxScale everywhere.
  const float t = maxDistance > 0 ? std::clamp(d / maxDistance, 0.0f, 1.0f) : 1.0f;
  const float s = minScale + (maxScale - minScale) * t;
  transform().SetLocalScale(eng::Vec3(s));
}
