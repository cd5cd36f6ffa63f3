#pragma once
// The two speed activities: a speed camera that captures a car passing at its required speed
// (panel at a tenth of the speed, a reward to claim once or thrice after a video), and a
// one-shot gate that pays 50 to a car passing at 100 km/h or more.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

class GameManager;

class CheckSpeed : public eng::Component {
  ENG_COMPONENT(CheckSpeed)

  static constexpr float kCaptureScale = 0.1f;
  static constexpr float kRewardDelay = 1, kRearmDelay = 3;

  CheckSpeed() = default;
  CheckSpeed(const CheckSpeed&) = default;

  bool Onetime = false;
  int ReqSpeed = 80;  // km/h
  int Reward = 100;

  void OnTriggerEnter(eng::Collider& other) override;
  void GiveReward();
  void AllowAgain();
  // The shown value: km/h rounded to the nearest integer, halves to even.
  static int ShownSpeed(float kmh);
};

class SpeedCaptureTrigger : public eng::Component {
  ENG_COMPONENT(SpeedCaptureTrigger)

  static constexpr int kReward = 50;
  static constexpr float kSlowScale = 0.95f;
  static constexpr float kSlowSeconds = 0.2f;  // real time

  SpeedCaptureTrigger() = default;
  SpeedCaptureTrigger(const SpeedCaptureTrigger&) = default;

  eng::Ref<GameManager> gameManager;
  bool isTriggered = false;
  float originalTimeScale = 1;
  float requiredSpeed = 100;  // km/h

  void Start() override;
  void OnTriggerEnter(eng::Collider& other) override;
  void Reward();
  eng::Routine RestoreTimeAndDestroy();
};
