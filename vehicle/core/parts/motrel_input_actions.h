#pragma once
// The settings asset "Motrel_InputActions" that holds the package's input-action asset.
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/input/actions.h"

class Motrel_InputActions : public eng::Asset {
  ENG_ASSET(Motrel_InputActions)
 public:
  eng::Ref<eng::input::InputActionAsset> inputActions;

  // Loaded from the resources on first use and cached; null when missing or of another type.
  static Motrel_InputActions* Instance();
};
