/*
 * Runs the splash from the reset in Start, through a bar driven by elapsed time, to one scene
 * load. The fill is recomputed from the timer in each update, and the ad step sits in the same
 * branch without holding the bar up.
 */
#include "frontend/startup/splash_scene.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/ui/format.h"
#include "engine/ui/widgets.h"
#include "frontend/startup/loading_scene.h"
#include "services/ads/ads_calling.h"
#include "services/ads/ads_manager.h"

void SplashScene::Start() {
  if (!dataFetching) {
    if (AdsCalling* calling = AdsCalling::instance()) {
      calling->ShowTopBannerWithMeditation();
      calling->ShowMediumBanner();
    }
  }
  timer = 0;
  oneTime = false;
  once = false;
  SetFill(0);
}

void SplashScene::SetFill(float f) {
  fill_ = std::clamp(f, 0.0f, 1.0f);
  if (fillBar) fillBar->SetFillAmount(fill_);
  if (fillBarText) fillBarText->text = eng::ui::FormatWhole(fill_ * 100.0f) + "%";
}

void SplashScene::Update() {
  if (fill_ < 1.0f) {
    timer += eng::Time::deltaTime();
    // With the default 15 s, 7.5 s on the timer gives 0.5. A duration of zero or less fills the
    // bar in the first update instead of dividing by it; the ad step below still runs in that
    // frame.
    SetFill(loadingDuration > 0 ? timer / loadingDuration : 1.0f);
    if (fill_ > kAppOpenAt && !oneTime) {
      oneTime = true;
      if (dataFetching) {
        eng::Log::Info("[Splash] no app-open ad on this splash");
      } else if (AdsManager* ads = AdsManager::Instance()) {
        eng::Log::Info("[Splash] asking for the start-up app-open ad");
        ads->ShowAdMobAppOpenAtStart();
      } else {
        eng::Log::Info("[Splash] no ad manager: no app-open ad");
      }
    }
  } else if (!once) {
    once = true;
    // The same guard as the transit scene: a bad name must not leave the splash full for good.
    LoadingScene::LoadOrFallBack("Splash", NextScene);
  }
}
