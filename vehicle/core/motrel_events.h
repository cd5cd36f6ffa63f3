#pragma once
// The package's static events (cleared with the engine). Raising with no subscriber does
// nothing.
#include <string>

#include "engine/core/event.h"
#include "engine/physics/collision.h"

class Motrel_CarController;
class Motrel_Camera;
class Motrel_UIManager;

struct Motrel_Events {
  // A car controller enabled / disabled (not an AI car).
  static inline eng::Event<Motrel_CarController*> OnMotrelSpawned;
  static inline eng::Event<Motrel_CarController*> OnMotrelDestroyed;
  // Raised by the AI driver.
  static inline eng::Event<Motrel_CarController*> OnMotrelAISpawned;
  static inline eng::Event<Motrel_CarController*> OnMotrelAIDestroyed;
  // Contact entry and every contact step of a vehicle.
  static inline eng::Event<Motrel_CarController*, const eng::Collision&> OnMotrelCollision;
  static inline eng::Event<Motrel_Camera*> OnMotrelCameraSpawned;
  static inline eng::Event<Motrel_UIManager*> OnMotrelUISpawned;
  static inline eng::Event<Motrel_UIManager*> OnMotrelUIDestroyed;
  // A text for the on-screen informer label.
  static inline eng::Event<const std::string&> OnMotrelUIInformer;
  // The behaviour preset changed: every enabled vehicle re-applies it.
  static inline eng::Event<> OnBehaviorChanged;
  // The active player vehicle changed (raised in the next frame), then with the new vehicle.
  static inline eng::Event<> OnVehicleChanged;
  static inline eng::Event<Motrel_CarController*> OnVehicleChangedToVehicle;
};
