#pragma once
// Detachable body parts (hood, trunk lid, doors, bumpers): a rigid body of its own on a
// configurable joint to the vehicle. Intact it is locked and held to the body-tilt root by a
// parent constraint; hits (from Motrel_Damage, already scaled for distance) lower its
// strength; at loosePoint it regains the motions its joint was configured with and swings; at
// detachPoint it is released, leaves the vehicle and is switched off deactiveAfterSeconds
// later. OnRepair puts it back exactly where and how it was at creation.
//
// Motrel_Joint is the saved copy of a joint's settings and of the part's place in the
// hierarchy, taken once at creation.
#include <map>

#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "engine/physics/collider.h"
#include "engine/physics/joints.h"
#include "engine/physics/parent_constraint.h"
#include "engine/physics/rigidbody.h"
#include "vehicle/core/motrel_component.h"

struct Motrel_Joint {
  eng::Ref<eng::Rigidbody> connectedBody;
  eng::Vec3 anchor{0};
  eng::Vec3 axis{1, 0, 0};
  using Motion = eng::ConfigurableJointMotion;
  Motion jointMotionAngularX = Motion::Free, jointMotionAngularY = Motion::Free, jointMotionAngularZ = Motion::Free;
  Motion jointMotionX = Motion::Free, jointMotionY = Motion::Free, jointMotionZ = Motion::Free;
  eng::SoftJointLimit linearLimit, lowAngularXLimit, highAngularXLimit, angularYLimit, angularZLimit;
  eng::Vec3 orgLocalPosition{0};
  eng::Quat orgLocalRotation = eng::QuatIdentity();
  eng::Ref<eng::Transform> orgParent;
  bool taken = false;  // a snapshot was taken (a part without a joint has none)

  void GetProperties(eng::ConfigurableJoint& joint);
  void SetProperties(eng::ConfigurableJoint& targetJoint);
  // The six saved motions onto the joint (the freedoms it was configured with).
  void SetMotions(eng::ConfigurableJoint& joint) const;
  static void LockPart(eng::ConfigurableJoint& joint);
  static void LoosePart(eng::ConfigurableJoint& joint);
};

class Motrel_DetachablePart : public Motrel_Component {
  ENG_COMPONENT(Motrel_DetachablePart)
 public:
  enum class DetachablePartType { Hood = 0, Trunk = 1, Door = 2, Bumper_F = 3, Bumper_R = 4, Other = 5 };
  static const std::map<DetachablePartType, float>& damageMultipliers();

  Motrel_DetachablePart() = default;
  Motrel_DetachablePart(const Motrel_DetachablePart&) = default;

  DetachablePartType partType = DetachablePartType::Hood;
  // What each frame's check reads (broken, strength, loosePoint, the torque) sits together.
  float strength = 100;
  float orgStrength = 100;
  bool lockAtStart = true;
  bool isDetachable = true;
  bool broken = false;
  int loosePoint = 50;
  int detachPoint = 0;
  float deactiveAfterSeconds = 5;
  eng::Vec3 addTorqueAfterLoose{0};
  bool useDamageWeighting = true;
  eng::Ref<eng::Transform> COM;
  std::vector<eng::Ref<eng::Collider>> partColliders;
  eng::Ref<eng::ConfigurableJoint> joint;
  eng::Ref<eng::Rigidbody> rigid;
  Motrel_Joint jointProperties;

  eng::ConfigurableJoint* Joint();
  eng::Rigidbody* Rigid();

  void Awake() override;
  void Update() override;

  void OnCollision(float impulse);
  void OnRepair();
  void CheckJoint();
  void GetJointProperties();
  void CreatePivot();
  eng::Routine DisablePart(float delay);
  eng::Routine FixInterpolation();

 private:
  eng::Transient<eng::RoutineHandle> disableRoutine_;
};
