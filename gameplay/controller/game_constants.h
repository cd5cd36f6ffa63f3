#pragma once
// The choice the garage hands to the gameplay scene: which car and which character. Held for
// the process only (never stored), so a launch straight into gameplay plays index 0 of both.
// The values go back to 0 with an engine reset, which stands for a new process in tests.
#include "engine/core/event.h"

class GameConstants {
 public:
  static inline eng::Static<int> SelectedPlayer{0};  // index into the controller's characters
  static inline eng::Static<int> SelectedCar{0};     // index into the controller's car templates
};
