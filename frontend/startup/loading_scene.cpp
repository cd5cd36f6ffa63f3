/*
 * Carries a scene change through the settings store: Hop writes the target and the ad flags, and
 * the component of the transit scene reads them back after the load. Update grows the bar, runs
 * AdStep once on the way, and when the bar is full hands the stored name to LoadOrFallBack once.
 * The ad objects are looked up at each use and may be absent; the bar then still runs to its end.
 */
#include "frontend/startup/loading_scene.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/settings_store.h"
#include "engine/core/time.h"
#include "engine/ui/format.h"
#include "engine/ui/widgets.h"
#include "services/ads/ads_calling.h"
#include "services/ads/ads_manager.h"

using eng::SettingsStore;

void LoadingScene::Hop(std::string_view target, bool askForAd, bool consecutiveAd) {
  if (askForAd) SettingsStore::SetInt(kAdShowMoreKey, kRequested);
  if (consecutiveAd) SettingsStore::SetInt(kConsecutiveAdKey, kRequested);
  SettingsStore::SetString(kTargetKey, target);
  eng::SceneManager::LoadScene(kSceneName);
}

void LoadingScene::Start() {
  SetFill(0);
  if (!fillBar || !fillBarText) eng::Log::Error("[Loading] fill bar or its text is not assigned");
  if (AdsCalling* calling = AdsCalling::instance()) calling->ShowMediumBanner();
  if (adIsLoading) adIsLoading->SetActive(SettingsStore::GetInt(kAdShowMoreKey, 0) == kRequested);
}

void LoadingScene::SetFill(float f) {
  // The clamp makes a full bar exactly 1, which is what ends the filling branch in Update.
  fill_ = std::clamp(f, 0.0f, 1.0f);
  if (fillBar) fillBar->SetFillAmount(fill_);
  if (fillBarText) fillBarText->text = eng::ui::FormatWhole(fill_ * 100.0f) + "%";
}

void LoadingScene::Update() {
  if (fill_ < 1.0f) {
    SetFill(fill_ + kFillPerSecond * eng::Time::deltaTime());
    // Same frame as the fill that reaches 75 %, so a request is always consumed before the
    // target is loaded, even when one frame fills the whole bar.
    if (fill_ >= kAdAt && !oneTime) AdStep();
  } else if (!once) {
    once = true;
    LoadOrFallBack("Loading", SettingsStore::GetString(kTargetKey, ""));
  }
}

void LoadingScene::AdStep() {
  oneTime = true;
  if (SettingsStore::GetInt(kAdShowMoreKey, 0) == kRequested) {
    // This flag is read and consumed only inside a request, so on its own it shows nothing and
    // stays stored.
    if (SettingsStore::GetInt(kConsecutiveAdKey, 0) == kRequested) {
      if (AdsManager* ads = AdsManager::Instance()) {
        ads->ShowOnlyMaxInterstitial();
      } else {
        eng::Log::Warning("[Loading] no ad manager: the requested interstitial is skipped");
      }
      SettingsStore::SetInt(kConsecutiveAdKey, kConsumed);
    } else if (AdsCalling* calling = AdsCalling::instance()) {
      calling->ShowMaxInterstitial(false);
    }
    // Consumed even when no ad object was there to take the request, so the next pass does not ask
    // again.
    SettingsStore::SetInt(kAdShowMoreKey, kConsumed);
  }
  if (AdsCalling* calling = AdsCalling::instance()) calling->ShowTopBannerWithMeditation();
  if (adIsLoading) adIsLoading->SetActive(false);
}

void LoadingScene::LoadOrFallBack(const char* who, const std::string& target) {
  // The transit scene is refused as a target because it would read the same stored name again and
  // reload itself without end.
  if (!target.empty() && target != kSceneName && eng::SceneManager::Exists(target)) {
    eng::Log::Infof("[{}] loading {}", who, target);
    eng::SceneManager::LoadScene(target);
    return;
  }
  if (!eng::SceneManager::Exists(kSafeScene)) {
    eng::Log::Errorf("[{}] no scene '{}' to load, and no {} to fall back to", who, target, kSafeScene);
    return;
  }
  eng::Log::Errorf("[{}] no scene '{}' to load; going to {}", who, target, kSafeScene);
  eng::SceneManager::LoadScene(kSafeScene);
}
