#pragma once
// Trailers.
//
//  - Motrel_TrailerController: on the trailer (a scene-level component: the trailer is not
//    part of a vehicle). It hitches the trailer to a towing vehicle through its configurable
//    joint, drives its wheels with the vehicle's throttle while hitched and brakes them with
//    5000 while unhitched, steers steerable wheels with the trailer's sideways slip, pushes
//    back past maxAngle of yaw, shows the legs only while unhitched and gives its lamps the
//    towing vehicle's light state. Every hitch or unhitch starts a 1 s cooldown in which a
//    new hitch is refused. The trailer always starts unhitched.
//  - Motrel_TrailerAttacher: a trigger box on the vehicle (its hitch) and on the trailer (its
//    coupling); when a vehicle's box touches a trailer's, the trailer is hitched.
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/joints.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "vehicle/core/motrel_component.h"

class Motrel_Light;
class Motrel_TrailerAttacher;

class Motrel_TrailerController : public Motrel_GenericComponent {
  ENG_COMPONENT(Motrel_TrailerController)
 public:
  struct TrailerWheel {
    eng::Ref<eng::WheelCollider> wheelCollider;
    eng::Ref<eng::Transform> wheelModel;
    bool steering = false;
    float maxSteerAngle = 40;
    eng::Vec3 localPosition{0};
    void Torque(float torque);
    void Brake(float brakeTorque);
  };
  struct JointRestrictions {
    using Motion = eng::ConfigurableJointMotion;
    Motion motionX = Motion::Free, motionY = Motion::Free, motionZ = Motion::Free;
    Motion angularMotionX = Motion::Limited, angularMotionY = Motion::Free, angularMotionZ = Motion::Limited;
    void Get(const eng::ConfigurableJoint& joint);
    void Set(eng::ConfigurableJoint& joint) const;
    static void Reset(eng::ConfigurableJoint& joint);
  };

  Motrel_TrailerController() = default;
  Motrel_TrailerController(const Motrel_TrailerController&) = default;

  eng::Ref<Motrel_CarController> carController;
  std::vector<TrailerWheel> trailerWheels;
  eng::Ref<eng::Transform> COM;
  eng::Ref<eng::GameObject> legs;
  eng::Ref<Motrel_TrailerAttacher> attacher;
  bool attached = false;
  bool manualSetCameraDistanceAndHeight = false;
  float TPSDistance = 20;
  float TPSHeight = 6;
  float maxAngle = 90;
  eng::Ref<eng::Transform> trailerConnectionPoint;
  std::vector<eng::Ref<Motrel_Light>> allLights;
  bool isSleeping = false;
  float timer = 0;
  JointRestrictions jointRestrictions;
  eng::Ref<eng::Transform> _centerPosition;

  eng::Rigidbody* Rigid();
  eng::ConfigurableJoint* Joint();

  virtual void AttachTrailer(Motrel_CarController* vehicle);
  virtual void DetachTrailer();
  void GetAllLights();
  void WheelAlign();
  eng::Vec3 CenterPosition();
  eng::Transform* TrailerConnectionPoint();

  void Start() override;
  void FixedUpdate() override;
  void Update() override;

 private:
  eng::Transient<eng::Ref<eng::Rigidbody>> rigid_;
  eng::Transient<eng::Ref<eng::ConfigurableJoint>> joint_;
};

class Motrel_TrailerAttacher : public Motrel_Component {
  ENG_COMPONENT(Motrel_TrailerAttacher)
 public:
  Motrel_TrailerAttacher() = default;
  Motrel_TrailerAttacher(const Motrel_TrailerAttacher&) = default;

  eng::Ref<Motrel_TrailerController> attachedTrailer;
  eng::Ref<eng::BoxCollider> trigger;
  // The trailer on this box's object or its parents (switched-off ones included).
  Motrel_TrailerController* Trailer();

  void OnTriggerEnter(eng::Collider& other) override;

 private:
  eng::Transient<eng::Ref<Motrel_TrailerController>> trailer_;
};
