/*
 * Models a particle system as a list of remaining lifetimes: Spawn appends entries, Simulate ages
 * and erases them, and the list's size is the live count. Play, Stop, Pause and Clear set flags or
 * empty that list on the systems ForTree visits, while playback time advances in Simulate. Play
 * and Spawn finish with Wake so that the render system steps an idle system again.
 */
#include "engine/render/particles.h"

#include <algorithm>
#include <cmath>

#include "engine/render/render_system.h"

namespace eng {

template <class F>
void ParticleSystem::ForTree(bool withChildren, F&& f) {
  if (!withChildren) {
    f(*this);
    return;
  }
  for (ParticleSystem* p : gameObject().GetComponentsInChildren<ParticleSystem>(true)) f(*p);
}

void ParticleSystem::Wake() {
  if (wake_->stamp != 0 && !wake_->awake) RenderSystem::Get().WakeParticleSystem(*this);
}

void ParticleSystem::Play(bool withChildren) {
  ForTree(withChildren, [](ParticleSystem& p) {
    Sim& s = *p.sim_;
    // Resuming keeps time and carry, so the cycle goes on from where it froze.
    if (s.paused) {
      s.paused = false;
      p.Wake();
      return;
    }
    if (s.playing) return;
    s.playing = true;
    s.emitting = true;
    s.time = 0;
    s.carry = 0;
    p.Wake();
  });
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
  ForTree(withChildren, [behavior](ParticleSystem& p) {
    Sim& s = *p.sim_;
    s.playing = false;
    s.emitting = false;
    s.paused = false;
    s.time = 0;
    s.carry = 0;
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) s.life.clear();
  });
}

void ParticleSystem::Pause(bool withChildren) {
  ForTree(withChildren, [](ParticleSystem& p) { p.sim_->paused = true; });
}

void ParticleSystem::Clear(bool withChildren) {
  ForTree(withChildren, [](ParticleSystem& p) { p.sim_->life.clear(); });
}

void ParticleSystem::Spawn(int n) {
  Sim& s = *sim_;
  // Floored at zero because maxParticles may have been lowered below the live count.
  const int room = std::max(0, main.maxParticles - static_cast<int>(s.life.size()));
  n = std::min(n, room);
  if (n <= 0) return;
  s.life.insert(s.life.end(), static_cast<size_t>(n), main.startLifetime);
  *emitted_ += n;
  Wake();
}

void ParticleSystem::Emit(int count) { Spawn(count); }

void ParticleSystem::Simulate(float dt) {
  Sim& s = *sim_;
  if (s.paused || dt <= 0) return;
  dt *= main.simulationSpeed;
  // Ageing comes before spawning, so particles born in this step keep their full lifetime until
  // the next one.
  for (float& l : s.life) l -= dt;
  std::erase_if(s.life, [](float l) { return l <= 0; });
  if (!s.playing) return;

  if (s.emitting) {
    float active = dt;
    // A one-shot emits just for the part of the step before its end: duration 5, time 4.5 and dt 1
    // leave 0.5 active.
    if (!main.loop) active = std::min(dt, std::max(0.0f, main.duration - s.time));
    if (emission.enabled && emission.rateOverTime > 0 && active > 0) {
      // Keeps the fraction between steps: at rate 10 and dt 0.016 each step owes 0.16, so the
      // seventh reaches 1.12, spawns one and keeps 0.12. Particles refused by the cap are not owed
      // later.
      s.carry += static_cast<double>(emission.rateOverTime) * active;
      const double whole = std::floor(s.carry);
      s.carry -= whole;
      Spawn(static_cast<int>(whole));
    }
    s.time += dt;
    if (main.loop) {
      if (main.duration > 0) s.time = std::fmod(s.time, main.duration);
    } else if (s.time >= main.duration) {
      s.time = main.duration;
      s.emitting = false;
    }
  }
  if (!s.emitting && s.life.empty()) {
    s.playing = false;
    s.time = 0;
  }
}

void ParticleSystem::OnEnable() {
  RenderSystem::Get().AddParticleSystem(*this);
  // Children are left out because each system has its own OnEnable and playOnAwake.
  if (main.playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
  RenderSystem::Get().RemoveParticleSystem(*this);
  Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
}

}  // namespace eng
