#pragma once
// The placement facade the game asks for interstitials and banners: it picks the ad
// manager's interstitial path (the gameplay scene's cooldown, organic users) and the app-open
// cadence of the session variant. One per process; later copies destroy themselves.
#include "engine/core/component.h"
#include "engine/core/object.h"

class AdsManager;

class AdsCalling : public eng::Component {
  ENG_COMPONENT(AdsCalling)

  static constexpr const char* kGameplayScene = "Gameplay";
  // The app-open cadence used when the remote store or the session tracker is missing.
  static constexpr int kDefaultAppOpenInterval = 3;

  static AdsCalling* instance();

  eng::Ref<AdsManager> adsManager;

  void Awake() override;
  void OnDestroy() override;

  // An interstitial: behind the loading panel, or at once (with the cooldown only in the
  // gameplay scene). Nothing for organic users while the remote switch says so.
  void ShowMaxInterstitial(bool withLoading);
  // The direct network's interstitial, behind the loading panel or at once; organic users
  // get it too.
  void ShowAdmobInterstitial(bool withLoading);
  void ShowTopBannerWithMeditation();
  void ShowMediumBanner();

  // Every how many mediation interstitials an app-open ad follows (0: every one), for the
  // session variant.
  static int CheckRemoteCofig();
  // Whether the loading hop after the menu's play and the character screen's next shows the
  // mediation network's own interstitial, for the session variant; false without the remote
  // store or the session tracker.
  static bool ShowConsectiveAd();
};
