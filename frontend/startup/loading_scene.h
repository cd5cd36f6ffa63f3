#pragma once
// The transit scene "Loading" that every change of scene after the splash passes through.
//
// The leaving scene names its successor under the settings key "Loading" and may ask for an
// interstitial by writing 5 under "adShowMore" (and 5 under "showConsectiveAd" for the
// mediation network's own interstitial instead of the placement rules); Hop does all that.
// Here a bar fills in 2 s of game time; in the frame it reaches 75 % a requested ad is asked
// for and the request consumed (1), and the top banner replaces the medium rectangle; the
// frame after it is full, the named scene is loaded. A name that is empty or names no scene
// of the build sends the player to the main menu instead of leaving the bar full for ever.
// The keys persist, so a request left by an interrupted hop is honoured by the next pass.
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng::ui {
class Image;
class Text;
}  // namespace eng::ui

class LoadingScene : public eng::Component {
  ENG_COMPONENT(LoadingScene)

  static constexpr const char* kSceneName = "Loading";
  static constexpr const char* kTargetKey = "Loading";
  static constexpr const char* kAdShowMoreKey = "adShowMore";
  static constexpr const char* kConsecutiveAdKey = "showConsectiveAd";
  static constexpr int kRequested = 5;
  static constexpr int kConsumed = 1;
  // Where a hop with no valid target ends.
  static constexpr const char* kSafeScene = "MainMenu";
  static constexpr float kFillPerSecond = 0.5f;
  static constexpr float kAdAt = 0.75f;

  // Leaves the active scene for target through the transit scene: the ad flags first (each
  // written 5 when asked, left as it is otherwise), then the target, then "Loading" is loaded.
  static void Hop(std::string_view target, bool askForAd = false, bool consecutiveAd = false);
  // Loads target, logged as "[who] loading target"; an empty name, "Loading" itself or a name
  // of no scene of the build goes to the main menu instead (said as an error).
  static void LoadOrFallBack(const char* who, const std::string& target);

  // --- scene data ---
  eng::Ref<eng::ui::Image> fillBar;
  eng::Ref<eng::ui::Text> fillBarText;
  eng::Ref<eng::GameObject> adIsLoading;  // the "ad is coming" label

  // --- state ---
  bool oneTime = false;  // the 75 % step ran
  bool once = false;     // the target was asked for

  void Start() override;
  void Update() override;

  float fill() const { return fill_; }

 private:
  void SetFill(float f);
  void AdStep();
  float fill_ = 0;
};
