/*
 * Moves a value back and forth between 0 and 1, one step per frame, and freezes it when CutWire
 * compares it with the green zone. Enabling the component makes the wire uncut again.
 */
#include "gameplay/missions/slider_controller.h"

#include "engine/core/log.h"
#include "engine/core/time.h"

void SliderController::OnEnable() { ResetSlider(); }

void SliderController::ResetSlider() {
  if (auto* s = slider.get()) {
    s->SetMinValue(0);
    s->SetMaxValue(1);
    s->SetValue(0);
  }
  isSuccess = false;
  isIncreasing = true;
  isStopped = false;
  UpdateGreenZoneVisual();
}

void SliderController::UpdateGreenZoneVisual() {
  auto* image = greenZoneImage.get();
  if (!image) return;
  if (auto* rect = image->rectTransform()) rect->SetAnchors({greenZoneMin, 0}, {greenZoneMax, 1});
}

float SliderController::value() const {
  auto* s = slider.get();
  return s ? s->value() : 0.0f;
}

void SliderController::Update() {
  auto* s = slider.get();
  if (isStopped || !s) return;
  float step = speed * eng::Time::deltaTime();
  float v = s->value() + (isIncreasing ? step : -step);
  // An overshoot is cut off and the direction turns: from 0.98 a step of 0.05 gives 1.03, which
  // becomes 1, and the next equal step goes down to 0.95.
  if (v >= 1) {
    v = 1;
    isIncreasing = false;
  } else if (v <= 0) {
    v = 0;
    isIncreasing = true;
  }
  s->SetValue(v);
}

void SliderController::CutWire() {
  isStopped = true;
  float v = value();
  isSuccess = greenZoneMin <= v && v <= greenZoneMax;
  eng::Log::Info(isSuccess ? "✅ Cut success!" : "❌ Cut failed!");
}
