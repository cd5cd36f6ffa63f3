/*
 * Sets the body's centre of mass at start, then on each physics step sets the drag, adds the
 * downforce, air and rolling resistance, and times how long a slow vehicle lies tipped. The forces
 * are sized by the forward speed in this part's own frame, and downforce and rolling resistance
 * apply only on the ground.
 */
#include "vehicle/core/parts/motrel_aero_dynamics.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/parts/motrel_wheel_collider.h"

using eng::Vec3;

// Prefers the assigned marker, then a child named "COM", and creates one last. The result is
// stored in com, so the search is not repeated.
eng::Transform* Motrel_AeroDynamics::COM() {
  if (com) return com.get();
  if (eng::Transform* found = transform().Find("COM")) {
    com = found;
    return found;
  }
  eng::GameObject& go = eng::GameObject::Create("COM");
  go.transform().SetParent(&transform(), false);
  go.transform().SetLocalPosition({0, -0.3f, 0});
  com = &go.transform();
  return com.get();
}

void Motrel_AeroDynamics::ApplyCOM() {
  Motrel_CarController* car = CarController();
  eng::Rigidbody* rb = car ? car->Rigid() : nullptr;
  if (!rb) return;
  // The body's centre of mass is in the body's own frame; the marker may sit anywhere below it.
  rb->SetCenterOfMass(rb->transform().InverseTransformPoint(COM()->position()));
}

void Motrel_AeroDynamics::Start() {
  Motrel_Component::Start();
  ApplyCOM();
}

void Motrel_AeroDynamics::FixedUpdate() {
  Motrel_CarController* car = CarController();
  eng::Rigidbody* rb = car ? car->Rigid() : nullptr;
  if (!rb) return;
  const float dt = eng::Time::deltaTime();
  const eng::Transform& t = transform();

  if (dynamicCOM) ApplyCOM();
  // Must come before the first SetDrag() below, or a scaled or zone drag would be taken as the
  // base.
  if (defaultDrag < 0) defaultDrag = rb->drag();
  // A zone's drag wins over throttle scaling. Without a zone, a base of 0.1 at throttle 0.75
  // becomes 0.025.
  if (zoneDrag_ >= 0)
    rb->SetDrag(zoneDrag_);
  else if (ignoreRigidbodyDragOnAccelerate)
    rb->SetDrag(defaultDrag * (1 - car->throttleInput_V));

  const Vec3 velocity = rb->velocity();
  const float z = t.InverseTransformDirection(velocity).z;
  const bool grounded = car->IsGrounded();

  if (grounded) {
    // The controller's own list: the loop calls nothing that could replace it.
    const std::vector<Motrel_WheelCollider*>& wheels = car->WheelColliderList();
    if (!wheels.empty()) {
      // At 20 m/s with downForce 10 and four wheels, each gets 400 × 10 × 0.15 / 4 = 150. A null
      // entry still counts in the divisor.
      const float share = z * z * downForce * 0.15f / static_cast<float>(wheels.size());
      const Vec3 force = -t.up() * share;
      for (Motrel_WheelCollider* w : wheels)
        if (w) rb->AddForceAtPosition(force, w->transform().position());
    }
  }

  // The coefficient falls from 0.5 at rest to 0.035 at 80 m/s and beyond. At 40 m/s it is 0.2675,
  // which with airResistance 10 gives a force of 107.
  const float k = std::min(std::fabs(z) / 80.0f, 1.0f);
  const float air = (0.5f - 0.465f * k) * std::fabs(z) * airResistance;
  rb->AddForceAtPosition(-eng::Normalized(velocity) * air, COM()->position());

  if (grounded) {
    // Rolling resistance only slows: capped at what stops the forward motion in this step, so a
    // car at rest is not pushed backwards.
    float roll = wheelResistance * (1 - car->throttleInput_V) * 50;
    // A 1000 kg car creeping at 0.001 m/s with a 0.02 s step is capped at 50, where the default
    // resistance would give 500.
    if (dt > 0) roll = std::min(roll, rb->mass() * std::fabs(z) / dt);
    rb->AddRelativeForce(-eng::vec3::forward * roll * (z >= 0 ? 1.0f : -1.0f));
  }

  if (autoReset && std::fabs(car->speed) < 8 && !rb->isKinematic()) {
    eng::Transform& root = car->transform();
    const Vec3 euler = eng::ToEuler(root.rotation());
    // Covers a roll of more than 60 degrees to either side, as -70 reads as 290.
    if (euler.z > 60 && euler.z < 300) {
      autoResetTimer += dt;
      if (autoResetTimer > autoResetTime) {
        // Keeps the heading and drops pitch and roll; the lift of 3 gives the body room to turn
        // over.
        const eng::Quat upright = eng::FromEuler(0, euler.y, 0);
        root.SetPositionAndRotation(root.position() + Vec3(0, 3, 0), upright);
        autoResetTimer = 0;
      }
    }
  }
}
