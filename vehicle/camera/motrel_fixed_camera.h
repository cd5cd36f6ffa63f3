#pragma once
// The roadside camera of the FIXED view: it stands by the road, watches the player's vehicle
// go by, zooms in as the vehicle gets away and, once the vehicle is further than maxDistance,
// moves ahead of it again. One per scene, made on first use when the scene has none.
#include "engine/core/math.h"
#include "vehicle/core/motrel_singleton.h"

class Motrel_CarController;

class Motrel_FixedCamera : public Motrel_Singleton<Motrel_FixedCamera> {
  ENG_COMPONENT(Motrel_FixedCamera)
 public:
  Motrel_FixedCamera() = default;
  Motrel_FixedCamera(const Motrel_FixedCamera&) = default;

  eng::Vec3 targetPosition{0};  // the point looked at
  float maxDistance = 50;       // relocation distance
  float distance = 0;           // current distance to the vehicle
  float minimumFOV = 20, maximumFOV = 60;
  // Switched only by the vehicle camera's reset: on in the FIXED view, off otherwise.
  bool canTrackNow = false;

  // The scene's fixed camera when there is one; never makes one.
  static Motrel_FixedCamera* Existing();

  // Moves ahead of the vehicle: onto the first obstacle along a ray turned up to 15 degrees
  // from the vehicle's heading, or 0.9 of maxDistance out and 2.5 to 7.5 m up.
  void ChangePosition();

  void LateUpdate() override;

 private:
  Motrel_CarController* Followed();
};
