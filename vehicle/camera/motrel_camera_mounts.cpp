/*
 * Keeps the hood and wheel mounts attached and steady, and finds them for the vehicle. The hood
 * mount repairs or removes a loose joint when it wakes, and both mounts switch their body's
 * interpolation from a routine that waits for physics steps. The exterior cameras component
 * searches its children for the mounts and keeps what it finds.
 */
#include "vehicle/camera/motrel_camera_mounts.h"

#include "engine/core/log.h"
#include "engine/physics/joints.h"
#include "engine/physics/rigidbody.h"
#include "vehicle/camera/motrel_exterior_cameras.h"
#include "vehicle/core/motrel_car_controller.h"

// --- hood mount ---

void Motrel_HoodCamera::Awake() {
  Motrel_Component::Awake();
  // Runs even when the base found no vehicle and switched the mount off: that is the case
  // where a dangling joint must go.
  CheckJoint();
}

void Motrel_HoodCamera::CheckJoint() {
  auto* joint = GetComponent<eng::ConfigurableJoint>();
  // A joint that already has a body is left alone.
  if (!joint || joint->connectedBody) return;
  Motrel_CarController* vehicle = GetComponentInParent<Motrel_CarController>(true);
  if (vehicle && vehicle->Rigid()) {
    joint->SetConnectedBody(vehicle->Rigid());
    return;
  }
  eng::Log::Errorf("Hood camera on {} has a ConfigurableJoint with no connected body. Removing joint and rigidbody.",
                   transform().root().gameObject().name());
  // The joint acts on the body of its own object, so it goes before that body.
  eng::Destroy(joint);
  if (auto* body = GetComponent<eng::Rigidbody>()) eng::Destroy(body);
}

void Motrel_HoodCamera::FixShake() {
  if (GetComponent<eng::Rigidbody>()) StartRoutine(FixShakeDelayed());
}

eng::Routine Motrel_HoodCamera::FixShakeDelayed() {
  co_await eng::NextPhysicsStep();
  // The body is fetched again after the wait, since it may have been removed in the meantime, for
  // example along with a loose joint.
  if (auto* body = GetComponent<eng::Rigidbody>()) body->SetInterpolation(eng::RigidbodyInterpolation::None);
}

// --- wheel mount ---

void Motrel_WheelCamera::FixShake() {
  if (GetComponent<eng::Rigidbody>()) StartRoutine(FixShakeDelayed());
}

eng::Routine Motrel_WheelCamera::FixShakeDelayed() {
  co_await eng::NextPhysicsStep();
  if (auto* body = GetComponent<eng::Rigidbody>()) body->SetInterpolation(eng::RigidbodyInterpolation::None);
  // The step between the two switches lets physics run once with interpolation off.
  co_await eng::NextPhysicsStep();
  if (auto* body = GetComponent<eng::Rigidbody>()) body->SetInterpolation(eng::RigidbodyInterpolation::Interpolate);
}

// --- exterior cameras ---

Motrel_HoodCamera* Motrel_ExteriorCameras::HoodCamera() {
  // Only a found mount is kept; after a failed search the next call searches again.
  if (!*_hoodCamera) *_hoodCamera = GetComponentInChildren<Motrel_HoodCamera>(true);
  return _hoodCamera->get();
}

Motrel_WheelCamera* Motrel_ExteriorCameras::WheelCamera() {
  if (!*_wheelCamera) *_wheelCamera = GetComponentInChildren<Motrel_WheelCamera>(true);
  return _wheelCamera->get();
}
