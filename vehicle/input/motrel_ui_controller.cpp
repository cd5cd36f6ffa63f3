/*
 * Turns presses into a value that ramps between 0 and 1, with Update moving it. Pointer events and
 * the trigger routine just set flags. For NOS, a press sets NosCheck, and Update then decides each
 * frame whether to offer an ad, end the press, or hold isPressing and spend a charge if one is
 * due. The countDecreased flag links these frames and limits one press to one charge.
 */
#include "vehicle/input/motrel_ui_controller.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/ui/widgets.h"
#include "sdk/analytics/design_analytics.h"
#include "services/ads/ads_manager.h"
#include "services/check_internet_connection.h"
#include "vehicle/core/parts/motrel_ui_manager.h"

void Motrel_UIController::Awake() {
  Motrel_UIComponent::Awake();
  button = GetComponent<eng::ui::Button>();
  // Taken before play changes the count, because NosRewardDone restores this value.
  defaultNosCount = count;
}

void Motrel_UIController::OnEnable() {
  Motrel_UIComponent::OnEnable();
  isPressing = false;
  input = 0;
  if (isNos) ShowCount(std::to_string(count));
}

void Motrel_UIController::OnDisable() {
  Motrel_UIComponent::OnDisable();
  isPressing = false;
  input = 0;
}

void Motrel_UIController::OnPointerDown(eng::ui::PointerEventData&) {
  if (!isNos) {
    isPressing = true;
    return;
  }
  if (!NosCheck)
    NosCheck = true;
  else
    isPressing = true;
}

void Motrel_UIController::OnPointerUp(eng::ui::PointerEventData&) {
  // NOS keeps going until the bar runs dry.
  if (!isNos) isPressing = false;
}

void Motrel_UIController::ShowCount(const std::string& text) {
  if (Counter) Counter->SetText(text);
}

float Motrel_UIController::NosFill() const {
  // Without a bar there is no reserve to spend.
  if (!nosFiller || !nosFiller->NOS) return 0;
  return nosFiller->NOS->fillAmount();
}

void Motrel_UIController::Update() {
  if (NosCheck) {
    // Charges are tested before the bar, so the ad is offered even when the bar is empty.
    if (count < 0) {
      isPressing = false;
      NosCheck = false;
      DeactivateNOS();
      ShowAd();
    } else if (NosFill() <= MIN_NOS_FILL_AMOUNT) {
      isPressing = false;
      NosCheck = false;
      // Rearms the charge, so the next press served from a filled bar costs one again.
      countDecreased = true;
      DeactivateNOS();
    } else {
      if (countDecreased) {
        countDecreased = false;
        --count;
        ShowCount(count <= 0 ? std::string("AD") : std::to_string(count));
      }
      isPressing = true;
    }
  }

  if (!button || button->interactable) {
    const float dt = eng::Time::deltaTime();
    // With a sensitivity of 5 and a frame of 0.02 s, input rises by 0.1 per frame and is full
    // after 0.2 s.
    input = std::clamp(isPressing ? input + dt * sensitivity : input - dt * gravity, 0.0f, 1.0f);
  } else {
    input = 0;
    isPressing = false;
  }
}

void Motrel_UIController::AddNosAtMissionStart() {
  // Grants stop at three: a count of 2 becomes 3, a count of 3 stays.
  if (!isNos || count > 2) return;
  ++count;
  ShowCount(std::to_string(count));
}

void Motrel_UIController::ActivateNOSFromTrigger() {
  // The old run must be stopped, or it would release the button early: a second trigger 2 s into a
  // 2.5 s boost holds until 4.5 s.
  if (triggerNosRoutine->running()) StopRoutine(*triggerNosRoutine);
  *triggerNosRoutine = StartRoutine(TriggerNos());
}

eng::Routine Motrel_UIController::TriggerNos() {
  eng::Log::Info("<color=cyan>[NOS] Trigger NOS STARTED</color>");
  isPressing = true;
  triggerNosActive = true;
  co_await eng::Wait(triggerNosDuration);
  isPressing = false;
  triggerNosActive = false;
  eng::Log::Info("<color=cyan>[NOS] Trigger NOS ENDED</color>");
}

void Motrel_UIController::DeactivateNOS() {
  if (nosFiller && nosFiller->NOS) nosFiller->NOS->SetFillAmount(0);
}

void Motrel_UIController::ShowAd() {
  AdsManager* ads = AdsManager::Instance();
  CheckInternetConnection* net = CheckInternetConnection::Instance();
  if (!ads || !net || !net->IsInternetAvailable()) return;
  // The button may be gone by the time the reward arrives.
  eng::Ref<Motrel_UIController> self(this);
  ads->ShowRewardedWithMediation([self] {
    if (self) self->NosRewardDone();
  });
}

void Motrel_UIController::NosRewardDone() {
  count = defaultNosCount;
  ShowCount(std::to_string(count));
  isPressing = false;
  countDecreased = true;
  DeactivateNOS();
  sdk::analytics::DesignAnalytics::NewDesignEvent("RewardVideo_NOS");
}
