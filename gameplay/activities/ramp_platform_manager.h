#pragma once
// The jump platform: the jump button places the scene's one platform 5 m ahead of the driven
// vehicle, three times per refill, when nothing stands within 6 m ahead and the vehicle is on
// the ground; each placement stands for a fresh 30 s. Out of jumps, the counter reads "AD"
// and the next press refills it. The vehicle switch shows the button with the car and bike
// views only. The first manager created is the instance.
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace eng::ui {
class Button;
class Text;
}
class PlayerVehicle;

class RampPlatformManager : public eng::Component {
  ENG_COMPONENT(RampPlatformManager)

  static constexpr float kButtonDelay = 3, kWarningSeconds = 2;
  static constexpr float kRayLift = 0.5f;
  static constexpr const char* kNoJumps = "No more jumps available!";
  static constexpr const char* kObstacle = "Obstacle ahead! Can't place jump platform.";

  RampPlatformManager() = default;
  RampPlatformManager(const RampPlatformManager&) = default;

  static RampPlatformManager* instance() { return instance_->get(); }

  eng::Ref<eng::ui::Button> jumpButton;
  eng::Ref<eng::GameObject> jumpPlatformPrefab;  // the scene's one platform, moved and shown
  eng::Ref<eng::ui::Text> jumpCounterText;
  eng::Ref<eng::ui::Text> warningText;
  eng::Ref<PlayerVehicle> playerVehicle;
  float spawnDistance = 5;  // m ahead
  float checkDistance = 6;  // m of clear road needed
  int initialJumpCount = 3;
  float platformDeactivateDelay = 30;  // s of game time
  int jumpCounter = 0;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void ActivateRampPlatform();
  bool IsObstacleInFront();
  void ShowWarning(const std::string& message);
  void HideWarning();
  void EnableRampButton();
  void UpdateJumpCounterText();
  void UpdateResetCounterUI();
  // Refills the counter.
  void DisplayAd();
  eng::Routine DeactivateJumpPlatformAfterDelay(float delay);
  // Shows or hides the jump button (the vehicle switch).
  void ShowJumpButton(bool on);

 private:
  void SetButtonInteractable(bool on);
  eng::Transient<eng::RoutineHandle> removal_;  // the platform's pending removal
  static eng::Static<eng::Ref<RampPlatformManager>> instance_;
};

inline eng::Static<eng::Ref<RampPlatformManager>> RampPlatformManager::instance_;
