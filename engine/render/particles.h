#pragma once
// Particle systems as state: playing, emitting, emission rate and a count of live particles.
//
// Each frame (the render system's frame update, scaled time unless main.useUnscaledTime,
// times main.simulationSpeed) an unpaused system ages its particles (each lives
// main.startLifetime seconds) and, while it plays and emits, advances its playback time and
// emits emission.rateOverTime particles per second when emission is enabled, up to
// main.maxParticles alive. A non-looping system stops emitting at main.duration and stops
// playing once its last particle dies; a looping one runs until stopped.
//  - Play starts (or resumes a paused system); playing an already playing system does
//    nothing. Stop ends emission at once and isPlaying reads false; particles already out
//    live on unless the behaviour clears them. Pause freezes everything; Clear drops the
//    particles.
//  - Play, Stop, Pause and Clear act on the systems of child objects too unless told not to.
//  - Emit(n) spawns n particles at once (within the cap) whether or not the system plays.
//  - With main.playOnAwake the system plays whenever it is enabled in an active object;
//    deactivation stops and clears it.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/wake_list.h"

namespace eng {

enum class ParticleSystemSimulationSpace { Local, World, Custom };
enum class ParticleSystemStopBehavior { StopEmittingAndClear, StopEmitting };

class ParticleSystem final : public Component {
  ENG_COMPONENT(ParticleSystem)

  struct MainModule {
    // What a step reads comes first (see the layout note below).
    bool loop = true;
    bool useUnscaledTime = false;
    float duration = 5;
    float simulationSpeed = 1;
    float startLifetime = 5;
    int maxParticles = 1000;
    float startSpeed = 5;
    float startSize = 1;
    Color startColor = Color::white();
    ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
    bool playOnAwake = true;
  };
  struct EmissionModule {
    bool enabled = true;
    float rateOverTime = 10;  // particles per second
    // A constant rate's multiplier is the rate itself.
    float rateOverTimeMultiplier() const { return rateOverTime; }
    void SetRateOverTimeMultiplier(float m) { rateOverTime = m; }
  };

 private:
  struct Sim {
    bool playing = false;
    bool emitting = false;
    bool paused = false;
    float time = 0;
    double carry = 0;  // fractional particles owed to the rate
    std::vector<float> life;  // remaining life of each particle
  };
  // Layout: the state a frame step reads, the emission module (set by effects each frame)
  // and the first fields of the main module share one cache line, so a step and its callers
  // read one line of a system; what a spawn adds (the cap, the count, the wake slot) is in
  // the next.
  alignas(64) Transient<Sim> sim_;

 public:
  EmissionModule emission;
  MainModule main;

  void Play(bool withChildren = true);
  void Stop(bool withChildren = true,
            ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
  void Pause(bool withChildren = true);
  void Clear(bool withChildren = true);
  void Emit(int count);

  bool isPlaying() const { return sim_->playing && !sim_->paused; }
  bool isPaused() const { return sim_->paused; }
  bool isEmitting() const { return sim_->playing && sim_->emitting && !sim_->paused; }
  bool isStopped() const { return !sim_->playing && !sim_->paused && sim_->life.empty(); }
  // Playing, paused or with live particles.
  bool IsAlive() const { return sim_->playing || sim_->paused || !sim_->life.empty(); }
  int particleCount() const { return static_cast<int>(sim_->life.size()); }
  // Every particle emitted since the component was made (by rate or by Emit).
  int64_t emittedCount() const { return *emitted_; }
  // Playback time in the current cycle (seconds).
  float time() const { return sim_->time; }

  // One simulation step; the render system calls it each frame.
  void Simulate(float dt);

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderSystem;
  template <class F>
  void ForTree(bool withChildren, F&& f);
  // A step would change something: not paused, and playing or with particles out.
  bool HasWork() const { return !sim_->paused && (sim_->playing || !sim_->life.empty()); }
  // Tells the render system to step this system again once HasWork may have turned true.
  void Wake();
  void Spawn(int n);
  Transient<int64_t> emitted_;
  Transient<WakeSlot> wake_;
};

}  // namespace eng
