#pragma once
// The ferris wheel ride. Near the wheel an enter button shows; entering costs a rewarded video
// when one can be shown (free otherwise), fades to black, parks a driven vehicle beside the
// wheel, hides the on-foot player and seats the chosen character (and a companion) in a cabin.
// The ride's buttons switch between the seat view and an overview, a slider sets the speed.
// Leaving fades again and puts the player on foot at the exit point. While riding, the
// gameplay's busy flag is set, so whatever waits for the end of a mission waits for the ride.
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"

namespace eng {
class Camera;
}
namespace eng::ui {
class Image;
class Slider;
}  // namespace eng::ui

class FerrisWheelController;

class FerrisWheel : public eng::Component {
  ENG_COMPONENT(FerrisWheel)

  static constexpr float kFadeTime = 0.5f;
  static constexpr int kCompanionModel = 3;  // the fourth model always sits in the cabin

  FerrisWheel() = default;
  FerrisWheel(const FerrisWheel&) = default;

  eng::Ref<eng::GameObject> _camera;  // the overview camera
  eng::Ref<eng::GameObject> _canvas;  // the ride's buttons and slider
  eng::Ref<eng::ui::Image> fadeImage;
  eng::Ref<eng::Transform> playerExitPoint;
  eng::Ref<eng::Transform> vehicleExitPoint;
  int CurrentPlayerIndex = 0;
  eng::Ref<eng::GameObject> swingMission;  // the seat view set-up
  std::vector<eng::Ref<eng::GameObject>> Player;
  eng::Ref<eng::Camera> swingCamera;
  eng::Ref<eng::Transform> ViewCamPos;
  eng::Ref<eng::Transform> SwingCamPos;
  eng::Ref<eng::GameObject> enterBtn;
  eng::Ref<FerrisWheelController> wheelController;

  void Start() override;

  // The enter button: a rewarded video first when ads and a connection are there.
  void SwingOnRewarded();
  // Fades out, seats the player and fades back in. Refused while the player is busy (a
  // mission or check runs, or a ride is under way), since the ride's end clears that flag.
  void FadeActive();
  void Exit();
  void OnClickSwing();
  void OnClickCamera();
  void OnClickBack();
  void Activate(bool state);
  // Whether leaving shows an interstitial in this session's variant.
  bool ShowAd() const;

  bool fading() const { return fade_->IsActive(); }

 private:
  // Fades the image to alpha 1, runs atBlack, then fades back to 0 (atBlack at once without
  // an image).
  void FadeThrough(std::function<void()> atBlack);
  void ShowModel(int index);

  eng::Transient<eng::Tween> fade_;
};

// The wheel's rotating part: turns about its own forward axis at the slider's speed.
class FerrisWheelController : public eng::Component {
  ENG_COMPONENT(FerrisWheelController)

  static constexpr float kDefaultSpeed = 10;

  FerrisWheelController() = default;
  FerrisWheelController(const FerrisWheelController&) = default;

  float rotationSpeed = kDefaultSpeed;  // degrees per second
  bool rotateClockwise = true;
  eng::Ref<eng::ui::Slider> speedSlider;

  void Start() override;
  void Update() override;
  // The slider's change event: the speed follows the slider.
  void OnSpeedSliderChanged();
  // Back to the default speed; the slider keeps showing what it showed.
  void Resetspeed();
};

// A cabin: hangs level whatever the wheel's angle.
class FerrisWheelSeat : public eng::Component {
  ENG_COMPONENT(FerrisWheelSeat)

  void LateUpdate() override;
};

// The approach volume below the wheel: shows the enter button while the player (on foot or
// driving) is inside, and holds the incoming calls meanwhile.
class FerrisWheelTrigger : public eng::Component {
  ENG_COMPONENT(FerrisWheelTrigger)

  FerrisWheelTrigger() = default;
  FerrisWheelTrigger(const FerrisWheelTrigger&) = default;

  eng::Ref<FerrisWheel> ferrisWheel;

  void Awake() override;
  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;
};
