// The front-end scripts played from the first scene as the runner plays them: a first launch
// that names the officer, tries car 1 by video and reaches gameplay with it, then a second
// launch on the same data that claims day 0 of the daily reward.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "content/autoplay/service_autoplay.h"
#include "content/autoplay/ui_autoplay.h"
#include "content/registry.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/settings_store.h"
#include "engine/core/time.h"
#include "engine/device/application.h"
#include "tests/support/engine_test.h"
#include "tests/support/temp_path.h"

namespace {

class FrontEndRoute : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    content::RegisterAll();
    for (auto& [kind, handler] : content::UiAutoplayActions())
      if (!patrol::Autoplay::Known(kind)) patrol::Autoplay::RegisterAction(kind, handler);
    path = patrol::test::TempPath("front_end_route.db");
    std::remove(path.c_str());
    eng::SettingsStore::Open(path);
  }
  void TearDown() override {
    EngineTest::TearDown();
    eng::SettingsStore::Open("");
  }
  // One launch: the first scene, the script, seconds of run time at the runner's step.
  void Launch(const char* script, double seconds) {
    eng::Engine::Reset();
    eng::Log::ClearCapture();
    patrol::Autoplay play;
    std::string err;
    ASSERT_TRUE(play.Load(std::string(PATROL_CONTENT_DIR) + "/autoplay/" + script, err)) << err;
    eng::SceneManager::LoadSceneNow("Bootstrap");
    while (eng::Time::realtimeSinceStartup() < seconds && !play.failed()) {
      play.Tick(eng::Time::realtimeSinceStartup());
      Frame(1.0f / 30.0f);
      if (std::string why; content::TakeAutoplayFailure(why)) play.Fail(why);
    }
    ASSERT_FALSE(play.failed()) << play.failure();
    ASSERT_TRUE(play.finished());
  }
  static std::vector<std::string> Loads() {
    std::vector<std::string> out;
    for (const auto& l : eng::Log::Captured())
      if (l.text.rfind("[Loading] loading ", 0) == 0) out.push_back(l.text.substr(18));
    return out;
  }
  std::string path;
};

TEST_F(FrontEndRoute, FirstLaunchTriesCar1IntoGameplayAndTheSecondClaimsDay0) {
  Launch("front_end_route.json", 50.0);
  EXPECT_EQ(Loads(), (std::vector<std::string>{"CarSelection", "CharacterSelection", "ModeSelection", "Gameplay"}));
  EXPECT_EQ(eng::SceneManager::GetActiveScene().name, "Gameplay");
  EXPECT_EQ(eng::Log::Count("[CarSelection] test drive of car 1 granted"), 1);
  EXPECT_EQ(eng::Log::Count("[Gameplay] garage car 1 spawned at (4.0, 0.6, 6.0)"), 1);
  EXPECT_EQ(eng::Log::Count("[MainMenu] first launch: privacy panel shown, daily reward held back"), 1);
  EXPECT_EQ(eng::SettingsStore::GetString("InputDataName"), "Sam");
  EXPECT_EQ(eng::SettingsStore::GetInt("testdrive1", 0), 0);  // the trial ended with the gameplay start
  EXPECT_EQ(eng::SettingsStore::GetInt("coins", 0), 0);

  Launch("front_end_daily.json", 27.0);
  EXPECT_EQ(eng::Log::Count("[MainMenu] first launch: privacy panel shown, daily reward held back"), 0);
  EXPECT_EQ(eng::Log::Count("[DailyReward] day 0 claimed: 100 cash (cash 100)"), 1);
  EXPECT_EQ(eng::SettingsStore::GetInt("coins", 0), 100);
}

}  // namespace
