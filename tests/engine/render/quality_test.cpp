/*
 * Checks that the quality level stays within the list of names, that a refused change returns
 * false and leaves the level alone, and that an engine reset brings back six names and level 5.
 */
#include "engine/render/quality.h"

#include "tests/support/engine_test.h"

namespace {

using patrol::test::EngineTest;
using eng::QualitySettings;

class QualityTest : public EngineTest {};

TEST_F(QualityTest, LevelsAreNamedAndSetWithOrWithoutExpensiveChanges) {
  ASSERT_EQ(QualitySettings::names().size(), 6u);
  EXPECT_EQ(QualitySettings::names()[0], "Very Low");
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 5);

  // The second argument decides what lastChangeWasExpensive reports after a successful change.
  EXPECT_TRUE(QualitySettings::SetQualityLevel(2, false));
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
  EXPECT_FALSE(QualitySettings::lastChangeWasExpensive());
  EXPECT_TRUE(QualitySettings::SetQualityLevel(3, true));
  EXPECT_TRUE(QualitySettings::lastChangeWasExpensive());

  // Outside the list or unchanged: nothing happens.
  EXPECT_FALSE(QualitySettings::SetQualityLevel(6));
  EXPECT_FALSE(QualitySettings::SetQualityLevel(-1));
  EXPECT_FALSE(QualitySettings::SetQualityLevel(3));
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 3);
}

TEST_F(QualityTest, ShorterListClampsTheLevelAndResetRestoresDefaults) {
  // Level 5 does not exist in a list of two, so it drops to the last index, 1.
  QualitySettings::SetNames({"Fast", "Fancy"});
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
  // With no names the level reads 0, yet setting 0 is still refused.
  QualitySettings::SetNames({});
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
  EXPECT_FALSE(QualitySettings::SetQualityLevel(0));
  eng::Engine::Reset();
  EXPECT_EQ(QualitySettings::names().size(), 6u);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 5);
}

}  // namespace
