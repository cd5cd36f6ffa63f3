#pragma once
// The police car with its customisation hub, on flat asphalt; a restart is a new car reading
// the same settings store.
#include "engine/core/settings_store.h"
#include "tests/vehicle/drivetrain/drivetrain_fixture.h"
#include "vehicle/customisation/motrel_customizer.h"
#include "vehicle/customisation/motrel_vehicle_upgrade_appearance.h"
#include "vehicle/customisation/motrel_vehicle_upgrade_customization_manager.h"
#include "vehicle/customisation/motrel_vehicle_upgrade_performance.h"

namespace cz {

class CustomisationTest : public dt::DrivetrainTest {
 protected:
  void SetUp() override {
    DrivetrainTest::SetUp();
    eng::SettingsStore::DeleteAll();
  }
  void TearDown() override {
    eng::SettingsStore::DeleteAll();
    DrivetrainTest::TearDown();
  }

  // Spawns the car; configure runs before its first frame (the hub initialises after the
  // first physics step and the set-up at the end of that frame).
  template <class F>
  Motrel_CarController& Car(F configure) {
    car_ = &SpawnCar();
    configure(*car_);
    Frames(3);
    hub_ = car_->Customizer();
    EXPECT_NE(hub_, nullptr);
    return *car_;
  }
  Motrel_CarController& Car() {
    return Car([](Motrel_CarController&) {});
  }
  // The car goes and a new one is built from the template.
  Motrel_CarController& Restart() {
    eng::DestroyImmediate(&car_->gameObject());
    Frames(1);
    return Car();
  }

  Motrel_Customizer& Hub() { return *hub_; }
  std::string Stored() { return eng::SettingsStore::GetString("PoliceCar", ""); }
  Motrel_CustomizationLoadout StoredLoadout() { return Motrel_CustomizationLoadout::FromJson(Stored()); }

  Motrel_CarController* car_ = nullptr;
  Motrel_Customizer* hub_ = nullptr;
};

}  // namespace cz
