/*
 * Seats the rider and animates it from the bike's state. Awake stores the seat pose and loosens
 * the ragdoll, Start seats the rider, and Update repeats the seating while the timer is zero,
 * clears a crash and then feeds the animator and the limb targets. Awake has to come first, since
 * Seat uses the pose and the bike reference it stores.
 */
#include "gameplay/vehicles/bike/bike_animation.h"

#include "engine/anim/animator.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "gameplay/vehicles/bike/bike_control.h"

void BikeAnimation::Awake() {
  BikeScript = GetComponent<BikeControl>();
  if (eng::Transform* rider = player.get()) {
    if (!animator) animator = rider->GetComponentInChildren<eng::Animator>(true);
    // The rider's placement at load is the seat pose, so it is taken before the ragdoll is let
    // loose.
    myPosition = rider->localPosition();
    myRotation = rider->localRotation();
  }
  Ragdoll(true);
  bikeRigidbody = GetComponent<eng::Rigidbody>();
}

// The timer starts at 0, so the rider is seated before the first physics step: a ragdoll left
// loose for a step would fall away from the seat.
void BikeAnimation::Start() {
  if (timer == 0) {
    Ragdoll(false);
    Seat();
  }
}

void BikeAnimation::Ragdoll(bool on) {
  eng::Transform* rider = player.get();
  if (!rider) return;
  // On means bodies moved by physics and colliders enabled; off is the reverse. Values are
  // compared first because Update calls this every frame, mostly with nothing to change.
  for (eng::Rigidbody* rb : rider->GetComponentsInChildren<eng::Rigidbody>(true))
    if (rb->isKinematic() == on) rb->SetIsKinematic(!on);
  for (eng::Collider* c : rider->GetComponentsInChildren<eng::Collider>(true))
    if (c->enabled() != on) c->SetEnabled(on);
}

void BikeAnimation::Seat() {
  eng::Transform* rider = player.get();
  BikeControl* bike = BikeScript.get();
  if (!rider || !bike) return;
  eng::Transform* seat = bike->bikeSetting.MainBody.get();
  // Without a body model the bike's own transform is the seat, and the stored local pose then
  // applies relative to it.
  if (!seat) seat = &transform();
  if (rider->parent() != seat) rider->SetParent(seat, false);
  if (rider->localPosition() != myPosition) rider->SetLocalPosition(myPosition);
  if (rider->localRotation() != myRotation) rider->SetLocalRotation(myRotation);
}

void BikeAnimation::Update() {
  const float dt = eng::Time::deltaTime();
  BikeControl* bike = BikeScript.get();
  eng::Animator* anim = animator.get();
  timer = eng::MoveTowards(timer, 0, dt);
  if (timer == 0) {
    if (anim && !anim->enabled()) anim->SetEnabled(true);
    Ragdoll(false);
    Seat();
    if (bike && bike->crash) {
      // Only the heading survives: angles of (40, 30, 70) become (0, 30, 0). Clearing the crash
      // flag afterwards limits this to one push per crash.
      if (eng::Rigidbody* rb = bikeRigidbody.get()) {
        rb->AddForce(eng::Vec3(0, kRightingForce, 0));
        rb->SetRotation(eng::FromEuler(0, eng::ToEuler(rb->rotation()).y, 0));
      }
      bike->crash = false;
    }
  }
  if (!anim || !anim->enabled() || !bike) return;
  // Otherwise steering eases back at 10 per second instead of snapping: a value of 5 takes half a
  // second to reach 0.
  if (bike->speed > 50 && bike->grounded)
    steer = bike->steer;
  else
    steer = eng::MoveTowards(steer, 0, 10 * dt);
  if (bike->grounded) {
    groundedTime = 2;
    grounded = true;
  } else {
    // Falling from 2 at 10 per second, this keeps the grounded flag up for about 0.2 seconds in
    // the air.
    groundedTime = eng::MoveTowards(groundedTime, 0, 10 * dt);
    if (groundedTime == 0) grounded = false;
  }
  speed = bike->Backward && bike->currentGear == 0 ? -bike->speed : bike->speed;
  anim->SetFloat("speed", speed);
  anim->SetFloat("right", steer);
  anim->SetBool("grounded", grounded);
  ApplyIK();
}

void BikeAnimation::ApplyIK() {
  // The animator is not tested here; Update calls this only once it has found it present and
  // enabled.
  eng::Animator* anim = animator.get();
  using eng::AvatarIKGoal;
  const std::pair<AvatarIKGoal, const eng::Ref<eng::Transform>*> goals[] = {
      {AvatarIKGoal::RightHand, &IKPoints.rightHand},
      {AvatarIKGoal::LeftHand, &IKPoints.leftHand},
      {AvatarIKGoal::RightFoot, &IKPoints.rightFoot},
      {AvatarIKGoal::LeftFoot, &IKPoints.leftFoot}};
  for (const auto& [goal, ref] : goals) {
    // Weights are written before the skip below, so switching ikActive off sets them to 0 and
    // releases the limbs.
    const float w = ikActive ? 1.0f : 0.0f;
    anim->SetIKPositionWeight(goal, w);
    anim->SetIKRotationWeight(goal, w);
    if (!ikActive) continue;
    if (eng::Transform* t = ref->get()) {
      anim->SetIKPosition(goal, t->position());
      anim->SetIKRotation(goal, t->rotation());
    }
  }
}
