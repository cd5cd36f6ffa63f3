// Debug lines are kept for the frame they were drawn in, in drawing order.
#include <gtest/gtest.h>

#include "engine/render/debug_draw.h"
#include "tests/support/engine_test.h"

namespace {

using DebugDrawTest = patrol::test::EngineTest;

// Two lines drawn in one frame come back in order, and the one drawn without a colour reads white.
// Frame() must drop both, so the count starts from zero again.
TEST_F(DebugDrawTest, LinesLastTheFrameTheyWereDrawnIn) {
  EXPECT_TRUE(eng::Debug::Lines().empty());
  eng::Debug::DrawLine({0, 0, 0}, {0, 1, 0}, eng::Color::red());
  eng::Debug::DrawLine({1, 0, 0}, {1, 2, 0});
  ASSERT_EQ(eng::Debug::Lines().size(), 2u);
  EXPECT_EQ(eng::Debug::Lines()[0].color, eng::Color::red());
  EXPECT_EQ(eng::Debug::Lines()[1].to, eng::Vec3(1, 2, 0));
  EXPECT_EQ(eng::Debug::Lines()[1].color, eng::Color::white());
  Frame();
  EXPECT_TRUE(eng::Debug::Lines().empty());
  // This line is still held when Reset runs with no Frame() in between, so the empty list
  // afterwards comes from the reset alone.
  eng::Debug::DrawLine({0, 0, 0}, {0, 0, 1});
  EXPECT_EQ(eng::Debug::Lines().size(), 1u) << "a new frame starts a new list";
  eng::Engine::Reset();
  EXPECT_TRUE(eng::Debug::Lines().empty()) << "an engine reset forgets them";
}

}  // namespace
