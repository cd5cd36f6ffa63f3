#pragma once
// The car screen's controller, declared as far as the shop reaches it: the living screen and
// its re-check of the shop buttons. The garage work completes this class.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

class CarSelectionManager : public eng::Component {
  ENG_COMPONENT(CarSelectionManager)

  // Tests stand a recording screen in through a subclass that takes the instance.
  static CarSelectionManager* instance() { return instance_->get(); }

  // Hides the button of every shop offer already owned.
  virtual void CheckForInAppBtns();

 protected:
  static eng::Static<eng::Ref<CarSelectionManager>> instance_;
};

inline eng::Static<eng::Ref<CarSelectionManager>> CarSelectionManager::instance_;
