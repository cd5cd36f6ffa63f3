#pragma once
// The main menu scene as the game builds it, over a store file (so a relaunch, an engine
// reset, keeps the data), an injected clock on local offset 0 and captured log lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "content/frontend/front_end_scenes.h"
#include "content/registry.h"
#include "engine/core/log.h"
#include "engine/core/settings_store.h"
#include "engine/core/time.h"
#include "engine/device/application.h"
#include "services/check_internet_connection.h"
#include "tests/services/ads/ads_fixture.h"
#include "tests/support/temp_path.h"

namespace menutest {

class MenuSceneTest : public adstest::AdsTest {
 protected:
  void SetUp() override {
    AdsTest::SetUp();
    content::RegisterAll();
    const std::string path = patrol::test::TempPath(
        std::string("menu_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db");
    std::remove(path.c_str());
    eng::SettingsStore::Open(path);
    Capture();
  }
  void TearDown() override {
    eng::Log::SetSink(nullptr);
    AdsTest::TearDown();
    eng::SettingsStore::Open("");
  }
  // The next launch on the same stored data.
  void Relaunch() {
    eng::Engine::Reset();
    Capture();
  }
  // The bootstrap's services (optionally), then the menu scene, through its first frame.
  content::MainMenuScene& Open(bool services = true, bool online = true) {
    if (services) {
      BuildAndWarmUp();
      eng::GameObject::Create("CheckInternetConnection").AddComponent<CheckInternetConnection>();
    }
    eng::Application::SetInternetReachability(online ? eng::NetworkReachability::ReachableViaLocalAreaNetwork
                                                     : eng::NetworkReachability::NotReachable);
    scene = content::BuildMainMenuScene();
    Frame(0.02f);
    return scene;
  }
  static bool On(const eng::Ref<eng::GameObject>& go) { return go && go->activeSelf(); }
  static int Int(const std::string& k) { return eng::SettingsStore::GetInt(k, 0); }
  int Count(const std::string& text) const {
    int n = 0;
    for (const auto& l : lines) n += l == text;
    return n;
  }

  content::MainMenuScene scene;
  std::vector<std::string> lines;

 private:
  void Capture() {
    eng::Clock::SetSource([this] { return utcNow; });
    eng::Clock::SetLocalOffsetMinutes(0);
    lines.clear();
    eng::Log::SetSink([this](const eng::LogLine& l) { lines.push_back(l.text); });
  }
};

}  // namespace menutest
