/*
 * Runs the camera rig in two steps each frame: Update handles input and eases the field of view,
 * then LateUpdate places the rig for the current mode. A mode is changed by just writing
 * cameraMode; LateUpdate compares it with lastCameraMode after placing and calls ResetCamera,
 * which reparents the rig, clears pivot and orbit state and picks the new field of view. Mounted
 * modes therefore get their position from the parent set there, and their per-frame methods only
 * correct rotation or react to obstacles. A blocked view may change the mode itself, and the same
 * comparison picks that up.
 */
#include "vehicle/camera/motrel_camera.h"

#include "engine/core/time.h"
#include "vehicle/camera/motrel_cinematic_camera.h"
#include "vehicle/camera/motrel_fixed_camera.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_events.h"
#include "vehicle/core/parts/motrel_trailer_controller.h"
#include "vehicle/input/motrel_input_manager.h"

namespace {
// Counted in LateUpdate after its early returns, so the wait stands still while time is stopped,
// the camera is inactive or no live vehicle is followed.
constexpr float kAutoChangeSeconds = 10;
}

// --- target record ---

Motrel_HoodCamera* Motrel_Camera::CameraTarget::HoodCamera() {
  if (!playerVehicle) return nullptr;
  // Inactive children are searched too. A miss is not remembered, so a vehicle without this mount
  // is searched again on each call; a found mount stays in the record, which SetTarget replaces.
  if (!_hoodCamera) _hoodCamera = playerVehicle->GetComponentInChildren<Motrel_HoodCamera>(true);
  return _hoodCamera.get();
}

Motrel_WheelCamera* Motrel_Camera::CameraTarget::WheelCamera() {
  if (!playerVehicle) return nullptr;
  if (!_wheelCamera) _wheelCamera = playerVehicle->GetComponentInChildren<Motrel_WheelCamera>(true);
  return _wheelCamera.get();
}

// --- queries ---

eng::Vec3 Motrel_Camera::GetPlayerPosition() {
  Motrel_CarController* v = Vehicle();
  if (!v) return eng::vec3::zero;
  return calculateCenterPosition ? v->CenterPosition() : v->transform().position();
}

eng::Quat Motrel_Camera::GetPlayerRotation() {
  Motrel_CarController* v = Vehicle();
  return v ? v->transform().rotation() : eng::QuatIdentity();
}

Motrel_FixedCamera* Motrel_Camera::FixedCamera() { return Motrel_FixedCamera::Instance(); }
Motrel_CinematicCamera* Motrel_Camera::CinematicCamera() { return Motrel_CinematicCamera::Instance(); }

bool Motrel_Camera::IsCameraActive() const {
  return actualCamera && actualCamera->gameObject().activeInHierarchy() && actualCamera->isActiveAndEnabled();
}

// Stricter than the null test in Update: with a vehicle that exists but is switched off, input and
// field of view still run, while placement and the acceleration estimate stop.
bool Motrel_Camera::VehicleLive() const {
  Motrel_CarController* v = Vehicle();
  return v && v->gameObject().activeInHierarchy();
}

// --- lifecycle ---

void Motrel_Camera::Awake() {
  actualCamera = GetComponentInChildren<eng::Camera>(true);
  if (!pivot) {
    if (eng::Transform* found = transform().Find("Pivot")) {
      pivot = &found->gameObject();
    } else {
      eng::GameObject& go = eng::GameObject::Create("Pivot");
      go.transform().SetParent(&transform(), false);
      pivot = &go;
    }
  }
  pivot->transform().SetLocalPosition(eng::vec3::zero);
  pivot->transform().SetLocalRotation(eng::QuatIdentity());
  // The camera has to hang below the pivot because modes shift the view by moving the pivot, as
  // Top does with its distance. The world pose kept here lasts until ResetCamera zeroes the local
  // one.
  if (actualCamera && actualCamera->transform().parent() != &pivot->transform())
    actualCamera->transform().SetParent(&pivot->transform(), true);
}

void Motrel_Camera::OnEnable() {
  Motrel_Events::OnMotrelCameraSpawned(this);
  Subscribe(true);
}

void Motrel_Camera::OnDisable() { Subscribe(false); }

void Motrel_Camera::OnDestroy() {
  Subscribe(false);
  if (*TPSAccelerationPoint) eng::Destroy(&(*TPSAccelerationPoint)->gameObject());
}

void Motrel_Camera::Subscribe(bool on) {
  // Repeated calls do nothing, so OnDisable followed by OnDestroy removes the handlers once and
  // they are never registered twice.
  if (on == *subscribed_) return;
  *subscribed_ = on;
  using M = Motrel_InputManager;
  if (on) {
    M::OnChangedCamera.Add(this, &Motrel_Camera::OnChangedCamera);
    M::OnLookBackCamera.Add(this, &Motrel_Camera::OnLookBackCamera);
    M::OnHoldOrbitCamera.Add(this, &Motrel_Camera::OnHoldOrbitCamera);
  } else {
    M::OnChangedCamera.Remove(this, &Motrel_Camera::OnChangedCamera);
    M::OnLookBackCamera.Remove(this, &Motrel_Camera::OnLookBackCamera);
    M::OnHoldOrbitCamera.Remove(this, &Motrel_Camera::OnHoldOrbitCamera);
  }
}

// --- target ---

void Motrel_Camera::SetTarget(Motrel_CarController* player) {
  *cameraTarget = CameraTarget{};
  // The record was just replaced, so mounts found on the previous vehicle are forgotten and looked
  // up afresh on this one.
  cameraTarget->playerVehicle = player;
  if (player && TPSAutoFocus) StartRoutine(AutoFocus(2.0f));
  ResetCamera();
  if (player) TPSLastRotation = player->transform().rotation();
}

void Motrel_Camera::RemoveTarget() {
  // In the hood and wheel modes the rig is a child of the vehicle's mount and would share that
  // vehicle's fate, destruction included. Unparenting keeps the world pose, so the view stays
  // where it was.
  transform().SetParent(nullptr, true);
  cameraTarget->playerVehicle = nullptr;
}

// --- modes ---

void Motrel_Camera::ChangeCamera() {
  // Skips modes that are disabled or lack their mount; counts 0 and 6 return unconditionally, so
  // the loop ends. From 1 without a wheel mount, 2 is passed over and 3 gives FIXED if enabled.
  // The step starts from cameraSwitchCount, not cameraMode: when a blocked WHEEL view (2) falls
  // back to TPS, the next call still tries 3.
  while (true) {
    cameraSwitchCount = cameraSwitchCount + 1 >= 7 ? 0 : cameraSwitchCount + 1;
    switch (cameraSwitchCount) {
      case 0: cameraMode = CameraMode::TPS; return;
      case 1:
        if (useHoodCameraMode && cameraTarget->HoodCamera()) {
          cameraMode = CameraMode::FPS;
          return;
        }
        break;
      case 2:
        if (useWheelCameraMode && cameraTarget->WheelCamera()) {
          cameraMode = CameraMode::WHEEL;
          return;
        }
        break;
      case 3:
        if (useFixedCameraMode && FixedCamera()) {
          cameraMode = CameraMode::FIXED;
          return;
        }
        break;
      case 4:
        if (useCinematicCameraMode && CinematicCamera()) {
          cameraMode = CameraMode::CINEMATIC;
          return;
        }
        break;
      case 5:
        if (useTopCameraMode) {
          cameraMode = CameraMode::TOP;
          return;
        }
        break;
      default: cameraMode = CameraMode::TRUCKTRAILER; return;
    }
  }
}

void Motrel_Camera::Parent(eng::Transform* mount) {
  // Without a mount the rig keeps its world pose, so a chase view starts from where the last view
  // was; with one it snaps onto the mount.
  transform().SetParent(mount, mount == nullptr);
  if (!mount) return;
  transform().SetLocalPosition(eng::vec3::zero);
  transform().SetLocalRotation(eng::QuatIdentity());
}

void Motrel_Camera::ResetCamera() {
  // Only the FIXED view tracks; a scene without the helper has nothing to switch off.
  if (Motrel_FixedCamera* fixed = Motrel_FixedCamera::Existing()) fixed->canTrackNow = false;

  TPSTiltAngle = 0;
  if (actualCamera) {
    actualCamera->transform().SetLocalPosition(eng::vec3::zero);
    actualCamera->transform().SetLocalRotation(eng::QuatIdentity());
  }
  if (pivot) {
    pivot->transform().SetLocalPosition(eng::vec3::zero);
    pivot->transform().SetLocalRotation(eng::QuatIdentity());
  }

  orbitHolding = false;
  // The start rotation is used once: its yaw and pitch seed the orbit, then it is zeroed so later
  // resets begin straight behind.
  orbitX = TPSStartRotation.y;
  orbitY = TPSStartRotation.x;
  TPSStartRotation = eng::vec3::zero;

  if (actualCamera) actualCamera->SetOrthographic(false);
  occluded = eng::vec3::zero;

  Motrel_CarController* v = Vehicle();
  switch (cameraMode) {
    case CameraMode::TPS:
      Parent(nullptr);
      targetFieldOfView = TPSMinimumFOV;
      break;
    case CameraMode::FPS:
      if (Motrel_HoodCamera* hood = cameraTarget->HoodCamera()) {
        Parent(&hood->transform());
        hood->FixShake();
      }
      targetFieldOfView = hoodCameraFOV;
      break;
    case CameraMode::WHEEL:
      if (Motrel_WheelCamera* wheel = cameraTarget->WheelCamera()) Parent(&wheel->transform());
      targetFieldOfView = wheelCameraFOV;
      break;
    case CameraMode::FIXED: {
      Motrel_FixedCamera* fixed = FixedCamera();
      // The rig rides on the helper, so moving the helper in Fixed moves the view. Tracking was
      // switched off above for all modes and is turned on again only here.
      Parent(&fixed->transform());
      targetFieldOfView = 60;
      fixed->canTrackNow = true;
      break;
    }
    case CameraMode::CINEMATIC:
      Parent(&CinematicCamera()->Pivot().transform());
      targetFieldOfView = 30;
      break;
    case CameraMode::TOP:
      Parent(nullptr);
      // In this mode targetFieldOfView doubles as the orthographic size, which Top recomputes from
      // speed each frame.
      targetFieldOfView = minimumOrtSize;
      if (v) {
        const eng::Transform& t = v->transform();
        targetPosition = t.position() + t.rotation() * eng::vec3::forward * topCameraDistanceOffset;
        transform().SetPosition(t.position());
      }
      break;
    case CameraMode::TRUCKTRAILER:
      Parent(nullptr);
      if (v) {
        Motrel_TrailerController* trailer = v->ConnectedTrailer();
        // Without a trailer the framing is fitted to the vehicle alone; otherwise the trailer's
        // own distance and height apply at once, or both bodies are fitted together over 3 s.
        if (!trailer) {
          StartRoutine(AutoFocus(2.0f));
        } else if (trailer->manualSetCameraDistanceAndHeight) {
          TPSDistance = trailer->TPSDistance;
          TPSHeight = trailer->TPSHeight;
        } else {
          StartRoutine(AutoFocus(&v->transform(), &trailer->transform(), 3.0f));
        }
      }
      targetFieldOfView = TPSMinimumFOV;
      break;
  }

  // Set directly so a new mode starts at its own field of view; Update eases only later changes.
  if (actualCamera) actualCamera->SetFieldOfView(targetFieldOfView);
}

// --- frame ---

void Motrel_Camera::Update() {
  if (actualCamera) {
    eng::GameObject& go = actualCamera->gameObject();
    if (isRendering && !go.activeSelf()) go.SetActive(true);
    else if (!isRendering && go.activeSelf()) go.SetActive(false);
  }
  if (!IsCameraActive() || !Vehicle()) return;

  Inputs();

  const float dt = eng::Time::deltaTime();
  const float fov = actualCamera->fieldOfView();
  // Covers a share of the gap each frame: from 40 towards 60 with dt 0.02 the share is 0.1, giving
  // 42. The clamp prevents overshoot on frames longer than 0.2 s.
  actualCamera->SetFieldOfView(fov + (targetFieldOfView - fov) * eng::Clamp01(dt * 5.0f));

  if (TPSDynamic) AccelerationPoint();
  else acceleration_Smoothed = eng::vec3::zero;
}

void Motrel_Camera::FixedUpdate() {
  if (!IsCameraActive() || !VehicleLive()) return;
  AccelerationEstimate();
}

void Motrel_Camera::LateUpdate() {
  if (!IsCameraActive() || !VehicleLive() || eng::Time::timeScale() <= 0) return;

  if (!useOcclusion) occluded = eng::vec3::zero;

  switch (cameraMode) {
    case CameraMode::TPS:
      if (useOrbitInTPSCameraMode) OrbitReset();
      if (tPSMode == TPSMode::TPS2) TPS2();
      else TPS1();
      break;
    case CameraMode::FPS:
      if (useOrbitInHoodCameraMode) OrbitReset();
      Hood();
      break;
    case CameraMode::WHEEL: Wheel(); break;
    case CameraMode::FIXED: Fixed(); break;
    case CameraMode::CINEMATIC: Cinematic(); break;
    case CameraMode::TOP: Top(); break;
    case CameraMode::TRUCKTRAILER:
      if (useOrbitInTPSCameraMode) OrbitReset();
      TruckTrailer();
      break;
  }

  // Must follow the switch above, so a fallback to TPS made by Wheel or Cinematic is reset in this
  // same pass. The automatic change below comes after it and is therefore seen in the next late
  // update.
  if (cameraMode != lastCameraMode) ResetCamera();
  lastCameraMode = cameraMode;

  if (useAutoChangeCamera) {
    autoChangeCameraTimer += eng::Time::deltaTime();
    if (autoChangeCameraTimer >= kAutoChangeSeconds) {
      autoChangeCameraTimer = 0;
      ChangeCamera();
    }
  } else {
    autoChangeCameraTimer = 0;
  }
}

// --- mounted and top placements ---

void Motrel_Camera::Hood() {
  // The mount supplies only the position; the rotation is overwritten with the vehicle's, plus the
  // orbit as pitch and yaw.
  eng::Quat r = GetPlayerRotation();
  if (useOrbitInHoodCameraMode) r = r * eng::FromEuler(orbitY_Smoothed, orbitX_Smoothed, 0);
  transform().SetRotation(r);
}

void Motrel_Camera::Wheel() {
  if (!useOcclusion) return;
  occluded = OccludeRay(GetPlayerPosition());
  // A zero vector means a clear view, so any other value is an obstacle and the view falls back to
  // the chase mode.
  if (occluded != eng::vec3::zero) cameraMode = CameraMode::TPS;
}

void Motrel_Camera::Fixed() {
  Motrel_FixedCamera* fixed = FixedCamera();
  if (fixed->transform().parent()) fixed->transform().SetParent(nullptr, true);
  if (!useOcclusion) return;
  occluded = OccludeRay(GetPlayerPosition());
  // Unlike the wheel and cinematic views, this one keeps its mode and moves the helper in front of
  // the obstacle.
  if (occluded != eng::vec3::zero) fixed->transform().SetPosition(occluded);
}

void Motrel_Camera::Cinematic() {
  Motrel_CinematicCamera* cinematic = CinematicCamera();
  if (cinematic->transform().parent()) cinematic->transform().SetParent(nullptr, true);
  targetFieldOfView = cinematic->targetFOV;
  if (!useOcclusion) return;
  occluded = OccludeRay(GetPlayerPosition());
  if (occluded != eng::vec3::zero) cameraMode = CameraMode::TPS;
}

void Motrel_Camera::Top() {
  Motrel_CarController* v = Vehicle();
  const float dt = eng::Time::deltaTime();
  if (useOrthoForTopCamera) actualCamera->SetOrthographic(true);
  // Reaches 1 at a speed of 100. With the default settings a speed of 50 gives 0.5: the view leads
  // the vehicle by 5 and the target size is 15.
  const float s = eng::Clamp01(v->absoluteSpeed() / 100.0f);
  topCameraDistanceOffset = maximumZDistanceOffset * s;
  targetFieldOfView = minimumOrtSize + (maximumOrtSize - minimumOrtSize) * s;
  const float size = actualCamera->orthographicSize();
  actualCamera->SetOrthographicSize(size + (targetFieldOfView - size) * eng::Clamp01(dt * 3.0f));

  const eng::Transform& t = v->transform();
  targetPosition = t.position() + t.rotation() * eng::vec3::forward * topCameraDistanceOffset;
  eng::Transform& rig = transform();
  rig.SetPosition(rig.position() + (targetPosition - rig.position()) * eng::Clamp01(dt * 15.0f));
  rig.SetRotation(eng::Slerp(rig.rotation(), eng::FromEuler(topCameraAngle), dt * 15.0f));
  // The rig itself stays at the followed point; pulling the pivot back along its local axis gives
  // the viewing distance. ResetCamera zeroes this offset when the mode is left.
  if (pivot) pivot->transform().SetLocalPosition(eng::Vec3(0, 0, -topCameraDistance));
}
