/*
 * Moves elements and drives material values over time. The slide keeps the rest position read in
 * Awake and steps towards it in Update, gated by actNow and endedAnimation. The car dissolve
 * writes one matValue to its materials from a tween, while a separate delayed call swaps the
 * models. Both dissolve tweens are targeted at their component, which is how OnDisable finds them.
 * The texture offset is a counter advanced in each update.
 */
#include "frontend/ui/interface_animation.h"

#include "engine/core/ops.h"
#include "engine/core/time.h"
#include "engine/render/material.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"

ENG_OP(ButtonSlideAnimation, SetOffset);
ENG_OP(ButtonSlideAnimation, Animate);
ENG_OP(CarColorAnimation, OnEnableTransition);
ENG_OP(CarColorAnimation, Active);
ENG_OP(CarColorAnimation, DisableAfterAnimation);

// --- ButtonSlideAnimation ---

void ButtonSlideAnimation::Awake() {
  getRect = GetComponent<eng::ui::RectTransform>();
  // The rest position must be read before SetOffset moves the element, or the slide would end
  // where it starts.
  if (getRect) originalPosition = getRect->anchoredPosition();
  SetOffset();
}

void ButtonSlideAnimation::SetOffset() {
  if (!getRect) return;
  // Only the axis of the chosen edge changes, and to an absolute coordinate: an element resting at
  // (200, 50) that comes from the left starts at (-1000, 50).
  eng::Vec2 p = originalPosition;
  switch (slideFrom) {
    case SlideFrom::Left: p.x = -kOffsetX; break;
    case SlideFrom::Right: p.x = kOffsetX; break;
    case SlideFrom::Top: p.y = kOffsetY; break;
    case SlideFrom::Buttom: p.y = -kOffsetY; break;
  }
  getRect->SetAnchoredPosition(p);
}

void ButtonSlideAnimation::OnEnable() {
  if (!actWhenEnabled) return;
  SetOffset();
  actNow = true;
  endedAnimation = false;
}

void ButtonSlideAnimation::Animate() { actNow = true; }

void ButtonSlideAnimation::Update() {
  if (!actNow || endedAnimation || !getRect) return;
  if (playWhenThisEnds && !playWhenThisEnds->endedAnimation) return;
  const eng::Vec2 now = getRect->anchoredPosition();
  const eng::Vec2 to = originalPosition - now;
  const float dist = glm::length(to);
  const float step = kSpeed * AnimSpeed * eng::Time::unscaledDeltaTime();
  // At AnimSpeed 1 a 0.02 s frame moves 60 units: from 100 away the element goes to 40 away, and
  // the next such frame lands exactly on the rest position instead of overshooting. The tests on
  // dist also keep the division off zero.
  getRect->SetAnchoredPosition(dist <= step || dist == 0 ? originalPosition : now + to / dist * step);
  if (glm::length(originalPosition - getRect->anchoredPosition()) < kArrived) {
    endedAnimation = true;
    if (!actWhenEnabled) SetEnabled(false);
  }
}

// --- CarColorAnimation ---

void CarColorAnimation::OnEnable() { OnEnableTransition(); }

void CarColorAnimation::OnDisable() {
  // A swap pending from this enabling must not show the car after the object went away.
  CancelInvoke("Active");
  eng::Tween::KillTweensOf(this);
}

void CarColorAnimation::ShowPlaceholder(bool placeholder) {
  if (AnimModel) AnimModel->SetActive(placeholder);
  for (auto& m : ExtraMeshes)
    if (m) m->SetActive(!placeholder);
}

void CarColorAnimation::WriteMaterials() {
  for (auto& m : materials)
    if (m) m->SetFloat(kCutoffProperty, matValue);
}

void CarColorAnimation::OnEnableTransition() {
  matValue = 1;
  ShowPlaceholder(true);
  WriteMaterials();
  // The callback holds a Ref and checks it at each step, since the tween may call back after the
  // component is gone.
  eng::Ref<CarColorAnimation> self = this;
  eng::Tween::Float(1, 0, duration, [self](float v) {
    if (CarColorAnimation* c = self.get()) {
      c->matValue = v;
      c->WriteMaterials();
    }
  }).SetTarget(this);
  // The delay does not follow duration: with the default 1 s the real car appears 0.2 s before the
  // dissolve ends, so a change to one needs a look at the other.
  Invoke("Active", kSwapDelay);
}

void CarColorAnimation::Active() { ShowPlaceholder(false); }

void CarColorAnimation::DisableAfterAnimation() {
  matValue = 0;
  ShowPlaceholder(true);
  WriteMaterials();
  eng::Ref<CarColorAnimation> self = this;
  eng::Tween::Float(0, 1, duration,
                    [self](float v) {
                      if (CarColorAnimation* c = self.get()) {
                        c->matValue = v;
                        c->WriteMaterials();
                      }
                    })
      .SetTarget(this)
      .SetEase(eng::Ease::Linear)
      .OnComplete([self] {
        if (CarColorAnimation* c = self.get()) c->gameObject().SetActive(false);
      });
}

// --- ShaderOffsetController ---

void ShaderOffsetController::Update() {
  // The exact comparison works because the clamp below stores exactly 1: 0.95 plus a step of 0.1
  // becomes 1 and is written, and the next update restarts at 0.
  if (offsetValue == 1.0f) {
    offsetValue = 0;
  } else {
    offsetValue += speed * eng::Time::deltaTime();
    if (offsetValue == 1.0f) {
      offsetValue = 0;
    } else if (offsetValue < 0) {
      offsetValue = 0;
    } else if (offsetValue > 1) {
      offsetValue = 1;
    }
  }
  if (mpb) mpb->SetTextureOffset(kMainTexture, {0, offsetValue});
}
