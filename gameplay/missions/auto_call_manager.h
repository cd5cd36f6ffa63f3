#pragma once
// The incoming call: every timerDuration seconds of free patrol (scaled time) it rings with a
// random mission, counts down autoAcceptDelay seconds of real time (so it resolves behind a
// panel that slowed the game to 1 %) and then accepts the call for the player. The countdown
// is held while a mission or check runs, while other panels are open (activePanelCount) and
// while an offer is on screen. One per scene: a later manager destroys its own object.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace eng::ui {
class Text;
}
class GameManager;

class AutoCallManager : public eng::Component {
  ENG_COMPONENT(AutoCallManager)

  static constexpr float kDefaultAutoAcceptDelay = 7;
  static constexpr float kDefaultTimerDuration = 30;
  // AddTime never leaves more than this many durations on the countdown.
  static constexpr float kMaxDurationsAhead = 3;
  static constexpr float kCallTimeScale = 0.9f;
  static constexpr float kFrozenTimeScale = 0.01f;

  AutoCallManager() = default;
  AutoCallManager(const AutoCallManager&) = default;

  // The scene's manager, or nullptr.
  static AutoCallManager* Instance() { return instance_->get(); }

  eng::Ref<eng::ui::Text> autoAcceptTimerText;        // optional
  eng::Ref<eng::ui::Text> autoAcceptTimerWithBBText;  // optional
  float autoAcceptDelay = kDefaultAutoAcceptDelay;
  float autoAcceptTimer = 0;
  bool waitingForPlayerChoice = false;  // a call is ringing
  int activePanelCount = 0;             // other panels open now; never below 0
  float timerDuration = kDefaultTimerDuration;
  float timer = 0;                      // time left to the next call
  bool isRunning = false;               // reports whether the countdown ran this frame
  eng::Ref<GameManager> gameManager;
  bool objectivePanelShown = false;     // a call panel or the accepted call's objective shows
  int MissionCaseIndex() const { return missionCaseIndex_; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

  // Rings with a random mission, unless blocked (then the countdown starts over).
  void TryShowObjectivePanel();
  void AutoAcceptMission();
  // Buttons of the call panels and of the accepted call's objective.
  void OnAcceptPressed();
  void OnDeclinePressed();
  void OnCallObjectivePanelClosed();
  void OnObjectivePanelClosed();

  void RegisterPanelOpen() { ++activePanelCount; }
  void RegisterPanelClose() { activePanelCount = activePanelCount > 0 ? activePanelCount - 1 : 0; }
  bool AnyPanelActive() const { return activePanelCount > 0; }
  // No controller, a mission or check running, or another panel open.
  bool IsMissionBlocked() const;

  void RestartTimer();
  void StopTimer() { isRunning = false; }
  void ResumeTimer();
  // Puts the next call off by extraSeconds, leaving at most three durations on the clock.
  void AddTime(float extraSeconds);
  void EnsureMinimumTime(float minSeconds);
  // Silences a ringing call: no auto-accept, countdown labels hidden.
  void StopRinging();

 private:
  void ShowCountdownLabels(bool visible);
  void SetCountdownText(const char* text);

  int missionCaseIndex_ = 0;
  static eng::Static<eng::Ref<AutoCallManager>> instance_;
};

inline eng::Static<eng::Ref<AutoCallManager>> AutoCallManager::instance_;
