// Loose props and the animated driver.
#include "engine/anim/animator.h"
#include "engine/anim/controller.h"
#include "engine/core/layers.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "tests/vehicle/drivetrain/drivetrain_fixture.h"
#include "vehicle/core/motrel_character_controller.h"
#include "vehicle/core/motrel_events.h"
#include "vehicle/core/motrel_prop.h"

namespace dt {
namespace {

// Exercises a loose prop and an animated driver by calling their handlers directly and then
// letting simulated time pass. The prop is added after its colliders and rigidbody, so its setup
// finds them in place; collisions are then fed to it and a Ref tells when the object has gone. The
// driver's character controller sits between the car above it and the animator below it, and the
// test changes the car's state, then compares the controller's fields with the animator
// parameters.
TEST_F(DrivetrainTest, PropIgnoresWheelsSleepsAndGoesOnlyAfterAHardHit) {
  SpawnCar();
  eng::GameObject& go = eng::GameObject::Create("Cone");
  go.transform().SetPosition({0, 0.5f, 20});
  eng::BoxCollider& shell = go.AddComponent<eng::BoxCollider>();
  eng::GameObject& base = eng::GameObject::Create("Base");
  base.transform().SetParent(&go.transform(), false);
  // Deactivated before the prop is added, so the layer exclusion has to reach colliders on
  // inactive children as well.
  base.SetActive(false);
  eng::BoxCollider& hidden = base.AddComponent<eng::BoxCollider>();
  eng::Rigidbody& rb = go.AddComponent<eng::Rigidbody>();
  Motrel_Prop& prop = go.AddComponent<Motrel_Prop>();
  const int wheelLayer = eng::Layers::NameToLayer("Motrel_WheelCollider");
  ASSERT_GE(wheelLayer, 0);
  EXPECT_TRUE(shell.excludeLayers.Contains(wheelLayer));
  EXPECT_TRUE(hidden.excludeLayers.Contains(wheelLayer)) << "inactive colliders too";
  EXPECT_EQ(go.layer(), eng::Layers::NameToLayer("Motrel_Prop"));
  EXPECT_TRUE(rb.IsSleeping());

  eng::Collision light, hard;
  // The size of the impulse counts, not one axis: 99 is ignored, while (0, 60, 90) has a length of
  // about 108 although neither part reaches 99.
  light.impulse = {0, 0, 99};
  hard.impulse = {0, 60, 90};
  eng::Ref<eng::GameObject> alive = &go;
  prop.OnCollisionEnter(light);
  // Longer than the removal delay tested below, so a countdown wrongly started by the light hit
  // would show here.
  Drive(4);
  ASSERT_TRUE(alive);
  prop.OnCollisionEnter(hard);
  // 2.9 s and then 0.2 s more bracket a delay of three seconds.
  Drive(2.9);
  EXPECT_TRUE(alive);
  Drive(0.2);
  EXPECT_FALSE(alive);

  // A prop that never goes.
  eng::GameObject& keep = eng::GameObject::Create("Barrier");
  eng::Ref<eng::GameObject> kept = &keep;
  // A delay of 0 has to mean "never", not "at once": the impulse that removed the cone leaves this
  // prop standing.
  keep.AddComponentWith<Motrel_Prop>([](Motrel_Prop& p) { p.destroyAfterCollision = 0; }).OnCollisionEnter(hard);
  Drive(1);
  EXPECT_TRUE(kept);
}

TEST_F(DrivetrainTest, DriverFollowsSteeringReversingShiftsAndImpacts) {
  Motrel_CarController& car = SpawnCar();
  eng::GameObject& driver = eng::GameObject::Create("Driver");
  driver.transform().SetParent(&car.transform(), false);
  eng::GameObject& body = eng::GameObject::Create("Body");
  body.transform().SetParent(&driver.transform(), false);
  eng::Animator& animator = body.AddComponent<eng::Animator>();
  eng::RuntimeAnimatorController& rc = eng::RuntimeAnimatorController::Create("Driver");
  rc.AddFloat("steer").AddBool("shift").AddBool("danger").AddBool("reverse");
  animator.SetRuntimeAnimatorController(&rc);
  // These names must match the parameters added to the animator controller above.
  Motrel_CharacterController& d = driver.AddComponentWith<Motrel_CharacterController>([](Motrel_CharacterController& c) {
    c.driverSteeringParameter = "steer";
    c.driverShiftingGearParameter = "shift";
    c.driverDangerParameter = "danger";
    c.driverReversingParameter = "reverse";
  });
  // Gives the component time to find the animator in its child and the car in its parent.
  Steps(2);
  ASSERT_EQ(d.animator.get(), &animator);
  ASSERT_EQ(d.carController.get(), &car);

  // Steering eases toward the applied steering, 5 per second.
  Pedals(car).steerInput = 1;
  Steps(3);
  EXPECT_GT(d.steerInput, 0);
  EXPECT_LT(d.steerInput, car.steerInput_V + 1e-4f);
  EXPECT_FLOAT_EQ(animator.GetFloat("steer"), d.steerInput);
  Pedals(car).steerInput = 0;

  // Reversing with hysteresis between -2 and -1 m/s.
  struct Case {
    float speed;
    bool reversing;
  } cases[] = {{-1.5f, false}, {-2.5f, true}, {-1.5f, true}, {-0.5f, false}};
  for (const Case& c : cases) {
    car.Rigid()->SetVelocity(car.transform().forward() * c.speed);
    // Called directly, so no physics step changes the velocity just set.
    d.Update();
    EXPECT_EQ(d.reversing, c.reversing) << c.speed;
    EXPECT_EQ(animator.GetBool("reverse"), c.reversing) << c.speed;
  }

  // An impact from the vehicle's contacts: danger for a tenth of a second, then gone.
  eng::Collision soft, bump;
  soft.relativeVelocity = {0, 0, 2};
  bump.relativeVelocity = {0, 0, 3};
  // A relative speed of 2 is ignored and 3 counts, so the threshold lies between them.
  Motrel_Events::OnMotrelCollision(&car, soft);
  EXPECT_EQ(d.impactInput, 0);
  Motrel_Events::OnMotrelCollision(&car, bump);
  EXPECT_EQ(d.impactInput, 1);
  Steps(2);
  EXPECT_TRUE(animator.GetBool("danger"));
  // Ten steps of 0.02 s are well past the tenth of a second.
  Steps(10);
  EXPECT_FALSE(animator.GetBool("danger"));
  EXPECT_EQ(d.impactInput, 0);

  // A gear shift pulses the shifting flag.
  car.Gearbox()->shiftingNow = true;
  d.Update();
  EXPECT_TRUE(animator.GetBool("shift"));
  car.Gearbox()->shiftingNow = false;
  Steps(10);
  EXPECT_FALSE(animator.GetBool("shift"));
  EXPECT_EQ(d.gearInput, 0);
}

}  // namespace
}  // namespace dt
