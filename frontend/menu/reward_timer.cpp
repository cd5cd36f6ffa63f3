/*
 * Runs the daily reward ladder: one day's cash can be claimed, then a 24-hour wait must pass or be
 * skipped by a video. Progress lives in the settings store as a claim time, a day index, one
 * claimed flag per day and kClickedKey, while oldDate is the working copy of the time. Check runs
 * at each fixed step and advances the index once the wait is over; ClaimReward pays that day and
 * restarts the wait. After the last day the index and flags are cleared and the ladder begins
 * again.
 */
#include "frontend/menu/reward_timer.h"

#include <chrono>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "engine/core/settings_store.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "frontend/menu/menu_manager.h"
#include "frontend/sound/sound_manager.h"
#include "gameplay/controller/game_manager.h"
#include "sdk/analytics/design_analytics.h"
#include "services/ads/ads_calling.h"
#include "services/ads/ads_manager.h"
#include "services/analytics/firebase_event.h"
#include "services/check_internet_connection.h"
#include "services/shop/in_app_manager.h"

using eng::SettingsStore;

ENG_OP(RewardTimer, ClaimReward);
ENG_OP(RewardTimer, DoubleReward);
ENG_OP(RewardTimer, NotWantDoubleReward);
ENG_OP(RewardTimer, UnlockNextRewardWithAd);
ENG_OP(RewardTimer, OpenEverythingPanel);
ENG_OP(RewardTimer, ShowAd);
ENG_OP(RewardTimer, back);
ENG_OP(RewardTimer, come);
ENG_OP(RewardTimer, delay1);
ENG_OP(RewardTimer, claimBtnSound);
ENG_OP(RewardTimer, Exitbtnsound);
ENG_OP(RewardTimer, DoubleTheReward);
ENG_OP(RewardTimer, OnUnlockAdCompleted);

namespace {

void Show(const eng::Ref<eng::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

// Gives null for an index outside the list as well as for an unset entry, so mark lists shorter
// than the ladder are simply skipped.
template <class T>
T* At(const std::vector<eng::Ref<T>>& list, int i) {
  return i >= 0 && i < static_cast<int>(list.size()) ? list[i].get() : nullptr;
}

std::string DayKey(int i) { return RewardTimer::kDayKey + std::to_string(i); }
bool DayClaimed(int i) { return SettingsStore::GetInt(DayKey(i), 0) == 1; }
// The value has two meanings. Right after a claim it is the day just claimed; once Check has
// advanced it and set kClickedKey to 1, it is the day on offer.
int LastClaimedDay() { return SettingsStore::GetInt(RewardTimer::kLastClaimedDayKey, 0); }

void RefreshMenuCash() {
  if (MenuManager* menu = MenuManager::instance()) menu->UpdateCoinsText();
}

}  // namespace

void RewardTimer::Awake() {
  *instance_ = this;
  // All ready marks go dark here, before Start, so that only those Check or ClaimedRewardDays
  // finds due are lit.
  for (auto* list : {&readyReward, &readyReward2})
    for (auto& m : *list) Show(m, false);
}

void RewardTimer::Start() {
  const std::string stored = SettingsStore::GetString(kLastClaimedKey, "");
  if (!stored.empty()) {
    // An unreadable time leaves oldDate empty, which DayPassed treats as a finished wait.
    oldDate = eng::ParseDateTime(stored, /*utc=*/false);
    if (!oldDate) eng::Log::Warningf("[DailyReward] unreadable {} '{}': treated as never claimed", kLastClaimedKey, stored);
  }
  // Check must come first: it may advance the day, and the calls after it read the advanced index
  // and kClickedKey.
  Check();
  ClaimedRewardDays();
  activeCalimedOnes();
  const int day = ClaimableDay();
  if (day >= 0) {
    eng::Log::Infof("[DailyReward] day {} is claimable ({} cash)", day,
                    day < static_cast<int>(Rewards.size()) ? Rewards[day] : 0);
  } else {
    eng::Log::Infof("[DailyReward] next day in {}", timeText ? timeText->text : std::string("?"));
  }
}

void RewardTimer::FixedUpdate() {
  Check();
  if (reward2XCashText) reward2XCashText->SetText(std::to_string(currentReward) + " CASH");
}

bool RewardTimer::DayPassed() {
  // Refreshing currentDate is a side effect that Check relies on when it computes the elapsed
  // time, so DayPassed has to be called before that subtraction.
  currentDate = eng::Clock::Now();
  return !oldDate || currentDate - *oldDate >= std::chrono::hours{24};
}

int RewardTimer::ClaimableDay() {
  if (!DayPassed()) return -1;
  const int day = LastClaimedDay();
  if (day < 0 || day >= kDays) return -1;
  // Within a cycle the day is advanced once the wait is over; until then nothing is offered.
  if (DayClaimed(0) && SettingsStore::GetInt(kClickedKey, 0) != 1) return -1;
  return day;
}

void RewardTimer::ShowReady(int day, bool on) {
  if (auto* m = At(readyReward, day)) m->SetActive(on);
  if (auto* m = At(readyReward2, day)) m->SetActive(on);
}

void RewardTimer::SetTimeTexts(bool enabled) {
  if (timeText) timeText->SetEnabled(enabled);
  if (timeTextMenu) timeTextMenu->SetEnabled(enabled);
}

void RewardTimer::Check() {
  const bool passed = DayPassed();
  if (!passed) {
    const double elapsed = std::chrono::duration<double>(currentDate - *oldDate).count();
    timeRemaining = static_cast<float>(kDaySeconds - elapsed);
  } else {
    timeRemaining = 0;
  }
  if (timeRemaining > 0) {
    // Only affects the time shown: the value is computed anew from the clock on each call, so
    // these subtractions do not add up.
    timeRemaining -= eng::Time::deltaTime();
    DisplayTime(timeRemaining);
    Show(unlockWithAdButton, true);
  } else {
    Show(unlockWithAdButton, false);
  }

  if (DayClaimed(0)) {
    if (!passed) {
      Show(ContinueBtn, true);
      return;
    }
    timeRemaining = 0;
    Show(ContinueBtn, false);
    // This guard makes the advance happen once per wait. Without it each fixed step after the 24
    // hours would add another day; ClaimReward sets the key back to 0 to allow the next advance.
    if (SettingsStore::GetInt(kClickedKey, 0) != 1) {
      const int next = LastClaimedDay() + 1;
      SettingsStore::SetInt(kLastClaimedDayKey, next);
      if (next <= kDays - 1) ShowReady(next, true);
      SettingsStore::SetInt(kClickedKey, 1);
      eng::Log::Infof("[DailyReward] a day has passed: day {} is ready", next);
    }
  } else if (passed) {
    // In a fresh cycle there is nothing to advance: the index already names the day on offer.
    ShowReady(LastClaimedDay(), true);
  }
}

void RewardTimer::ClaimedRewardDays() {
  if (LastClaimedDay() > 5) return;
  if (!DayPassed()) {
    // While the wait is running the shop offer opens instead of the reward panel. The flag then
    // keeps OpenEverythingPanel from opening it a second time.
    if (InAppManager* shop = InAppManager::Instance()) {
      shop->OpenEverythingPanel();
      everythingShowed = true;
    }
    return;
  }
  ShowReady(LastClaimedDay(), true);
  // When the session skips the menu screens, the panel does not open by itself; come can still
  // open it.
  if (rewardPanel && !MenuManager::SkipAllScreen()) rewardPanel->SetEnabled(true);
  Show(reward2XPanel, false);
  SetTimeTexts(false);
}

void RewardTimer::activeCalimedOnes() {
  for (int i = 0; i < kDays; ++i) {
    if (!DayClaimed(i)) continue;
    if (auto* c = At(Claimed, i)) c->SetActive(true);
    // The loop runs upwards, so the highest claimed day wins: with days 0 to 2 claimed,
    // currentReward ends as Rewards[2]. This restores the amount for the doubling offer after a
    // reload.
    if (i < static_cast<int>(Rewards.size())) currentReward = Rewards[i];
  }
}

void RewardTimer::DisplayTime(float t) {
  // Example: 3725 seconds give 1 hour, 62 minutes wrapped to 2, and 5 seconds, shown as 01:02:05.
  const int hours = static_cast<int>(std::floor(std::fmod(t / 3600.0f, 48.0f)));
  const int minutes = static_cast<int>(std::floor(std::fmod(t / 60.0f, 60.0f)));
  const int seconds = static_cast<int>(std::floor(std::fmod(t, 60.0f)));
  const std::string text = fmt::format("{:02d}:{:02d}:{:02d}", hours, minutes, seconds);
  if (timeText) timeText->SetText(text);
  if (timeTextMenu) timeTextMenu->SetText(text);
}

void RewardTimer::ClaimReward(int day) {
  // Only the day on offer: another index would pay out of turn or read past the ladder.
  if (day != ClaimableDay() || day >= static_cast<int>(Rewards.size())) {
    eng::Log::Warningf("[DailyReward] day {} is not claimable now", day);
    return;
  }
  SettingsStore::SetInt(DayKey(day), 1);
  ShowReady(day, false);
  if (auto* c = At(Claimed, day)) c->SetActive(true);
  SettingsStore::SetInt(kClickedKey, 0);

  LastClaimed = eng::Clock::Now();
  SettingsStore::SetString(kLastClaimedKey, eng::FormatDateTime(*LastClaimed, /*utc=*/false));
  SetTimeTexts(true);

  // Before the last day the index stays on the claimed day, for Check to advance later. On the
  // last day index and flags are cleared, so day 0 is offered after the next wait.
  if (LastClaimedDay() < kDays - 1) {
    SettingsStore::SetInt(kLastClaimedDayKey, day);
  } else {
    SettingsStore::SetInt(kLastClaimedDayKey, 0);
    for (int i = 0; i < kDays; ++i) SettingsStore::SetInt(DayKey(i), 0);
  }
  // Restarts the wait in memory. The stored time is only read in Start, so without this Check
  // would still see the old wait as over and ready the next day at once.
  ClaimedCheck();

  GameManager::AddCoins(Rewards[day]);
  currentReward = Rewards[day];
  RefreshMenuCash();
  eng::Log::Infof("[DailyReward] day {} claimed: {} cash (cash {})", day, Rewards[day],
                  SettingsStore::GetInt("coins", 0));

  Show(congratesPanel, true);
  StartRoutine(OfferDouble());
}

void RewardTimer::ClaimedCheck() { oldDate = eng::Clock::Now(); }

eng::Routine RewardTimer::OfferDouble() {
  co_await eng::Wait(kDoubleOfferDelay);
  Show(congratesPanel, false);
  Show(reward2XPanel, true);
}

void RewardTimer::DoubleReward() {
  AdsManager* ads = CheckInternetConnection::AdsForRewardedVideo();
  if (!ads) {
    eng::Log::Info("[DailyReward] doubling: no video without an ad manager and a connection");
    return;
  }
  ads->ShowRewardedWithMediation([self = eng::Ref<RewardTimer>(this)] {
    if (RewardTimer* t = self.get()) t->DoubleTheReward();
  });
}

void RewardTimer::DoubleTheReward() {
  if (AdsCalling* calling = AdsCalling::instance()) calling->ShowTopBannerWithMeditation();
  // The claim has already paid currentReward once, so adding it again makes double: 300 claimed
  // plus 300 here gives 600.
  GameManager::AddCoins(currentReward);
  RefreshMenuCash();
  eng::Log::Infof("[DailyReward] doubled: {} more cash (cash {})", currentReward, SettingsStore::GetInt("coins", 0));
  Show(congratesPanel, true);
  // The method is called by its name, so renaming back means changing this string too.
  Invoke("back", kBackDelay);
  sdk::analytics::DesignAnalytics::NewDesignEvent("DailyReward_2X");
}

void RewardTimer::NotWantDoubleReward() { Show(congratesPanel, false); }
void RewardTimer::delay1() { Show(congratesPanel, false); }

void RewardTimer::UnlockNextRewardWithAd() {
  if (AdsManager* ads = CheckInternetConnection::AdsForRewardedVideo()) {
    ads->ShowRewardedWithMediation([self = eng::Ref<RewardTimer>(this)] {
      if (RewardTimer* t = self.get()) t->OnUnlockAdCompleted();
    });
    return;
  }
  // Without an ad service or a connection the next day is given without a video.
  eng::Log::Info("[DailyReward] no video possible: the next day is unlocked without one");
  OnUnlockAdCompleted();
}

void RewardTimer::OnUnlockAdCompleted() {
  // The day Check will offer once the wait is over: the next one within a cycle, day 0 of a
  // fresh cycle (a day 1 readied there could never be claimed in turn).
  const bool advanced = SettingsStore::GetInt(kClickedKey, 0) == 1;
  // Example: day 2 claimed and still waiting gives 3; if Check has already advanced the index to
  // 3, it stays 3. Only the mark uses this number. The stored index is left for Check to advance,
  // since raising it here as well would skip a day.
  int next = DayClaimed(0) && !advanced ? LastClaimedDay() + 1 : LastClaimedDay();
  if (next > kDays - 1 || next < 0) next = 0;
  // Exactly 24 hours back is enough because DayPassed compares with >=. Storing the time as well
  // keeps the skipped wait across a restart.
  oldDate = eng::Clock::Now() - std::chrono::hours{24};
  SettingsStore::SetString(kLastClaimedKey, eng::FormatDateTime(*oldDate, /*utc=*/false));
  ShowReady(next, true);
  timeRemaining = 0;
  Show(unlockWithAdButton, false);
  eng::Log::Infof("[DailyReward] wait skipped: day {} is ready", next);
  sdk::analytics::DesignAnalytics::NewDesignEvent("DailyReward_UnlockWithAd");
  if (FireBase_Event* fb = FireBase_Event::instance()) fb->Log_FB_Event("DailyReward_UnlockWithAd");
}

void RewardTimer::back() {
  if (rewardPanel) rewardPanel->SetEnabled(false);
  Show(congratesPanel, false);
}

void RewardTimer::come() {
  if (rewardPanel) rewardPanel->SetEnabled(true);
}

void RewardTimer::OpenEverythingPanel() {
  if (everythingShowed) return;
  if (InAppManager* shop = InAppManager::Instance()) {
    shop->OpenEverythingPanel();
    everythingShowed = true;
  }
}

void RewardTimer::ShowAd() {
  if (AdsCalling* calling = AdsCalling::instance()) calling->ShowAdmobInterstitial(false);
}

void RewardTimer::claimBtnSound() {
  if (SoundManager* sound = SoundManager::instance()) sound->PlayBtnSound();
}

void RewardTimer::Exitbtnsound() { claimBtnSound(); }
