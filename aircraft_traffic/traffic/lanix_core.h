#pragma once
// Base of the traffic car: quick access to the car and to the scene's traffic registry (found
// or created on first use).
#include "engine/core/component.h"

class Lanix_CarController;
class Lanix_SceneManager;

class Lanix_Core : public eng::Component {
 public:
  Lanix_Core() = default;
  Lanix_Core(const Lanix_Core&) = default;

  Lanix_CarController* carController();
  Lanix_SceneManager* sceneManager();

 private:
  eng::Transient<eng::Ref<Lanix_CarController>> carController_;
  eng::Transient<eng::Ref<Lanix_SceneManager>> sceneManager_;
};
