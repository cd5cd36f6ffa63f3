/*
 * Builds two separate root objects: one carries the ad manager with the loading panel beneath it,
 * the other carries the placement facade. The order is fixed by the pointers passed along: the
 * panel's widgets come first because the manager's setup stores their addresses, and the facade
 * comes last because it is given the finished manager. The caller gets plain pointers to both
 * components, which stay attached to their game objects.
 */
#include "content/ads_content.h"

#include "engine/core/component.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "services/ads/ads_calling.h"
#include "services/ads/ads_manager.h"
#include "services/remote_config/firebase_data.h"

namespace content {

AdsServices BuildAdsServices(FirebaseData* firebaseData) {
  AdsServices s;

  auto& root = eng::GameObject::Create("AdsManager");

  // The "Loading AD" panel: above every other canvas, hidden until an ad is deferred.
  auto& canvas = eng::ui::CreateCanvas("AdsCanvas", eng::ui::RenderMode::ScreenSpaceOverlay, 100);
  canvas.transform().SetParent(&root.transform());
  auto& panel = eng::ui::CreateRect("LoadingAdPanel", canvas.transform(), {0, 0}, {1920, 1080});
  // At 0.85 alpha the black backdrop lets 15% of the scene behind it show through.
  panel.AddComponentWith<eng::ui::Image>([](eng::ui::Image& img) {
    img.color = eng::Color(0, 0, 0, 0.85f);
    img.spriteName = "PanelBackground";
  });
  auto& statusObj = eng::ui::CreateRect("AdStatusText", panel.transform(), {0, 60}, {600, 80});
  auto& status = statusObj.AddComponentWith<eng::ui::Text>([](eng::ui::Text& t) {
    t.text = "Loading AD";
    t.fontSize = 48;
    t.alignment = eng::ui::TextAnchor::MiddleCenter;
  });
  auto& fillObj = eng::ui::CreateRect("LoadingFill", panel.transform(), {0, -60}, {120, 120});
  auto& fill = fillObj.AddComponentWith<eng::ui::Image>([](eng::ui::Image& img) {
    img.spriteName = "LoadingCircle";
    img.type = eng::ui::ImageType::Filled;
    img.fillMethod = eng::ui::FillMethod::Radial360;
    // A radial fill of 0 draws none of the circle, so it starts empty.
    img.SetFillAmount(0);
  });
  // Switched off once its children are in place; hiding the panel hides the text and circle with
  // it, while the canvas itself stays active.
  panel.SetActive(false);

  s.adsManager = &root.AddComponentWith<AdsManager>([&](AdsManager& m) {
    m.firebaseData = firebaseData;
    m.TestAd = false;
    m.ShowBannerDataSolar = true;
    m.FetchFallBackInterstitialAdData = true;
    m.UsePreLoadRewarded = true;

    // The two banners take opposite top corners and the medium rectangle a bottom one, so the
    // three keep apart.
    m.UseADMobBanner1 = true;
    m.admobBannerAdUnitId1 = "ca-app-pub-6817205469931542/4419025517";
    m.banner1Type = AdsManager::BannerType::Simple;
    m.banner1Position = sdk::ads::AdPosition::TopLeft;
    m.UseADMobBanner2 = true;
    m.admobBannerAdUnitId2 = "ca-app-pub-6817205469931542/8166698836";
    m.banner2Type = AdsManager::BannerType::Simple;
    m.banner2Position = sdk::ads::AdPosition::TopRight;
    m.admobMediumRectAdUnitId = "ca-app-pub-6817205469931542/2853617164";
    m.mediumRectPosition = sdk::ads::AdPosition::BottomLeft;
    m.admobInterstitialAdUnitId = "ca-app-pub-6817205469931542/6601290483";
    m.admobRewardedAdUnitId = "ca-app-pub-6817205469931542/5288208810";
    m.admobAppOpenAdUnitId = "ca-app-pub-6817205469931542/9035882139";

    // The second network has its own position enum, so its values can't be swapped with the ones
    // above.
    m.bannerPosition = sdk::ads::MediationBannerPosition::TopCenter;
    m.MediumRectanglePosition = sdk::ads::MediationBannerPosition::BottomCenter;
    m.Android_Max_ID.bannerAdUnitId = "8d2c41f07a3b9e15";
    m.Android_Max_ID.mrecAdUnitId = "5b90e3a6c17d2f48";
    m.Android_Max_ID.InterstitialadUnitId = "e47a12c9b3f06d85";
    m.Android_Max_ID.RewardadUnitId = "1c6f8d3e95a0b274";
    m.Android_Max_ID.AppOpenAdUnitId = "a3e5097bd28c41f6";

    m.LoadingAdPanel = &panel;
    m.AdStatusText = &status;
    m.LoadingFill = &fill;
  });

  auto& calling = eng::GameObject::Create("AdsCalling");
  // Needs the manager built above: until that call returns, s.adsManager is still null.
  s.adsCalling = &calling.AddComponentWith<AdsCalling>([&](AdsCalling& c) { c.adsManager = s.adsManager; });
  return s;
}

}  // namespace content
