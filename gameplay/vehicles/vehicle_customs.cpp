/*
 * Fits the shared car and bike views to the vehicle that carries these components. The car helper
 * copies its two camera values once at start, while brake lights and the NOS bar are polled every
 * frame. The rider is set up in stages: Awake finds the bike camera and control, Start hides the
 * rider models, and a delayed SetCameratarget shows the chosen one and gives the camera its
 * target.
 */
#include "gameplay/vehicles/vehicle_customs.h"

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "engine/render/material.h"
#include "engine/ui/widgets.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/vehicles/bike/bike_camera.h"
#include "gameplay/vehicles/bike/bike_control.h"
#include "vehicle/camera/motrel_camera.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/input/motrel_ui_controller.h"

ENG_OP(ActivePlayer, SetCameratarget);

void SetMotrelCam::Start() {
  GameManager* gm = GameManager::instance();
  if (!gm || !gm->MotrelCamera) return;
  if (auto* cam = gm->MotrelCamera->GetComponentInChildren<Motrel_Camera>(true)) {
    cam->TPSDistance = TPSDistance;
    cam->TPSHeight = TPSHeight;
  }
}

void MotrelBrakeLightsCustom::Start() { carController = GetComponentInParent<Motrel_CarController>(); }

void MotrelBrakeLightsCustom::Update() {
  Motrel_CarController* car = carController.get();
  eng::Material* body = BodyMaterial.get();
  if (!car || !body) return;
  // Either input lights the brakes, and anything above 0 is enough: a brake of 0 with a handbrake
  // of 0.2 picks LightON.
  const bool braking = car->brakeInput_V > 0 || car->handbrakeInput_V > 0;
  eng::Sprite* sprite = braking ? LightON.get() : LightOFF.get();
  body->SetTexture("_MainTex", sprite ? sprite->texture() : nullptr);
}

void NosCustom::Update() {
  // A fill of 0.05 still returns here, while 0.04 counts as dry. After that, once keeps the
  // release from repeating, even if the bar refills.
  if (once || !NosBar || NosBar->fillAmount() > kEmptyFill) return;
  once = true;
  if (NosBtn) NosBtn->isPressing = false;
  eng::Log::Info("123");
}

void ActivePlayer::Awake() {
  gameManager = GameManager::instance();
  if (GameManager* gm = gameManager.get(); gm && gm->BikeCamera)
    bikeCamera = gm->BikeCamera->GetComponent<BikeCamera>();
  bikeControl = GetComponent<BikeControl>();
}

void ActivePlayer::Start() {
  for (Players& p : Bikers)
    if (p.BikerMan) p.BikerMan->SetActive(false);
  // The method is looked up by name, so this string must match the ENG_OP entry above. The delay
  // places the choice after the hiding loop, which therefore cannot undo it.
  Invoke("SetCameratarget", kSetupDelay);
}

void ActivePlayer::SetCameratarget() {
  const int chosen = *GameConstants::SelectedPlayer;
  // With four entries, 0 to 3 pass; -1 or 4 leaves the models hidden and logs a warning.
  if (chosen >= 0 && chosen < static_cast<int>(Bikers.size())) {
    Players& rider = Bikers[chosen];
    if (rider.BikerMan) rider.BikerMan->SetActive(true);
    if (animator && rider.BikerAvatar) animator->SetAvatar(rider.BikerAvatar.get());
  } else {
    // A character without a rider model rides unseen rather than as someone else.
    eng::Log::Warningf("[ActivePlayer] no rider model for character {}", chosen);
  }
  // Reached for an unknown character too, so the camera still follows the bike when no rider is
  // shown.
  BikeCamera* camera = bikeCamera.get();
  if (!camera) return;
  camera->target = &transform();
  if (BikeControl* b = bikeControl.get()) {
    camera->cameraSwitchView = b->bikeSetting.cameraSwitchView;
    camera->BikerMan = b->bikeSetting.bikerMan;
  }
}
