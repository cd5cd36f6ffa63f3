/*
 * Counts completed rewarded videos toward an item and claims the item when the target is reached.
 * Start loads the stored count, resets a lapsed ad removal and then connects the button; a press
 * asks for a video, and OnAdCompleted counts it once the video pays. Count and claim are held in
 * fields and in the settings store, and code that changes one side writes the other too. UpdateUI
 * reads only the fields, so it has to follow a change.
 */
#include "services/shop/video_reward_handler.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "engine/core/settings_store.h"
#include "engine/ui/widgets.h"
#include "services/ads/ads_manager.h"
#include "services/check_internet_connection.h"

ENG_OP(VideoRewardHandler, ShowRewardedAd);

void VideoRewardHandler::Awake() { *instance_ = this; }

void VideoRewardHandler::Start() {
  LoadProgress();
  UpdateUI();
  if (isRemoveAdsKey) CheckRemoveAdsExpiry();
  // Tested after the expiry check, so an item that was just reset gets its listener in this same
  // start.
  if (!rewardClaimed && rewardButton) {
    eng::Ref<VideoRewardHandler> self = this;
    rewardButton->onClick.AddListener([self] {
      if (VideoRewardHandler* h = self.get()) h->ShowRewardedAd();
    });
  }
}

void VideoRewardHandler::LoadProgress() {
  adsWatched = eng::SettingsStore::GetInt(progressKey(), 0);
  rewardClaimed = eng::SettingsStore::GetInt(claimedKey(), 0) == 1;
  if (isCashRewardKey) {
    if (adsWatched >= requiredAds) {
      eng::SettingsStore::SetInt(progressKey(), 0);
      eng::SettingsStore::SetInt(claimedKey(), 0);
      adsWatched = 0;
      rewardClaimed = false;
      UpdateUI();
    }
  } else if (adsWatched > requiredAds) {
    // Only the count restarts; the claimed key is untouched. With a target of 3, a stored 5
    // becomes 0 while a stored 3 is kept.
    eng::SettingsStore::SetInt(progressKey(), 0);
    adsWatched = 0;
  }
}

void VideoRewardHandler::UpdateUI() {
  if (progressText) progressText->SetText(fmt::format(" {}/{} ", adsWatched, requiredAds));
  if (rewardButton) rewardButton->interactable = !rewardClaimed;
  if (Buyed) Buyed->SetActive(rewardClaimed);
}

void VideoRewardHandler::CheckRemoveAdsExpiry() {
  if (AdsManager::AreAdsRemoved() || !rewardClaimed) return;
  eng::Log::Info("<color=yellow>[RewardHandler]</color> Remove Ads expired → resetting reward.");
  eng::SettingsStore::DeleteKey(progressKey());
  eng::SettingsStore::DeleteKey(claimedKey());
  adsWatched = 0;
  rewardClaimed = false;
  UpdateUI();
}

void VideoRewardHandler::ShowRewardedAd() {
  AdsManager* ads = AdsManager::Instance();
  CheckInternetConnection* check = CheckInternetConnection::Instance();
  if (ads && check && check->IsInternetAvailable()) {
    eng::Ref<VideoRewardHandler> self = this;
    ads->ShowRewardedWithMediation([self] {
      if (VideoRewardHandler* h = self.get()) h->OnAdCompleted();
    });
  }
  eng::Log::Info("Reward Button Clicked");
}

void VideoRewardHandler::OnAdCompleted() {
  ++adsWatched;
  eng::SettingsStore::SetInt(progressKey(), adsWatched);
  eng::SettingsStore::Save();
  if (adsWatched >= requiredAds) {
    rewardClaimed = true;
    eng::SettingsStore::SetInt(claimedKey(), 1);
    eng::SettingsStore::Save();
    eng::Log::Info("Reward Unlocked: " + rewardKey);
    onRewardComplete.Invoke();
    if (rewardButton) rewardButton->interactable = false;
    if (Buyed) Buyed->SetActive(true);
  }
  UpdateUI();
  // LoadProgress reads back the count just stored: with a target of 2, the second video stores 2,
  // which is reset to 0 here and makes the button usable again.
  if (isCashRewardKey) LoadProgress();
}
