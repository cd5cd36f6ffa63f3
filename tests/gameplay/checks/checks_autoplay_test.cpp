// The checks script played as the runner plays it: two civilians and a parked car, each
// decided right, worth 150 XP, while the spawner fills up to 8 civilians.
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "content/autoplay/ui_autoplay.h"
#include "content/autoplay/vehicle_autoplay.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "gameplay/checks/create_ai.h"
#include "tests/gameplay/checks/checks_test_support.h"

namespace {

using checks_test::ChecksScene;

TEST_F(ChecksScene, TheChecksScriptDecidesTwoCiviliansAndACarRight) {
  std::map<std::string, content::AutoplayHandler> handlers;
  for (auto& [kind, handler] : content::UiAutoplayActions()) handlers[kind] = handler;
  for (auto& [kind, handler] : content::VehicleAutoplayActions()) handlers[kind] = handler;
  std::ifstream in(std::string(PATROL_CONTENT_DIR) + "/autoplay/gameplay_checks.json");
  ASSERT_TRUE(in) << "the checks script is missing";
  std::stringstream text;
  text << in.rdbuf();
  const nlohmann::json script = nlohmann::json::parse(text.str());
  const auto& actions = script["actions"];

  eng::SceneManager::LoadSceneNow("Gameplay");
  size_t next = 0;
  std::string failure;
  while (eng::Time::realtimeSinceStartup() < 60.0) {
    const double now = eng::Time::realtimeSinceStartup();
    while (next < actions.size() && actions[next]["at"].get<double>() <= now + 1e-9) {
      const auto& a = actions[next++];
      const std::string kind = a["do"];
      if (kind == "log") continue;
      std::string err;
      ASSERT_TRUE(handlers.count(kind)) << kind;
      ASSERT_TRUE(handlers[kind](a, err)) << kind << " at " << a["at"] << ": " << err;
    }
    Frame(1.0f / 30.0f);
    ASSERT_FALSE(content::TakeAutoplayFailure(failure)) << failure;
  }
  EXPECT_EQ(eng::Log::Count("[Check] Good Decision!"), 3);
  EXPECT_EQ(eng::Log::Count("[Check] Bad Decision!"), 0);
  EXPECT_EQ(eng::SettingsStore::GetInt("PlayerXP", 0), 150);
  ASSERT_NE(CreateAI::Instance(), nullptr);
  EXPECT_EQ(CreateAI::Instance()->currentHumans, 8);
}

}  // namespace
