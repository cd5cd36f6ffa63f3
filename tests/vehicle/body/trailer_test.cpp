// The trailer from its template behind the police car.
#include <gtest/gtest.h>

#include "content/vehicle/body_test_scenes.h"
#include "engine/physics/joints.h"
#include "tests/vehicle/drivetrain/drivetrain_fixture.h"
#include "vehicle/body/motrel_trailer.h"
#include "vehicle/core/parts/motrel_other_addons.h"

namespace {

// Checks a trailer against a car's hitch by calling the trigger callback directly, so no driving
// is needed to make the two touch. The tests spawn the car, then the trailer, and let physics
// steps pass before touching, because a trailer refuses a hitch while its cooldown runs. Hitching
// must change both sides together: the trailer's flag, legs and joint, and the car's record of its
// trailer. The last test skips the hitch and attaches through the trailer itself to measure the
// yaw limit.
class TrailerTest : public dt::DrivetrainTest {
 protected:
  Motrel_TrailerController& SpawnTrailer(const eng::Vec3& at, const eng::Quat& rot = eng::QuatIdentity()) {
    eng::GameObject* tpl = eng::Resources::Load<eng::GameObject>(content::kTrailerTemplate);
    EXPECT_NE(tpl, nullptr);
    return *eng::Instantiate(*tpl, at, rot).GetComponent<Motrel_TrailerController>();
  }
  static Motrel_TrailerAttacher& Hitch(Motrel_CarController& car) { return *car.OtherAddonsManager()->TrailAttacher(); }
};

TEST_F(TrailerTest, StartsUnhitchedAndBrakesItsWheels) {
  Motrel_CarController& car = SpawnCar();
  Motrel_TrailerController& trailer = SpawnTrailer({0, 0.5f, -6.5f});
  // The joint is tied to the car before the first step, so the null check below proves that
  // start-up cleared it, not that it was empty all along.
  trailer.Joint()->connectedBody = car.Rigid();  // scene data that says hitched
  Steps(3);
  EXPECT_FALSE(trailer.attached);
  EXPECT_EQ(trailer.Joint()->connectedBody.get(), nullptr);
  EXPECT_TRUE(trailer.legs->activeSelf());
  for (const auto& w : trailer.trailerWheels) {
    EXPECT_FLOAT_EQ(w.wheelCollider->brakeTorque, 5000);
    EXPECT_FLOAT_EQ(w.wheelCollider->motorTorque, 0);
  }
}

TEST_F(TrailerTest, HitchesOnTouchNotTwiceWithinASecondAndReleases) {
  Motrel_CarController& car = SpawnCar();
  Motrel_TrailerController& trailer = SpawnTrailer({0, 0.5f, -6.5f});
  Steps(60);  // past the start-up cooldown
  eng::Collider& coupling = *trailer.attacher->trigger;
  Hitch(car).OnTriggerEnter(coupling);
  EXPECT_TRUE(trailer.attached);
  EXPECT_EQ(car.ConnectedTrailer(), &trailer);
  EXPECT_FALSE(trailer.legs->activeSelf());
  EXPECT_EQ(trailer.Joint()->connectedBody.get(), car.Rigid());
  EXPECT_NEAR(trailer.Joint()->connectedAnchor.z, car.transform().InverseTransformPoint(trailer.TrailerConnectionPoint()->position()).z, 1e-4f);
  car.throttleInput_V = 0.6f;
  // Called directly, so the trailer reads the throttle just written, with no car step in between
  // that could change it.
  trailer.FixedUpdate();
  for (const auto& w : trailer.trailerWheels) {
    EXPECT_FLOAT_EQ(w.wheelCollider->motorTorque, 0.6f);
    EXPECT_FLOAT_EQ(w.wheelCollider->brakeTorque, 0);
  }

  trailer.DetachTrailer();
  EXPECT_EQ(car.ConnectedTrailer(), nullptr);
  // Ten steps are 0.2 s, well inside the one-second cooldown that detaching starts.
  Steps(10);
  Hitch(car).OnTriggerEnter(coupling);
  EXPECT_FALSE(trailer.attached) << "cooling down";
  EXPECT_EQ(Hitch(car).attachedTrailer.get(), nullptr) << "a refused hitch claims nothing";
  Drive(1);
  Hitch(car).OnTriggerEnter(coupling);
  EXPECT_TRUE(trailer.attached);

  // A second car touching the hitched trailer neither takes nor unhitches it.
  Motrel_CarController& other = SpawnCar({10, 0.6f, 0}, false);
  Steps(2);
  Hitch(other).OnTriggerEnter(coupling);
  EXPECT_EQ(Hitch(other).attachedTrailer.get(), nullptr);
  EXPECT_EQ(car.ConnectedTrailer(), &trailer);
}

TEST_F(TrailerTest, YawBeyondTheLimitIsPushedBackAndDamped) {
  Motrel_CarController& car = SpawnCar();
  // A kinematic car cannot be dragged round by the trailer, so its heading stays 0 and the
  // trailer's yaw is the whole hitch angle.
  car.Rigid()->SetIsKinematic(true);
  Motrel_TrailerController& trailer = SpawnTrailer({0, 5, -8}, eng::FromEuler(0, 95, 0));
  eng::Rigidbody& rb = *trailer.Rigid();
  rb.SetUseGravity(false);
  rb.SetAngularDrag(0);
  Steps(60);
  trailer.jointRestrictions = {};
  trailer.jointRestrictions.angularMotionX = trailer.jointRestrictions.angularMotionZ = eng::ConfigurableJointMotion::Free;
  trailer.AttachTrailer(&car);
  Steps(1);
  // The attach step may have turned the trailer, so angle and spin are set again. The measured
  // step then starts from 95 degrees and 1 rad/s, and should end near 0.95 - 25 * 0.02 = 0.45.
  trailer.transform().SetRotation(eng::FromEuler(0, 95, 0));
  rb.SetAngularVelocity({0, 1, 0});
  Steps(1);
  // One step: 5 % off the spin, and 25 rad/s² back against the 5 degrees over the limit.
  EXPECT_NEAR(rb.angularVelocity().y, 0.95f - 25 * kStep, 0.03f);
}

}  // namespace
