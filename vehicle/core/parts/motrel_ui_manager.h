#pragma once
// The vehicle HUD manager, as far as the scene manager and the mobile NOS button use it; the
// HUD completes it.
#include "engine/core/object.h"
#include "vehicle/core/motrel_component.h"

namespace eng::ui {
class Image;
}

class Motrel_UIManager : public Motrel_UIComponent {
  ENG_COMPONENT(Motrel_UIManager)
 public:
  Motrel_UIManager() = default;
  Motrel_UIManager(const Motrel_UIManager&) = default;

  // The NOS bar: its fill amount (0..1) shows the player vehicle's NOS reserve.
  eng::Ref<eng::ui::Image> NOS;
};
