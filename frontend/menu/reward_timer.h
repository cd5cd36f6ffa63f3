#pragma once
// The main menu's seven-day ladder of cash gifts. A day becomes claimable 24 hours after the
// previous claim by the device's local clock (Clock::Now); the claim can be doubled by a
// rewarded video, and the wait skipped by one. Days are consecutive claims, not calendar
// days; claiming day 6 restarts the ladder at day 0.
//
// "LastClaimed" is local ISO-8601 text (eng::FormatDateTime without the "Z"); an empty or
// unreadable value means never claimed, so a day has passed. ClaimReward takes only the
// day that is claimable now; the wait skipped by a video readies that same day. Cash goes
// through GameManager::AddCoins and the menu's coin texts are refreshed when a menu exists.
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"

namespace eng::ui {
class Canvas;
class Text;
}  // namespace eng::ui

class RewardTimer : public eng::Component {
  ENG_COMPONENT(RewardTimer)

  static constexpr int kDays = 7;
  static constexpr float kDaySeconds = 86400.0f;
  static constexpr float kDoubleOfferDelay = 2.5f;
  static constexpr float kBackDelay = 2.0f;
  static constexpr const char* kLastClaimedKey = "LastClaimed";
  static constexpr const char* kLastClaimedDayKey = "lastClaimedDay";
  static constexpr const char* kDayKey = "Day";  // + 0..6
  static constexpr const char* kClickedKey = "clicked";

  static RewardTimer* Instance() { return instance_->get(); }

  // --- scene data ---
  eng::Ref<eng::ui::Canvas> rewardPanel;  // the panel shows while this is enabled
  eng::Ref<eng::GameObject> congratesPanel;
  eng::Ref<eng::GameObject> reward2XPanel;
  eng::Ref<eng::ui::Text> reward2XCashText;
  std::vector<eng::Ref<eng::GameObject>> readyReward;   // per day
  std::vector<eng::Ref<eng::GameObject>> readyReward2;  // per day
  std::vector<eng::Ref<eng::GameObject>> Claimed;       // per day
  std::vector<int> Rewards;                             // per day, cash
  eng::Ref<eng::ui::Text> timeText;
  eng::Ref<eng::ui::Text> timeTextMenu;
  eng::Ref<eng::GameObject> ContinueBtn;
  eng::Ref<eng::GameObject> unlockWithAdButton;

  // --- state ---
  float timeRemaining = 0;
  eng::SystemTime currentDate{};
  std::optional<eng::SystemTime> LastClaimed;
  std::optional<eng::SystemTime> oldDate;  // empty: never claimed
  bool everythingShowed = false;
  int currentReward = 0;

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;

  // --- buttons ---
  void ClaimReward(int day);
  void DoubleReward();
  void NotWantDoubleReward();
  void UnlockNextRewardWithAd();
  void OpenEverythingPanel();
  void ShowAd();
  void back();
  void come();
  void delay1();
  void claimBtnSound();
  void Exitbtnsound();

  // --- reward callbacks ---
  void DoubleTheReward();
  void OnUnlockAdCompleted();

  // --- steps ---
  void Check();
  void ClaimedRewardDays();
  void activeCalimedOnes();
  void DisplayTime(float seconds);
  void ClaimedCheck();

  // Whether 24 hours have passed since oldDate (always, when never claimed).
  bool DayPassed();
  // The day the ladder offers now, or -1 while the wait runs.
  int ClaimableDay();

 private:
  void ShowReady(int day, bool on);
  void SetTimeTexts(bool enabled);
  eng::Routine OfferDouble();
  static eng::Static<eng::Ref<RewardTimer>> instance_;
};

inline eng::Static<eng::Ref<RewardTimer>> RewardTimer::instance_;
