// The repair station and the crash-test props.
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/joints.h"
#include "vehicle/body/motrel_damage.h"
#include "vehicle/core/motrel_car_controller.h"

// The collider may sit anywhere below the vehicle, so the controller is looked for among its
// parents. Only a request is set here; the damage component's own Update does the repair, and
// ignores the request while nothing is damaged.
void Motrel_RepairStation::OnTriggerEnter(eng::Collider& other) {
  Motrel_CarController* car = other.GetComponentInParent<Motrel_CarController>(true);
  if (!car) return;
  if (Motrel_Damage* d = car->Damage()) d->repairNow = true;
}

void Motrel_CrashProp::Start() {
  rigid = GetComponent<eng::Rigidbody>();
  eng::ConfigurableJoint* joint = GetComponent<eng::ConfigurableJoint>();
  if (!joint) {
    eng::Log::Info("Configurable Joint of the " + gameObject().name() +
                   " not found! Be sure this gameobject has Configurable Joint with right config.");
    // Without a joint the prop has nothing to swing on, so it is switched off before a hinge is
    // made.
    SetEnabled(false);
    return;
  }
  const eng::Transform& at = hingePoint ? *hingePoint : transform();
  eng::GameObject& hinge = eng::GameObject::Create("Hinge_" + gameObject().name());
  hinge.transform().SetPositionAndRotation(at.position(), at.rotation());
  // The hinge is a kinematic body without gravity, so it stays in place while the prop moves
  // around it.
  eng::Rigidbody& body = hinge.AddComponentWith<eng::Rigidbody>([](eng::Rigidbody& rb) {
    rb.SetIsKinematic(true);
    rb.SetUseGravity(false);
  });
  joint->connectedBody = &body;
  // Automatic anchoring has to be off for the zero anchor, the hinge's own origin, to be kept.
  joint->autoConfigureConnectedAnchor = false;
  joint->connectedAnchor = eng::Vec3(0);
  joint->Rebuild();
}

void Motrel_CrashProp::FixedUpdate() {
  if (eng::Rigidbody* rb = rigid.get()) Drive(*rb);
}

void Motrel_CrashHammer::Drive(eng::Rigidbody& rb) {
  // The sine reverses the push every pi / speed seconds; acceleration mode makes the swing
  // independent of the prop's mass.
  rb.AddRelativeForce(torque * length * std::sin(static_cast<float>(eng::Time::time()) * speed), eng::ForceMode::Acceleration);
}

void Motrel_CrashPress::Drive(eng::Rigidbody& rb) {
  rb.AddRelativeForce(eng::vec3::up * length * std::sin(static_cast<float>(eng::Time::time()) * speed), eng::ForceMode::Acceleration);
}

void Motrel_CrashShredder::Drive(eng::Rigidbody& rb) {
  rb.AddRelativeTorque(direction * force, eng::ForceMode::Acceleration);
  const eng::Vec3 w = rb.angularVelocity();
  // The torque is added on every step, so the spin is capped: a rate of 7 about one axis becomes
  // 3.5 about the same axis.
  if (eng::Magnitude(w) > 3.5f) rb.SetAngularVelocity(eng::Normalized(w) * 3.5f);
}
