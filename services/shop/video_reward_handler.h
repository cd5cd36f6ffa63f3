#pragma once
// A reward button that earns its item after a number of paid rewarded videos, the progress
// kept across launches under rewardKey + "_progress" and rewardKey + "_claimed".
//
// A cash item can be earned again: once its target is reached the progress starts over. A
// remove-ads item is claimed until the 30-minute removal runs out, and reset at the next
// start after that. Any other item stays claimed for good.
//
// A stored progress past the target (an item whose target was lowered) starts over from 0:
// the counter and the stored key both, so the next video counts from 0 too.
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/ui_event.h"

namespace eng::ui {
class Button;
class Text;
}  // namespace eng::ui

class VideoRewardHandler : public eng::Component {
  ENG_COMPONENT(VideoRewardHandler)

  // The last handler created, or nullptr.
  static VideoRewardHandler* Instance() { return instance_->get(); }

  std::string rewardKey = "UnlockItem";
  bool isRemoveAdsKey = false;
  bool isCashRewardKey = false;
  int requiredAds = 2;
  eng::Ref<eng::GameObject> Buyed;  // shown once claimed; optional
  eng::Ref<eng::ui::Button> rewardButton;
  eng::Ref<eng::ui::Text> progressText;
  eng::ui::UiAction onRewardComplete;  // what the item grants (scene data)
  int adsWatched = 0;
  bool rewardClaimed = false;

  std::string progressKey() const { return rewardKey + "_progress"; }
  std::string claimedKey() const { return rewardKey + "_claimed"; }

  void Awake() override;
  void Start() override;

  // The button's action: a rewarded video that pays through OnAdCompleted.
  void ShowRewardedAd();
  // One paid video.
  void OnAdCompleted();

 private:
  void LoadProgress();
  void UpdateUI();
  void CheckRemoveAdsExpiry();

  static eng::Static<eng::Ref<VideoRewardHandler>> instance_;
};

inline eng::Static<eng::Ref<VideoRewardHandler>> VideoRewardHandler::instance_;
