#pragma once
// Ads tied to the panels they sit on. ShowBBannerWithDelay swaps the top banner for the medium
// rectangle half a second (real time) after its panel opens and back when it closes;
// ShowBigBanner shows the rectangle as soon as its panel opens; PanelsButtonActivator asks
// for an interstitial when its panel has been open adDelay seconds and only then, after
// btnsActivateDelay more, shows the panel's buttons. All delays run on real time, so they
// work on panels that stop the game.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

class ShowBBannerWithDelay : public eng::Component {
  ENG_COMPONENT(ShowBBannerWithDelay)

  static constexpr float kDelay = 0.5f;

  void OnEnable() override;
  void OnDisable() override;
  // Bound to the panel's buttons: back to the top banner.
  void HideBigBanner();

 private:
  eng::Routine ShowAfterDelay();
  eng::Transient<eng::RoutineHandle> showRoutine_;
};

class ShowBigBanner : public eng::Component {
  ENG_COMPONENT(ShowBigBanner)

  void OnEnable() override;
  void HideBigBanner();
};

class PanelsButtonActivator : public eng::Component {
  ENG_COMPONENT(PanelsButtonActivator)

  // --- scene data ---
  std::vector<eng::Ref<eng::GameObject>> btnsToActivate;
  float adDelay = 1.0f;
  float btnsActivateDelay = 3.0f;

  // --- state ---
  float timer = 0;
  bool waitingForAd = false;
  bool adShown = false;
  bool buttonsActivated = false;

  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  void SetButtonsActive(bool active);
};
