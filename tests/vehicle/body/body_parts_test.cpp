// Detachable parts on the police car and on hand-built vehicles.
#include <gtest/gtest.h>

#include "engine/physics/rigidbody.h"
#include "tests/vehicle/drivetrain/drivetrain_fixture.h"
#include "vehicle/body/motrel_damage.h"
#include "vehicle/body/motrel_detachable_part.h"
#include "vehicle/core/parts/motrel_body_tilt.h"
#include "vehicle/core/parts/motrel_other_addons.h"

namespace {

class BodyPartsTest : public dt::DrivetrainTest {
 protected:
  // Returns null both when the car has no child of that name and when the child carries no
  // detachable part. Callers that dereference the result at once rely on the template having the
  // part.
  static Motrel_DetachablePart* Part(Motrel_CarController& car, const char* name) {
    eng::Transform* t = car.transform().Find(name);
    return t ? t->gameObject().GetComponent<Motrel_DetachablePart>() : nullptr;
  }
};

TEST_F(BodyPartsTest, IntactHoodStaysPutAt100KmH) {
  Motrel_CarController& car = SpawnCar();
  Motrel_DetachablePart* hood = Part(car, "Hood");
  ASSERT_NE(hood, nullptr);
  Drive(1.0);
  // The hood rides on the tilting body, so it is measured in the tilt root's frame.
  eng::Transform& body = car.OtherAddonsManager()->BodyTilt()->tiltRoot();
  const eng::Vec3 rest = body.InverseTransformPoint(hood->transform().position());
  // Speeds are given in km/h and velocities in m/s, hence the 3.6: 100 km/h is about 27.8 m/s.
  car.Rigid()->SetVelocity(car.transform().forward() * (100 / 3.6f));
  for (int i = 0; i < 100; ++i) {
    Steps(1);
    const eng::Vec3 now = body.InverseTransformPoint(hood->transform().position());
    ASSERT_LT(eng::Distance(now, rest), 0.02f) << "step " << i;
  }
  // Guards the loop above: had the car slowed to a crawl, a hood that stayed put would prove
  // little.
  EXPECT_GT(car.absoluteSpeed(), 75);
}

using Motion = eng::ConfigurableJointMotion;

// Uses EXPECT throughout, so one run reports every axis that differs and not just the first.
void ExpectMotions(eng::ConfigurableJoint& j, Motion x, Motion y, Motion z, Motion ax, Motion ay, Motion az) {
  EXPECT_EQ(j.xMotion, x);
  EXPECT_EQ(j.yMotion, y);
  EXPECT_EQ(j.zMotion, z);
  EXPECT_EQ(j.angularXMotion, ax);
  EXPECT_EQ(j.angularYMotion, ay);
  EXPECT_EQ(j.angularZMotion, az);
}

TEST_F(BodyPartsTest, LooseAtExactly50OffAtExactly0AndRepairedExactlyBack) {
  Motrel_CarController& car = SpawnCar();
  Steps(5);
  Motrel_DetachablePart& hood = *Part(car, "Hood");
  eng::ConfigurableJoint& j = *hood.Joint();
  // Pose and rotation are taken while the hood is intact; the repair is measured against them.
  const eng::Vec3 pose = hood.transform().localPosition();
  const eng::Quat rot = hood.transform().localRotation();
  const Motion L = Motion::Locked, F = Motion::Free;
  ExpectMotions(j, L, L, L, L, L, L);
  eng::ParentConstraint* pc = hood.GetComponent<eng::ParentConstraint>();
  ASSERT_NE(pc, nullptr) << "held to the tilt root";

  hood.OnCollision(10);  // 100 - 10 x 5 x 1
  EXPECT_FLOAT_EQ(hood.strength, 50);
  EXPECT_FALSE(hood.broken);
  ExpectMotions(j, L, L, L, Motion::Limited, L, L);  // the hinge it was configured with
  // Once loose, the constraint holds only the Y translation and no rotation, which leaves the hood
  // free to swing on its hinge.
  EXPECT_EQ(pc->translationAxis, eng::Axis::Y);
  EXPECT_EQ(pc->rotationAxis, eng::Axis::None);

  // The second hit takes the remaining 50. Reaching exactly 0 counts as broken: every axis is
  // freed, the hood leaves the car's hierarchy and its constraint is switched off.
  hood.OnCollision(10);
  EXPECT_FLOAT_EQ(hood.strength, 0);
  EXPECT_TRUE(hood.broken);
  ExpectMotions(j, F, F, F, F, F, F);
  EXPECT_EQ(hood.transform().parent(), nullptr);
  EXPECT_FALSE(pc->enabled());
  hood.OnCollision(10);
  EXPECT_FLOAT_EQ(hood.strength, 0) << "a broken part takes no more";

  Drive(2);
  hood.OnRepair();  // before the switch-off
  // This ends 6 s after the break. The switch-off comes between 4 and 5.5 s after one, as the
  // second break below shows, so the hood is still active only because the repair cancelled it.
  Drive(4);
  EXPECT_TRUE(hood.gameObject().activeSelf());
  EXPECT_EQ(hood.transform().parent(), &car.transform());
  EXPECT_LT(eng::Distance(hood.transform().localPosition(), pose), 0.02f);
  EXPECT_LT(eng::Angle(hood.transform().localRotation(), rot), 0.5f);
  ExpectMotions(j, L, L, L, L, L, L);
  EXPECT_TRUE(pc->enabled());
  EXPECT_EQ(pc->translationAxis, eng::Axis::All);
  EXPECT_FLOAT_EQ(hood.strength, hood.orgStrength);

  // Broken again: only the new break's delay switches it off; a repair after it switches it on.
  hood.OnCollision(20);
  Drive(4);
  EXPECT_TRUE(hood.gameObject().activeSelf());
  Drive(1.5);
  EXPECT_FALSE(hood.gameObject().activeSelf());
  hood.OnRepair();
  Steps(3);
  EXPECT_TRUE(hood.gameObject().activeSelf());
  EXPECT_EQ(hood.transform().parent(), &car.transform());
}

TEST_F(BodyPartsTest, WeightsFloorAndTypes) {
  Motrel_CarController& car = SpawnCar();
  Steps(5);
  Motrel_DetachablePart& bumper = *Part(car, "Bumper_F");
  bumper.OnCollision(2);
  // The bumper's weight of 1.5 makes this 100 - 15 = 85. With weighting switched off below, the
  // same hit costs 10 and leaves 90.
  EXPECT_FLOAT_EQ(bumper.strength, 100 - 2 * 5 * 1.5f);
  bumper.OnRepair();
  bumper.useDamageWeighting = false;
  bumper.OnCollision(2);
  EXPECT_FLOAT_EQ(bumper.strength, 90);

  Motrel_DetachablePart& door = *Part(car, "Door_L");
  door.isDetachable = false;
  // Far more than the door can take: at a weight of 1 the five hits would add up to 250, so
  // strength has to stop at 0 and not go negative.
  for (int k = 0; k < 5; ++k) door.OnCollision(10);
  EXPECT_FLOAT_EQ(door.strength, 0);
  EXPECT_FALSE(door.broken) << "not detachable: loose at most";
}

}  // namespace
