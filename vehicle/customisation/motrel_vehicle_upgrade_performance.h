#pragma once
// Performance upgrades: engine torque, brake torque, traction help and final-drive ratio, each
// raised in five levels from the value the vehicle was built with (captured once).
#include <utility>
#include <vector>

#include "vehicle/customisation/motrel_upgrade_component.h"

class Motrel_Axle;

// Shared by the four upgrades: the level, accepted only below 6.
class Motrel_VehicleUpgrade_Level : public Motrel_Component {
 public:
  float efficiency = 1.2f;
  using Motrel_Component::Initialize;
  virtual void Initialize() { UpdateStats(); }
  virtual void UpdateStats() = 0;
  virtual void Restore() = 0;

 protected:
  int Level() const { return level_; }
  void SetLevelValue(int v) {
    if (v < 6) level_ = v;
  }
  int level_ = 0;
};

class Motrel_VehicleUpgrade_Engine : public Motrel_VehicleUpgrade_Level {
  ENG_COMPONENT(Motrel_VehicleUpgrade_Engine)
 public:
  float defEngine = -1;
  int EngineLevel() const { return Level(); }
  void SetEngineLevel(int v) { SetLevelValue(v); }
  void UpdateStats() override;
  void Restore() override;
  void Update() override;
};

class Motrel_VehicleUpgrade_Brake : public Motrel_VehicleUpgrade_Level {
  ENG_COMPONENT(Motrel_VehicleUpgrade_Brake)
 public:
  float defBrake = -1;  // the front axle's built brake torque
  int BrakeLevel() const { return Level(); }
  void SetBrakeLevel(int v) { SetLevelValue(v); }
  void UpdateStats() override;
  void Restore() override;

 private:
  bool Axles();
  // Each axle's own built torque, so axles with other brakes keep their proportion.
  eng::Transient<std::vector<std::pair<eng::Ref<Motrel_Axle>, float>>> defAxles_;
};

class Motrel_VehicleUpgrade_Handling : public Motrel_VehicleUpgrade_Level {
  ENG_COMPONENT(Motrel_VehicleUpgrade_Handling)
 public:
  float defHandling = -1;
  int HandlingLevel() const { return Level(); }
  void SetHandlingLevel(int v) { SetLevelValue(v); }
  void UpdateStats() override;
  void Restore() override;
  void Update() override;
};

class Motrel_VehicleUpgrade_Speed : public Motrel_VehicleUpgrade_Level {
  ENG_COMPONENT(Motrel_VehicleUpgrade_Speed)
 public:
  float defRatio = -1;
  int SpeedLevel() const { return Level(); }
  void SetSpeedLevel(int v) { SetLevelValue(v); }
  void UpdateStats() override;
  void Restore() override;
};

class Motrel_VehicleUpgrade_UpgradeManager : public Motrel_UpgradeComponent {
  ENG_COMPONENT(Motrel_VehicleUpgrade_UpgradeManager)
 public:
  // The first upgrade of each kind among the children, or a new child "Engine", "Brake",
  // "Handling" or "Speed" carrying one.
  Motrel_VehicleUpgrade_Engine* Engine();
  Motrel_VehicleUpgrade_Brake* Brake();
  Motrel_VehicleUpgrade_Handling* Handling();
  Motrel_VehicleUpgrade_Speed* Speed();

  int EngineLevel();
  int BrakeLevel();
  int HandlingLevel();
  int SpeedLevel();

  using Motrel_UpgradeComponent::Initialize;
  void Initialize();
  void UpgradeEngine();
  void UpgradeBrake();
  void UpgradeHandling();
  void UpgradeSpeed();
  void UpgradeEngineWithoutSave(int level);
  void UpgradeBrakeWithoutSave(int level);
  void UpgradeHandlingWithoutSave(int level);
  void UpgradeSpeedWithoutSave(int level);
  void Restore();

 private:
  eng::Transient<eng::Ref<Motrel_VehicleUpgrade_Engine>> engine;
  eng::Transient<eng::Ref<Motrel_VehicleUpgrade_Brake>> brake;
  eng::Transient<eng::Ref<Motrel_VehicleUpgrade_Handling>> handling;
  eng::Transient<eng::Ref<Motrel_VehicleUpgrade_Speed>> speed;
};
