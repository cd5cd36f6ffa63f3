#pragma once
// The main menu's controller, declared as far as the shop reaches it: the living menu, its
// re-check of the shop buttons and its coin texts. The menu work completes this class.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

class MenuManager : public eng::Component {
  ENG_COMPONENT(MenuManager)

  // The menu of the loaded main menu scene, or nullptr.
  // Tests stand a recording screen in through a subclass that takes the instance.
  static MenuManager* instance() { return instance_->get(); }

  // Hides the button of every shop offer already owned.
  virtual void CheckForInAppBtns();
  // Shows the stored cash on the menu's coin texts.
  virtual void UpdateCoinsText();

 protected:
  static eng::Static<eng::Ref<MenuManager>> instance_;
};

inline eng::Static<eng::Ref<MenuManager>> MenuManager::instance_;
