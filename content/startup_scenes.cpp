/*
 * Builds the splash and loading screens from code and registers them, together with the main menu,
 * under their fixed build indices. Both screens start from one helper that creates a canvas with
 * an empty progress bar and returns pointers to its fill image and label, which the builders then
 * hand to the scene's own component. Registration passes builder callbacks, so a screen's objects
 * are made when its callback runs.
 */
#include "content/startup_scenes.h"

#include "content/frontend/front_end_scenes.h"
#include "content/services/shop_review_content.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "frontend/startup/loading_scene.h"
#include "frontend/startup/splash_scene.h"

namespace content {
namespace {

struct Bar {
  eng::GameObject* canvas = nullptr;
  eng::ui::Image* fill = nullptr;
  eng::ui::Text* text = nullptr;
};

// A full-screen canvas with a background, a horizontal bar and its percentage label.
Bar MakeBarScreen(const char* canvasName, const char* background) {
  Bar b;
  b.canvas = &eng::ui::CreateCanvas(canvasName, eng::ui::RenderMode::ScreenSpaceOverlay, 0);
  auto& bg = eng::ui::CreateRect("Background", b.canvas->transform(), {0, 0}, {1920, 1080});
  bg.AddComponentWith<eng::ui::Image>([&](eng::ui::Image& img) { img.spriteName = background; });

  auto& frame = eng::ui::CreateRect("BarFrame", b.canvas->transform(), {0, -380}, {1200, 48});
  frame.AddComponentWith<eng::ui::Image>([](eng::ui::Image& img) { img.color = eng::Color(0, 0, 0, 0.6f); });
  // The fill is 10 units smaller than the frame in both directions, which leaves an even border of
  // 5 units: (1200 - 1190) / 2 and (48 - 38) / 2.
  auto& fill = eng::ui::CreateRect("FillBar", frame.transform(), {0, 0}, {1190, 38});
  b.fill = &fill.AddComponentWith<eng::ui::Image>([](eng::ui::Image& img) {
    img.spriteName = "LoadingBarFill";
    img.type = eng::ui::ImageType::Filled;
    img.fillMethod = eng::ui::FillMethod::Horizontal;
    // Starts empty so that it agrees with the label's initial "0%".
    img.SetFillAmount(0);
  });
  auto& label = eng::ui::CreateRect("FillBarText", b.canvas->transform(), {0, -320}, {300, 60});
  b.text = &label.AddComponentWith<eng::ui::Text>([](eng::ui::Text& t) {
    t.text = "0%";
    t.fontSize = 36;
    t.alignment = eng::ui::TextAnchor::MiddleCenter;
  });
  return b;
}

}  // namespace

SplashScene& BuildSplashScene() {
  const Bar bar = MakeBarScreen("SplashCanvas", "SplashBackground");
  BuildAttributionCheck();
  return eng::GameObject::Create("SplashScene").AddComponentWith<SplashScene>([&](SplashScene& s) {
    s.fillBar = bar.fill;
    s.fillBarText = bar.text;
    s.loadingDuration = 15.0f;
    s.dataFetching = false;
    // Has to match the name under which RegisterStartupScenes registers the main menu.
    s.NextScene = "MainMenu";
  });
}

LoadingScene& BuildLoadingScene() {
  const Bar bar = MakeBarScreen("LoadingCanvas", "LoadingBackground");
  auto& adLabel = eng::ui::CreateRect("AdIsLoading", bar.canvas->transform(), {0, -250}, {600, 60});
  adLabel.AddComponentWith<eng::ui::Text>([](eng::ui::Text& t) {
    t.text = "Ad is loading...";
    t.fontSize = 32;
    t.alignment = eng::ui::TextAnchor::MiddleCenter;
  });
  // Hidden from the start; LoadingScene receives the whole object rather than its text, so it can
  // switch the label on as a unit.
  adLabel.SetActive(false);
  return eng::GameObject::Create("LoadingScene").AddComponentWith<LoadingScene>([&](LoadingScene& l) {
    l.fillBar = bar.fill;
    l.fillBarText = bar.text;
    l.adIsLoading = &adLabel;
  });
}

void RegisterStartupScenes() {
  eng::SceneManager::Register("Splash", kSplashBuildIndex, [] { BuildSplashScene(); });
  eng::SceneManager::Register(LoadingScene::kSceneName, kLoadingBuildIndex, [] { BuildLoadingScene(); });
  eng::SceneManager::Register("MainMenu", kMainMenuBuildIndex, [] { BuildMainMenuScene(); });
}

}  // namespace content
