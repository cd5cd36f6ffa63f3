#pragma once
// The splash screen: a bar that fills over loadingDuration seconds of game time, then the
// scene named NextScene. On arrival it shows the top banner and the medium rectangle; in the
// frame the bar passes 20 % it asks once for the start-up app-open ad. A splash marked
// dataFetching shows no ads at all. Nothing waits for an ad.
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng::ui {
class Image;
class Text;
}  // namespace eng::ui

class SplashScene : public eng::Component {
  ENG_COMPONENT(SplashScene)

  static constexpr float kAppOpenAt = 0.2f;  // the fill the bar must pass (strictly)

  // --- scene data ---
  eng::Ref<eng::ui::Image> fillBar;
  eng::Ref<eng::ui::Text> fillBarText;  // optional
  float loadingDuration = 15.0f;
  bool dataFetching = false;  // no ads on this splash
  std::string NextScene;

  // --- state ---
  float timer = 0;       // seconds of game time counted
  bool oneTime = false;  // the app-open step ran
  bool once = false;     // the next scene was asked for

  void Start() override;
  void Update() override;

  // The bar's progress, 0..1 (also without a bar image).
  float fill() const { return fill_; }

 private:
  void SetFill(float f);
  float fill_ = 0;
};
