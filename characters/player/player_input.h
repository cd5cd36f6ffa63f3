#pragma once
// The human player's input for an on-foot character.
//
// IPlayerInput marks the component that turns the human player's input into motor requests
// (the third-person controller): a character carrying one becomes the main player when it
// registers first.
//
// ThirdPersonInput reads the on-screen touch controls (TouchKit virtual axes, buttons and
// keys) together with the keyboard, mouse and gamepad every frame, turns the stick into a
// direction relative to the camera, orbits the camera, and fills the third-person
// controller's inputs before running its update. Controls, by touch-kit name, with their
// keyboard/mouse and gamepad equivalents:
//   axes "Horizontal"/"Vertical": A/D and S/W or the arrows, the left stick;
//   "Mouse X"/"Mouse Y": the mouse, the right stick; "Mouse ScrollWheel": the mouse wheel;
//   "Fire" left mouse / right trigger, "Zoom" right mouse / left trigger, "Run" left shift /
//   left stick press, "Jump" space / south, "Crouch" C / east, "Reload" R / west, "Melee" F /
//   right shoulder, "Block" V / left shoulder, "TakeCover" Q / north, "Grenade" G / d-pad up,
//   "Cancel" X / d-pad down, "Climb" E / d-pad right, "Scope" Z / right stick press;
//   "RollForward"/"RollLeft"/"RollBackward"/"RollRight": W/A/S/D tapped twice;
//   number keys 1..9, 0: weapon slots (1 puts the weapon away).
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/input/devices.h"

namespace Ostrim {

class IPlayerInput {
 public:
  virtual ~IPlayerInput() = default;
};

class CharacterInventory;
class CharacterMotor;
class ThirdPersonCamera;
class ThirdPersonController;

// A key that sends a message to the character's own object.
struct CustomAction {
  eng::input::KeyCode Key = eng::input::KeyCode::None;
  std::string Message;
  std::string Action;  // when set, "OnCustomAction" is sent with it too
};

class ThirdPersonInput final : public eng::Component {
  ENG_COMPONENT(ThirdPersonInput)
  ThirdPersonInput() = default;
  ThirdPersonInput(const ThirdPersonInput&) = default;

  bool DirectionalMovement = true;
  bool FastMovement = true;
  bool WalkWhenZooming = true;
  eng::Ref<ThirdPersonCamera> CameraOverride;
  float HorizontalRotateSpeed = 2;
  float VerticalRotateSpeed = 1;
  float ZoomRotateMultiplier = 1;
  bool RotateWhenUnlocked = false;
  float DoubleTapDelay = 0.3f;
  std::vector<CustomAction> CustomActions;
  eng::Ref<eng::GameObject> Disabler;

  // 1-based slot of the inventory: 0 or less, or past the end, puts the weapon away.
  void inputWeapon(int index);
  // Turns the camera to look along the character's facing, slightly from above.
  void InitializeCameraBehindPlayer();

  ThirdPersonCamera* Camera();
  // The movement intensities toward the camera's left, right, back and front (0..1).
  float Intensity(int direction) const { return intensities_[direction]; }

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void UpdateCamera(ThirdPersonCamera* camera);
  void UpdateTargets(ThirdPersonCamera* camera);
  void UpdateMovement(ThirdPersonCamera* camera, float dt);
  void UpdateWeapons();
  void UpdateRolls(ThirdPersonCamera* camera, float dt);
  int CurrentWeaponIndex() const;
  float CameraYaw(ThirdPersonCamera* camera) const;

  eng::Transient<eng::Ref<CharacterMotor>> motor_;
  eng::Transient<eng::Ref<ThirdPersonController>> controller_;
  eng::Transient<eng::Ref<CharacterInventory>> inventory_;
  eng::Transient<eng::Ref<ThirdPersonCamera>> camera_;
  float tapTimers_[4] = {0, 0, 0, 0};
  float intensities_[4] = {1, 1, 1, 1};
  bool isScoping_ = false;
};

}  // namespace Ostrim
