/*
 * Steps simulated time around one component-held tween and reads the object's local y after each
 * call. The tween stays idle until Play, Pause freezes it, and a second Play continues the same
 * run.
 */
#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "engine/tween/tween_animation.h"
#include "tests/support/engine_test.h"

namespace {

class TweenAnimationTest : public patrol::test::EngineTest {};

TEST_F(TweenAnimationTest, PlaysLoopsPausesAndResumesWhereItStopped) {
  auto& go = eng::GameObject::Create("Bob");
  auto& a = go.AddComponentWith<eng::TweenAnimation>([](eng::TweenAnimation& t) {
    t.kind = eng::TweenAnimation::Kind::LocalMove;
    t.by = {0, 1, 0};
    t.duration = 1;
    t.ease = eng::Ease::Linear;
  });
  Seconds(0.5);
  EXPECT_EQ(go.transform().localPosition().y, 0);  // nothing until played
  a.Play();
  Seconds(0.5);
  const float mid = go.transform().localPosition().y;
  EXPECT_NEAR(mid, 0.5f, 0.05f);
  a.Pause();
  EXPECT_FALSE(a.IsPlaying());
  Seconds(1.0);
  EXPECT_EQ(go.transform().localPosition().y, mid);
  a.Play();
  Seconds(0.5);
  // Pausing kept the first half second, so 0.5 s more reaches the full 1; a restart would read
  // 0.5.
  EXPECT_NEAR(go.transform().localPosition().y, 1.0f, 0.05f);
  Seconds(0.5);  // yoyo: on its way back, still looping
  EXPECT_NEAR(go.transform().localPosition().y, 0.5f, 0.05f);
  EXPECT_TRUE(a.IsPlaying());
}

}  // namespace
