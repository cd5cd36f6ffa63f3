/*
 * Builds the interface objects for the shop and the rating prompt, and the scene objects that
 * carry the analytics components. Buttons are tied to their handlers by a target component and a
 * method name, so the component has to exist before its buttons are made. Both canvases are handed
 * over switched off, while their managers sit on the active parent object and can keep running.
 */
#include "content/services/shop_review_content.h"

#include <string>

#include "engine/core/component.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "services/analytics/firebase_event.h"
#include "services/analytics/rate_us.h"
#include "services/analytics/solar_engine.h"
#include "services/shop/in_app_manager.h"

namespace content {
namespace {

eng::GameObject& Rect(const char* name, eng::GameObject& parent, eng::Vec2 at, eng::Vec2 size, bool active = true) {
  eng::GameObject& go = eng::ui::CreateRect(name, parent.transform(), at, size);
  go.SetActive(active);
  return go;
}

// The label is 400 by 80 and centred whatever the parent's size, so a long text has to fit that
// box.
void Caption(eng::GameObject& parent, const std::string& text) {
  auto& go = eng::ui::CreateRect("Label", parent.transform(), {0, 0}, {400, 80});
  auto& t = go.AddComponent<eng::ui::Text>();
  t.text = text;
  t.alignment = eng::ui::TextAnchor::MiddleCenter;
}

eng::ui::Button& Button(eng::GameObject& parent, const char* name, const std::string& label, eng::Vec2 at) {
  eng::GameObject& go = Rect(name, parent, at, {360, 110});
  go.AddComponent<eng::ui::Image>();
  Caption(go, label);
  return go.AddComponent<eng::ui::Button>();
}

// grant is the name of an InAppManager method, held as text. The compiler does not check it, so
// renaming the method means changing the string as well.
eng::GameObject& Offer(eng::GameObject& canvas, InAppManager& shop, const char* name, const char* title,
                       const char* grant) {
  eng::GameObject& panel = Rect(name, canvas, {0, 0}, {900, 1200}, false);
  panel.AddComponent<eng::ui::Image>();
  Caption(panel, title);
  Button(panel, "BuyButton", "Get it", {0, -300}).onClick.AddPersistentCall({&shop, grant});
  Button(panel, "CloseButton", "X", {380, 520}).onClick.AddPersistentCall({&shop, "ClosePanel"});
  return panel;
}

}  // namespace

InAppManager& BuildShop() {
  eng::GameObject& root = eng::GameObject::Create("InAppManager");
  eng::GameObject& canvas = eng::ui::CreateCanvas("ShopCanvas", eng::ui::RenderMode::ScreenSpaceOverlay, 180);
  canvas.transform().SetParent(&root.transform());
  // Added before the offers, because their buttons store its address as the call target.
  auto& shop = root.AddComponent<InAppManager>();
  shop.Canvas = &canvas;
  shop.UnlockEverythingPanel = &Offer(canvas, shop, "UnlockEverythingPanel", "Everything: all cars, all characters, "
                                      "15000 cash and no ads", "GetEverything");
  shop.RemoveAdsPanel = &Offer(canvas, shop, "RemoveAdsPanel", "No ads for 30 minutes", "GetRemoveAds");
  shop.UnlockAllCarsPanel = &Offer(canvas, shop, "UnlockAllCarsPanel", "All cars", "GetAllCars");
  shop.UnlockAllCharactersPanel =
      &Offer(canvas, shop, "UnlockAllCharactersPanel", "All characters", "GetAllCharacters");
  eng::GameObject& congrats = Rect("CongratsPanel", canvas, {0, 0}, {700, 400}, false);
  Caption(congrats, "Congratulations!");
  shop.CongratsPanel = &congrats;
  // The panels are off individually too, so showing an offer takes both the canvas and its panel
  // being active.
  canvas.SetActive(false);
  return shop;
}

AnalyticsObjects BuildAnalytics() {
  AnalyticsObjects a;
  a.events = &eng::GameObject::Create("FireBase_Event").AddComponent<FireBase_Event>();
  a.solarEngine = &eng::GameObject::Create("SolarEngineInit").AddComponentWith<SolarEngineInit>(
      [](SolarEngineInit& s) { s.AppKey = kSolarEngineAppKey; });
  return a;
}

SolarEngineAttribution& BuildAttributionCheck() {
  return eng::GameObject::Create("SolarEngineAttribution").AddComponent<SolarEngineAttribution>();
}

RateUsObjects BuildRateUsPrompt() {
  RateUsObjects r;
  eng::GameObject& root = eng::GameObject::Create("RateUsManager");
  eng::GameObject& prompt = eng::ui::CreateCanvas("RateUsPrompt", eng::ui::RenderMode::ScreenSpaceOverlay, 170);
  prompt.transform().SetParent(&root.transform());
  eng::GameObject& panel = Rect("ReviewPanel", prompt, {0, 0}, {900, 700});
  panel.AddComponent<eng::ui::Image>();
  Caption(panel, "Enjoying the patrol? Rate us!");
  eng::GameObject& hand = Rect("Hand", panel, {300, -200}, {120, 120});
  hand.AddComponent<eng::ui::Image>();

  // Created before the loop, which fills its AllStars and makes it the target of the star buttons.
  r.prompt = &prompt.AddComponentWith<ReviewHandling>([&](ReviewHandling& h) {
    h.Hand = &hand;
    h.ReviewPannel = &panel;
  });
  for (int i = 0; i < 5; ++i) {
    // Steps of 160 from -320 give -320, -160, 0, 160 and 320, a row centred on the panel.
    const float x = -320.0f + 160.0f * static_cast<float>(i);
    const std::string n = std::to_string(i + 1);
    // The star starts hidden at the same place as its button.
    eng::GameObject& star = Rect(("Star" + n).c_str(), panel, {x, 80}, {140, 140}, false);
    star.AddComponent<eng::ui::Image>();
    r.prompt->AllStars.push_back(&star);
    auto& b = Button(panel, ("StarButton" + n).c_str(), n, {x, 80});
    // Index and label differ by one: for i = 2 the object is Star3 at AllStars[2], FillStars gets
    // 2.0 and starClick gets "RateUs_Star3". A std::any is read back by its exact type, so the
    // float and std::string here must match what the methods expect.
    b.onClick.AddPersistentCall({r.prompt, "FillStars", std::any(static_cast<float>(i))});
    b.onClick.AddPersistentCall({r.prompt, "starClick", std::any(std::string("RateUs_Star") + n)});
  }
  auto& later = Button(panel, "LaterButton", "Later", {0, -250});
  // The name is matched as text, so it must stay spelled like the method it calls.
  later.onClick.AddPersistentCall({r.prompt, "LetterClick"});
  // The closure outlives this function, so it holds its own Ref and does nothing if that is empty.
  // It hides the panel and not the canvas, so switching the canvas on again does not by itself
  // bring the panel back.
  later.onClick.AddListener([p = eng::Ref<eng::GameObject>(&panel)] {
    if (p) p->SetActive(false);
  });
  prompt.SetActive(false);

  r.manager = &root.AddComponentWith<rateUsManager>([&](rateUsManager& m) { m.rateUsObject = &prompt; });
  r.review = &eng::GameObject::Create("InAppReviewManager").AddComponent<InAppReviewManager>();
  return r;
}

}  // namespace content
