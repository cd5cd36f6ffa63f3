#pragma once
// The gameplay scene's hub, declared as far as other packages reach it so far: the scene's
// one controller, its helicopter camera, the interstitial request, the cash grant and the
// control scheme. The gameplay controller completes this class (its Awake sets the instance
// when empty). ShowInt is virtual so that the packages that call it can stand a recording
// controller in for it in their tests.
#include "engine/core/component.h"
#include "engine/core/event.h"

class GameManager : public eng::Component {
 public:
  GameManager() = default;
  GameManager(const GameManager&) = default;

  // The gameplay scene's controller; empty outside the scene "Gameplay". Callers test it
  // before every use and skip the step without one.
  static GameManager* instance() { return instance_->get(); }

  // The helicopter camera's scene object; it carries a FollowTargetCamera.
  eng::Ref<eng::GameObject> HelicopterCamera;

  // Asks the placement layer for an interstitial and restarts the automatic-ad countdown.
  virtual void ShowInt() = 0;

  // Adds amount (negative to spend) to the cash under "coins", read and written in place so
  // no balance is cached. Unbounded except that it stops at the ends of the stored int rather
  // than wrapping around.
  static void AddCoins(int amount);

  // Applies the stored "controls" scheme to the vehicle input: 0 touch-screen buttons,
  // 1 steering wheel, 2 gyroscope; any other stored value changes nothing.
  void SetMobileController();

 protected:
  static eng::Static<eng::Ref<GameManager>> instance_;  // resets with the engine
};

inline eng::Static<eng::Ref<GameManager>> GameManager::instance_;
