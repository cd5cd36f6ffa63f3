#pragma once
// A fresh engine with cash at 0, time scale 1, a HUD canvas and a controller whose scene links
// each test fills in through Controller().
#include <functional>

#include "engine/core/component.h"
#include "engine/core/settings_store.h"
#include "engine/core/time.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "gameplay/controller/game_manager.h"
#include "tests/support/engine_test.h"

namespace activities_test {

class ActivityFixture : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    eng::Time::SetTimeScale(1);
    eng::SettingsStore::SetInt(GameManager::kCoinsKey, 0);
    hud = &eng::ui::CreateCanvas("Hud").transform();
  }
  // The controller, its links set by links before it wakes, and one frame.
  GameManager& Controller(const std::function<void(GameManager&)>& links) {
    gm = &eng::GameObject::Create("GameManager").AddComponentWith<GameManager>(links);
    Frame();
    return *gm;
  }
  eng::GameObject& Hidden(const char* name) {
    eng::GameObject& p = eng::ui::CreateRect(name, *hud);
    p.SetActive(false);
    return p;
  }
  eng::ui::Text& Label(const char* name) { return eng::ui::CreateRect(name, *hud).AddComponent<eng::ui::Text>(); }
  static int Coins() { return eng::SettingsStore::GetInt(GameManager::kCoinsKey); }

  eng::Transform* hud = nullptr;
  GameManager* gm = nullptr;
};

}  // namespace activities_test
