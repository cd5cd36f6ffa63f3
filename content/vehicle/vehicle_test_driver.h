#pragma once
// A scripted driver for the "VehicleTest" scene: it starts the player car's engine and then
// plays timed phases of player inputs (throttle, brake, steer, handbrake) through the car's input
// override record (raw, see content::ExternalInputs), and logs speed, rpm and gear once a second. With no phases it only
// reports, and the player drives (the "VehicleLap" scene).
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

class Motrel_CarController;

namespace content {

class VehicleTestDriver : public eng::Component {
  ENG_COMPONENT(VehicleTestDriver)
 public:
  struct Phase {
    float duration = 1;  // seconds
    float throttle = 0, brake = 0, steer = 0, handbrake = 0;
  };
  // Empty: the scene manager's player vehicle.
  eng::Ref<Motrel_CarController> car;
  bool startEngine = true;  // stop the engine first and start it through its start routine
  std::vector<Phase> phases{{7, 1, 0, 0, 0}, {10, 0, 1, 0, 0}};
  float logInterval = 1;  // seconds; 0 = no log

  // "12.3 km/h, 4520 rpm, gear 3" (gear "R" in reverse, "N" in neutral).
  static std::string Describe(Motrel_CarController& car);
  // The phase playing now (-1 before the start and after the last).
  int currentPhase() const { return phase_; }

  void Start() override;
  void Update() override;

 private:
  Motrel_CarController* Car();
  void Apply(Motrel_CarController& c, const Phase* p);
  float elapsed_ = 0, nextLog_ = 0;
  int phase_ = -1;
  bool started_ = false;
};

}  // namespace content
