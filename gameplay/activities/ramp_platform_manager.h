#pragma once
// The jump ramps' manager, declared as far as the vehicle switch reaches it: the jump button
// shown with the car and bike views. The activities work completes this class.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

class RampPlatformManager : public eng::Component {
  ENG_COMPONENT(RampPlatformManager)

  static RampPlatformManager* instance() { return instance_->get(); }

  eng::Ref<eng::GameObject> jumpButton;

  void Awake() override {
    if (!instance()) *instance_ = this;
  }
  void OnDestroy() override {
    if (instance() == this) *instance_ = nullptr;
  }

 private:
  static eng::Static<eng::Ref<RampPlatformManager>> instance_;
};

inline eng::Static<eng::Ref<RampPlatformManager>> RampPlatformManager::instance_;
