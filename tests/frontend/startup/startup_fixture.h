#pragma once
// The game's scenes with the ad objects of the first scene, and stand-ins for the screens
// that hops lead to.
#include <string>

#include "content/registry.h"
#include "engine/core/scene.h"
#include "engine/core/settings_store.h"
#include "engine/ui/widgets.h"
#include "frontend/startup/loading_scene.h"
#include "frontend/startup/splash_scene.h"
#include "tests/services/ads/ads_fixture.h"

namespace startuptest {

using adstest::AdKind;

class StartupTest : public adstest::AdsTest {
 protected:
  void SetUp() override {
    AdsTest::SetUp();
    content::RegisterAll();
    for (const char* s : {"CarSelection", "CharacterSelection", "ModeSelection", "Gameplay", "Holder"})
      if (!eng::SceneManager::Exists(s)) eng::SceneManager::Register(s, -1, [] {});
  }

  static std::string Active() { return eng::SceneManager::GetActiveScene().name; }
  static int Int(const char* key) { return eng::SettingsStore::GetInt(key, 0); }

  template <class T>
  static T& The() {
    T* t = eng::FindObjectOfType<T>(true);
    EXPECT_NE(t, nullptr);
    return *t;
  }
  static std::string BarText(const eng::Ref<eng::ui::Text>& t) { return t ? t->text : std::string("<none>"); }
};

}  // namespace startuptest
