/*
 * Spark pools and per-wheel emitters are cloned at start, then driven by two routes: collision
 * callbacks place and play the contact and scratch pools, while the frame update switches the
 * wheel emitters from each wheel's state. Start has to run first, since it fills the lists; until
 * then the loops find them empty and do nothing. Reset supplies the templates from the settings,
 * and a null template leaves its list empty. The slip emitters turn a 0..1 volume into an emission
 * rate themselves.
 */
#include "vehicle/body/motrel_particles.h"

#include <cmath>

#include "engine/core/log.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_settings.h"
#include "vehicle/core/parts/motrel_wheel_collider.h"

// --- Motrel_WheelSlipParticles ---

eng::ParticleSystem* Motrel_WheelSlipParticles::Particles() {
  // The handle is filled on the first call and reused afterwards; while no particle system is
  // found, each call searches again and logs the error again.
  if (eng::ParticleSystem* known = wheelParticles->get()) return known;
  *wheelParticles = GetComponent<eng::ParticleSystem>();
  if (!*wheelParticles)
    eng::Log::Error("Motrel_WheelSlipParticles on " + gameObject().name() +
                    " needs a particle system on the same object. Please add one.");
  return wheelParticles->get();
}

void Motrel_WheelSlipParticles::Emit(bool state, float volume) {
  // One look-up for both stores: nothing between them can change what it finds.
  eng::ParticleSystem* p = Particles();
  if (!p) return;
  eng::StoreIfChanged(p->emission.enabled, state);
  SetEmissionRate(*p, volume);
}

void Motrel_WheelSlipParticles::SetEmissionRate(float volume) {
  if (eng::ParticleSystem* p = Particles()) SetEmissionRate(*p, volume);
}

void Motrel_WheelSlipParticles::SetEmissionRate(eng::ParticleSystem& p, float volume) {
  // Linear between the two rates: with the defaults a volume of 0.5 gives 2.5 + 0.5 * 22.5 =
  // 13.75. Volume 0 still gives minEmissionRate, so silence comes from emission.enabled and not
  // from the rate.
  eng::StoreIfChanged(p.emission.rateOverTime, minEmissionRate + eng::Clamp01(volume) * (maxEmissionRate - minEmissionRate));
}

// --- Motrel_Particles ---

namespace {

// The new copy starts with emission off. A template without a particle system gives null, though
// its instance stays in the scene under parent.
eng::ParticleSystem* Copy(const eng::GameObject& tpl, const eng::Vec3& position, const eng::Quat& rotation,
                          eng::Transform& parent, bool keepWorld) {
  eng::GameObject& go = eng::Instantiate(tpl, position, rotation);
  go.transform().SetParent(&parent, keepWorld);
  eng::ParticleSystem* p = go.GetComponent<eng::ParticleSystem>();
  if (p) p->emission.enabled = false;
  return p;
}

}  // namespace

void Motrel_Particles::Reset() {
  Motrel_Settings* s = Motrel_Settings::Instance();
  if (!s) return;
  contactSparkle = s->contactParticles.get();
  scratchSparkle = s->scratchParticles.get();
  wheelSparkle = s->wheelSparkleParticles.get();
}

void Motrel_Particles::Start() {
  Motrel_Component::Start();
  Motrel_CarController* car = CarController();
  const eng::Vec3 at = transform().position();
  const eng::Quat rot = transform().rotation();
  // Filling only an empty list keeps a repeated Start from doubling the pool. Null copies are left
  // out, so the pool may end up smaller than maximumContactSparkle.
  if (contactSparkle && contactSparkeList->empty())
    for (int i = 0; i < maximumContactSparkle; ++i)
      if (eng::ParticleSystem* p = Copy(*contactSparkle, at, rot, transform(), true)) contactSparkeList->push_back(p);
  if (scratchSparkle && scratchSparkeList->empty())
    for (int i = 0; i < maximumContactSparkle; ++i)
      if (eng::ParticleSystem* p = Copy(*scratchSparkle, at, rot, transform(), true)) scratchSparkeList->push_back(p);
  if (!car) return;
  const std::vector<Motrel_WheelCollider*> wheels = car->AllWheelColliders();
  // Null copies are stored here, unlike in the two pools: WheelSparkles pairs entry i with wheel
  // i, and a skipped entry would shift every later one.
  if (wheelSparkle && wheelSparkleList->empty())
    for (Motrel_WheelCollider* w : wheels)
      wheelSparkleList->push_back(
          Copy(*wheelSparkle, w->transform().position(), w->transform().rotation(), w->transform(), true));

  wheelParticles->clear();
  Motrel_GroundMaterials* ground = MotrelGroundMaterials();
  for (Motrel_WheelCollider* w : wheels) {
    WheelParticles record;
    record.wheelCollider = w;
    if (ground)
      for (const auto& entry : ground->frictions) {
        if (!entry.groundParticles) continue;
        eng::GameObject& go = eng::Instantiate(*entry.groundParticles, at, rot);
        if (auto* ps = go.GetComponent<eng::ParticleSystem>()) ps->emission.enabled = false;
        go.transform().SetParent(&w->transform(), false);
        go.transform().SetLocalPosition(eng::Vec3(0));
        go.transform().SetLocalRotation(eng::QuatIdentity());
        Motrel_WheelSlipParticles* slip = go.GetComponent<Motrel_WheelSlipParticles>();
        if (!slip) slip = &go.AddComponent<Motrel_WheelSlipParticles>();
        record.allWheelParticles.push_back(slip);
      }
    wheelParticles->push_back(std::move(record));
  }
}

void Motrel_Particles::OnCollision(const eng::Collision& collision) {
  if (!isActiveAndEnabled() || collision.contactCount() < 1) return;
  if (eng::Magnitude(collision.relativeVelocity) < 5) return;
  // The first idle system takes the impact; when all are playing, this impact gets none. An
  // impulse of 1000 sets the multiplier to 1000 / 500 = 2.
  for (const eng::Ref<eng::ParticleSystem>& ref : *contactSparkeList) {
    eng::ParticleSystem* p = ref.get();
    if (!p || p->isPlaying()) continue;
    p->transform().SetPosition(collision.GetContact(0).point);
    p->emission.SetRateOverTimeMultiplier(eng::Magnitude(collision.impulse) / 500.0f);
    p->Play();
    return;
  }
}

void Motrel_Particles::OnCollisionContinues(const eng::Collision& collision) {
  if (!isActiveAndEnabled() || collision.contactCount() < 1) return;
  const float speed = eng::Magnitude(collision.relativeVelocity);
  if (speed < 2) return;
  if (!collision.gameObject || !collisionFilter.Contains(collision.gameObject->layer())) return;
  // Contact i uses pool entry i, so the smaller count decides: 8 contacts with 5 entries place at
  // most the first 5. An entry still playing keeps its earlier position and rate.
  for (int i = 0; i < collision.contactCount() && i < static_cast<int>(scratchSparkeList->size()); ++i) {
    eng::ParticleSystem* p = (*scratchSparkeList)[static_cast<size_t>(i)].get();
    if (!p || p->isPlaying()) continue;
    p->transform().SetPosition(collision.GetContact(i).point);
    p->emission.enabled = true;
    p->emission.SetRateOverTimeMultiplier(speed);
    p->Play();
  }
}

void Motrel_Particles::OnCollisionEnds() {
  for (const eng::Ref<eng::ParticleSystem>& ref : *scratchSparkeList)
    if (eng::ParticleSystem* p = ref.get()) {
      p->emission.enabled = true;
      p->Stop();
    }
}

void Motrel_Particles::Update() {
  WheelSparkles();
  WheelSlip();
}

void Motrel_Particles::WheelSparkles() {
  Motrel_CarController* car = CarController();
  if (!car) return;
  // The controller's own list: nothing below looks anything up on the controller.
  const std::vector<Motrel_WheelCollider*>& wheels = car->WheelColliderList();
  for (size_t i = 0; i < wheelSparkleList->size() && i < wheels.size(); ++i) {
    eng::ParticleSystem* p = (*wheelSparkleList)[i].get();
    if (!p) continue;
    // The tyre's own flag first: a sound tyre (nearly always) needs no look at the physics wheel.
    eng::WheelCollider* wc = wheels[i]->deflated ? wheels[i]->WheelCollider() : nullptr;
    // The absolute value lets a wheel turning backwards spark as well: -300 rpm passes the limit
    // of 250.
    const bool on = wc && wc->enabled() && std::abs(wc->rpm()) >= 250;
    eng::StoreIfChanged(p->emission.enabled, on);
    if (on && !p->isPlaying()) p->Play();
  }
}

void Motrel_Particles::WheelSlip() {
  for (WheelParticles& record : *wheelParticles) {
    Motrel_WheelCollider* w = record.wheelCollider.get();
    // The wheel's own flag first: one not skidding needs no look at its physics wheel.
    eng::WheelCollider* wc = w && w->isSkidding ? w->WheelCollider() : nullptr;
    const bool skidding = wc && wc->enabled();
    for (size_t k = 0; k < record.allWheelParticles.size(); ++k) {
      Motrel_WheelSlipParticles* e = record.allWheelParticles[k].get();
      if (!e) continue;
      // skidding implies that w is set, so w needs no test here. At a totalWheelTemp of 72.5 and a
      // totalSlip of 0.6 the volume is 0.5 * 0.6 = 0.3, which the default rates turn into 9.25.
      // The wheel's other emitters are switched off in the same pass.
      if (skidding && static_cast<int>(k) == w->groundIndex)
        e->Emit(true, eng::Clamp01((w->totalWheelTemp - 20) / 105.0f) * w->totalSlip);
      else
        e->Emit(false, 0);
    }
  }
}
