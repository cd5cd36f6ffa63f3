#pragma once
// The bomb panel: a fuse runs down while the wires sweep; each cut button cuts its wire, and
// once as many cuts as wires were made the bomb is defused when every wire's cut landed in
// its zone. The outcome goes to the log only: the panel pays nothing and ends no mission,
// so a mission that shows it carries on by its own means.
//
// An attempt starts each time the panel is enabled and ends when the fuse runs out or at the
// last cut; an ended attempt ignores presses and its fuse stands still.
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/widgets.h"
#include "gameplay/missions/slider_controller.h"

class BombDefuseManager : public eng::Component {
  ENG_COMPONENT(BombDefuseManager)

  // Speed and zone the first wires get at the start of each attempt; further wires keep
  // their own.
  struct WireSetting {
    float speed, greenZoneMin, greenZoneMax;
  };
  static constexpr WireSetting kWireSettings[] = {{0.3f, 0.25f, 0.65f}, {0.6f, 0.35f, 0.6f},
                                                  {0.8f, 0.45f, 0.55f}};

  std::vector<eng::Ref<SliderController>> sliders;  // the wires, in order
  eng::Ref<eng::ui::Slider> timerBar;               // optional: 1 = full time left
  float totalTime = 15;
  float timeRemaining = 0;
  int cuts = 0;
  bool gameEnded = false;

  void OnEnable() override;
  void Update() override;

  void ResetGame();
  // The cut button of wire sliderIndex (0-based). Every press counts, a second press on a
  // cut wire too.
  void OnCutPressed(int sliderIndex);
  void CheckResult();

 private:
  void ShowTimeLeft();
};
