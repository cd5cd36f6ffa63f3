/*
 * Drives particle systems through fixed frame steps and checks their emission counts, live
 * particles and play state. Make configures a system as it is added to a fresh object, Frames
 * moves the engine on, and the counters are then compared with rate times elapsed time. The later
 * tests also read the render system's stepped count, to show that idle systems drop out and
 * return. Emitted counts run on through a test, while live counts fall as particles expire.
 */
#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "engine/core/time.h"
#include "engine/render/particles.h"
#include "engine/render/render_system.h"
#include "tests/support/engine_test.h"

namespace {

using eng::GameObject;
using eng::ParticleSystem;

class ParticlesTest : public patrol::test::EngineTest {
 protected:
  // An eighth of a second is exact in binary, so summed steps carry no rounding error and a rate
  // of 8 gives one particle a frame.
  static constexpr float kDt = 0.125f;
  ParticleSystem& Make(bool playOnAwake, float rate = 10, float lifetime = 1) {
    GameObject& go = GameObject::Create("Smoke");
    // Settings go in through the callback, so playOnAwake is already known when the component
    // wakes up.
    return go.AddComponentWith<ParticleSystem>([&](ParticleSystem& p) {
      p.main.playOnAwake = playOnAwake;
      p.main.startLifetime = lifetime;
      p.emission.rateOverTime = rate;
    });
  }
  // Systems the render system steps each frame: only those that can change.
  size_t Stepped() { return eng::RenderSystem::Get().steppedParticleSystems(); }
};

TEST_F(ParticlesTest, PlayOnAwakeEmitsAtItsRateAndParticlesDie) {
  // At 16 a second, each 0.125 s frame adds two particles, so eight frames give 16.
  ParticleSystem& ps = Make(true, 16, 0.5f);
  EXPECT_TRUE(ps.isPlaying());
  EXPECT_TRUE(ps.isEmitting());
  Frames(8, kDt);  // 1 s
  EXPECT_EQ(ps.emittedCount(), 16);
  // Each lives half a second: only the last half second's particles remain.
  EXPECT_EQ(ps.particleCount(), 8);

  // Turning emission off stops new particles but not the playing state; four frames are the 0.5 s
  // lifetime, enough for the last eight to die.
  ps.emission.enabled = false;
  Frames(4, kDt);
  EXPECT_EQ(ps.emittedCount(), 16);
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_TRUE(ps.isPlaying());

  ps.emission.enabled = true;
  // A zero multiplier must hold the total at 16 even with emission enabled.
  ps.emission.SetRateOverTimeMultiplier(0);
  Frames(4, kDt);
  EXPECT_EQ(ps.emittedCount(), 16);
}

// One particle a frame for a duration of 1 s gives eight. The last is born as emission ends, so
// the system counts as playing for up to another lifetime, eight frames, before it reads stopped.
TEST_F(ParticlesTest, NonLoopingSystemEndsAfterItsDurationAndItsLastParticle) {
  ParticleSystem& ps = Make(false, 8, 1);
  ps.main.loop = false;
  ps.main.duration = 1;
  EXPECT_FALSE(ps.isPlaying());
  ps.Play();
  Frames(8, kDt);
  EXPECT_EQ(ps.emittedCount(), 8);
  EXPECT_FALSE(ps.isEmitting());
  EXPECT_TRUE(ps.isPlaying());  // particles still out
  Frames(8, kDt);
  EXPECT_FALSE(ps.isPlaying());
  EXPECT_TRUE(ps.isStopped());
  EXPECT_EQ(ps.emittedCount(), 8);
}

TEST_F(ParticlesTest, StopPauseClearAndEmit) {
  ParticleSystem& ps = Make(true, 8, 1);
  Frames(4, kDt);
  EXPECT_EQ(ps.particleCount(), 4);

  ps.Pause();
  EXPECT_FALSE(ps.isPlaying());
  // Pausing freezes ageing as well as emission: all four particles survive another half second.
  Frames(4, kDt);
  EXPECT_EQ(ps.particleCount(), 4);
  ps.Play();  // resumes
  EXPECT_TRUE(ps.isPlaying());

  // Stop, unlike Pause, lets the particles age out, so the system is not playing yet still alive
  // until they are gone.
  ps.Stop();
  EXPECT_FALSE(ps.isPlaying());
  EXPECT_TRUE(ps.IsAlive());
  Frames(8, kDt);
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_FALSE(ps.IsAlive());

  ps.main.maxParticles = 5;
  ps.Emit(3);
  // The second call asks for six in total, and the cap of five cuts it short. Emitting by hand
  // does not start playback.
  ps.Emit(3);
  EXPECT_EQ(ps.particleCount(), 5);
  EXPECT_FALSE(ps.isPlaying());
  ps.Clear();
  EXPECT_EQ(ps.particleCount(), 0);

  ps.Play();
  Frames(2, kDt);
  ps.Stop(true, eng::ParticleSystemStopBehavior::StopEmittingAndClear);
  EXPECT_EQ(ps.particleCount(), 0);
}

TEST_F(ParticlesTest, ChildrenFollowAndReactivationRestarts) {
  ParticleSystem& parent = Make(false);
  GameObject& child = GameObject::Create("Flame");
  child.transform().SetParent(&parent.transform());
  auto& flame = child.AddComponentWith<ParticleSystem>([](ParticleSystem& p) { p.main.playOnAwake = false; });
  parent.Play();
  EXPECT_TRUE(flame.isPlaying());
  // Passing false stops the parent alone; the plain Stop() below takes the child with it.
  parent.Stop(false);
  EXPECT_TRUE(flame.isPlaying());
  parent.Stop();
  EXPECT_FALSE(flame.isPlaying());

  // The 5 s lifetime rules out natural death after half a second, so the zero count below comes
  // from the deactivation.
  ParticleSystem& auto_ = Make(true, 8, 5);
  Frames(4, kDt);
  auto_.gameObject().SetActive(false);
  EXPECT_FALSE(auto_.isPlaying());
  EXPECT_EQ(auto_.particleCount(), 0);
  auto_.gameObject().SetActive(true);
  EXPECT_TRUE(auto_.isPlaying());
  EXPECT_FLOAT_EQ(auto_.time(), 0);
}

TEST_F(ParticlesTest, UnscaledSystemsRunWhileTheGameIsFrozen) {
  ParticleSystem& scaled = Make(true, 8);
  ParticleSystem& ui = Make(true, 8);
  ui.main.useUnscaledTime = true;
  // Scaled time stands still at zero, while the unscaled system still gets 0.125 s a frame and
  // emits eight.
  eng::Time::SetTimeScale(0);
  Frames(8, kDt);
  EXPECT_EQ(scaled.emittedCount(), 0);
  EXPECT_EQ(ui.emittedCount(), 8);
}

// Idle systems are not stepped; every way a system can get work again brings it back.
TEST_F(ParticlesTest, IdleSystemsComeBackWhenTheirStateChanges) {
  ParticleSystem& ps = Make(false, 8, 0.5f);
  EXPECT_EQ(Stepped(), 0u);

  // Particles emitted by hand on a stopped system age and die.
  ps.Emit(3);
  Frames(4, kDt);
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_EQ(Stepped(), 0u);

  // Played from stopped, it emits.
  ps.Play();
  Frames(4, kDt);
  // The total includes the three emitted by hand, plus one for each of four frames.
  EXPECT_EQ(ps.emittedCount(), 3 + 4);

  // Paused, it drops out; played again, it resumes emitting.
  ps.Pause();
  Frames(2, kDt);
  EXPECT_EQ(Stepped(), 0u);
  ps.Play();
  Frames(2, kDt);
  // Only the two frames after resuming add particles; the paused ones are not made up for.
  EXPECT_EQ(ps.emittedCount(), 3 + 6);

  // A child played through its parent is stepped too.
  GameObject& child = GameObject::Create("Flame");
  child.transform().SetParent(&ps.transform());
  auto& flame = child.AddComponentWith<ParticleSystem>([](ParticleSystem& p) {
    p.main.playOnAwake = false;
    p.main.startLifetime = 0.5f;
    p.emission.rateOverTime = 8;
  });
  // The child joined while the parent was already playing, so the parent is stopped and played
  // again to pass the call down.
  ps.Stop();
  Frames(1, kDt);
  ps.Play();
  Frames(2, kDt);
  EXPECT_EQ(flame.emittedCount(), 2);

  // Emitted into while disabled: stepped once enabled again (playOnAwake off keeps it stopped).
  flame.SetEnabled(false);
  flame.Emit(2);
  // One second is twice the lifetime, so a count still at two shows that a disabled system does
  // not age its particles.
  Frames(8, kDt);
  EXPECT_EQ(flame.particleCount(), 2);
  flame.SetEnabled(true);
  Frames(8, kDt);
  EXPECT_EQ(flame.particleCount(), 0);
}

TEST_F(ParticlesTest, DestroyedAndCopiedSystems) {
  ParticleSystem& a = Make(true, 8, 0.5f);
  ParticleSystem& b = Make(true, 8, 0.5f);
  Frames(1, kDt);
  // One system goes with its whole object through Destroy, the other as a bare component at once;
  // neither may stay in the stepped count.
  eng::Destroy(&a.gameObject());
  eng::DestroyImmediate(&b);
  Frames(2, kDt);
  EXPECT_EQ(Stepped(), 0u);

  ParticleSystem& tmpl = Make(true, 8, 0.5f);
  Frames(2, kDt);
  GameObject& copy = eng::Instantiate(tmpl.gameObject());
  Frames(2, kDt);
  // The copy counts from its own start: two frames give two, not the template's earlier two as
  // well.
  EXPECT_EQ(copy.GetComponent<ParticleSystem>()->emittedCount(), 2);
  EXPECT_EQ(Stepped(), 2u);
}

}  // namespace
