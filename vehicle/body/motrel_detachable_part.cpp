/*
 * Takes a body part through locked, loose, detached and repaired, all decided by one falling
 * number, strength. Awake moves the pivot to the hinge, saves the joint and then locks it.
 * OnCollision lowers strength and hands over to CheckJoint, which frees the joint in stages, while
 * Update pushes a loose part about with torque. OnRepair plays the saved copy back onto the joint
 * and locks it again. The copy must be taken after the pivot has moved and before the lock, since
 * both change what it holds.
 */
#include "vehicle/body/motrel_detachable_part.h"

#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_settings.h"
#include "vehicle/core/parts/motrel_body_tilt.h"
#include "vehicle/core/parts/motrel_other_addons.h"

using eng::Vec3;
using Motion = eng::ConfigurableJointMotion;

// The name given here is the one OnRepair passes to StartRoutine as a string, so the two must be
// renamed together.
ENG_OP(Motrel_DetachablePart, FixInterpolation);

// --- Motrel_Joint ---

void Motrel_Joint::GetProperties(eng::ConfigurableJoint& j) {
  connectedBody = j.connectedBody;
  anchor = j.anchor;
  axis = j.axis;
  jointMotionAngularX = j.angularXMotion;
  jointMotionAngularY = j.angularYMotion;
  jointMotionAngularZ = j.angularZMotion;
  jointMotionX = j.xMotion;
  jointMotionY = j.yMotion;
  jointMotionZ = j.zMotion;
  linearLimit = j.linearLimit;
  lowAngularXLimit = j.lowAngularXLimit;
  highAngularXLimit = j.highAngularXLimit;
  angularYLimit = j.angularYLimit;
  angularZLimit = j.angularZLimit;
  // The pose is saved relative to the parent, so it stays right wherever the vehicle has driven by
  // the time of a repair.
  orgLocalPosition = j.transform().localPosition();
  orgLocalRotation = j.transform().localRotation();
  orgParent = j.transform().parent();
  taken = true;
}

void Motrel_Joint::SetProperties(eng::ConfigurableJoint& j) {
  eng::Transform& t = j.transform();
  // The parent comes first: the local position and rotation set next are measured from it, and a
  // detached part has none.
  t.SetParent(orgParent.get(), false);
  t.SetLocalPosition(orgLocalPosition);
  t.SetLocalRotation(orgLocalRotation);
  j.connectedBody = connectedBody;
  j.anchor = anchor;
  j.axis = axis;
  SetMotions(j);
  j.linearLimit = linearLimit;
  j.lowAngularXLimit = lowAngularXLimit;
  j.highAngularXLimit = highAngularXLimit;
  j.angularYLimit = angularYLimit;
  j.angularZLimit = angularZLimit;
  j.projectionMode = eng::JointProjectionMode::PositionAndRotation;
  j.projectionAngle = 0;
  j.projectionDistance = 0;
  // The pose and the connected body changed: take the rest pose again.
  j.Rebuild();
}

void Motrel_Joint::SetMotions(eng::ConfigurableJoint& j) const {
  j.angularXMotion = jointMotionAngularX;
  j.angularYMotion = jointMotionAngularY;
  j.angularZMotion = jointMotionAngularZ;
  j.xMotion = jointMotionX;
  j.yMotion = jointMotionY;
  j.zMotion = jointMotionZ;
}

void Motrel_Joint::LockPart(eng::ConfigurableJoint& j) {
  j.angularXMotion = j.angularYMotion = j.angularZMotion = Motion::Locked;
  j.xMotion = j.yMotion = j.zMotion = Motion::Locked;
}

void Motrel_Joint::LoosePart(eng::ConfigurableJoint& j) {
  j.angularXMotion = j.angularYMotion = j.angularZMotion = Motion::Free;
  j.xMotion = j.yMotion = j.zMotion = Motion::Free;
}

// --- Motrel_DetachablePart ---

const std::map<Motrel_DetachablePart::DetachablePartType, float>& Motrel_DetachablePart::damageMultipliers() {
  using T = DetachablePartType;
  static const std::map<T, float> table{{T::Hood, 1.0f},     {T::Trunk, 1.2f},    {T::Door, 0.8f},
                                        {T::Bumper_F, 1.5f}, {T::Bumper_R, 1.5f}, {T::Other, 1.0f}};
  return table;
}

eng::ConfigurableJoint* Motrel_DetachablePart::Joint() {
  if (!joint) joint = GetComponent<eng::ConfigurableJoint>();
  return joint.get();
}

eng::Rigidbody* Motrel_DetachablePart::Rigid() {
  if (!rigid) rigid = GetComponent<eng::Rigidbody>();
  return rigid.get();
}

void Motrel_DetachablePart::Awake() {
  Motrel_Component::Awake();
  if (!enabled()) return;
  if (!Joint()) {
    eng::Log::Warning("Configurable Joint not found for " + gameObject().name() + "!");
    SetEnabled(false);
    return;
  }
  CreatePivot();
  orgStrength = strength;
  Motrel_Settings* settings = MotrelSettings();
  const int vehicleLayer = eng::Layers::NameToLayer(settings ? settings->MotrelLayer : "Motrel_Vehicle");
  partColliders.clear();
  for (eng::Collider* c : GetComponentsInChildren<eng::Collider>(true)) {
    partColliders.emplace_back(c);
    // The layer is added with OR so that exclusions already on the collider stay; a negative index
    // must be kept out of the shift.
    if (vehicleLayer >= 0) c->excludeLayers = eng::LayerMask(c->excludeLayers.value | (1u << vehicleLayer));
  }
  // Worked out after CreatePivot, because the centre of mass is stored relative to the part's
  // origin, which has just moved to the hinge.
  if (COM && Rigid()) Rigid()->SetCenterOfMass(transform().InverseTransformPoint(COM->position()));
  GetJointProperties();
  // Locking before the snapshot would save Locked for all six motions, and a part at loosePoint
  // would then stay stiff.
  if (lockAtStart) Motrel_Joint::LockPart(*Joint());
  const int partLayer =
      eng::Layers::NameToLayer(settings ? settings->MotrelDetachablePartLayer : "Motrel_DetachablePart");
  if (partLayer >= 0)
    for (eng::Transform* t : GetComponentsInChildren<eng::Transform>(true)) t->gameObject().SetLayer(partLayer);
}

// Moves the part's origin to the joint's anchor without moving what is seen: the children wait
// under a temporary object, keeping their world pose, while the origin shifts. With the anchor at
// (0.5, 0, 0) and no scaling, the origin moves half a unit along the part's own x axis and the
// anchor becomes zero.
void Motrel_DetachablePart::CreatePivot() {
  eng::ConfigurableJoint* j = Joint();
  if (!j) return;
  eng::Transform& t = transform();
  eng::GameObject& temp = eng::GameObject::Create("TempContainerForRepivot");
  std::vector<eng::Transform*> children = t.children();
  for (eng::Transform* c : children) c->SetParent(&temp.transform(), true);
  t.SetPosition(t.TransformPoint(j->anchor));
  for (eng::Transform* c : children) c->SetParent(&t, true);
  eng::Destroy(temp);
  j->anchor = Vec3(0);
  // The joint may not have been built yet: fix the connected anchor from the current poses
  // before automatic configuration goes off.
  j->ConfigureConnectedAnchor();
  j->autoConfigureConnectedAnchor = false;
  j->Rebuild();

  Motrel_CarController* cc = CarController();
  Motrel_OtherAddons* hub = cc ? cc->OtherAddonsManager() : nullptr;
  Motrel_BodyTilt* tilt = hub ? hub->BodyTilt() : nullptr;
  if (!tilt) return;  // no tilt root: the joint alone holds the part
  // Configured before it is switched on: switching on applies it at once.
  const Vec3 offset = t.localPosition();
  eng::Transform& root = tilt->tiltRoot();
  gameObject().AddComponentWith<eng::ParentConstraint>([&](eng::ParentConstraint& pc) {
    eng::ConstraintSource source;
    source.sourceTransform = &root;
    source.weight = 1;
    pc.AddSource(source);
    pc.SetTranslationOffset(0, offset);
    pc.translationAxis = eng::Axis::All;
    pc.rotationAxis = eng::Axis::All;
    pc.constraintActive = true;
  });
}

void Motrel_DetachablePart::GetJointProperties() {
  jointProperties = Motrel_Joint();
  if (eng::ConfigurableJoint* j = Joint()) jointProperties.GetProperties(*j);
}

// A hit costs impulse x 5 x weight: with weighting on, an impulse of 4 takes 20 points from a
// hood, 16 from a door and 30 from a bumper. Strength stops at zero, which still meets a
// detachPoint of 0, as CheckJoint compares with <=.
void Motrel_DetachablePart::OnCollision(float impulse) {
  if (!enabled() || broken) return;
  float w = 1;
  if (useDamageWeighting) {
    const auto& table = damageMultipliers();
    if (auto it = table.find(partType); it != table.end()) w = it->second;
  }
  strength = std::max(0.0f, strength - impulse * 5 * w);
  CheckJoint();
}

void Motrel_DetachablePart::CheckJoint() {
  if (broken) return;
  eng::ConfigurableJoint* j = Joint();
  eng::ParentConstraint* pc = GetComponent<eng::ParentConstraint>();
  // Tested before the loose stage because, with the default points, a strength this low passes
  // that test as well. A part with isDetachable off falls through and stays loose however hard it
  // is hit.
  if (isDetachable && strength <= detachPoint) {
    broken = true;
    if (j) Motrel_Joint::LoosePart(*j);
    transform().SetParent(nullptr, true);
    *disableRoutine_ = StartRoutine(DisablePart(deactiveAfterSeconds));
    // Left on, the constraint would go on pulling the released part back to the tilt root.
    if (pc) pc->SetEnabled(false);
    return;
  }
  if (strength <= loosePoint) {
    if (j) jointProperties.SetMotions(*j);
    if (pc) {
      // A loose part still follows the tilt root up and down, but its rotation is left to the
      // joint so that it can swing.
      pc->translationAxis = eng::Axis::Y;
      pc->rotationAxis = eng::Axis::None;
      pc->SetEnabled(true);
    }
  }
}

// The torque grows with the speed along the part's own z axis and changes sign with it: a setting
// of 2 about x gives 20 at 10 units per second forward and -20 in reverse. A setting close to zero
// counts as no torque.
void Motrel_DetachablePart::Update() {
  if (broken || eng::SqrMagnitude(addTorqueAfterLoose) < 1e-10f || strength > loosePoint) return;
  eng::Rigidbody* rb = Rigid();
  if (!rb) return;
  const Vec3 v = transform().InverseTransformDirection(rb->velocity());
  rb->AddRelativeTorque(addTorqueAfterLoose * v.z);
}

eng::Routine Motrel_DetachablePart::DisablePart(float delay) {
  co_await eng::Wait(delay);
  if (broken) gameObject().SetActive(false);
}

void Motrel_DetachablePart::OnRepair() {
  // A part that never found its joint has no snapshot to go back to: left as it is.
  if (!jointProperties.taken) return;
  strength = orgStrength;
  broken = false;
  // A switch-off still pending from the last break would hide the repaired part.
  if (*disableRoutine_) StopRoutine(*disableRoutine_);
  eng::ConfigurableJoint* j = Joint();
  if (!j) {
    j = &gameObject().AddComponent<eng::ConfigurableJoint>();
    joint = j;
  }
  jointProperties.SetProperties(*j);
  // SetProperties has just given back the saved freedoms, so the lock has to follow it; this
  // happens whatever lockAtStart says.
  Motrel_Joint::LockPart(*j);
  if (!gameObject().activeSelf()) gameObject().SetActive(true);
  if (eng::ParentConstraint* pc = GetComponent<eng::ParentConstraint>()) {
    pc->translationAxis = eng::Axis::All;
    pc->rotationAxis = eng::Axis::All;
    pc->SetEnabled(true);
  }
  StartRoutine("FixInterpolation");
}

eng::Routine Motrel_DetachablePart::FixInterpolation() {
  // Interpolation is on for one physics step and then off, whatever it was before. The body is
  // looked up again after each wait, as it may have gone in the meantime.
  co_await eng::NextPhysicsStep();
  if (eng::Rigidbody* rb = Rigid()) rb->SetInterpolation(eng::RigidbodyInterpolation::Interpolate);
  co_await eng::NextPhysicsStep();
  if (eng::Rigidbody* rb = Rigid()) rb->SetInterpolation(eng::RigidbodyInterpolation::None);
}
