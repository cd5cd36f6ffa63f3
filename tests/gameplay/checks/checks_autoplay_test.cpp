// The checks script played as the runner plays it: two civilians and a parked car, each
// decided right, worth 150 XP, while the spawner fills up to 8 civilians.
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "gameplay/checks/create_ai.h"
#include "tests/support/script_play.h"
#include "tests/gameplay/checks/checks_test_support.h"

namespace {

using checks_test::ChecksScene;

TEST_F(ChecksScene, TheChecksScriptDecidesTwoCiviliansAndACarRight) {
  const std::string failure = patrol::test::PlayScript("gameplay_checks.json", "Gameplay", 60.0);
  ASSERT_TRUE(failure.empty()) << failure;
  EXPECT_EQ(eng::Log::Count("[Check] Good Decision!"), 3);
  EXPECT_EQ(eng::Log::Count("[Check] Bad Decision!"), 0);
  EXPECT_EQ(eng::SettingsStore::GetInt("PlayerXP", 0), 150);
  ASSERT_NE(CreateAI::Instance(), nullptr);
  EXPECT_EQ(CreateAI::Instance()->currentHumans, 8);
}

}  // namespace
