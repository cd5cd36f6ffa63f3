/*
 * Places one reusable platform ahead of the driven vehicle and counts the jumps left. A press on
 * the button runs ActivateRampPlatform, which refills an empty counter, refuses with a warning, or
 * moves and shows the platform. Delayed calls then re-enable the button and hide the warning, and
 * a routine removes the platform. The platform object is switched on and off rather than created
 * and destroyed, so a new placement moves the one that may still be standing.
 */
#include "gameplay/activities/ramp_platform_manager.h"

#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "engine/physics/physics.h"
#include "engine/ui/widgets.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/vehicles/player_vehicle.h"

ENG_OP(RampPlatformManager, HideWarning);
ENG_OP(RampPlatformManager, EnableRampButton);
ENG_OP(RampPlatformManager, ActivateRampPlatform);

void RampPlatformManager::Awake() {
  if (!instance()) *instance_ = this;
}

// Only the registered manager clears the reference, so destroying a duplicate does not unregister
// the first one.
void RampPlatformManager::OnDestroy() {
  if (instance() == this) *instance_ = nullptr;
}

void RampPlatformManager::Start() {
  jumpCounter = initialJumpCount;
  UpdateJumpCounterText();
  if (jumpButton) {
    // The listener holds a reference and tests it on each click, instead of relying on a raw
    // pointer to this manager.
    eng::Ref<RampPlatformManager> self = this;
    jumpButton->onClick.AddListener([self] {
      if (RampPlatformManager* m = self.get()) m->ActivateRampPlatform();
    });
  }
  if (warningText) warningText->gameObject().SetActive(false);
  if (jumpPlatformPrefab) jumpPlatformPrefab->SetActive(false);
}

void RampPlatformManager::ActivateRampPlatform() {
  GameManager* gm = GameManager::instance();
  playerVehicle = gm ? gm->CurrentPlayerVehicle.get() : nullptr;
  // This press only refills: DisplayAd puts the counter back to initialJumpCount, nothing is
  // placed, and the button stays off for 3 s.
  if (jumpCounter <= 0) {
    SetButtonInteractable(false);
    DisplayAd();
    ShowWarning(kNoJumps);
    Invoke("EnableRampButton", kButtonDelay);
  } else if (PlayerVehicle* v = playerVehicle.get(); !v) {
    eng::Log::Info("[Jump] no vehicle: nothing placed");
  } else if (IsObstacleInFront() || !v->isGrounded()) {
    ShowWarning(kObstacle);
  } else {
    SetButtonInteractable(false);
    if (eng::GameObject* platform = jumpPlatformPrefab.get()) {
      eng::Transform& t = v->transform();
      // With spawnDistance 5, a vehicle at z = 20 facing along +z gets the platform at z = 25,
      // turned the same way as the vehicle.
      platform->transform().SetPositionAndRotation(t.position() + t.forward() * spawnDistance, t.rotation());
      platform->SetActive(true);
      const eng::Vec3 at = platform->transform().position();
      eng::Log::Infof("[Jump] platform at ({:.1f}, {:.1f}, {:.1f}), {} left", at.x, at.y, at.z, jumpCounter - 1);
    }
    --jumpCounter;
    UpdateJumpCounterText();
    Invoke("EnableRampButton", kButtonDelay);
    // Each placement stands for the full time: an earlier removal must not cut it short.
    if (*removal_) StopRoutine(*removal_);
    *removal_ = StartRoutine(DeactivateJumpPlatformAfterDelay(platformDeactivateDelay));
  }
  // Runs last to replace the plain number written above: after the third of three jumps the label
  // changes from "0" to "AD".
  UpdateResetCounterUI();
}

// Casts a single ray along the vehicle's forward direction, starting 0.5 above its position. It
// uses the vehicle stored by ActivateRampPlatform, so that must be set first; without one it
// reports no obstacle.
bool RampPlatformManager::IsObstacleInFront() {
  PlayerVehicle* v = playerVehicle.get();
  if (!v) return false;
  const eng::Transform& t = v->transform();
  return eng::Physics::Raycast(t.position() + eng::Vec3(0, kRayLift, 0), t.forward(), checkDistance);
}

void RampPlatformManager::ShowWarning(const std::string& message) {
  if (warningText) {
    warningText->SetText(message);
    warningText->gameObject().SetActive(true);
  }
  eng::Log::Info("[Jump] warning: " + message);
  // A newer warning keeps its own 2 s.
  CancelInvoke("HideWarning");
  Invoke("HideWarning", kWarningSeconds);
}

void RampPlatformManager::HideWarning() {
  if (warningText) warningText->gameObject().SetActive(false);
}

void RampPlatformManager::EnableRampButton() { SetButtonInteractable(true); }

void RampPlatformManager::UpdateJumpCounterText() {
  if (jumpCounterText) jumpCounterText->SetText(std::to_string(jumpCounter));
}

void RampPlatformManager::UpdateResetCounterUI() {
  if (!jumpCounterText) return;
  jumpCounterText->SetText(jumpCounter <= 0 ? "AD" : std::to_string(jumpCounter));
}

void RampPlatformManager::DisplayAd() {
  jumpCounter = initialJumpCount;
  UpdateJumpCounterText();
  eng::Log::Infof("[Jump] refilled to {}", jumpCounter);
}

// The platform is tested after the wait, not before, because it may have gone in the meantime.
eng::Routine RampPlatformManager::DeactivateJumpPlatformAfterDelay(float delay) {
  co_await eng::Wait(delay);
  if (jumpPlatformPrefab) jumpPlatformPrefab->SetActive(false);
  eng::Log::Info("[Jump] platform removed");
}

void RampPlatformManager::ShowJumpButton(bool on) {
  if (jumpButton) jumpButton->gameObject().SetActive(on);
}

// Affects pressing only; ShowJumpButton controls whether the button is seen, and the two are
// independent.
void RampPlatformManager::SetButtonInteractable(bool on) {
  if (jumpButton) jumpButton->interactable = on;
}
