#pragma once
// The automatic interstitial of the gameplay scene: a countdown of adInterval seconds of
// game time that ends in an interstitial through the placement rules (so the gameplay
// cooldown and the organic-user switch apply), with a visible "Ad Starting in Ns" panel in
// its last 5 seconds. The countdown stands still, panel hidden, while ads are switched off,
// a registered panel is open or a mission runs. The switch and the interval of the session
// variant are read at the first frame and after every automatic interstitial; a remote
// value that arrives in between waits for that moment.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace eng::ui {
class Text;
}

class AutoAdsManager : public eng::Component {
  ENG_COMPONENT(AutoAdsManager)

  static constexpr float CountdownThreshold = 5.0f;
  static constexpr float kDefaultInterval = 45.0f;
  // AddTime never leaves more than this many intervals on the clock.
  static constexpr float kMaxIntervalsAhead = 3.0f;

  // The living timer of the gameplay scene, or nullptr.
  static AutoAdsManager* Instance();

  // --- scene data ---
  eng::Ref<eng::GameObject> countdownPanel;
  eng::Ref<eng::ui::Text> Counter;
  float adInterval = kDefaultInterval;

  // --- state ---
  int activePanelCount = 0;  // open panels that hold the countdown
  bool adsEnabled = false;
  float remainingTime = 0;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Each starts the countdown again from a full interval.
  void StartTimer();
  void ResumeTimer();
  void RestartTimer();
  // Stop the countdown; only a restart brings it back.
  void PauseTimer();
  void StopTimer();

  void RegisterPanelOpen();
  void RegisterPanelClose();  // never below zero
  bool AnyPanelActive() const { return activePanelCount > 0; }

  // Puts off the next automatic interstitial by extraSeconds (at most 3 intervals ahead).
  void AddTime(float extraSeconds);
  // At least minSeconds until the next automatic interstitial.
  void EnsureMinimumTime(float minSeconds);
  // Reads the switch and the interval again; restarts the countdown when enabled.
  void RefreshConfig();
  // 45 s, enabled, restarted.
  void UseDefaultsAndStart();

  bool timerRunning() const { return timerRoutine_->running(); }

 private:
  eng::Routine Countdown();
  bool Held() const;
  void ShowCountdown(bool visible);

  eng::Transient<eng::RoutineHandle> timerRoutine_;
};
