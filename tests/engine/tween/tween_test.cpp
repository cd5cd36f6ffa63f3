/*
 * Checks tweens by building one, stepping frames of fixed length and comparing the animated value,
 * callback counts and handle state with hand-worked results. Many tests animate the fixture's
 * single float through getter and setter lambdas, so a tween left running would keep writing to
 * it. The order of calls matters: options are chained before the first frame, and nothing moves
 * until frames are run.
 */
#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "engine/core/time.h"
#include "engine/tween/tween.h"
#include "tests/support/engine_test.h"

namespace {

using eng::Ease;
using eng::GameObject;
using eng::Tween;
using eng::Vec3;

class TweenTest : public patrol::test::EngineTest {
 protected:
  // 0.125 is exact in binary, so eight frames add up to exactly 1 s and the end checks do not
  // depend on rounding.
  static constexpr float kDt = 0.125f;
  float value = 0;
  // Only the end value is given; the start comes from the getter. Both lambdas hold the fixture
  // pointer, so the tween must not be stepped after the fixture is gone.
  Tween FloatTween(float to, float duration) {
    return Tween::To([this] { return value; }, [this](float v) { value = v; }, to, duration);
  }
};

TEST_F(TweenTest, UnscaledTweenRunsAtTimeScaleZeroAndCompletesOnce) {
  eng::Time::SetTimeScale(0);
  int completed = 0, updates = 0;
  Tween t = FloatTween(1, 1).SetUpdate(true).SetEase(Ease::Linear).OnUpdate([&] { ++updates; }).OnComplete([&] {
    ++completed;
  });
  float frozen = 0;
  // The control case: without SetUpdate(true) a tween follows scaled time, so at scale zero it
  // stays at 0 yet still counts as playing.
  Tween scaled = Tween::To([&] { return frozen; }, [&](float v) { frozen = v; }, 1.0f, 1.0f);

  Frames(4, kDt);
  EXPECT_FLOAT_EQ(value, 0.5f);
  EXPECT_EQ(completed, 0);
  Frames(4, kDt);
  EXPECT_FLOAT_EQ(value, 1.0f);
  EXPECT_EQ(completed, 1);
  // One update per frame over eight frames, the finishing frame included.
  EXPECT_EQ(updates, 8);
  EXPECT_FALSE(t.IsActive());
  Frames(8, kDt);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(updates, 8);

  EXPECT_FLOAT_EQ(frozen, 0.0f);
  EXPECT_TRUE(scaled.IsPlaying());
}

TEST_F(TweenTest, EasingCurves) {
  const Ease all[] = {Ease::Linear,    Ease::InSine,     Ease::OutSine,     Ease::InOutSine,    Ease::InQuad,
                      Ease::OutQuad,   Ease::InOutQuad,  Ease::InCubic,     Ease::OutCubic,     Ease::InOutCubic,
                      Ease::InExpo,    Ease::OutExpo,    Ease::InOutExpo,   Ease::InBack,       Ease::OutBack,
                      Ease::InOutBack, Ease::InElastic,  Ease::OutElastic,  Ease::InOutElastic, Ease::InBounce,
                      Ease::OutBounce, Ease::InOutBounce};
  for (Ease e : all) {
    SCOPED_TRACE(static_cast<int>(e));
    EXPECT_NEAR(eng::EaseValue(e, 0), 0, 1e-3f);
    EXPECT_NEAR(eng::EaseValue(e, 1), 1, 1e-3f);
  }
  struct Case {
    Ease e;
    float t, v;
  };
  // For OutQuad at 0.5 the sum is 1 - 0.5 * 0.5 = 0.75. The last two rows pass times outside 0..1
  // and expect clamping: 2 gives 1 and -1 gives 0.
  const Case cases[] = {
      {Ease::Linear, 0.25f, 0.25f},    {Ease::InQuad, 0.5f, 0.25f},      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::InCubic, 0.5f, 0.125f},   {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InOutSine, 0.5f, 0.5f},    {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::InOutExpo, 0.5f, 0.5f},
      {Ease::Linear, 2.0f, 1.0f},       {Ease::OutQuad, -1.0f, 0.0f},
  };
  for (const Case& c : cases) EXPECT_NEAR(eng::EaseValue(c.e, c.t), c.v, 1e-4f);
  EXPECT_LT(eng::EaseValue(Ease::InBack, 0.2f), 0);   // backs off first
  EXPECT_GT(eng::EaseValue(Ease::OutBack, 0.8f), 1);  // overshoots
}

TEST_F(TweenTest, DelayStartsFromTheValueAtStartAndDefaultEaseIsOutQuad) {
  Tween t = FloatTween(10, 1).SetDelay(0.5f);
  Frames(2, kDt);
  // Had the start been read at creation, the later check would see 0 + 10 * 0.75 = 7.5 instead of
  // 6 + 4 * 0.75 = 9.
  value = 6;  // changed during the delay: the tween starts from here
  Frames(2, kDt);
  EXPECT_FLOAT_EQ(value, 6);
  Frames(4, kDt);
  EXPECT_FLOAT_EQ(value, 6 + 4 * eng::EaseValue(Ease::OutQuad, 0.5f));
  Frames(4, kDt);
  EXPECT_FLOAT_EQ(value, 10);
  EXPECT_TRUE(t.IsComplete());
}

TEST_F(TweenTest, TransformTweensDieWithTheirObject) {
  GameObject& box = GameObject::Create("Panel");
  int completed = 0;
  Tween move = Tween::Move(box.transform(), Vec3(8, 0, 0), 1).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
  Tween scale = Tween::Scale(box.transform(), 3.0f, 1).SetEase(Ease::Linear);
  Frames(4, kDt);
  // Half way: 0 to 8 gives 4, and a scale of 1 to 3 gives 2.
  EXPECT_NEAR(box.transform().position().x, 4, 1e-4f);
  EXPECT_NEAR(box.transform().localScale().y, 2, 1e-4f);
  EXPECT_TRUE(Tween::IsTweening(&box.transform()));
  eng::Destroy(box);
  Frames(8, kDt);
  // Losing the target ends a tween without completing it, so OnComplete must not be relied on for
  // clean-up.
  EXPECT_EQ(completed, 0);
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(scale.IsActive());
  EXPECT_EQ(Tween::ActiveCount(), 0);

  // A generic tween tied to a target dies the same way.
  GameObject& bar = GameObject::Create("Bar");
  // The lambdas touch only the fixture's float, so SetTarget is the sole link between this tween
  // and the bar.
  Tween fill = FloatTween(1, 1).SetTarget(&bar);
  Frames(2, kDt);
  eng::Destroy(bar);
  Frames(8, kDt);
  EXPECT_FALSE(fill.IsActive());
  EXPECT_LT(value, 1);
}

TEST_F(TweenTest, ColourAndVectorValues) {
  eng::Color tint = eng::Color::black();
  // The returned handles are dropped on purpose: a tween runs on without one. Alpha is animated
  // too, from black's 1 towards 0.
  Tween::To([&] { return tint; }, [&](eng::Color c) { tint = c; }, eng::Color(1, 0.5f, 0, 0), 1).SetEase(Ease::Linear);
  eng::Vec2 offset(0);
  Tween::To([&] { return offset; }, [&](eng::Vec2 v) { offset = v; }, eng::Vec2(0, 1), 1).SetEase(Ease::Linear);
  Frames(4, kDt);
  EXPECT_FLOAT_EQ(tint.r, 0.5f);
  EXPECT_FLOAT_EQ(tint.g, 0.25f);
  EXPECT_FLOAT_EQ(tint.a, 0.5f);
  EXPECT_FLOAT_EQ(offset.y, 0.5f);
}

TEST_F(TweenTest, RotationGoesTheShortWay) {
  GameObject& wheel = GameObject::Create("Wheel");
  wheel.transform().SetEulerAngles(Vec3(0, 350, 0));
  // From 350 to 10 the short way is 20 degrees through 360, so half way is 0. The long way round
  // would be at 180. DeltaAngle is used because the angle may read as just under 360 there.
  Tween::Rotate(wheel.transform(), Vec3(0, 10, 0), 1).SetEase(Ease::Linear);
  Frames(4, kDt);
  EXPECT_NEAR(eng::DeltaAngle(0, wheel.transform().eulerAngles().y), 0, 0.01f);
  Frames(4, kDt);
  EXPECT_NEAR(wheel.transform().eulerAngles().y, 10, 0.01f);
}

TEST_F(TweenTest, KillCompletePauseRestart) {
  int completed = 0;
  Tween a = FloatTween(1, 1).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
  Frames(2, kDt);
  // A plain Kill leaves the value where it was, here 2 * 0.125 = 0.25, and skips OnComplete.
  a.Kill();
  Frames(8, kDt);
  EXPECT_FLOAT_EQ(value, 0.25f);
  EXPECT_EQ(completed, 0);

  Tween b = FloatTween(2, 1).OnComplete([&] { ++completed; });
  Frames(1, kDt);
  // Kill(true) first jumps to the end value and fires OnComplete, without waiting for a frame.
  b.Kill(true);
  EXPECT_FLOAT_EQ(value, 2);
  EXPECT_EQ(completed, 1);
  // The handle is already dead, so this must not complete a second time.
  b.Complete();
  EXPECT_EQ(completed, 1);

  value = 0;
  // Without SetAutoKill(false) the tween would be gone after completing, and Restart below would
  // have nothing to run.
  Tween c = FloatTween(1, 1).SetEase(Ease::Linear).SetAutoKill(false).OnComplete([&] { ++completed; });
  Frames(2, kDt);
  c.Pause();
  Frames(4, kDt);
  EXPECT_FLOAT_EQ(value, 0.25f);
  c.Play();
  Frames(6, kDt);
  EXPECT_FLOAT_EQ(value, 1);
  EXPECT_EQ(completed, 2);
  EXPECT_TRUE(c.IsActive());
  c.Restart();
  // Restart writes the start value at once, before any frame runs.
  EXPECT_FLOAT_EQ(value, 0);
  Frames(8, kDt);
  EXPECT_FLOAT_EQ(value, 1);
  EXPECT_EQ(completed, 3);

  // Killing from inside a callback, and by target.
  GameObject& owner = GameObject::Create("Owner");
  // Declared before it is assigned so the lambda can capture it by reference and find the finished
  // handle when the first update comes.
  Tween self;
  self = FloatTween(5, 1).OnUpdate([&] { self.Kill(); });
  Tween tied = FloatTween(5, 1).SetTarget(&owner);
  Frames(2, kDt);
  EXPECT_FALSE(self.IsActive());
  // The result is the number of tweens killed for that target, here only the tied one.
  EXPECT_EQ(Tween::KillTweensOf(&owner), 1);
  EXPECT_FALSE(tied.IsActive());
}

TEST_F(TweenTest, LoopsRestartAndYoyo) {
  int completed = 0;
  Tween y = FloatTween(1, 1).SetEase(Ease::Linear).SetLoops(2, eng::LoopType::Yoyo).OnComplete([&] { ++completed; });
  Frames(12, kDt);  // 1.5 s: half way back
  EXPECT_FLOAT_EQ(value, 0.5f);
  EXPECT_EQ(y.CompletedLoops(), 1);
  Frames(4, kDt);
  // Two yoyo loops end back at the start value, and OnComplete fires once for the whole run, not
  // once per loop.
  EXPECT_FLOAT_EQ(value, 0);
  EXPECT_EQ(completed, 1);

  float v = 0;
  // A loop count of -1 never finishes. At 1.25 s it is 0.25 into the second pass, so 4 * 0.25 = 1.
  Tween r = Tween::Float(0, 4, 1, [&](float x) { v = x; }).SetEase(Ease::Linear).SetLoops(-1);
  Frames(10, kDt);  // 1.25 s
  EXPECT_FLOAT_EQ(v, 1);
  EXPECT_TRUE(r.IsPlaying());
  r.Kill();
}

TEST_F(TweenTest, DelayedCallsRunOnTheTweenClock) {
  int unscaled = 0, scaled = 0;
  Tween::DelayedCall(0.5f, [&] { ++unscaled; });
  // The third argument, false, puts the call on scaled time; left out, the call ignores the time
  // scale.
  Tween::DelayedCall(0.5f, [&] { ++scaled; }, false);
  eng::Time::SetTimeScale(0);
  Frames(3, kDt);
  EXPECT_EQ(unscaled, 0);
  Frames(1, kDt);
  EXPECT_EQ(unscaled, 1);
  EXPECT_EQ(scaled, 0);
  eng::Time::SetTimeScale(1);
  // The frames spent at scale zero did not count, so the scaled call still needs its full four.
  Frames(4, kDt);
  EXPECT_EQ(scaled, 1);
  Frames(8, kDt);
  EXPECT_EQ(unscaled, 1);
  EXPECT_EQ(scaled, 1);
}

}  // namespace
