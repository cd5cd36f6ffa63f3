#pragma once
// Distance-based level of detail. Each frame the distance to the scene's main camera picks
// level 0 (below 50 m x LODFactor), 1 (below 60), 2 (below 75) or 3; a change switches the
// wheels' alignment and skidmarks, the lights, the sound, the assists, damage, particles and
// wheel blur (see the .cpp for the table). Forced levels apply every frame.
#include <vector>

#include "vehicle/core/motrel_component.h"

class Motrel_WheelCollider;
class Motrel_Lights;
class Motrel_Audio;
class Motrel_AeroDynamics;
class Motrel_Stability;
class Motrel_Damage;
class Motrel_Particles;
class Motrel_WheelBlur;

class Motrel_Lod : public Motrel_Component {
  ENG_COMPONENT(Motrel_Lod)
 public:
  Motrel_Lod() = default;
  Motrel_Lod(const Motrel_Lod&) = default;

  // What each frame reads first, beside the part's controller pointer; the parts a level
  // switches, read only on a change, after.
  bool forceToFirstLevel = false;
  bool forceToLatestLevel = false;
  int currentLODLevel = 0;
  int currentLODLevel_Old = 0;
  float lodFactor = 0.8f;

 private:
  // The scene manager as last answered: the part's handle to it lives in a block of its own,
  // a line each frame would read for the same answer.
  eng::Transient<Motrel_RawCache<Motrel_SceneManager>> managerKept_;

 public:
  eng::Transient<std::vector<eng::Ref<Motrel_WheelCollider>>> wheelColliders;
  eng::Transient<eng::Ref<Motrel_Lights>> lights;
  eng::Transient<eng::Ref<Motrel_Audio>> audios;
  eng::Transient<eng::Ref<Motrel_AeroDynamics>> aeroDynamics;
  eng::Transient<eng::Ref<Motrel_Stability>> stability;
  eng::Transient<eng::Ref<Motrel_Damage>> damage;
  eng::Transient<eng::Ref<Motrel_Particles>> particles;
  eng::Transient<eng::Ref<Motrel_WheelBlur>> wheelBlur;

  // 0.5 .. 1.5; 1.28 at the default lodFactor.
  float LODFactor() const;
  // 0 without an active main camera in the scene manager.
  int GetLODLevel();
  // Switches the parts for a level; other values change nothing.
  void ApplyLOD(int level);

  void Reload() override;
  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  void TakeParts();
};
