#pragma once
// The helper of the CINEMATIC view: it keeps 10 m in front of the player's vehicle, looking
// back at it, and carries a "Pivot" the rig sits on (scene data may animate the pivot and the
// field of view). One per scene, made on first use when the scene has none.
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "vehicle/core/motrel_singleton.h"

class Motrel_CinematicCamera : public Motrel_Singleton<Motrel_CinematicCamera> {
  ENG_COMPONENT(Motrel_CinematicCamera)
 public:
  Motrel_CinematicCamera() = default;
  Motrel_CinematicCamera(const Motrel_CinematicCamera&) = default;

  eng::Ref<eng::GameObject> pivot;  // made as child "Pivot" at start when missing
  eng::Vec3 targetPosition{0};
  float targetFOV = 60;  // the field of view the rig eases toward in this view

  // The pivot, made when missing (the rig may need it before this helper's start).
  eng::GameObject& Pivot();

  void Start() override;
  void Update() override;
};

// Copies an animated field of view into the cinematic camera above it.
class Motrel_FOVForCinematicCamera : public Motrel_GenericComponent {
  ENG_COMPONENT(Motrel_FOVForCinematicCamera)
 public:
  Motrel_FOVForCinematicCamera() = default;
  Motrel_FOVForCinematicCamera(const Motrel_FOVForCinematicCamera&) = default;

  eng::Ref<Motrel_CinematicCamera> cinematicCamera;  // among the parents, found at creation
  float FOV = 30;

  void Awake() override;
  void Update() override;
};
