/*
 * Rewards cars for passing a trigger fast enough, in two independent ways. CheckSpeed compares the
 * car's speed with ReqSpeed, shows a result through the controller and arms itself again through a
 * delayed call. SpeedCaptureTrigger pays directly, slows time briefly and then destroys itself, so
 * its isTriggered flag is never cleared.
 */
#include "gameplay/activities/speed_capture.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/render/particles.h"
#include "engine/ui/widgets.h"
#include "gameplay/activities/activity_common.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/vehicles/player_vehicle.h"
#include "vehicle/core/motrel_car_controller.h"

ENG_OP(CheckSpeed, GiveReward);
ENG_OP(CheckSpeed, AllowAgain);

// For example, 80.5 is shown as 80 and 81.5 as 82.
int CheckSpeed::ShownSpeed(float kmh) { return static_cast<int>(std::nearbyint(kmh)); }

void CheckSpeed::OnTriggerEnter(eng::Collider& other) {
  if (!other.CompareTag("Player") || Onetime) return;
  auto* car = other.GetComponentInParent<Motrel_CarController>();
  if (!car) return;
  GameManager* gm = GameManager::instance();
  if (!gm) return;
  const float v = car->speed;
  const int shown = ShownSpeed(v);
  // The unrounded speed decides: 79.6 is shown as 80 yet is too slow for a required 80. A slow
  // pass returns before Onetime is set, so the camera stays ready.
  if (v < static_cast<float>(ReqSpeed)) {
    gm->CaptureSlowSpeedShow(shown, ReqSpeed);
    eng::Log::Infof("[SpeedCamera] too slow: {} /{}", shown, ReqSpeed);
    return;
  }
  if (gm->ScreenShotFlash) gm->ScreenShotFlash->SetActive(true);
  Invoke("AllowAgain", kRearmDelay);
  Invoke("GiveReward", kRewardDelay);
  // The claim pays this camera's reward even when pressed before GiveReward has run.
  gm->CaptureReward = Reward;
  gm->CaptureSpeedShow(shown, ReqSpeed);
  eng::Time::SetTimeScale(kCaptureScale);
  // Blocks further captures until AllowAgain runs; other colliders of the same car would otherwise
  // start another one.
  Onetime = true;
  eng::Log::Infof("[SpeedCamera] captured {} /{} (time scale {:.2f})", shown, ReqSpeed, kCaptureScale);
}

// Adds no coins itself: it sets the amount to be claimed and plays the coin label and particles.
void CheckSpeed::GiveReward() {
  GameManager* gm = GameManager::instance();
  if (!gm) return;
  gm->CaptureReward = Reward;
  if (eng::ui::Text* label = gm->CoinAnimatnTxt.get()) {
    label->SetText(std::to_string(Reward));
    label->gameObject().SetActive(true);
  }
  if (eng::ParticleSystem* coins = gm->Cashparticle.get()) coins->Play();
}

void CheckSpeed::AllowAgain() { Onetime = false; }

void SpeedCaptureTrigger::Start() { activities::FindGameManager(*this, gameManager); }

void SpeedCaptureTrigger::OnTriggerEnter(eng::Collider& other) {
  GameManager* gm = gameManager.get();
  if (!gm || !enabled() || isTriggered) return;
  if (gm->ShowVehicleNotice(other)) return;
  if (!activities::DrivenCar(*gm, other)) return;
  auto* car = other.GetComponentInParent<Motrel_CarController>();
  if (!car) {
    eng::Log::Warning("Motrel_CarController not found!");
    return;
  }
  // A pass below the required speed changes nothing, so the car may come round and try again.
  if (car->absoluteSpeed() < requiredSpeed) return;
  isTriggered = true;
  // Must be read before the slow-motion is set, or the routine would restore the slowed value.
  originalTimeScale = eng::Time::timeScale();
  eng::Time::SetTimeScale(kSlowScale);
  Reward();
  gm->Show2X_Btn();
  StartRoutine(RestoreTimeAndDestroy());
}

void SpeedCaptureTrigger::Reward() {
  GameManager::AddCoins(kReward);
  eng::Log::Infof("[SpeedGate] +{} (cash {}, time scale {:.2f})", kReward, activities::Cash(), eng::Time::timeScale());
}

eng::Routine SpeedCaptureTrigger::RestoreTimeAndDestroy() {
  // Waits in real time, so the slowed time scale, or a pause at scale 0, does not stretch the 0.2
  // s.
  co_await eng::WaitRealtime(kSlowSeconds);
  // A pause or panel opened meanwhile keeps its own time scale.
  if (eng::Time::timeScale() == kSlowScale) eng::Time::SetTimeScale(originalTimeScale);
  eng::Log::Infof("[SpeedGate] slow-motion over (time scale {:.2f})", eng::Time::timeScale());
  // Removing the parent takes the whole gate with it, siblings included; a gate without a parent
  // removes just its own object.
  if (eng::Transform* parent = transform().parent()) {
    eng::Destroy(&parent->gameObject());
  } else {
    eng::Destroy(&gameObject());
  }
}
