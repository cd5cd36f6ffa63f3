/*
 * Turns the opening and closing of panels and their button presses into ad requests. The two
 * banner components go through AdsCalling and do nothing while it has no instance. The button
 * activator adds up frame time in Update instead of using a routine, and its OnEnable resets the
 * flags, so the sequence runs afresh at each opening.
 */
#include "services/ads/panel_ads.h"

#include "engine/core/ops.h"
#include "engine/core/time.h"
#include "gameplay/controller/game_manager.h"
#include "services/ads/ads_calling.h"

ENG_OP(ShowBBannerWithDelay, HideBigBanner);
ENG_OP(ShowBigBanner, HideBigBanner);

namespace {
void TopBanner() {
  if (AdsCalling* calling = AdsCalling::instance()) calling->ShowTopBannerWithMeditation();
}
void MediumBanner() {
  if (AdsCalling* calling = AdsCalling::instance()) calling->ShowMediumBanner();
}
}  // namespace

// --- ShowBBannerWithDelay ---

void ShowBBannerWithDelay::OnEnable() { *showRoutine_ = StartRoutine(ShowAfterDelay()); }

void ShowBBannerWithDelay::OnDisable() {
  // Without the stop, a panel closed within kDelay could still bring up the medium banner after
  // the top one returned.
  if (showRoutine_->running()) StopRoutine(*showRoutine_);
  *showRoutine_ = {};
  TopBanner();
}

void ShowBBannerWithDelay::HideBigBanner() { TopBanner(); }

eng::Routine ShowBBannerWithDelay::ShowAfterDelay() {
  co_await eng::WaitRealtime(kDelay);
  MediumBanner();
}

// --- ShowBigBanner ---

void ShowBigBanner::OnEnable() { MediumBanner(); }

void ShowBigBanner::HideBigBanner() { TopBanner(); }

// --- PanelsButtonActivator ---

void PanelsButtonActivator::Awake() { SetButtonsActive(false); }

void PanelsButtonActivator::OnEnable() {
  SetButtonsActive(false);
  timer = 0;
  adShown = false;
  buttonsActivated = false;
  waitingForAd = true;
}

void PanelsButtonActivator::Update() {
  if (!waitingForAd) return;
  timer += eng::Time::unscaledDeltaTime();
  if (!adShown && timer >= adDelay) {
    // Set even when there is no GameManager, so the request is made at most once per opening.
    adShown = true;
    if (GameManager* gm = GameManager::instance()) gm->ShowInt();
  }
  // Time alone brings the buttons, whatever became of the ad. With the defaults the ad is
  // requested at 1 s and the buttons appear at 4 s.
  if (timer >= adDelay + btnsActivateDelay) {
    waitingForAd = false;
    buttonsActivated = true;
    SetButtonsActive(true);
  }
}

void PanelsButtonActivator::SetButtonsActive(bool active) {
  for (auto& b : btnsToActivate)
    if (b) b->SetActive(active);
}
