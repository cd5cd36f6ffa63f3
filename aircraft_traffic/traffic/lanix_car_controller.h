#pragma once
// The ambient traffic car: a physics car on wheel colliders that follows the traffic lanes by
// itself, slows for bends, waits where a waypoint says so, turns off into connected lanes at
// random, and drives through its own engine, clutch and automatic gearbox.
//
// Each frame: inputs (smoothed toward the wanted values), navigation along the lane (a
// look-ahead point on the current leg, waypoint passing, the desired speed, turn signals, the
// projector box), wheel alignment, lights, level of detail, sound, the takeover of a car that
// blocks the way, crash countdown and upside-down recovery. Each physics step: speed,
// throttle, brake, engine, clutch, gearbox, steering, forward rays, side rays, wheel forces.
//
// Sensing: one of three forward rays (left corner, middle, right corner of the front bumper)
// is cast per step and the three are judged together; the nearest hit sets the braking
// distance. Hits on "Ignore Raycast" count as nothing to brake for, stop lines on
// "Lanix_TrafficLight" and cars that move or wait count as a reason to stand. A car that stands
// without reason for timeNeededToTakeover backs out for a second with full right lock, then
// its side rays steer it past the obstacle.
//
// Units: km/h for speeds, metres, seconds, newton-metres, revolutions per minute.
#include <string>
#include <vector>

#include "aircraft_traffic/traffic/lanix_core.h"
#include "aircraft_traffic/traffic/lanix_types.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/layers.h"
#include "engine/core/routine.h"

namespace eng {
class Rigidbody;
class WheelCollider;
class BoxCollider;
class Collider;
class Renderer;
class Light;
class LensFlare;
class Material;
class AudioSource;
class AudioClip;
class GameObject;
struct Collision;
}  // namespace eng

class Lanix_Lane;
class Lanix_Waypoint;

class Lanix_CarController final : public Lanix_Core {
  ENG_COMPONENT(Lanix_CarController)

  // The flags and the collider, which the physics step reads, lead.
  struct Wheel {
    bool isTraction = false;
    bool isSteering = false;
    bool isBraking = false;
    eng::Ref<eng::WheelCollider> wheelCollider;
    eng::Ref<eng::Transform> wheelModel;  // visual, follows the collider
  };
  // The body's box in its own axes.
  struct Bound {
    float front = 2.5f, rear = -2.5f, left = -1, right = 1, up = 0.5f, down = -0.5f;
  };
  struct Paint {
    eng::Ref<eng::Renderer> meshRenderer;
    int materialIndex = 0;
    std::string colorString = "_Color";  // the material colour property to set
  };
  enum class LightType { Brake = 0, Indicator_L = 1, Indicator_R = 2, Headlight = 3 };
  // What the lights read of every entry each frame (the handles' answers, the type, the
  // fade and the flare search) fills the entry's second and third cache lines; the first
  // holds what only a lit material needs and the token of `light`, which a handle reads only
  // after an object died.
  struct alignas(64) LightEntry {
    std::string shaderKeyword;  // the material colour property lit with the light
    int materialIndex = 0;
    float flareIntensity = 1;
    alignas(16) eng::Ref<eng::Light> light;  // from byte 48: only its token is on the first line
    eng::Ref<eng::LensFlare> flare;  // found on the light's object when empty
    eng::Ref<eng::Renderer> meshRenderer;
    LightType lightType = LightType::Headlight;
    float intensity = 1;    // full intensity
    float smoothness = 20;  // fade rate
    // Found by the lights each frame and kept: a flare search that found nothing on the light
    // it searched, and the lit material (while the renderer's slot still holds it).
    eng::Transient<const eng::Light*> flareSearchedOn;
    eng::NotFoundMemo noFlare;
    eng::Transient<eng::Ref<eng::Material>> litMaterial;
  };
  // A forward-ray hit kept over one three-ray cycle.
  struct RayHit {
    eng::Ref<eng::Collider> collider;
    float distance = 0;
  };

  // The fields are laid out by use, not by topic: first what both the frame and the physics
  // step read (what other cars read of this one on one line), then what only the step reads,
  // then what only the frame reads, and last what is read only when the car is made, enabled
  // or set up; so each pass over the cars touches as few of a car's cache lines as its work
  // needs. The groups of the comments say what each field is.

  // ---- read by the frame and by the physics step ----
  float throttleInput = 0, brakeInput = 0;  // inputs 0..1 (steer -1..1)
  float currentSpeed = 0;  // driving: km/h, unsigned
  bool stoppedForReason = false;  // sensing: a stop that must not be overtaken
  bool crashed = false;           // crash
  bool engineRunning = true;      // engine off: no fuel, no idle, the RPM falls to 0
  bool useSideRaycasts = false;   // overtaking
  float waitingAtWaypoint = 0;    // route: seconds left
  float steerInput = 0;
  // the wanted values the inputs move toward
  float throttleInputRaw = 0, brakeInputRaw = 0, steerInputRaw = 0;
  // driving
  float maximumSpeed = 160;
  float desiredSpeed = 0;
  float steerAngle = 40;  // degrees at full steer
  // engine
  float currentEngineRPM = 0;
  float minEngineRPM = 800;
  float maxEngineRPM = 7000;
  // drivetrain
  float lastTimeShifted = 0;
  // body, route, sensing
  std::vector<Wheel> wheels;
  eng::Ref<Lanix_Waypoint> currentWaypoint;
  eng::Ref<Lanix_CarController> raycastedVehicle;
  eng::Ref<eng::Transform> navigator;

  // ---- read by the physics step ----
 private:
  eng::Transient<eng::Ref<eng::Rigidbody>> rigidCache_;

 public:
  // inputs
  float clutchInput = 1, fuelInput = 0, idleInput = 0;
  float clutchInputRaw = 0;
  float clutchVelocity = 0, engineVelocity = 0;
  // engine
  float wantedEngineRPMRaw = 0;
  float engageClutchRPM = 600;
  eng::AnimationCurve engineTorqueCurve;  // torque by RPM
  // drivetrain
  std::vector<float> gearRatios{4.35f, 2.5f, 1.66f, 1.23f, 1.0f, 0.85f};
  float tractionWheelRPM2EngineRPM = 0;
  float wheelRPM2Speed = 0;
  float targetWheelSpeedForCurrentGear = 0;
  int currentGear = 0;  // 0-based
  float gearShiftThreshold = 0.8f;
  float gearShiftUpRPM = 5000;
  float gearShiftDownRPM = 3250;
  float gearShiftingTime = 0.2f;
  bool gearShiftingNow = false;
  bool dontGearShiftTimer = true;
  bool useRaycasts = true;  // sensing
  float differentialRatio = 3.6f;
  // driving
  float brakeTorque = 1000;
  int direction = 1;  // -1 while reversing
  // body
  Bound bounds;
  // sensing
  int raycastOrder = -1;  // -1 left, 0 middle, 1 right
  eng::LayerMask raycastLayermask = eng::LayerMask::Everything();
  float raycastDistanceOrg = 3;
  float raycastDistance = 3;
  float raycastDistanceRate = 20;
  float raycastHitDistance = 0;  // 0 = nothing to brake for
  eng::Vec3 raycastOrigin{0};    // local offset added to every ray origin
  std::vector<RayHit> hit;       // gathered over one cycle of the three forward rays

  // ---- read by the frame ----
  // inputs
  bool smoothInputs = true;
  bool ignoreInputs = false;  // held by the reversing manoeuvre, which sets the inputs itself
  // route
  bool interconnecting = false;  // the current leg leads into another lane
  bool stopNow = false;
  bool willTurnLeft = false, willTurnRight = false;
  bool isNight = false;
  // crash and recovery
  bool checkUpsideDown = false;
  // sensing and overtaking
  bool canTakeover = false;
  bool passingObstacle = false;
  // level of detail: far from the camera the costly parts switch off
  bool optimization = true;
  bool wheelAligning = true, lighting = true, sounding = true;
  float distanceForLOD = 100;
  // route
  float lookAhead = 0.125f;
  // crash and recovery
  float m_checkUpsideDown = 0;
  float m_disableAfterCrash = 0;
  // sensing and overtaking
  float stoppedTime = 0;
  float timeNeededToTakeover = 3;
  float overtakingTimer = 0;
  float waitForHorn = 0;
  // lights and sound
  float indicatorTimer = 0;  // 0..1 s
  float minAudioVolume = 0.1f, maxAudioVolume = 0.5f;
  float minAudioPitch = 0.6f, maxAudioPitch = 1.2f;
  std::vector<LightEntry> lights;
  // route
  eng::Ref<Lanix_Waypoint> nextWaypoint;
  eng::Ref<Lanix_Waypoint> pastWaypoint;
  // placement
  eng::Ref<eng::Transform> navigatorPoint;
  eng::Ref<eng::BoxCollider> projection;
  // sound
  eng::Ref<eng::AudioSource> engineSoundOnSource, engineSoundOffSource, hornSource;

 private:
  eng::Transient<eng::RoutineHandle> reversing_;

 public:
  // --- read when the car is made, enabled or set up ---
  eng::Ref<eng::Rigidbody> rigid;
  eng::Ref<eng::Transform> COM;  // its position becomes the centre of mass
  VehicleType vehicleType = VehicleType::Sedan;
  std::vector<Paint> paints;
  bool autoGenerateEngineRPMCurve = true;
  float maxEngineTorqueAtRPM = 4000;
  float engineTorque = 200;
  bool canCrash = false;
  float crashImpact = 3;  // m/s of relative contact speed
  float disableAfterCrash = 0;
  eng::Ref<eng::AudioClip> engineSoundOn, engineSoundOff, horn;
  float minAudioRadius = 5, maxAudioRadius = 50;
  eng::Vec3 spawnPositionOffset{0, 0.5f, 0};

  // --- events ---
  static inline eng::Event<Lanix_CarController*> OnTrafficSpawned;
  static inline eng::Event<Lanix_CarController*> OnTrafficDeSpawned;
  Lanix_Event_Output outputEvent_OnEnable;
  Lanix_Event_Output outputEvent_OnDisable;
  Lanix_Event_Output outputEvent_OnCollision;

  eng::Rigidbody* Rigid();
  Lanix_Lane* CurrentLane() const;
  Lanix_Lane* NextLane() const;

  void SetWaypoint(Lanix_Waypoint* waypoint);
  // Sets the bound box from the combined renderer bounds, measured with the body unrotated.
  void CalculateBounds();
  // A curve through (min RPM, torque / 2), (RPM of peak torque, torque), (max RPM, torque / 1.5).
  void CreateEngineTorqueCurve();
  // Every input, the drivetrain, route flags and the body's motion back to rest.
  void ResetVehicle();
  // The speed at which gear i (0-based) hands over to the next.
  float GearShiftSpeed(int gear) const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const eng::Collision& collision) override;

  // The reversing manoeuvre (reached by name too): a second backwards with full right lock,
  // then the side rays take over.
  eng::Routine Reverse();

 private:
  void Inputs();
  void ClampInputs();
  void Navigation();
  void PassWaypoint();
  void ClearRoute();
  void SizeProjector();
  void WheelAlign();
  void Lights();
  void Optimization();
  void Audio();
  void Takeover();
  void Others();
  void ForwardRays();
  void SideRays();
  bool BelongsToMe(const eng::Collider* c) const;
  void Throttle();
  void Brake();
  void Engine();
  void Clutch();
  void Gearbox();
  void Steering();
  void WheelForces();
  void FindClosestWaypoint();
  void PaintBody();
  eng::Routine ChangeGear(int gear);
  float GearRatio() const;
};
