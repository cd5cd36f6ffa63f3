#pragma once
// A street prop (a cone, a bin, a barrier) that a vehicle knocks away during missions: a hit
// hard enough throws it, it vanishes 2 s later and stands back at its place 5 s after the hit.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace eng {
class Collider;
class Renderer;
class Rigidbody;
}  // namespace eng

class DestroyableVehicleProp : public eng::Component {
  ENG_COMPONENT(DestroyableVehicleProp)

  DestroyableVehicleProp() = default;
  DestroyableVehicleProp(const DestroyableVehicleProp&) = default;

  float minHitForce = 12;  // least relative speed in m/s that knocks the prop
  float hitForce = 3;
  float hideDelay = 2;
  float respawnDelay = 5;
  eng::Ref<eng::Rigidbody> rb;
  eng::Ref<eng::Collider> col;
  eng::Ref<eng::Renderer> rend;
  eng::Vec3 startPos{0};
  eng::Quat startRot = eng::QuatIdentity();
  bool hit = false;

  void Awake() override;
  void OnCollisionEnter(const eng::Collision& collision) override;
  void ResetState();
  eng::Routine HideAndRespawn();
};
