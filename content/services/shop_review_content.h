#pragma once
// Scene data of the shop, the analytics objects and the rate-us prompt.
//  - Bootstrap: the shop (kept for the whole process), the analytics event object and the
//    attribution service's start-up with the game's app key.
//  - Splash: the attribution check (the attribution has arrived by then: the bootstrap runs
//    4 s, the service answers within about 1 s).
//  - Gameplay: the rate-us prompt with its manager and the in-app review manager.
class InAppManager;
class FireBase_Event;
class SolarEngineInit;
class SolarEngineAttribution;
class rateUsManager;
class ReviewHandling;
class InAppReviewManager;

namespace content {

// The attribution service's app key of this game. It names the app to the service (every
// installed copy carries it), so it is scene data rather than a secret; the service never
// writes it out.
inline constexpr const char* kSolarEngineAppKey = "a3f1c9e07b2d4e68";

// The shop canvas ("ShopCanvas", hidden) with the four offer panels, each with a "BuyButton"
// granting the offer and a "CloseButton", and the "CongratsPanel"; on "InAppManager".
InAppManager& BuildShop();

struct AnalyticsObjects {
  FireBase_Event* events = nullptr;
  SolarEngineInit* solarEngine = nullptr;
};
AnalyticsObjects BuildAnalytics();

SolarEngineAttribution& BuildAttributionCheck();

struct RateUsObjects {
  rateUsManager* manager = nullptr;
  ReviewHandling* prompt = nullptr;
  InAppReviewManager* review = nullptr;
};
// "RateUsManager" holding the hidden prompt "RateUsPrompt": a "ReviewPanel" with five stars
// ("Star1".."Star5", unlit), five star buttons ("StarButton1".."StarButton5": FillStars with
// the star's index, then the event "RateUs_Star" + number), a "LaterButton" (LetterClick,
// then hides the panel) and a pointer hint "Hand".
RateUsObjects BuildRateUsPrompt();

}  // namespace content
