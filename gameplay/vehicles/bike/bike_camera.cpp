/*
 * Turns input and the bike's state into a camera pose and a HUD. Update fetches the bike's
 * components, handles swipes and keys and refreshes the display; LateUpdate then places the
 * camera, using the yaw and pitch that Swipe left and the target's pose after the frame's updates.
 * Placement tries the crash view first, then a fixed view, then the chase view. The on-screen
 * controls bypass all this and write straight into the bike.
 */
#include "gameplay/vehicles/bike/bike_camera.h"

#include <cmath>
#include <string>

#include "engine/core/ops.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/legacy.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/ui/widgets.h"
#include "gameplay/vehicles/bike/bike_control.h"
#include "gameplay/vehicles/bike/police_lights.h"

ENG_OP(BikeCamera, BikeAccelForward);
ENG_OP(BikeCamera, BikeAccelBack);
ENG_OP(BikeCamera, BikeSteer);
ENG_OP(BikeCamera, BikeHandBrake);
ENG_OP(BikeCamera, BikeShift);
ENG_OP(BikeCamera, CameraSwitch);
ENG_OP(BikeCamera, PoliceLightSwitch);
ENG_OP(BikeCamera, RestBike);
ENG_OP(BikeCamera, Delay);

using eng::Clamp;
using eng::Clamp01;
using eng::Vec2;
using eng::Vec3;

// The stored reference wins; the lookup on the target serves calls that come before Delay or
// Update has filled it.
BikeControl* BikeCamera::Bike() const {
  if (BikeControl* b = bikeScript.get()) return b;
  return target ? target->GetComponent<BikeControl>() : nullptr;
}

void BikeCamera::BikeAccelForward(float amount) {
  if (BikeControl* b = Bike()) b->accelFwd = amount;
}
void BikeCamera::BikeAccelBack(float amount) {
  if (BikeControl* b = Bike()) b->accelBack = amount;
}
void BikeCamera::BikeSteer(float amount) {
  if (BikeControl* b = Bike()) b->steerAmount = amount;
}
void BikeCamera::BikeHandBrake(bool held) {
  if (BikeControl* b = Bike()) b->brake = held;
}
void BikeCamera::BikeShift(bool held) {
  if (BikeControl* b = Bike()) b->shift = held;
}

void BikeCamera::CameraSwitch() {
  ++Switch;
  // Switch may equal the number of fixed views, because 0 is the chase view: two views give 0, 1,
  // 2, 0. With no fixed views it stays at 0.
  if (Switch > static_cast<int>(cameraSwitchView.size())) Switch = 0;
}

void BikeCamera::PoliceLightSwitch() {
  PoliceLights* lights = target ? target->GetComponent<PoliceLights>() : nullptr;
  if (!lights) return;
  // Flipped only once lights are found, so presses on a bike without them leave the stored state
  // alone.
  PLValue = PLValue == 1 ? 0 : 1;
  lights->activeLight = PLValue == 1;
}

void BikeCamera::RestBike() {
  // The interval is set only after a body was found and pushed, so a press without one costs no
  // wait. Update counts it back down to 0.
  if (restTime != 0) return;
  eng::Rigidbody* rb = myRigidbody.get();
  if (!rb && target) rb = target->GetComponent<eng::Rigidbody>();
  if (!rb) return;
  rb->AddForce(Vec3(0, kRestForce, 0));
  rb->SetRotation(eng::FromEuler(0, eng::ToEuler(rb->rotation()).y, 0));
  restTime = kRestInterval;
}

void BikeCamera::Start() { Invoke("Delay", 0.1f); }

void BikeCamera::Delay() {
  if (!target) return;
  bikeScript = target->GetComponent<BikeControl>();
  myRigidbody = target->GetComponent<eng::Rigidbody>();
  if (BikeControl* b = bikeScript.get()) {
    cameraSwitchView = b->bikeSetting.cameraSwitchView;
    BikerMan = b->bikeSetting.bikerMan;
  }
}

void BikeCamera::ShowBikeUI() {
  BikeControl* b = Bike();
  if (!b) return;
  gearst = b->currentGear;
  if (eng::ui::Text* t = BikeUI.speedText.get()) t->SetText(std::to_string(static_cast<int>(b->speed)));
  std::string gear;
  eng::Color colour;
  const eng::Color green(0, 1, 0, 1), red(1, 0, 0, 1), white = eng::Color::white();
  // An automatic gearbox reads N at speed 1 or below whatever the gear, so gear 1 at 0.5 shows N.
  // A manual one has to ask InNeutral first, because gear 0 otherwise means reverse.
  if (b->bikeSetting.automaticGear) {
    if (gearst >= 1 && b->speed > 1) {
      gear = std::to_string(gearst);
      colour = green;
    } else if (gearst == 0 && b->speed > 1) {
      gear = "R";
      colour = red;
    } else {
      gear = "N";
      colour = white;
    }
  } else if (b->InNeutral()) {
    gear = "N";
    colour = white;
  } else if (gearst == 0) {
    gear = "R";
    colour = red;
  } else {
    gear = std::to_string(gearst);
    colour = green;
  }
  if (eng::ui::Text* t = BikeUI.GearText.get()) {
    t->SetText(gear);
    t->color = colour;
  }
  // One degree per 20 rpm: 0 rpm gives -175, 3500 gives 0, and from 5300 up the needle is held at
  // 90.
  thisAngle = Clamp(b->motorRPM / 20 - 175, -180.0f, 90.0f);
  if (eng::ui::Image* needle = BikeUI.tachometerNeedle.get())
    needle->transform().SetLocalRotation(eng::FromEuler(0, 0, -thisAngle));
  if (eng::ui::Image* bar = BikeUI.barShiftGUI.get()) bar->SetFillAmount(b->powerShift / 100);
}

void BikeCamera::Swipe(float dt) {
  using eng::input::Input;
  using eng::input::TouchPhase;
  const float now = static_cast<float>(eng::Time::time());
  const bool anywhere = swipeZone.width <= 0 || swipeZone.height <= 0;
  // Exactly one finger is read as a touch; with none or several, the mouse position and button are
  // used instead.
  const bool touch = Input::touchCount() == 1;
  const Vec2 pos = touch ? Input::GetTouch(0).position : Vec2(Input::mousePosition());
  const bool began = touch ? Input::GetTouch(0).phase == TouchPhase::Began : Input::GetMouseButtonDown(0);
  const bool ended = touch ? (Input::GetTouch(0).phase == TouchPhase::Ended || Input::GetTouch(0).phase == TouchPhase::Canceled)
                           : Input::GetMouseButtonUp(0);
  // Only the start of a drag has to lie in the zone; once begun, it may leave it.
  if (began && (anywhere || swipeZone.Contains(pos))) {
    isDragging = true;
    lastTouchPos = pos;
  }
  if (isDragging) {
    const Vec2 move = pos - lastTouchPos;
    if (move != Vec2(0)) {
      cameraYaw += move.x * swipeSensitivity * dt;
      // Pitch is limited but yaw is not, so the view can swing all the way round the bike. Upward
      // movement lowers the pitch.
      cameraPitch = Clamp(cameraPitch - move.y * swipeSensitivity * dt, minPitch, maxPitch);
      // Only real movement renews this time, so after a finger has rested longer than returnDelay
      // the view starts back as soon as it lifts.
      lastDragTime = now;
    }
    lastTouchPos = pos;
    if (ended || (!touch && !Input::GetMouseButton(0))) isDragging = false;
  }
  if (!isDragging && now - lastDragTime > returnDelay) {
    // At 60 frames per second and returnSpeed 2 this closes about 3 percent of the gap per frame.
    // The clamp keeps a long frame from overshooting the rest position.
    const float f = Clamp01(dt * returnSpeed);
    cameraYaw = eng::Lerp(cameraYaw, 0.0f, f);
    cameraPitch = eng::Lerp(cameraPitch, Angle, f);
  }
}

void BikeCamera::Update() {
  if (!target) return;
  using eng::input::Input;
  using eng::input::KeyCode;
  const float dt = eng::Time::deltaTime();
  bikeScript = target->GetComponent<BikeControl>();
  myRigidbody = target->GetComponent<eng::Rigidbody>();
  BikeControl* b = bikeScript.get();
  // Swipes are read only in the chase view of an upright bike; in other views the swing angles
  // keep their last values.
  if (Switch == 0 && b && !b->crash) Swipe(dt);
  if (Input::GetKeyDown(KeyCode::G)) RestBike();
  if (Input::GetKeyDown(KeyCode::R)) eng::SceneManager::LoadScene(eng::SceneManager::GetActiveScene().name);
  if (Input::GetKeyDown(KeyCode::E)) PoliceLightSwitch();
  if (Input::GetKeyDown(KeyCode::C)) CameraSwitch();
  restTime = eng::MoveTowards(restTime, 0, dt);
  ShowBikeUI();
  // The field of view is 60 degrees at rest, 75 at speed 150 and 90 from speed 300 on.
  if (b)
    if (eng::Camera* cam = GetComponent<eng::Camera>()) cam->SetFieldOfView(Clamp(b->speed / 10 + 60, 60.0f, 90.0f));
}

void BikeCamera::Place(float dt) {
  BikeControl* b = bikeScript.get();
  eng::Transform& self = transform();
  // In a crash the camera keeps its position and only turns to the rider.
  if (b && b->crash) {
    if (eng::Transform* rider = BikerMan.get()) self.LookAt(*rider);
    return;
  }
  // Switch counts from 1 here, so view 1 is element 0. The position is taken over at once while
  // the rotation eases in, and an empty entry leaves the camera where it is.
  if (Switch > 0 && Switch <= static_cast<int>(cameraSwitchView.size())) {
    if (eng::Transform* view = cameraSwitchView[static_cast<size_t>(Switch - 1)].get()) {
      self.SetPosition(view->position());
      self.SetRotation(eng::Slerp(self.rotation(), view->rotation(), dt * 5));
    }
    return;
  }
  const Vec3 now = self.eulerAngles();
  const float yawTarget = target->eulerAngles().y + cameraYaw;
  // Damping toward the current angle plus the shortest difference avoids a full turn at the wrap:
  // from 350 to 10 the goal becomes 370, a turn of 20 degrees rather than 340.
  const float yaw = eng::SmoothDamp(now.y, now.y + eng::DeltaAngle(now.y, yawTarget), yVelocity, smooth, dt);
  const float pitch = eng::SmoothDamp(now.x, now.x + eng::DeltaAngle(now.x, cameraPitch), xVelocity, smooth, dt);
  const eng::Quat rotation = eng::FromEuler(pitch, yaw, 0);
  const Vec3 look = target->position() + Vec3(0, height, 0);
  const Vec3 back = rotation * Vec3(0, 0, -1);
  Vec3 position = look + back * distance;
  eng::RaycastHit hit;
  // The ray runs from the look point toward the camera's place, so a hit puts the camera at the
  // obstacle instead of behind it. An empty mask, the default, skips the test.
  if (lineOfSightMask.value != 0 && eng::Physics::Raycast(look, back, hit, distance, lineOfSightMask))
    position = hit.point;
  self.SetPositionAndRotation(position, rotation);
}

void BikeCamera::LateUpdate() {
  if (!target) return;
  Place(eng::Time::deltaTime());
}
