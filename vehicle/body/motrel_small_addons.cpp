/*
 * Sets up and moves a caliper's pivot, transports a vehicle that enters a trigger, and gives
 * set-up code a parent constraint or dissolves a grouping object. Only the caliper works every
 * frame: its Awake builds the pivot and stores the rest rotation that LateUpdate needs, and
 * LateUpdate does nothing while the wheel, pivot or wheel model is missing.
 */
#include "vehicle/body/motrel_small_addons.h"

#include "engine/core/log.h"
#include "engine/physics/wheel_collider.h"
#include "vehicle/core/motrel.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/parts/motrel_wheel_collider.h"

// --- Motrel_Caliper ---

void Motrel_Caliper::Awake() {
  if (!wheelCollider) {
    eng::Log::Error("WheelCollider is not selected for this caliper named " + gameObject().name() +
                    ". Disabling this caliper.");
    SetEnabled(false);
    return;
  }
  eng::GameObject& pivot = eng::GameObject::Create("Pivot_" + gameObject().name());
  pivot.transform().SetParent(&wheelCollider->transform(), false);
  pivot.transform().SetLocalPosition(eng::Vec3(0));
  pivot.transform().SetLocalRotation(eng::QuatIdentity());
  // Parented with its world pose kept, so the caliper's offset from the wheel becomes its offset
  // from the pivot. The pivot must already sit at the wheel's origin here.
  transform().SetParent(&pivot.transform(), true);
  *newPivot = &pivot.transform();
  defLocalRotation = pivot.transform().localRotation();
}

void Motrel_Caliper::LateUpdate() {
  Motrel_WheelCollider* wheel = wheelCollider.get();
  eng::Transform* pivot = newPivot->get();
  if (!wheel || !pivot || !wheel->wheelModel) return;
  eng::WheelCollider* wc = wheel->WheelCollider();
  if (!wc) return;
  // Where setting the wheel's world position and then lifting it would put the pivot, in one write.
  const eng::Transform* parent = pivot->parent();
  const eng::Vec3 at = wheel->wheelModel->position();
  pivot->SetLocalPosition((parent ? parent->InverseTransformPoint(at) : at) +
                          eng::Vec3(0, 1, 0) * wc->suspensionDistance * 0.5f);
  // Caster and camber are mirrored on the negative x side: a camber of 2 turns the pivot by -2
  // there.
  const float s = wheel->transform().localPosition().x < 0 ? -1.0f : 1.0f;
  // Built from the stored rest rotation, not the current one, so the angles do not add up over
  // frames.
  pivot->SetLocalRotation(defLocalRotation * eng::FromEuler(s * wheel->caster, wc->steerAngle, s * wheel->camber));
}

// --- Motrel_TransportOnTrigger ---

void Motrel_TransportOnTrigger::OnTriggerEnter(eng::Collider& other) {
  if (other.isTrigger || !transportToHere) return;
  auto* vehicle = other.GetComponentInParent<Motrel_CarController>();
  if (!vehicle) return;
  Motrel::Transport(vehicle, transportToHere->position(),
                    resetRotation ? transportToHere->rotation() : vehicle->transform().rotation(), resetVelocity);
}

// --- Motrel_ParentConst ---

eng::ParentConstraint* Motrel_ParentConst::ParentConstraint() {
  if (!parentConstraint) parentConstraint = GetComponent<eng::ParentConstraint>();
  if (!parentConstraint) parentConstraint = &gameObject().AddComponent<eng::ParentConstraint>();
  return parentConstraint.get();
}

void Motrel_ParentConst::Restore() {
  // Iterates over a copy, because reparenting changes the child list.
  const std::vector<eng::Transform*> children = transform().children();
  for (eng::Transform* c : children) c->SetParent(transform().parent(), true);
  eng::Destroy(&gameObject());
}
