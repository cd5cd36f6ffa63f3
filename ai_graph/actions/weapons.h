#pragma once
// Actions that arm and disarm the character, aim, shoot, reload, throw a grenade and fight in
// melee. Each gives the actor its input and reads the actor's weapon state back, mostly
// holding a frame at a time until the actor reports what was asked.
#include "ai_graph/behaviour.h"

namespace Ostrim {
struct WeaponDescription;
}

namespace Ostrim::AI {

// Picks a weapon of the wanted kind from the hand or the inventory, else (unless only that
// kind will do) any weapon of the family, and holds until it is equipped.
class ArmAction : public BaseAction {
 public:
  AI::Value Weapon;
  AI::Value GivenTypeOnly{false};
  std::vector<Field> Fields() override { return {{"Weapon", &Weapon}, {"GivenTypeOnly", &GivenTypeOnly}}; }
  AIResult Update(State& state, int layer, ActionState& values) override;

 protected:
  virtual bool IsOfType(WeaponDescription& weapon, WeaponType type) const = 0;
  virtual bool IsOfFamily(WeaponDescription& weapon) const = 0;
};

class ArmGun final : public ArmAction {
 public:
  ArmGun() { Weapon = AI::Value(WeaponType::Rifle); }

 protected:
  bool IsOfType(WeaponDescription& weapon, WeaponType type) const override;
  bool IsOfFamily(WeaponDescription& weapon) const override;
};

class ArmMelee final : public ArmAction {
 public:
  ArmMelee() { Weapon = AI::Value(WeaponType::Fist); }

 protected:
  bool IsOfType(WeaponDescription& weapon, WeaponType type) const override;
  bool IsOfFamily(WeaponDescription& weapon) const override;
};

class ArmAnyGun final : public BaseAction {
 public:
  std::vector<Field> Fields() override { return {}; }
  AIResult Update(State& state, int layer, ActionState& values) override;
};

class Disarm final : public BaseAction {
 public:
  std::vector<Field> Fields() override { return {}; }
  AIResult Update(State& state, int layer, ActionState& values) override;
};

class Aim final : public BaseAction {
 public:
  Value Target{eng::Vec3(0.0f)};
  std::vector<Field> Fields() override { return {{"Target", &Target}}; }
  AIResult Update(State& state, int layer, ActionState& values) override;
};

class Fire final : public BaseAction {
 public:
  Value Target{eng::Vec3(0.0f)};
  Value AutoReload{true};
  std::vector<Field> Fields() override { return {{"Target", &Target}, {"AutoReload", &AutoReload}}; }
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// Pauses and bursts in turn (phase ActionState.Count: even a pause, odd a burst), finishing
// once more than Count bursts have completed.
class BurstFire final : public BaseAction {
 public:
  Value Target{eng::Vec3(0.0f)};
  Value Count{3.0f};
  Value Wait{0.25f};
  Value Duration{1.0f};
  std::vector<Field> Fields() override {
    return {{"Target", &Target}, {"Count", &Count}, {"Wait", &Wait}, {"Duration", &Duration}};
  }
  AIResult Update(State& state, int layer, ActionState& values) override;
};

class Reload final : public BaseAction {
 public:
  std::vector<Field> Fields() override { return {}; }
  AIResult Update(State& state, int layer, ActionState& values) override;
};

class ThrowGrenade final : public BaseAction {
 public:
  Value Target{eng::Vec3(0.0f)};
  std::vector<Field> Fields() override { return {{"Target", &Target}}; }
  AIResult Update(State& state, int layer, ActionState& values) override;
};

class Hit final : public BaseAction {
 public:
  std::vector<Field> Fields() override { return {}; }
  AIResult Update(State& state, int layer, ActionState& values) override;
};

class Block final : public BaseAction {
 public:
  std::vector<Field> Fields() override { return {}; }
  AIResult Update(State& state, int layer, ActionState& values) override;
};

}  // namespace Ostrim::AI
