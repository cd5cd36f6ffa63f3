// The handling set-up manager: suspension, camber and colours, captured once and re-applied.
#include <gtest/gtest.h>

#include "engine/physics/wheel_collider.h"
#include "engine/render/particles.h"
#include "tests/vehicle/customisation/customisation_fixture.h"
#include "vehicle/body/motrel_damage.h"
#include "vehicle/core/parts/motrel_lights.h"
#include "vehicle/core/parts/motrel_particles.h"
#include "vehicle/core/parts/motrel_wheel_collider.h"

namespace {

using cz::CustomisationTest;

// Gives the physics wheel behind a part as a reference, so the wheel part must have one.
eng::WheelCollider& PW(Motrel_WheelCollider* w) { return *w->WheelCollider(); }

TEST_F(CustomisationTest, NoLoadoutLeavesTheBuiltSetUpExactly) {
  // A built target other than 0.5 shows the capture mirrors what the setter writes.
  Motrel_CarController& car = Car([](Motrel_CarController& c) {
    // Only the front axle is altered, and before the first frame, so the manager captures 0.3 as
    // the built value.
    for (Motrel_WheelCollider* w : {c.FrontAxle()->leftWheelCollider.get(), c.FrontAxle()->rightWheelCollider.get()}) {
      eng::JointSpring s = PW(w).suspensionSpring();
      s.targetPosition = 0.3f;
      PW(w).SetSuspensionSpring(s);
    }
  });
  auto* m = Hub().CustomizationManager();
  ASSERT_NE(m->customizationData, nullptr);
  // Both point to one object, so whatever a setter writes is already in the loadout when that is
  // saved.
  EXPECT_EQ(m->customizationData, Hub().GetLoadout().customizationData);  // shared
  EXPECT_TRUE(m->customizationDataDefault->initialized);
  Motrel_WheelCollider* fl = car.FrontAxle()->leftWheelCollider.get();
  // The captured values have been written back to the wheel by now, so 0.3 has to survive the
  // round trip.
  EXPECT_NEAR(PW(fl).suspensionSpring().targetPosition, 0.3f, 1e-6);
  EXPECT_FLOAT_EQ(PW(fl).suspensionDistance, 0.2f);
  EXPECT_FLOAT_EQ(PW(fl).suspensionSpring().spring, 50000);
  EXPECT_FLOAT_EQ(PW(fl).suspensionSpring().damper, 3500);
  // The set-up holds the target mirrored: 1 - 0.3 = 0.7. Applying it mirrors it again and gives
  // the wheel 0.3.
  EXPECT_NEAR(m->customizationData->suspensionTargetFront, 0.7f, 1e-6);
  EXPECT_NEAR(StoredLoadout().customizationData->suspensionTargetFront, 0.7f, 1e-6);  // autoSave
}

TEST_F(CustomisationTest, SettersClampAndNeedBothWheels) {
  Motrel_CarController& car = Car();
  auto* m = Hub().CustomizationManager();
  Motrel_WheelCollider* fl = car.FrontAxle()->leftWheelCollider.get();
  Motrel_WheelCollider* fr = car.FrontAxle()->rightWheelCollider.get();

  // This is not a plain lower limit: 0.005 becomes 0.05, yet 0.02 is kept although it is less than
  // 0.05.
  struct Case { float given, stored; };
  for (Case c : {Case{0.005f, 0.05f}, Case{0.02f, 0.02f}, Case{0.3f, 0.3f}}) {
    m->SetFrontSuspensionsDistances(c.given);
    EXPECT_FLOAT_EQ(PW(fr).suspensionDistance, c.stored) << c.given;
    EXPECT_FLOAT_EQ(StoredLoadout().customizationData->suspensionDistanceFront, c.stored);
  }
  // 1.4 is limited to 1 in the set-up, and mirroring turns that into 0 at the wheel.
  m->SetRearSuspensionsTargetPos(1.4f);
  EXPECT_FLOAT_EQ(m->customizationData->suspensionTargetRear, 1);
  EXPECT_FLOAT_EQ(PW(car.RearAxle()->rightWheelCollider.get()).suspensionSpring().targetPosition, 0);
  m->SetFrontCambers(-3);
  EXPECT_FLOAT_EQ(fr->camber, -3);

  m->SetFrontSuspensionsSpringForce(60000);
  EXPECT_FLOAT_EQ(PW(fr).suspensionSpring().spring, 60000);
  // With one wheel missing, a setter changes nothing at all. The remaining wheel keeps 60000, and
  // so does the set-up, so the two cannot drift apart.
  car.FrontAxle()->rightWheelCollider = nullptr;  // a one-wheel axle
  m->SetFrontSuspensionsSpringForce(70000);
  m->SetFrontSuspensionsSpringDamper(100);
  EXPECT_FLOAT_EQ(PW(fl).suspensionSpring().spring, 60000);
  EXPECT_FLOAT_EQ(PW(fl).suspensionSpring().damper, 3500);
  EXPECT_FLOAT_EQ(m->customizationData->suspensionSpringForceFront, 60000);
}

TEST_F(CustomisationTest, ColoursReachHeadlightsAndSmoke) {
  Motrel_CarController& car = Car();
  auto* m = Hub().CustomizationManager();
  m->SetHeadlightsColor({1, 0.9f, 0.6f, 1});
  for (Motrel_Light* l : car.Lights()->Headlights()) EXPECT_TRUE(Motrel_SameColor(l->GetLightColor(), {1, 0.9f, 0.6f, 1}));

  // Every wheel-slip emitter of the particle part takes the colour at 0.35 alpha.
  Motrel_Particles* particles = car.Particles();
  ASSERT_NE(particles, nullptr);
  m->SetSmokeColor({0, 1, 0, 1});
  // Counts the emitters, because the checks in the loop would also pass if there were none to
  // visit.
  int coloured = 0;
  for (auto& record : *particles->wheelParticles)
    for (auto& e : record.allWheelParticles) {
      EXPECT_TRUE(Motrel_SameColor(e->GetComponent<eng::ParticleSystem>()->main.startColor, {0, 1, 0, 0.35f}));
      ++coloured;
    }
  EXPECT_GE(coloured, 4);
  // The stored colour is the one the emitters received, with alpha 0.35, and not the one passed
  // in.
  EXPECT_TRUE(Motrel_SameColor(StoredLoadout().customizationData->wheelSmokeColor, {0, 1, 0, 0.35f}));

  particles->wheelParticles->clear();  // no emitters: stored as given
  m->SetSmokeColor({1, 0, 0, 1});
  EXPECT_TRUE(Motrel_SameColor(m->customizationData->wheelSmokeColor, {1, 0, 0, 1}));
  eng::DestroyImmediate(particles);  // no particle part: nothing
  m->SetSmokeColor({0, 0, 1, 1});
  EXPECT_TRUE(Motrel_SameColor(m->customizationData->wheelSmokeColor, {1, 0, 0, 1}));
}

TEST_F(CustomisationTest, StoredSetUpReturnsAfterARestartAndRestoreGoesBackToBuilt) {
  Car();
  // One value on each axle, so that both the front and the rear half of the set-up have to return.
  Hub().CustomizationManager()->SetRearCambers(2);
  Hub().CustomizationManager()->SetFrontSuspensionsSpringDamper(4200);
  // The reference from the first Car call would be dangling after this, so the new car is taken
  // from the return value.
  Motrel_CarController& car = Restart();
  EXPECT_FLOAT_EQ(car.RearAxle()->rightWheelCollider->camber, 2);
  EXPECT_FLOAT_EQ(PW(car.FrontAxle()->rightWheelCollider.get()).suspensionSpring().damper, 4200);
  // The defaults of this run are the built car, captured before the stored values went on.
  EXPECT_FLOAT_EQ(Hub().CustomizationManager()->customizationDataDefault->cambersRear, 0);
  // Deleting puts the captured defaults back on the car, camber 0 and damper 3500, and replaces
  // the loadout. The manager has to follow to the new set-up object, or later changes would go
  // into one that is no longer saved.
  Hub().Delete();
  EXPECT_FALSE(eng::SettingsStore::HasKey("PoliceCar"));
  EXPECT_FLOAT_EQ(car.RearAxle()->rightWheelCollider->camber, 0);
  EXPECT_FLOAT_EQ(PW(car.FrontAxle()->rightWheelCollider.get()).suspensionSpring().damper, 3500);
  EXPECT_EQ(Hub().CustomizationManager()->customizationData, Hub().GetLoadout().customizationData);
}

TEST_F(CustomisationTest, RepairAsksTheDamagePart) {
  Motrel_CarController& car = Car();
  ASSERT_NE(car.Damage(), nullptr);
  // Cleared first, so that the true below can only come from Repair.
  car.Damage()->repairNow = false;
  Hub().CustomizationManager()->Repair();
  EXPECT_TRUE(car.Damage()->repairNow);
}

}  // namespace
