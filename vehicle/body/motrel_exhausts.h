#pragma once
// Exhaust smoke and flames.
//
//  - Motrel_Exhausts: the holder on the add-on hub; it collects every exhaust under it.
//  - Motrel_Exhaust: smoke thickens with the throttle while the engine runs below 25 km/h;
//    the exhaust pops (flame, light, lens flare) on an over-run between 5000 and 5500 rpm when
//    flameOnCutOff is set, and always under NOS (in the boost colour).
#include <vector>

#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/particles.h"
#include "vehicle/core/motrel_component.h"

// 64-byte aligned, so the fields a frame reads start on the line after the two the frame loop
// reads of every part and fill the fewest lines after it.
class alignas(64) Motrel_Exhaust : public Motrel_Component {
  ENG_COMPONENT(Motrel_Exhaust)
 public:
  Motrel_Exhaust() = default;
  Motrel_Exhaust(const Motrel_Exhaust&) = default;

  // The fields every frame reads come first, together, rather than spread over the part.
  bool flameOnCutOff = false;
  bool popping = false;
  float flameTime = 0;
  float minEmission = 5, maxEmission = 20;
  float minSize = 1, maxSize = 4;
  float minSpeed = 0.1f, maxSpeed = 1;
  eng::Transient<eng::Ref<eng::ParticleSystem>> particle;  // smoke, on this object
  eng::Ref<eng::ParticleSystem> flame;
  eng::Transient<eng::Ref<eng::Light>> flameLight;
  eng::Transient<eng::Ref<eng::LensFlare>> lensFlare;
  eng::Transient<eng::Ref<eng::Camera>> mainCam;  // refreshed every second
  float flareBrightness = 1;
  float finalFlareBrightness = 0;
  eng::Color flameColor{1, 0, 0, 1};
  eng::Color boostFlameColor{0, 0, 1, 1};

  void Start() override;
  void Update() override;

 private:
  void Smoke(float throttle);
  void Flame(float throttle);
  void LensFlare();
  eng::Routine RefreshCamera();
};

class Motrel_Exhausts : public Motrel_Component {
  ENG_COMPONENT(Motrel_Exhausts)
 public:
  Motrel_Exhausts() = default;
  Motrel_Exhausts(const Motrel_Exhausts&) = default;

  eng::Transient<std::vector<eng::Ref<Motrel_Exhaust>>> _exhausts;
  // The exhausts that still exist, in order.
  std::vector<Motrel_Exhaust*> Exhaust();
  // The first of them, or null: asked every frame, so no list is built.
  Motrel_Exhaust* FirstExhaust() const;

  void Awake() override;
};
