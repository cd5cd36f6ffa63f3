#pragma once
// The vehicle's particle effects.
//
//  - Motrel_Particles: contact sparks on impacts (at least 5 m/s, a pool of
//    maximumContactSparkle), scrape sparks while a contact continues (2 m/s, layers in
//    collisionFilter), sparks from a wheel running on its rim, and per wheel one smoke or dust
//    emitter per ground-material entry, of which only the one under a skidding tyre emits.
//  - Motrel_WheelSlipParticles: one such emitter; its rate runs from minEmissionRate to
//    maxEmissionRate with a volume in 0..1.
// Copies of the templates are made at start and parented to this part (sparks) or the wheels.
#include <vector>

#include "engine/core/layers.h"
#include "engine/physics/collision.h"
#include "engine/render/particles.h"
#include "vehicle/core/motrel_component.h"

class Motrel_WheelCollider;

// 64-byte aligned: the handle's kept answer and both rates, all a frame reads of an emitter,
// then share the line after the base's.
class alignas(64) Motrel_WheelSlipParticles : public Motrel_Component {
  ENG_COMPONENT(Motrel_WheelSlipParticles)
 public:
  Motrel_WheelSlipParticles() = default;
  Motrel_WheelSlipParticles(const Motrel_WheelSlipParticles&) = default;

  eng::Transient<eng::Ref<eng::ParticleSystem>> wheelParticles;  // on this object, found on first use
  float minEmissionRate = 2.5f;
  float maxEmissionRate = 25;

  void Emit(bool state, float volume);
  void Emit(bool state) { Emit(state, 0.5f); }
  void SetEmissionRate(float volume);

 private:
  eng::ParticleSystem* Particles();
  void SetEmissionRate(eng::ParticleSystem& p, float volume);
};

// 64-byte aligned, with the two lists a frame walks first: they share the line after the two
// the frame loop reads of every part.
class alignas(64) Motrel_Particles : public Motrel_Component {
  ENG_COMPONENT(Motrel_Particles)
 public:
  struct WheelParticles {
    eng::Ref<Motrel_WheelCollider> wheelCollider;
    std::vector<eng::Ref<Motrel_WheelSlipParticles>> allWheelParticles;  // one per ground entry
  };

  Motrel_Particles() = default;
  Motrel_Particles(const Motrel_Particles&) = default;

  eng::Transient<std::vector<eng::Ref<eng::ParticleSystem>>> wheelSparkleList;
  eng::Transient<std::vector<WheelParticles>> wheelParticles;
  eng::Ref<eng::GameObject> contactSparkle, scratchSparkle, wheelSparkle;  // templates
  eng::LayerMask collisionFilter = eng::LayerMask::Everything();
  eng::Transient<std::vector<eng::Ref<eng::ParticleSystem>>> contactSparkeList, scratchSparkeList;
  int maximumContactSparkle = 5;

  // Copies the three templates from the vehicle settings.
  void Reset();

  void OnCollision(const eng::Collision& collision);           // contact entry
  void OnCollisionContinues(const eng::Collision& collision);  // scrape sparks
  void OnCollisionEnds();                                      // stop scrape sparks

  void Start() override;
  void Update() override;

 private:
  void WheelSparkles();
  void WheelSlip();
};
