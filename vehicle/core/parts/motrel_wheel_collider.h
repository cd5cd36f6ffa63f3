#pragma once
// A wheel of the vehicle on top of the physics wheel on the same object.
//
// During a physics step the axle, the engine's over-rev braking and the stability assists add
// torques and cut factors; the wheel's own step (after theirs) hands their sum to the physics
// wheel once, after the traction and brake cuts, and clears them. The step also finds the
// ground material under the tyre, sets the tyre's stiffness from it (drift model and high-speed
// stabiliser on request), lays skid marks, heats the tyre and drives the skid sound. Each frame
// the visible model follows the physics wheel.
//
// Ground look-up: a collider whose material is listed in the ground materials' frictions gives
// that index. On a terrain the splat layer under the wheel is read from the hit terrain's cached
// splat map (clamped to the map); when no layer has weight there or the layer has no mapping,
// the previous index is kept.
//
// Skid marks go to the scene's skidmarks manager, made on the first mark when there is none.
#include <string>

#include "engine/audio/audio.h"
#include "engine/core/routine.h"
#include "engine/physics/wheel_collider.h"
#include "vehicle/core/motrel_component.h"
#include "vehicle/core/motrel_settings.h"

class Motrel_Axle;

class Motrel_WheelCollider : public Motrel_Component {
  ENG_COMPONENT(Motrel_WheelCollider)
 protected:
  // First in the object: every part's step reads it (through WheelCollider()), beside the
  // controller pointer.
  eng::Transient<eng::Ref<eng::WheelCollider>> _wheelCollider;

 public:
  Motrel_WheelCollider() = default;
  Motrel_WheelCollider(const Motrel_WheelCollider&) = default;

  // The physics wheel on the same object, cached on first use.
  eng::WheelCollider* WheelCollider() {
    if (eng::WheelCollider* known = _wheelCollider->get()) return known;
    *_wheelCollider = GetComponent<eng::WheelCollider>();
    return _wheelCollider->get();
  }

  // The physics wheel's body (as its attachedRigidbody), kept while no object changes place,
  // gains or loses a component: a search up the parents per step is not needed for an answer
  // that only those changes alter. Null without a physics wheel.
  eng::Rigidbody* AttachedRigidbody();

  // Read or written every step and frame, kept together after the physics wheel's handle (what
  // the frame's model placement reads first, then the step's); the configuration read only on
  // changes follows.
  eng::Ref<eng::Transform> wheelModel;  // replaced at start by its pivot
  bool alignWheels = true;
  bool isGrounded = false, isSkidding = false;
  bool deflated = false;
  bool drawSkid = true;
  bool driftMode = false;
  bool stableFrictionCurves = false;
  float wheelRotation = 0;  // degrees
  float camber = 0, caster = 0, offset = 0;
  eng::Ref<Motrel_Axle> connectedAxle;  // set by the axle each step
  int groundIndex = 0;                  // into the ground materials' frictions
 private:
  // The ground materials as last answered, beside the step's fields: the part's handle to them
  // lives in a block of its own, a line the step would read twice for the same answer.
  eng::Transient<Motrel_RawCache<Motrel_GroundMaterials>> groundKept_;

 public:
  float motorTorque = 0, brakeTorque = 0;
  float handbrakeInput = 0;
  float cutTractionESP = 0, cutTractionTCS = 0, cutBrakeABS = 0;
  float wheelRPM2Speed = 0;  // km/h
  float totalWheelTemp = 20;  // °C, 20..125
  float totalSlip = 0, wheelSlipAmountSideways = 0, wheelSlipAmountForward = 0;
  float bumpForce = 0, oldForce = 0;
  int lastSkidmark = -1;
  float wheelbase = 2.55f, trackWidth = 1.5f;
  eng::WheelFrictionCurve forwardFrictionCurve, sidewaysFrictionCurve;
  eng::WheelHit wheelHit;  // last ground contact
  eng::Ref<eng::AudioSource> skidAudioSource;
  eng::Ref<eng::AudioClip> skidClip;
  float skidVolume = 0;
  float width = 0.25f;  // skid mark width
  eng::WheelFrictionCurve forwardFrictionCurve_Def, sidewaysFrictionCurve_Def;
  float deflatedRadiusMultiplier = 0.8f;
  float deflatedStiffnessMultiplier = 0.5f;
  float defRadius = -1;  // radius before the first deflation; -1 = not taken yet
  float minForwardStiffnessForDrift = 0.75f, maxForwardStiffnessForDrift = 1.25f;
  float minSidewaysStiffnessForDrift = 0.45f, maxSidewaysStiffnessForDrift = 1.0f;
  float sqrVel = 0;

  // Collected until this wheel's next step; nothing while the physics wheel is off.
  void AddMotorTorque(float t);
  void AddBrakeTorque(float t);
  void AddHandbrakeTorque(float t);
  void CutTractionESP(float f);
  void CutTractionTCS(float f);
  void CutBrakeABS(float f);

  // Ackermann steering: the inner wheel steers more than the outer.
  void ApplySteering(float angle);

  // A curve with these values and stiffness 0 becomes both the curve in use and the default
  // one (the wheel sets the stiffness again every step).
  void SetFrictionCurvesForward(float extremumSlip, float extremumValue, float asymptoteSlip,
                                float asymptoteValue);
  void SetFrictionCurvesSideways(float extremumSlip, float extremumValue, float asymptoteSlip,
                                 float asymptoteValue);

  // Flat tyre (smaller radius, less grip, a sideways kick); a second call does nothing.
  void Deflate();
  void Inflate();
  // After a detachment: the wheel comes back and is inflated.
  void OnRepair();
  // Leaves a loose copy of the wheel model behind and switches the physics wheel off.
  void DetachWheel();

  // The ground-material record for an index (a neutral record when the index or the table is
  // missing).
  const Motrel_GroundMaterials::GroundMaterialFrictions& GroundFrictions(int index);

  void Reload() override;
  int ExecutionOrder() const override { return MotrelOrder::Wheel; }
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void Update() override;
  void FixedUpdate() override;

 protected:
  static eng::WheelFrictionCurve MakeCurve(float es, float ev, float as, float av);

 private:
  eng::Transient<eng::Ref<eng::WheelCollider>> bodyOf_;  // the physics wheel the body was found for
  eng::Transient<eng::Ref<eng::Rigidbody>> body_;
  eng::NotFoundMemo bodyKept_;

 private:
  bool PhysicsOn();
  eng::Rigidbody* Body();
  Motrel_GroundMaterials* Ground();
  float LocalX();
  float LocalZ();
  void UpdateGroundIndex(float dt);
  bool TerrainGroundIndex(const Motrel_GroundMaterials& gm);
  void Frictions(float dt, const Motrel_GroundMaterials::GroundMaterialFrictions& G);
  void Drift(float dt);
  void StableCurves();
  void SkidMarks(float dt, const Motrel_GroundMaterials::GroundMaterialFrictions& G);
  void SkidSound(float dt, const Motrel_GroundMaterials::GroundMaterialFrictions& G);
  void CreatePivot();
  eng::Routine CreateSkidSound();
};
