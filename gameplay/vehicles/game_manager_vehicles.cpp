// The controller's side of the vehicles: switching between on foot and a vehicle view,
// entering a parked vehicle and leaving the driven one, the exit button, and the driven
// vehicle's buttons (siren, reset upright, drift, sound) and teleport.
#include <cmath>

#include "aircraft_traffic/helicopter/helicopter_controller.h"
#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/ui/widgets.h"
#include "gameplay/activities/ramp_platform_manager.h"
#include "gameplay/checks/create_ai.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/missions/auto_call_manager.h"
#include "gameplay/vehicles/dummy_vehicle.h"
#include "gameplay/vehicles/player_vehicle.h"
#include "services/ads/ads_manager.h"
#include "services/check_internet_connection.h"
#include "vehicle/body/motrel_police_lights.h"
#include "vehicle/core/motrel.h"
#include "vehicle/core/motrel_car_controller.h"

// Reached by name: the delayed exit and reset button, and the scene's buttons.
ENG_OP(GameManager, PlayerActive);
ENG_OP(GameManager, ActiveResetBtn);
ENG_OP(GameManager, EnterVehicleFunction);
ENG_OP(GameManager, EnterVehicleRewardVideo);
ENG_OP(GameManager, ShowUnlockVehiclePanel);
ENG_OP(GameManager, CloseUnlockVehiclePanel);
ENG_OP(GameManager, ExitVehicleFunction);
ENG_OP(GameManager, SirenOn);
ENG_OP(GameManager, SirenOff);
ENG_OP(GameManager, Car_ResetBtn);
ENG_OP(GameManager, DriftON);
ENG_OP(GameManager, DriftOff);

namespace {

void SetActive(const eng::Ref<eng::GameObject>& go, bool active) {
  if (go) go->SetActive(active);
}

// Asks whether the active player's own object is switched on, ignoring its parents. A bad index or
// an empty slot answers false, so the exit methods go ahead in that case.
bool OnFoot(GameManager& gm) {
  const int i = gm.ActivePlayerIndex();
  if (i < 0 || i >= static_cast<int>(gm.playerThings.size()) || !gm.playerThings[i].Player) return false;
  return gm.playerThings[i].Player->gameObject().activeSelf();
}

}  // namespace

// Points everything that tracks the viewpoint at one camera: navigation markers, civilians,
// traffic and minimap. Without a camera the markers and civilians lose their target, while the
// traffic spawner keeps its present parent.
void GameManager::FollowView(const eng::Ref<eng::GameObject>& camera, const WaterEffects& water) {
  if (HudNavigationMarkers* markers = NavigationMarkers.get()) {
    markers->camera = water.camera();
    markers->tracked = camera ? &camera->transform() : nullptr;
  }
  if (CivilianAIManager) CivilianAIManager->player = camera ? &camera->transform() : nullptr;
  if (TrafficSpawner && camera) {
    eng::Transform& spawner = TrafficSpawner->transform();
    // The spawner becomes a child of the camera object, and zeroing its local position and
    // rotation puts it exactly on the camera. From then on it moves along without any per-frame
    // update.
    spawner.SetParent(&camera->transform(), false);
    spawner.SetLocalPosition(eng::Vec3{0});
    spawner.SetLocalRotation(eng::QuatIdentity());
  }
  if (minimap) minimap->ShowThrough(camera.get());
}

// Only switches things on. It counts on TogglePlayerAndVehicle having hidden every vehicle view,
// gauge and the jump button just before, so passing false for jumpButton or repairGauge means that
// item stays hidden.
void GameManager::SwitchToView(const eng::Ref<eng::GameObject>& camera, const eng::Ref<eng::GameObject>& controls,
                               const WaterEffects& water, const eng::Ref<eng::GameObject>& exitBtn, bool jumpButton,
                               bool repairGauge) {
  SetActive(camera, true);
  SetActive(controls, true);
  VehicleExitBtn = exitBtn;  // shown by the late-frame check once the vehicle can be left
  if (RampPlatformManager* ramps = RampPlatformManager::instance(); ramps && jumpButton) ramps->ShowJumpButton(true);
  FollowView(camera, water);
  SetActive(VehicleFuelUI, true);
  if (repairGauge) SetActive(VehicleRepairUI, true);
}

// Clears the screen to a known state first, then builds one vehicle view on top. The order
// matters: the hiding loop would undo SwitchToView if it ran later. The kind of view comes from
// triggeredVehicle, so that must still be set when a vehicle is being entered; without it no
// vehicle view appears.
void GameManager::TogglePlayerAndVehicle(bool activatePlayer, bool activateVehicle) {
  const int i = CurrentPlayerIndex;
  if (i >= 0 && i < static_cast<int>(playerThings.size()) && playerThings[i].Player)
    playerThings[i].Player->gameObject().SetActive(activatePlayer);
  SetActive(PlayerCamera, activatePlayer);
  SetActive(PlayerControls, activatePlayer);

  // The on-foot view is the reference view until a vehicle view takes over.
  FollowView(PlayerCamera, playerWaterEffect);

  // Entering a vehicle switches both enter buttons on here for a moment; EnterVehicleFunction
  // hides them again once the vehicle has been made.
  SetActive(VehicleEnterBtn, !activatePlayer);
  SetActive(VehicleEnterRewardVideo, !activatePlayer);
  SetActive(VehicleExitBtn, activateVehicle);

  for (auto* view : {&MotrelCamera, &MotrelControls, &BikeCamera, &BikeControls, &HelicopterCamera,
                     &HelicopterControls, &VehicleFuelUI, &VehicleRepairUI, &SirenBtnOff, &SirenBtnOn})
    SetActive(*view, false);
  if (RampPlatformManager* ramps = RampPlatformManager::instance()) ramps->ShowJumpButton(false);

  DummyVehicle* parked = triggeredVehicle.get();
  if (!activateVehicle || !parked) return;
  switch (parked->vehicleType) {
    case DummyVehicle::kCar:
      SwitchToView(MotrelCamera, MotrelControls, motrelWaterEffect, CarExitBtn, true, true);
      break;
    case DummyVehicle::kBike:
      SwitchToView(BikeCamera, BikeControls, bikeWaterEffect, BikeExitBtn, true, true);
      break;
    case DummyVehicle::kHelicopter:
      // A helicopter gets no jump button and no repair gauge. The missing gauge matches
      // PlayerVehicle::OnCollisionEnter, which ignores crashes for helicopters.
      SwitchToView(HelicopterCamera, HelicopterControls, helicopterWaterEffect, HeliExitBtn, false, false);
      break;
    default:
      break;
  }
}

void GameManager::ShowUnlockVehiclePanel() {
  eng::Time::SetTimeScale(0);
  SetActive(UnlockVehiclePanel, true);
}

// EnterVehicleFunction calls this too, even when the panel was never opened, so boarding also
// restarts the call timer and sets the time scale to 1.
void GameManager::CloseUnlockVehiclePanel() {
  if (AutoCallManager* calls = AutoCallManager::Instance()) calls->RestartTimer();
  eng::Time::SetTimeScale(1);
  SetActive(UnlockVehiclePanel, false);
}

void GameManager::EnterVehicleRewardVideo() {
  AdsManager* ads = AdsManager::Instance();
  CheckInternetConnection* net = CheckInternetConnection::Instance();
  if (!ads || !net || !net->IsInternetAvailable()) {
    // Nothing can show the video: the vehicle is the player's for free.
    EnterVehicleFunction();
    return;
  }
  eng::Ref<GameManager> self = this;
  ads->ShowRewardedWithMediation([self] {
    if (GameManager* gm = self.get()) gm->EnterVehicleFunction();
  });
}

// Boards the vehicle held in triggeredVehicle; with none there, only the unlock panel is closed.
void GameManager::EnterVehicleFunction() {
  CloseUnlockVehiclePanel();
  DummyVehicle* parked = triggeredVehicle.get();
  if (!parked) return;
  // The view has to switch before SpawnCar, because the switch reads the parked vehicle's type and
  // SpawnCar destroys that vehicle.
  TogglePlayerAndVehicle(false, true);
  eng::GameObject* car = parked->SpawnCar();
  playerExitInProgress = false;
  SetActive(VehicleEnterBtn, false);
  SetActive(VehicleEnterRewardVideo, false);
  // Read only after SpawnCar: the new vehicle's Awake has put itself into CurrentPlayerVehicle by
  // then. When the parked vehicle has no drivable prefab, car is null, hence the empty name in the
  // log.
  PlayerVehicle* driven = CurrentPlayerVehicle.get();
  eng::Log::Infof("[GameManager] entered '{}' (health {:.0f}, fuel {:.0f})", car ? car->name() : "",
                  driven ? driven->currentHealth : 0.0f, driven ? driven->currentFuel : 0.0f);
}

// All three control sets are hidden without asking which kind is driven, as hiding one that is
// already hidden does no harm.
void GameManager::StopAndHideControls() {
  if (PlayerVehicle* driven = CurrentPlayerVehicle.get()) driven->StopVehicle();
  SetActive(MotrelControls, false);
  SetActive(BikeControls, false);
  SetActive(HelicopterControls, false);
}

// Stops the vehicle, then steps out at once if it is slow enough, or after kDelayedExitTime if it
// is still moving fast. A vehicle without a body counts as speed 0 and is left at once.
void GameManager::ExitVehicleFunction() {
  if (OnFoot(*this)) return;
  StopAndHideControls();
  SetActive(VehicleExitBtn, false);
  PlayerVehicle* driven = CurrentPlayerVehicle.get();
  eng::Rigidbody* body = driven ? driven->VehicleRigidBody() : nullptr;
  const float speed = body ? glm::length(body->velocity()) : 0.0f;
  if (speed <= kExitSpeed) {
    PlayerActive();
  } else {
    eng::Log::Infof("[GameManager] stepping out at {:.1f} m/s in {} s", speed, kDelayedExitTime);
    // Looked up by name, so PlayerActive must keep its ENG_OP registration. If the vehicle is gone
    // before the delay ends, LeaveVehicle finds no driven vehicle and only clears the flag.
    Invoke("PlayerActive", kDelayedExitTime);
  }
  // Keeps LateUpdate from showing the exit button during the delay. After an immediate exit it is
  // set as well, since LeaveVehicle has already run; EnterVehicleFunction clears it for the next
  // vehicle.
  playerExitInProgress = true;
}

// Skips the speed test and the delay, so the player is out before this returns, however fast the
// vehicle moves.
void GameManager::ForcedExitCar() {
  if (OnFoot(*this)) return;
  StopAndHideControls();
  PlayerActive();
}

void GameManager::PlayerActive() { LeaveVehicle(nullptr); }

void GameManager::CustomActivePlayer(eng::Transform* vehiclePos) { LeaveVehicle(vehiclePos); }

// Puts the player beside the vehicle, returns to the on-foot view, leaves a parked copy and
// destroys the driven one. The copy stands at parkAt when given, otherwise where the vehicle is
// now.
void GameManager::LeaveVehicle(eng::Transform* parkAt) {
  PlayerVehicle* driven = CurrentPlayerVehicle.get();
  if (!driven) {
    // A forced exit (or the vehicle's end) came before this delayed one.
    playerExitInProgress = false;
    return;
  }
  const int i = CurrentPlayerIndex;
  if (i >= 0 && i < static_cast<int>(playerThings.size()) && playerThings[i].Player && driven->PlayerExitPos) {
    const eng::Transform& exit = *driven->PlayerExitPos;
    // Only the yaw is kept so the player stands upright: an exit point with yaw 90 and roll 30
    // gives a player facing 90 with no tilt. This comes before the toggle, so the player is
    // already in place when switched on.
    playerThings[i].Player->SetPositionAndRotation(exit.position(), eng::FromEuler(0, eng::ToEuler(exit.rotation()).y, 0));
  }
  TogglePlayerAndVehicle(true, false);
  const eng::Vec3 position = parkAt ? parkAt->position() : driven->transform().position();
  const eng::Quat rotation = parkAt ? parkAt->rotation() : driven->transform().rotation();
  if (driven->DummyVehcilesPrefab) {
    eng::GameObject& parked = eng::Instantiate(*driven->DummyVehcilesPrefab, position, rotation);
    // Health and fuel make a round trip: SpawnCar copies them from the parked vehicle to the
    // driven one, and this copies them back. A car left at health 60 is boarded again at 60.
    // Without a parked prefab nothing stays behind.
    if (auto* dummy = parked.GetComponentInChildren<DummyVehicle>(true)) {
      dummy->Health = driven->currentHealth;
      dummy->Fuel = driven->currentFuel;
    }
  }
  eng::Log::Infof("[GameManager] left the vehicle (health {:.0f}, fuel {:.0f})", driven->currentHealth,
                  driven->currentFuel);
  // The root goes, not just this object, since the component may sit on a child. Clearing the
  // reference right after makes later calls see no driven vehicle even before the object is really
  // removed.
  eng::Destroy(driven->transform().root().gameObject());
  CurrentPlayerVehicle = nullptr;
  playerExitInProgress = false;
}

// Never opens a vehicle view; with state false it hides the player as well. Unlike LeaveVehicle it
// applies the full rotation of the given transform, and a null position leaves the player in
// place.
void GameManager::PlayerActiveStates(bool state, eng::Transform* position) {
  TogglePlayerAndVehicle(state, false);
  const int i = CurrentPlayerIndex;
  if (position && i >= 0 && i < static_cast<int>(playerThings.size()) && playerThings[i].Player)
    playerThings[i].Player->SetPositionAndRotation(position->position(), position->rotation());
}

// Decides the exit button anew each frame, so switching it on or off elsewhere doesn't last while
// a vehicle is driven. It shows only when the vehicle is on the ground and active, no exit is
// pending and the player is not in water.
void GameManager::LateUpdate() {
  PlayerVehicle* driven = CurrentPlayerVehicle.get();
  if (!driven || !VehicleExitBtn) return;
  const bool canLeave = driven->isGrounded() && driven->gameObject().activeInHierarchy() && !playerExitInProgress && !inWater;
  VehicleExitBtn->SetActive(canLeave);
}

// Does nothing for a vehicle without a light bar, so both siren buttons stay hidden as
// TogglePlayerAndVehicle left them. PlayerVehicle::Start calls this, which means a vehicle with a
// siren begins with it on. The buttons swap so that the visible one offers the opposite action.
void GameManager::SirenOn() {
  PlayerVehicle* driven = CurrentPlayerVehicle.get();
  Motrel_PoliceLights* bar = driven ? driven->Siren.get() : nullptr;
  if (!bar) return;
  bar->SetEnabled(true);
  bar->SetSiren(true);
  SetActive(SirenBtnOn, false);
  SetActive(SirenBtnOff, true);
  SirenCounter();
}

void GameManager::SirenOff() {
  PlayerVehicle* driven = CurrentPlayerVehicle.get();
  Motrel_PoliceLights* bar = driven ? driven->Siren.get() : nullptr;
  if (!bar) return;
  bar->SetSiren(false);
  SetActive(SirenBtnOn, true);
  SetActive(SirenBtnOff, false);
}

void GameManager::Car_ResetBtn() {
  PlayerVehicle* driven = CurrentPlayerVehicle.get();
  if (!driven) return;
  eng::Transform& t = driven->transform();
  // Lifted and set level while keeping its heading: a car on its side with yaw 90 and roll 80
  // comes back with yaw 90 and roll 0, kResetLift higher.
  t.SetPositionAndRotation(t.position() + eng::Vec3{0, kResetLift, 0}, eng::FromEuler(0, eng::ToEuler(t.rotation()).y, 0));
  // The button stays disabled until ActiveResetBtn runs, so repeated presses can't stack lifts and
  // carry the vehicle upwards.
  if (CarResetBtn) CarResetBtn->interactable = false;
  Invoke("ActiveResetBtn", kResetButtonDelay);
  ResetCounter();
}

void GameManager::ActiveResetBtn() {
  if (CarResetBtn) CarResetBtn->interactable = true;
}

// The behavior is set on the Motrel class and not on the driven car, so it stays in force after a
// change of vehicle until DriftOff or another call replaces it.
void GameManager::DriftON() { Motrel::SetBehavior(1); }

void GameManager::DriftOff() { Motrel::SetBehavior(kDrivingPreset); }

void GameManager::VehicleSoundOnOff(bool value) {
  if (PlayerVehicle* driven = CurrentPlayerVehicle.get()) driven->SoundOnOff(value);
}

// A car whose camera is showing goes through Motrel's own transport. Bikes, helicopters and a car
// without its active camera are moved by transform, with the body kinematic during the move; it is
// dynamic afterwards, whatever it was before.
void GameManager::TeleportVehicle(const eng::Vec3& position, const eng::Quat& rotation) {
  PlayerVehicle* vehicle = CurrentPlayerVehicle.get();
  if (!vehicle) return;
  if (Motrel_CarController* car = vehicle->car(); car && MotrelCamera && MotrelCamera->activeInHierarchy()) {
    Motrel::Transport(car, position, rotation, true);
    return;
  }
  eng::Rigidbody* body = vehicle->VehicleRigidBody();
  if (body) body->SetIsKinematic(true);
  vehicle->transform().SetPositionAndRotation(position, rotation);
  if (body) body->SetIsKinematic(false);
}
