/*
 * Merges keyboard, mouse, gamepads and the touch kit into one set of inputs for a character's
 * controller. The helpers at the top combine the devices by button or axis name, and the
 * component's methods work from the merged values. Update turns the camera first, because the aim
 * target is calculated from it, then writes movement, weapon, roll and action inputs and ends by
 * calling the controller's ManualUpdate. Movement and rolls are measured from the camera's yaw, or
 * from the character's facing without a camera. Movement has to be written before climbing and
 * jumping, which read its direction back.
 */
#include "characters/player/player_input.h"

#include <cmath>

#include "characters/actors/util.h"
#include "characters/motor/character_motor.h"
#include "characters/player/character_inventory.h"
#include "characters/player/third_person_camera.h"
#include "characters/player/third_person_controller.h"
#include "engine/core/time.h"
#include "engine/input/legacy.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "characters/actors/layers.h"

namespace Ostrim {

namespace {

using eng::input::DeviceKind;
using eng::input::Input;
using eng::input::InputDevice;
using eng::input::InputSystem;
using eng::input::KeyCode;
using eng::input::TouchKit;

// Device equivalents of the touch kit's buttons.
struct Binding {
  const char* name;
  KeyCode key;
  // KeyCode::None means there is no second key; AnyDevice tests for it before asking the keyboard.
  KeyCode key2;
  // Null where gamepads have no equivalent, as for the four roll buttons.
  const char* pad;
};
constexpr Binding kBindings[] = {
    {"Fire", KeyCode::Mouse0, KeyCode::None, "rightTrigger"},
    {"Zoom", KeyCode::Mouse1, KeyCode::None, "leftTrigger"},
    {"Run", KeyCode::LeftShift, KeyCode::None, "leftStickPress"},
    {"Jump", KeyCode::Space, KeyCode::None, "buttonSouth"},
    {"Crouch", KeyCode::C, KeyCode::None, "buttonEast"},
    {"Reload", KeyCode::R, KeyCode::None, "buttonWest"},
    {"Melee", KeyCode::F, KeyCode::None, "rightShoulder"},
    {"Block", KeyCode::V, KeyCode::None, "leftShoulder"},
    {"TakeCover", KeyCode::Q, KeyCode::None, "buttonNorth"},
    {"Grenade", KeyCode::G, KeyCode::None, "dpad/up"},
    {"Cancel", KeyCode::X, KeyCode::None, "dpad/down"},
    {"Climb", KeyCode::E, KeyCode::None, "dpad/right"},
    {"Scope", KeyCode::Z, KeyCode::None, "rightStickPress"},
    {"RollForward", KeyCode::W, KeyCode::UpArrow, nullptr},
    {"RollLeft", KeyCode::A, KeyCode::LeftArrow, nullptr},
    {"RollBackward", KeyCode::S, KeyCode::DownArrow, nullptr},
    {"RollRight", KeyCode::D, KeyCode::RightArrow, nullptr},
};

// Null for a name outside the table, which AnyDevice takes as not pressed, so such a button can
// still come from the touch kit.
const Binding* Find(std::string_view name) {
  for (const Binding& b : kBindings)
    if (name == b.name) return &b;
  return nullptr;
}

// The tests are passed in so that Held and Pressed share one search: the two keys first, then
// every enabled gamepad until one matches.
template <class KeyTest, class PadTest>
bool AnyDevice(const Binding* b, KeyTest key, PadTest pad) {
  if (!b) return false;
  if (key(b->key) || (b->key2 != KeyCode::None && key(b->key2))) return true;
  if (!b->pad) return false;
  for (InputDevice* d : InputSystem::devices())
    if (d->kind() == DeviceKind::Gamepad && d->enabled() && pad(*d, b->pad)) return true;
  return false;
}

bool Held(std::string_view name) {
  return TouchKit::GetButton(name) ||
         AnyDevice(Find(name), Input::GetKey, [](InputDevice& d, const char* p) { return d.IsPressed(p); });
}

bool Pressed(std::string_view name) {
  return TouchKit::GetButtonDown(name) ||
         AnyDevice(Find(name), Input::GetKeyDown,
                   [](InputDevice& d, const char* p) { return d.WasPressedThisFrame(p); });
}

bool KeyPressed(KeyCode k) { return TouchKit::GetKeyDown(k) || Input::GetKeyDown(k); }

// The stick: the touch kit's virtual stick or the keys and the gamepad, whichever is pushed
// further.
float MoveAxis(std::string_view name) {
  // The stronger source wins instead of the two being added, so using both cannot exceed a full
  // push. Touch at -0.3 against a device at 0.2 gives -0.3; a tie goes to touch.
  const float touch = TouchKit::GetAxis(name);
  const float device = Input::GetAxis(name);
  return std::fabs(touch) >= std::fabs(device) ? touch : device;
}

// Camera turn units per second at a fully pushed right stick.
constexpr float kStickLookRate = 60;

float LookAxis(std::string_view name, int stickAxis) {
  float v = TouchKit::GetAxis(name) + Input::GetAxis(name);
  float stick = 0;
  for (InputDevice* d : InputSystem::devices()) {
    if (d->kind() != DeviceKind::Gamepad || !d->enabled()) continue;
    const float s = d->Read("rightStick")[stickAxis];
    // With several gamepads the one pushed furthest counts, whatever its sign.
    if (std::fabs(s) > std::fabs(stick)) stick = s;
  }
  // Mouse axes already hold the movement of this frame, but a stick holds a position, so it is
  // scaled by the frame time: a full push at 60 frames a second adds 60 / 60 = 1 unit. Unscaled
  // time keeps the turn rate the same when the game is slowed. Pushes below 0.19 are ignored so
  // that a resting stick does not drift.
  if (std::fabs(stick) >= 0.19f) v += stick * kStickLookRate * eng::Time::unscaledDeltaTime();
  return v;
}

constexpr KeyCode kWeaponKeys[] = {KeyCode::Alpha1, KeyCode::Alpha2, KeyCode::Alpha3, KeyCode::Alpha4,
                                   KeyCode::Alpha5, KeyCode::Alpha6, KeyCode::Alpha7, KeyCode::Alpha8,
                                   KeyCode::Alpha9, KeyCode::Alpha0};
constexpr const char* kRollButtons[] = {"RollForward", "RollLeft", "RollBackward", "RollRight"};
// Degrees from the camera's yaw, matched by index to kRollButtons; keep both arrays in the same
// order.
constexpr float kRollAngles[] = {0, -90, 180, 90};

}  // namespace

void ThirdPersonInput::Awake() {
  *motor_ = GetComponent<CharacterMotor>();
  *controller_ = GetComponent<ThirdPersonController>();
  *inventory_ = GetComponent<CharacterInventory>();
  // The controller's step is called by hand at the end of Update, after the inputs it works from
  // have been written.
  if (*controller_) (*controller_)->WaitForUpdateCall = true;
}

void ThirdPersonInput::Start() { InitializeCameraBehindPlayer(); }

// The override is checked on every call, so it can change during play. Otherwise the main camera's
// component is looked up once and kept; while none is found, the lookup is repeated on the next
// call.
ThirdPersonCamera* ThirdPersonInput::Camera() {
  if (CameraOverride) return CameraOverride.get();
  if (!*camera_) {
    if (eng::Camera* main = eng::Camera::main()) *camera_ = main->GetComponent<ThirdPersonCamera>();
  }
  return camera_->get();
}

void ThirdPersonInput::InitializeCameraBehindPlayer() {
  ThirdPersonCamera* camera = Camera();
  if (!camera) return;
  camera->Horizontal = Util::HorizontalAngle(transform().forward());
  camera->Vertical = 15;
  camera->UpdatePosition();
  // Strikes follow the camera's pitch up and down.
  motor_->get()->SetVerticalMeleeAngle(camera->Vertical);
}

// Takes a position counted from 1, where 0 means empty hands. An index past the end of the
// inventory also unequips: with 3 weapons, 3 equips Weapons[2] and 4 puts the weapon away. Without
// an inventory only an index of 0 or less has an effect.
void ThirdPersonInput::inputWeapon(int index) {
  ThirdPersonController* c = controller_->get();
  if (!c) return;
  CharacterInventory* inv = inventory_->get();
  if (index <= 0 || (inv && index > static_cast<int>(inv->Weapons.size()))) {
    c->InputUnequip();
    return;
  }
  if (!inv) return;
  c->InputEquip(inv->Weapons[static_cast<size_t>(index - 1)]);
}

// Uses the same counting as inputWeapon, so the result can be stepped and passed back. It is 0
// when nothing is equipped or the motor's weapon is not in the inventory.
int ThirdPersonInput::CurrentWeaponIndex() const {
  CharacterMotor* m = motor_->get();
  CharacterInventory* inv = inventory_->get();
  if (!m || !inv || !m->IsEquipped || m->Weapon.IsNull()) return 0;
  for (size_t i = 0; i < inv->Weapons.size(); ++i)
    if (inv->Weapons[i].IsTheSame(m->Weapon)) return static_cast<int>(i) + 1;
  return 0;
}

float ThirdPersonInput::CameraYaw(ThirdPersonCamera* camera) const {
  return camera ? camera->Horizontal : Util::HorizontalAngle(transform().forward());
}

void ThirdPersonInput::Update() {
  // Leaving here also skips ManualUpdate, so the controller is not stepped from this component
  // while the Disabler object is active.
  if (Disabler && Disabler->activeInHierarchy()) return;
  CharacterMotor* m = motor_->get();
  ThirdPersonController* c = controller_->get();
  if (!m || !c) return;
  const float dt = eng::Time::deltaTime();
  ThirdPersonCamera* camera = Camera();

  if (camera) {
    UpdateCamera(camera);
    UpdateTargets(camera);
  }

  // One key press can send both messages; an action with no key is skipped.
  for (const CustomAction& a : CustomActions) {
    if (a.Key == KeyCode::None || !KeyPressed(a.Key)) continue;
    if (!a.Message.empty()) SendMessage(a.Message);
    if (!a.Action.empty()) SendMessage("OnCustomAction", a.Action);
  }

  UpdateMovement(camera, dt);
  UpdateWeapons();

  if (Held("Reload")) c->InputReload();
  UpdateRolls(camera, dt);

  c->FireInput = Held("Fire");
  if (Pressed("Melee")) c->InputMelee();
  c->ZoomInput = Held("Zoom");
  c->BlockInput = Held("Block");
  // Scoping is a toggle that lives only while zoom is held. Releasing zoom clears it, so the next
  // zoom starts unscoped.
  if (!c->ZoomInput) isScoping_ = false;
  else if (Pressed("Scope")) isScoping_ = !isScoping_;
  c->ScopeInput = isScoping_;

  if (m->HasGrenadeOut()) {
    if (Pressed("Fire")) c->InputThrowGrenade();
    if (Pressed("Cancel")) c->InputCancelGrenade();
  }
  if (Held("Grenade")) c->InputTakeGrenade();
  if (Held("Crouch")) c->InputCrouch();
  if (Pressed("TakeCover")) c->InputTakeCover();
  if (Pressed("Climb")) {
    const eng::Vec3 d = c->MovementInput.Direction;
    // The squared length is compared, so the direction must be longer than 0.1 to count.
    if (eng::SqrMagnitude(d) > 0.01f)
      if (Cover* cover = m->FindClimbCoverInDirection(d)) c->InputClimbOrVault(cover);
  }
  if (Pressed("Jump")) {
    const eng::Vec3 d = c->MovementInput.Direction;
    if (eng::SqrMagnitude(d) > 0.01f) c->InputJump(Util::HorizontalAngle(d));
    else c->InputJump();
  }

  c->ManualUpdate();
}

void ThirdPersonInput::UpdateCamera(ThirdPersonCamera* camera) {
  // Only turning depends on the cursor lock. UpdatePosition below runs either way, so the camera
  // still follows the character while the cursor is free.
  if (eng::input::Cursor::lockState() == eng::input::CursorLockMode::Locked || RotateWhenUnlocked) {
    ThirdPersonController* c = controller_->get();
    float multiplier = 1;
    BaseGun* gun = motor_->get()->ActiveWeapon().Gun();
    // Turning slows as the zoom value nears the field of view: with a field of 40 and a zoom of 30
    // the factor is 1 - 30 / 40 = 0.25, times ZoomRotateMultiplier. The check for a positive field
    // prevents a division by zero.
    if (c->IsScoping() && gun && camera->StateFOV() > 0)
      multiplier = ZoomRotateMultiplier * (1 - gun->ScopeZoom / camera->StateFOV());
    else if (c->IsZooming() && camera->StateFOV() > 0)
      multiplier = ZoomRotateMultiplier * (1 - camera->Zoom / camera->StateFOV());
    camera->Horizontal += multiplier * LookAxis("Mouse X", 0) * HorizontalRotateSpeed;
    // Subtracted because a negative pitch looks up.
    camera->Vertical -= multiplier * LookAxis("Mouse Y", 1) * VerticalRotateSpeed;
  }
  camera->UpdatePosition();
}

void ThirdPersonInput::UpdateTargets(ThirdPersonCamera* camera) {
  CharacterMotor* m = motor_->get();
  ThirdPersonController* c = controller_->get();
  eng::Vec3 aim = camera->CalculateAimTarget(m->ActiveWeapon().Gun() != nullptr);
  // Nothing aims through a wall: stop at the nearest static obstacle on the way.
  const eng::Vec3 from = camera->transform().position();
  auto hits = Util::Hits();
  const eng::Vec3 toAim = aim - from;
  const float length = eng::Magnitude(toAim);
  if (length > 1e-4f) {
    const int n = eng::Physics::RaycastNonAlloc(from, toAim / length, hits, length, Layers::Mask(Layers::Geometry),
                                                eng::QueryTriggerInteraction::Ignore);
    // Starting from the full length leaves the aim point unchanged when nothing blocks it. With a
    // target 20 away and a wall at 8, the aim point moves to 8 along the same line.
    float best = length;
    for (int i = 0; i < n; ++i) {
      const eng::RaycastHit& h = hits[static_cast<size_t>(i)];
      if (!h.collider || h.collider->isTrigger || h.collider->transform().IsChildOf(transform())) continue;
      const eng::Rigidbody* body = h.collider->attachedRigidbody();
      // Bodies moved by physics do not count as static obstacles; kinematic ones do.
      if (body && !body->isKinematic()) continue;
      best = std::min(best, h.distance);
    }
    aim = from + toAim / length * best;
  }

  const float yaw = camera->Horizontal;
  const eng::Vec3 forward = Util::HorizontalVector(yaw);
  const eng::Vec3 right = Util::HorizontalVector(yaw + 90);
  const float h = MoveAxis("Horizontal");
  const float v = MoveAxis("Vertical");
  // Zooming, firing or aiming turns the body to the aim point instead. ZoomInput and FireInput are
  // read here before Update refreshes them from the buttons.
  if (DirectionalMovement && !c->IsAiming() && !c->ZoomInput && !c->FireInput) {
    const eng::Vec3 stick = right * h + forward * v;
    // With the stick at rest the body keeps facing where it faces.
    const eng::Vec3 look = eng::SqrMagnitude(stick) > 1e-4f ? stick : transform().forward();
    c->BodyTargetInput = transform().position() + look * 16.0f;
  } else {
    c->BodyTargetInput = aim;
  }
  c->AimTargetInput = aim;
  // Shots go along the camera's line of sight, so they land under the crosshair.
  if (BaseGun* gun = m->ActiveWeapon().Gun(); gun && eng::SqrMagnitude(aim - from) > 1e-6f)
    gun->SetupRaycastThisFrame(from, aim - from);
  c->GrenadeHorizontalAngleInput = camera->Horizontal;
  c->GrenadeVerticalAngleInput = camera->Vertical;
}

void ThirdPersonInput::UpdateMovement(ThirdPersonCamera* camera, float dt) {
  CharacterMotor* m = motor_->get();
  ThirdPersonController* c = controller_->get();
  float h = MoveAxis("Horizontal");
  float v = MoveAxis("Vertical");
  const float yaw = CameraYaw(camera);
  const eng::Vec3 forward = Util::HorizontalVector(yaw);
  const eng::Vec3 right = Util::HorizontalVector(yaw + 90);

  if (!m->IsInCover()) {
    // Ease off a direction that runs into an obstacle, so the character does not press into
    // walls; each side recovers on its own once it is clear. The probe is short, so the
    // character still comes close enough to an obstacle to take it as cover.
    const eng::Vec3 directions[] = {-right, right, -forward, forward};
    const eng::Vec3 origin = transform().position() + eng::vec3::up;
    for (int i = 0; i < 4; ++i) {
      const bool free = Util::IsFree(&gameObject(), origin, directions[i], 0.15f, 0.25f);
      intensities_[i] = Util::Lerp(intensities_[i], free ? 1.0f : 0.0f, 4);
    }
    h *= h < 0 ? intensities_[0] : intensities_[1];
    v *= v < 0 ? intensities_[2] : intensities_[3];
  } else {
    // Starting again from 0 makes movement ease in after the character leaves the cover.
    for (float& i : intensities_) i = 0;
  }

  eng::Vec3 direction = right * h + forward * v;
  // Only longer vectors are shortened, so a diagonal of 1 and 1 drops from about 1.41 to 1 while a
  // half push stays a half.
  if (eng::SqrMagnitude(direction) > 1) direction = eng::Normalized(direction);

  float magnitude;
  bool slowed = false;
  WeaponDescription& w = m->ActiveWeapon();
  const bool armed = !w.IsNull() && (w.Gun() || w.HasMelee());
  const bool run = Held("Run");
  if (WalkWhenZooming && c->ZoomInput && c->CouldScope()) {
    magnitude = 0.5f;
    slowed = true;
  } else if (armed && FastMovement) {
    // Armed fast movement doubles the unarmed scale: 1 normally and 2 with Run, against 0.5 and 1.
    // Crouching holds it at 1.
    magnitude = run && !m->IsCrouching() ? 2.0f : 1.0f;
  } else {
    magnitude = run ? 1.0f : 0.5f;
  }
  c->MovementInput = CharacterMovement(direction, magnitude, 0, slowed);
  (void)dt;
}

void ThirdPersonInput::UpdateWeapons() {
  ThirdPersonController* c = controller_->get();
  for (int i = 0; i < 10; ++i) {
    if (!KeyPressed(kWeaponKeys[i])) continue;
    // Passes the array position, so the 1 key gives index 0 and empties the hands, while the 2 key
    // equips the first weapon.
    inputWeapon(i);
    c->InputCancelGrenade();
  }
  const float scroll = TouchKit::GetAxis("Mouse ScrollWheel") + Input::GetAxis("Mouse ScrollWheel");
  CharacterInventory* inv = inventory_->get();
  if (scroll == 0 || !inv) return;
  const int count = static_cast<int>(inv->Weapons.size());
  int index = CurrentWeaponIndex();
  // Empty hands are one stop in the cycle. With 3 weapons, scrolling up goes 1, 2, 3, 0, and
  // scrolling down from 0 goes to 3.
  if (scroll > 0) index = index >= count ? 0 : index + 1;
  else index = index <= 0 ? count : index - 1;
  inputWeapon(index);
}

void ThirdPersonInput::UpdateRolls(ThirdPersonCamera* camera, float dt) {
  ThirdPersonController* c = controller_->get();
  const float yaw = CameraYaw(camera);
  for (int i = 0; i < 4; ++i) {
    // A positive timer means an earlier tap is still waiting for its second. With a delay of 0.3,
    // a second tap after 0.2 finds 0.1 left and rolls; after 0.4 the timer is below 0 and the tap
    // counts as a new first one.
    tapTimers_[i] -= dt;
    if (!Pressed(kRollButtons[i])) continue;
    if (tapTimers_[i] > 0) {
      // Clearing the timer makes a third quick tap start a new pair instead of rolling again.
      tapTimers_[i] = 0;
      // Rolling into a climbable obstacle climbs it instead.
      const float angle = yaw + kRollAngles[i];
      if (Cover* cover = motor_->get()->FindClimbCoverInDirection(Util::HorizontalVector(angle)))
        c->InputClimbOrVault(cover);
      else
        c->InputRoll(angle);
    } else {
      tapTimers_[i] = DoubleTapDelay;
    }
  }
}

}  // namespace Ostrim
