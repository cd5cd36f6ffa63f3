#pragma once
// The character screen's controller, declared as far as the shop reaches it: the living
// screen and its re-check of the shop buttons. The garage work completes this class.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

class CharacterSelectionManager : public eng::Component {
  ENG_COMPONENT(CharacterSelectionManager)

  // Tests stand a recording screen in through a subclass that takes the instance.
  static CharacterSelectionManager* instance() { return instance_->get(); }

  // Hides the button of every shop offer already owned.
  virtual void CheckForInAppBtns();

 protected:
  static eng::Static<eng::Ref<CharacterSelectionManager>> instance_;
};

inline eng::Static<eng::Ref<CharacterSelectionManager>> CharacterSelectionManager::instance_;
