/*
 * Switches parts of a vehicle off as the camera gets farther away. Awake collects the parts from
 * the controller once; Update then takes a level from a forced flag or from GetLODLevel, and
 * ApplyLOD carries it out. The level of the frame before is kept so that an unforced level is
 * applied on a change alone.
 */
#include "vehicle/body/motrel_lod.h"

#include "vehicle/body/motrel_damage.h"
#include "vehicle/body/motrel_particles.h"
#include "vehicle/body/motrel_wheel_blur.h"
#include "vehicle/audio/motrel_audio.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_scene_manager.h"
#include "vehicle/core/parts/motrel_aero_dynamics.h"
#include "vehicle/core/parts/motrel_lights.h"
#include "vehicle/core/parts/motrel_other_addons.h"
#include "vehicle/core/parts/motrel_stability.h"
#include "vehicle/core/parts/motrel_wheel_collider.h"

// At the default 0.8 this is 0.7 / 0.9 + 0.5, about 1.28, which puts the steps near 64, 77 and 96
// units. A lodFactor of 0.1 or less gives 0.5 and halves the base distances.
float Motrel_Lod::LODFactor() const { return eng::Clamp01((lodFactor - 0.1f) / 0.9f) + 0.5f; }

void Motrel_Lod::Awake() {
  Motrel_Component::Awake();
  currentLODLevel = currentLODLevel_Old = 0;
  TakeParts();
}

void Motrel_Lod::TakeParts() {
  Motrel_CarController* car = CarController();
  if (!car) return;
  wheelColliders->clear();
  for (Motrel_WheelCollider* w : car->AllWheelColliders()) wheelColliders->push_back(w);
  *lights = car->Lights();
  *audios = car->Audio();
  *aeroDynamics = car->AeroDynamics();
  *stability = car->Stability();
  *damage = car->Damage();
  *particles = car->Particles();
  if (Motrel_OtherAddons* hub = car->OtherAddonsManager()) *wheelBlur = hub->WheelBlur();
}

void Motrel_Lod::OnEnable() {
  Motrel_Component::OnEnable();
  // Applied here because Update, when nothing is forced, does nothing until the level changes.
  ApplyLOD(currentLODLevel);
}

void Motrel_Lod::Reload() {
  currentLODLevel = currentLODLevel_Old = 0;
  ApplyLOD(currentLODLevel);
}

int Motrel_Lod::GetLODLevel() {
  // While nothing has died the handle would answer the same manager; only one found is kept.
  Motrel_SceneManager* manager = managerKept_->Get();
  if (!manager)
    if ((manager = MotrelSceneManager())) managerKept_->Set(manager);
  eng::Camera* cam = manager ? manager->activeMainCamera.get() : nullptr;
  if (!cam) return 0;
  const float d = eng::Magnitude(transform().position() - cam->transform().position());
  const float f = LODFactor();
  if (d < 50 * f) return 0;
  if (d < 60 * f) return 1;
  if (d < 75 * f) return 2;
  return 3;
}

void Motrel_Lod::Update() {
  // The first level wins if both flags are set.
  if (forceToFirstLevel) {
    currentLODLevel = 0;
    ApplyLOD(currentLODLevel);
  } else if (forceToLatestLevel) {
    // ApplyLOD treats 2 and 3 alike, so this already has everything it controls switched off.
    currentLODLevel = 2;
    ApplyLOD(currentLODLevel);
  } else {
    currentLODLevel = GetLODLevel();
  }
  if (currentLODLevel != currentLODLevel_Old) ApplyLOD(currentLODLevel);
  currentLODLevel_Old = currentLODLevel;
}

void Motrel_Lod::ApplyLOD(int level) {
  if (level < 0 || level > 3) return;
  // Level 0 keeps everything; level 1 keeps only the sound; 2 and 3 switch it all off.
  const bool full = level == 0;
  const bool sound = level <= 1;
  for (const eng::Ref<Motrel_WheelCollider>& w : *wheelColliders)
    if (w) {
      w->alignWheels = full;
      w->drawSkid = full;
    }
  auto set = [](eng::Component* c, bool on) {
    // The comparison keeps a forced level, applied each frame, from calling SetEnabled on a part
    // already in the right state. A part the vehicle lacks is null and skipped.
    if (c && c->enabled() != on) c->SetEnabled(on);
  };
  set(lights->get(), full);
  set(audios->get(), sound);
  set(aeroDynamics->get(), full);
  set(stability->get(), full);
  set(damage->get(), full);
  set(particles->get(), full);
  set(wheelBlur->get(), full);
}
