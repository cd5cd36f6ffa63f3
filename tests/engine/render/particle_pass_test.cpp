// The render system steps only particle systems that can change: these tests make systems
// idle and bring them back in every way a system can, and check that each is stepped again.
#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "engine/render/particles.h"
#include "engine/render/render_system.h"
#include "tests/support/engine_test.h"

namespace {

using eng::GameObject;
using eng::ParticleSystem;
using eng::RenderSystem;

class ParticlePassTest : public patrol::test::EngineTest {
 protected:
  static constexpr float kDt = 0.125f;
  ParticleSystem& Make(bool playOnAwake, float rate = 8, float lifetime = 0.5f) {
    GameObject& go = GameObject::Create("Smoke");
    return go.AddComponentWith<ParticleSystem>([&](ParticleSystem& p) {
      p.main.playOnAwake = playOnAwake;
      p.main.startLifetime = lifetime;
      p.emission.rateOverTime = rate;
    });
  }
  size_t stepped() { return RenderSystem::Get().steppedParticleSystems(); }
};

TEST_F(ParticlePassTest, IdleSystemsComeBackWhenTheirStateChanges) {
  ParticleSystem& ps = Make(false);
  EXPECT_EQ(stepped(), 0u);

  // Particles emitted by hand on a stopped system age and die.
  ps.Emit(3);
  Frames(4, kDt);
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_EQ(stepped(), 0u);

  // Played from stopped, it emits.
  ps.Play();
  Frames(4, kDt);
  EXPECT_EQ(ps.emittedCount(), 3 + 4);

  // Paused, it drops out; played again, it resumes emitting.
  ps.Pause();
  Frames(2, kDt);
  EXPECT_EQ(stepped(), 0u);
  ps.Play();
  Frames(2, kDt);
  EXPECT_EQ(ps.emittedCount(), 3 + 6);

  // A child played through its parent is stepped too.
  GameObject& child = GameObject::Create("Flame");
  child.transform().SetParent(&ps.transform());
  auto& flame = child.AddComponentWith<ParticleSystem>([](ParticleSystem& p) {
    p.main.playOnAwake = false;
    p.main.startLifetime = 0.5f;
    p.emission.rateOverTime = 8;
  });
  ps.Stop();
  Frames(1, kDt);
  ps.Play();
  Frames(2, kDt);
  EXPECT_EQ(flame.emittedCount(), 2);

  // Emitted into while disabled: stepped once enabled again (playOnAwake off keeps it stopped).
  flame.SetEnabled(false);
  flame.Emit(2);
  Frames(8, kDt);
  EXPECT_EQ(flame.particleCount(), 2);
  flame.SetEnabled(true);
  Frames(8, kDt);
  EXPECT_EQ(flame.particleCount(), 0);
}

TEST_F(ParticlePassTest, DestroyedAndCopiedSystems) {
  ParticleSystem& a = Make(true);
  ParticleSystem& b = Make(true);
  Frames(1, kDt);
  eng::Destroy(&a.gameObject());
  eng::DestroyImmediate(&b);
  Frames(2, kDt);
  EXPECT_EQ(stepped(), 0u);

  ParticleSystem& tmpl = Make(true);
  Frames(2, kDt);
  GameObject& copy = eng::Instantiate(tmpl.gameObject());
  Frames(2, kDt);
  EXPECT_EQ(copy.GetComponent<ParticleSystem>()->emittedCount(), 2);
  EXPECT_EQ(stepped(), 2u);
}

}  // namespace
