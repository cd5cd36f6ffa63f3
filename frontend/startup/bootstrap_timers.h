#pragma once
// Plain timers a first scene may hold to move on: neither waits for any service or for the
// other. Both count scaled time, so a stopped game (time scale 0) stops them too.
#include "engine/core/component.h"

// Loads the scene at build index NextSceneIndex in the background, 10 s after its first frame.
class GameInitializer : public eng::Component {
  ENG_COMPONENT(GameInitializer)

  static constexpr float kDelay = 10.0f;

  int NextSceneIndex = 1;

  void Start() override;
  // Reached by a delayed call by name.
  void LoadScene();
};

// Loads "Splash", 8 s after its first frame.
class DataFetching : public eng::Component {
  ENG_COMPONENT(DataFetching)

  static constexpr float kDelay = 8.0f;
  static constexpr const char* kSplashScene = "Splash";

  void Start() override;
  // Reached by a delayed call by name.
  void LoadSplashScene();
};
