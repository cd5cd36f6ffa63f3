#include "gameplay/missions/bomb_defuse_manager.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "engine/core/time.h"

ENG_OP(BombDefuseManager, ResetGame);
ENG_OP(BombDefuseManager, OnCutPressed);
ENG_OP(BombDefuseManager, CheckResult);

void BombDefuseManager::OnEnable() { ResetGame(); }

void BombDefuseManager::ResetGame() {
  gameEnded = false;
  timeRemaining = totalTime;
  cuts = 0;
  for (std::size_t i = 0; i < sliders.size(); ++i) {
    auto* wire = sliders[i].get();
    if (!wire) continue;
    if (i < std::size(kWireSettings)) {
      wire->speed = kWireSettings[i].speed;
      wire->greenZoneMin = kWireSettings[i].greenZoneMin;
      wire->greenZoneMax = kWireSettings[i].greenZoneMax;
    }
    wire->ResetSlider();
  }
  if (auto* bar = timerBar.get()) bar->SetValue(1);
}

void BombDefuseManager::ShowTimeLeft() {
  auto* bar = timerBar.get();
  if (!bar) return;
  // A fuse set to no time at all shows an empty bar instead of dividing by zero.
  bar->SetValue(totalTime > 0 ? timeRemaining / totalTime : 0.0f);
}

void BombDefuseManager::Update() {
  if (gameEnded) return;
  // Never below zero: the fuse is out, not owing time.
  timeRemaining = std::max(0.0f, timeRemaining - eng::Time::deltaTime());
  ShowTimeLeft();
  if (timeRemaining <= 0) {
    gameEnded = true;
    eng::Log::Info("💥 Time's up! Bomb exploded!");
  }
}

void BombDefuseManager::OnCutPressed(int sliderIndex) {
  if (gameEnded || sliderIndex < 0 || sliderIndex >= static_cast<int>(sliders.size())) return;
  // A wire missing from the scene cannot be cut, so its button does nothing.
  auto* wire = sliders[sliderIndex].get();
  if (!wire) return;
  wire->CutWire();
  ++cuts;
  if (cuts == static_cast<int>(sliders.size())) CheckResult();
}

void BombDefuseManager::CheckResult() {
  gameEnded = true;
  // A missing wire was never cut, so it cannot count as a landed cut.
  bool allLanded = std::all_of(sliders.begin(), sliders.end(), [](const eng::Ref<SliderController>& w) {
    return w && w->isSuccess;
  });
  eng::Log::Info(allLanded ? "🎉 Bomb successfully defused!" : "💣 Bomb exploded! One or more cuts failed.");
}
