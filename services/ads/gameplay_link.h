#pragma once
// Whether the gameplay scene's controller has a mission running, for the automatic
// interstitial, which must not interrupt one. The controller is built on top of this package
// and does not carry that flag where this package can read it yet, so it fills the link
// while it lives; the link empties itself once its owner is gone, and an empty link reads as
// "no controller": no mission running.
#include <functional>

namespace eng {
class Component;
}

class GameplayLink {
 public:
  // owner: the controller; the link answers only while it exists.
  static void Set(const eng::Component& owner, std::function<bool()> isMissionStarted);
  // Empties the link if owner is the one that filled it.
  static void Clear(const eng::Component& owner);

  static bool HasController();
  // False without a controller.
  static bool IsMissionStarted();
};
