#pragma once
// The rider on the motorbike: keeps the rider seated on the bike's body model (animator on,
// ragdoll off) whenever its timer has run out, feeds the animator the bike's speed (negative
// while reversing), steering above speed 50 on the ground and a grounded flag that outlasts a
// short hop, and holds hands and feet on their targets while `ikActive`. A crashed bike is
// pushed up, set upright keeping its heading and marked not crashed.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace eng {
class Animator;
class AudioSource;
class Rigidbody;
}  // namespace eng

class BikeControl;

struct IKPointsClass {
  eng::Ref<eng::Transform> rightHand;
  eng::Ref<eng::Transform> leftHand;
  eng::Ref<eng::Transform> rightFoot;
  eng::Ref<eng::Transform> leftFoot;
};

class BikeAnimation : public eng::Component {
  ENG_COMPONENT(BikeAnimation)
  BikeAnimation() = default;
  BikeAnimation(const BikeAnimation&) = default;

  static constexpr float kRightingForce = 10000;

  eng::Ref<eng::Animator> animator;
  bool ikActive = false;
  float RestTime = 5;
  IKPointsClass IKPoints;
  eng::Ref<eng::Transform> myBike;
  eng::Ref<eng::Transform> player;  // the rider
  eng::Ref<eng::Transform> eventPoint;
  eng::Ref<eng::AudioSource> crashSound;
  eng::Ref<eng::Rigidbody> bikeRigidbody;
  eng::Ref<BikeControl> BikeScript;
  eng::Vec3 myPosition{0};
  eng::Quat myRotation{1, 0, 0, 0};
  float timer = 0;
  float steer = 0;
  float speed = 0;
  float groundedTime = 0;
  bool grounded = true;

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void Ragdoll(bool on);
  void Seat();
  void ApplyIK();
};
