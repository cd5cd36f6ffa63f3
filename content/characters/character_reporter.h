#pragma once
// Prints what a character does in the test scenes: once a second its position, gait, cover,
// weapon, ammunition and health, and a line for each event (cover taken or left, shot, hit,
// reload, throw, climb, melee strike, death).
#include <string>

#include "characters/actors/hit.h"
#include "engine/core/component.h"

namespace Ostrim {
class CharacterMotor;
}

namespace content {

class CharacterReporter final : public eng::Component {
  ENG_COMPONENT(CharacterReporter)
  CharacterReporter() = default;
  CharacterReporter(const CharacterReporter&) = default;

  float Interval = 1;

  void OnHit(const Ostrim::Hit& hit);
  void LateUpdate() override;
  // After the motor, so a frame's events are seen in the frame they happen.
  int ExecutionOrder() const override { return 200; }

  // The state line, as printed each second.
  std::string StateLine() const;

 private:
  void Event(const std::string& text) const;

  float timer_ = 0;
  bool seen_ = false;
  bool inCover_ = false, reloading_ = false, throwing_ = false, thrown_ = false, climbing_ = false;
  bool meleeing_ = false, alive_ = true;
  int shots_ = 0, strikes_ = 0;
  eng::Ref<eng::GameObject> gunObject_, meleeObject_;
};

}  // namespace content
