#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "engine/core/time.h"
#include "engine/render/particles.h"
#include "tests/support/engine_test.h"

namespace {

using eng::GameObject;
using eng::ParticleSystem;

class ParticlesTest : public patrol::test::EngineTest {
 protected:
  static constexpr float kDt = 0.125f;
  ParticleSystem& Make(bool playOnAwake, float rate = 10, float lifetime = 1) {
    GameObject& go = GameObject::Create("Smoke");
    return go.AddComponentWith<ParticleSystem>([&](ParticleSystem& p) {
      p.main.playOnAwake = playOnAwake;
      p.main.startLifetime = lifetime;
      p.emission.rateOverTime = rate;
    });
  }
};

TEST_F(ParticlesTest, PlayOnAwakeEmitsAtItsRateAndParticlesDie) {
  ParticleSystem& ps = Make(true, 16, 0.5f);
  EXPECT_TRUE(ps.isPlaying());
  EXPECT_TRUE(ps.isEmitting());
  Frames(8, kDt);  // 1 s
  EXPECT_EQ(ps.emittedCount(), 16);
  // Each lives half a second: only the last half second's particles remain.
  EXPECT_EQ(ps.particleCount(), 8);

  ps.emission.enabled = false;
  Frames(4, kDt);
  EXPECT_EQ(ps.emittedCount(), 16);
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_TRUE(ps.isPlaying());

  ps.emission.enabled = true;
  ps.emission.SetRateOverTimeMultiplier(0);
  Frames(4, kDt);
  EXPECT_EQ(ps.emittedCount(), 16);
}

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
  Frames(4, kDt);
  EXPECT_EQ(ps.particleCount(), 4);
  ps.Play();  // resumes
  EXPECT_TRUE(ps.isPlaying());

  ps.Stop();
  EXPECT_FALSE(ps.isPlaying());
  EXPECT_TRUE(ps.IsAlive());
  Frames(8, kDt);
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_FALSE(ps.IsAlive());

  ps.main.maxParticles = 5;
  ps.Emit(3);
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
  parent.Stop(false);
  EXPECT_TRUE(flame.isPlaying());
  parent.Stop();
  EXPECT_FALSE(flame.isPlaying());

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
  eng::Time::SetTimeScale(0);
  Frames(8, kDt);
  EXPECT_EQ(scaled.emittedCount(), 0);
  EXPECT_EQ(ui.emittedCount(), 8);
}

}  // namespace
