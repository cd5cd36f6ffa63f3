#pragma once
// The camera rig that follows the player's vehicle: rig → "Pivot" → the actual camera.
//
// Modes: TPS (chase, in two variants), FPS (hood mount), WHEEL (wheel mount), FIXED (the
// roadside helper), CINEMATIC (the cinematic helper), TOP (top-down) and TRUCKTRAILER (chase
// framing vehicle and trailer; without a trailer it hands straight back to TPS).
//
// The scene manager gives it its vehicle (SetTarget) and takes it away (RemoveTarget); the
// input manager's camera events step the modes, hold look-back and mark orbit holds; drag
// panels orbit it (OnDrag). Placement runs late in each frame and only while the camera is
// active, a vehicle is followed and time runs. A mode change is placed in the late update
// in which it is seen and the rig is reset in that same late update.
#include <limits>
#include <memory>

#include "engine/core/layers.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/render/camera.h"
#include "engine/ui/pointer.h"
#include "vehicle/camera/motrel_camera_mounts.h"
#include "vehicle/core/motrel_component.h"
#include "vehicle/input/motrel_inputs.h"

class Motrel_CarController;
class Motrel_FixedCamera;
class Motrel_CinematicCamera;

class Motrel_Camera : public Motrel_GenericComponent {
  ENG_COMPONENT(Motrel_Camera)
 public:
  enum class CameraMode { TPS = 0, FPS = 1, WHEEL = 2, FIXED = 3, CINEMATIC = 4, TOP = 5, TRUCKTRAILER = 6 };
  enum class TPSMode { TPS1 = 0, TPS2 = 1 };

  // The followed vehicle with its mounts (looked up on first use and kept).
  struct CameraTarget {
    eng::Ref<Motrel_CarController> playerVehicle;
    eng::Ref<Motrel_HoodCamera> _hoodCamera;
    eng::Ref<Motrel_WheelCamera> _wheelCamera;
    Motrel_HoodCamera* HoodCamera();
    Motrel_WheelCamera* WheelCamera();
  };

  Motrel_Camera() = default;
  Motrel_Camera(const Motrel_Camera&) = default;

  // --- configuration and state (scene data may set every setting) ---
  eng::Transient<CameraTarget> cameraTarget;
  bool isRendering = true;
  eng::Ref<eng::Camera> actualCamera;  // taken at creation
  eng::Ref<eng::GameObject> pivot;     // the child "Pivot" when not set
  eng::Transient<std::shared_ptr<Motrel_Inputs>> inputs;
  bool calculateCenterPosition = true;

  CameraMode cameraMode = CameraMode::TPS;
  CameraMode lastCameraMode = CameraMode::TPS;
  TPSMode tPSMode = TPSMode::TPS2;

  bool TPSLockX = true, TPSLockY = true, TPSLockZ = false;
  bool TPSFreeFall = true;
  bool TPSDynamic = false;

  bool useTopCameraMode = false;
  bool useHoodCameraMode = true, useWheelCameraMode = true, useFixedCameraMode = true,
       useCinematicCameraMode = true;
  bool useOrbitInTPSCameraMode = true, useOrbitInHoodCameraMode = true;
  bool useOrbitOnlyHolding = true;  // orbit by drag only, not by the orbit axis
  bool orbitHolding = false;        // a drag is in progress (recorded only)
  bool useOrthoForTopCamera = false;

  bool useOcclusion = true;
  eng::LayerMask occlusionLayerMask = eng::LayerMask::Everything();
  eng::Vec3 occluded{0};

  bool useAutoChangeCamera = false;
  float autoChangeCameraTimer = 0;

  eng::Vec3 topCameraAngle{45, 45, 0};
  float topCameraDistance = 100;
  float maximumZDistanceOffset = 10;
  float topCameraDistanceOffset = 0;
  eng::Vec3 targetPosition{0};

  int direction = 1;

  float TPSDistance = 6.5f, TPSHeight = 1.5f;
  float TPSRotationDamping = 0.5f;
  float TPSTiltMaximum = 15, TPSTiltMultiplier = 1;
  float TPSYaw = 0, TPSPitch = 7.5f;
  bool TPSAutoFocus = true;
  bool TPSAutoReverse = true;
  bool TPSShake = true;
  eng::Vec3 TPSOffset{0, 0, 0.2f};
  eng::Vec3 _TPSOffset{0};
  eng::Vec3 TPSStartRotation{0};
  eng::Quat TPSLastRotation{1, 0, 0, 0};
  float TPSTiltAngle = 0;

  float targetFieldOfView = 60;
  float TPSMinimumFOV = 40, TPSMaximumFOV = 60;
  float hoodCameraFOV = 60, wheelCameraFOV = 60;
  float minimumOrtSize = 10, maximumOrtSize = 20;

  int cameraSwitchCount = 0;

  float xVelocity = 0, yVelocity = 0, zVelocity = 0;
  eng::Vec3 acceleration{0}, lastVelocity{0}, acceleration_Smoothed{0}, accelerationVelocity{0};

  float orbitX = 0, orbitY = 0, orbitX_Smoothed = 0, orbitY_Smoothed = 0;
  float minOrbitY = -15, maxOrbitY = 70;
  float orbitXSpeed = 100, orbitYSpeed = 100;
  float orbitSmooth = 25;
  bool orbitReset = true;  // back to 0 after 2 s without orbit input at 10 km/h or more
  float orbitResetTimer = 0, oldOrbitX = 0, oldOrbitY = 0;

  bool lookBackNow = false;
  eng::Transient<eng::Ref<eng::Transform>> TPSAccelerationPoint;

  // --- queries ---
  // The followed point: the vehicle's centre marker (or origin); zero without a vehicle.
  eng::Vec3 GetPlayerPosition();
  eng::Quat GetPlayerRotation();
  // The scene's helper cameras, made on first use when the scene has none.
  Motrel_FixedCamera* FixedCamera();
  Motrel_CinematicCamera* CinematicCamera();
  // The actual camera exists and it and its object are active and enabled.
  bool IsCameraActive() const;

  // --- operations ---
  void SetTarget(Motrel_CarController* player);
  void RemoveTarget();
  void ChangeCamera();
  void ChangeCamera(CameraMode mode) { cameraMode = mode; }
  void ToggleCamera(bool state) { isRendering = state; }
  void ResetCamera();
  // Orbit drag from a drag panel; applies only when orbiting by drag (useOrbitOnlyHolding).
  void OnDrag(const eng::ui::PointerEventData& data);

  // Fit TPSDistance and TPSHeight to the largest extent of the vehicle, a target, or two
  // targets together (2.55 and 0.65 times it), with a smooth step over duration seconds.
  eng::Routine AutoFocus(float duration);
  eng::Routine AutoFocus(eng::Ref<eng::Transform> target, float duration);
  eng::Routine AutoFocus(eng::Ref<eng::Transform> target1, eng::Ref<eng::Transform> target2, float duration);

  // The first obstacle between the followed point and the rig (not a trigger, not part of
  // the vehicle), as a point 0.2 m in front of it; zero when the view is clear.
  eng::Vec3 OccludeRay(const eng::Vec3& from);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;

 private:
  Motrel_CarController* Vehicle() const { return cameraTarget->playerVehicle.get(); }
  bool VehicleLive() const;
  void Subscribe(bool on);
  void OnChangedCamera() { ChangeCamera(); }
  void OnLookBackCamera(bool state) { lookBackNow = state; }
  void OnHoldOrbitCamera(bool state) { orbitHolding = state; }

  void Inputs();
  void OrbitReset();
  void TPS1();
  void TPS2();
  void TruckTrailer();
  void TPS2Chase(bool driftLook, const eng::Vec3& center);
  bool TrailerHandOver();
  void Hood();
  void Wheel();
  void Fixed();
  void Cinematic();
  void Top();
  void Shake();
  void PivotToRest();
  void AccelerationPoint();
  void AccelerationEstimate();
  bool FreeFalling() const;
  eng::Routine Focus(float extent, float duration);
  void Parent(eng::Transform* mount);

  eng::Transient<bool> subscribed_;
};
