#pragma once
// Interface animations the scenes attach to elements and props.
//
// ButtonSlideAnimation: an element that slides in from a screen edge to where the scene put
// it, on unscaled time (so it also runs in a pause), optionally after another slide-in ended.
// Elements with actWhenEnabled clear (and actNow clear in their scene data) wait off-screen for
// Animate() and switch this component off once they arrive.
//
// CarColorAnimation: the dissolve that swaps a placeholder model for the real car when the
// object is enabled, and the reverse dissolve that hides the object afterwards.
//
// ShaderOffsetController: a texture that climbs from 0 to 1 in 1 / speed seconds, holds 1 for
// one frame and starts again.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace eng {
class Material;
namespace ui {
class RectTransform;
}
}  // namespace eng

class ButtonSlideAnimation : public eng::Component {
  ENG_COMPONENT(ButtonSlideAnimation)

  enum class SlideFrom { Left = 0, Right = 1, Top = 2, Buttom = 3 };
  static constexpr float kOffsetX = 1000;
  static constexpr float kOffsetY = 750;
  static constexpr float kSpeed = 3000;  // anchored units per real second, times AnimSpeed
  static constexpr float kArrived = 0.05f;

  SlideFrom slideFrom = SlideFrom::Left;
  bool actWhenEnabled = true;
  eng::Ref<eng::ui::RectTransform> getRect;
  eng::Vec2 originalPosition{0};
  bool actNow = true;
  bool endedAnimation = false;
  eng::Ref<ButtonSlideAnimation> playWhenThisEnds;
  float AnimSpeed = 1;

  void Awake() override;
  void OnEnable() override;
  void Update() override;

  void SetOffset();
  void Animate();
};

class CarColorAnimation : public eng::Component {
  ENG_COMPONENT(CarColorAnimation)

  static constexpr const char* kCutoffProperty = "_DissolveCutoff";  // 1 dissolved, 0 shown
  static constexpr float kSwapDelay = 0.8f;

  std::vector<eng::Ref<eng::Material>> materials;
  float duration = 1;
  std::vector<eng::Ref<eng::GameObject>> ExtraMeshes;
  float matValue = 1;
  eng::Ref<eng::GameObject> AnimModel;

  void OnEnable() override;
  void OnDisable() override;

  void OnEnableTransition();
  void Active();
  void DisableAfterAnimation();

 private:
  void ShowPlaceholder(bool placeholder);
  void WriteMaterials();
};

class ShaderOffsetController : public eng::Component {
  ENG_COMPONENT(ShaderOffsetController)

  static constexpr const char* kMainTexture = "_MainTex";

  float speed = 1;
  eng::Ref<eng::Material> mpb;
  float offsetValue = 0;

  void Update() override;
};
