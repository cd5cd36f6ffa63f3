// Detachable parts on the police car and on hand-built vehicles.
#include <gtest/gtest.h>

#include "engine/physics/rigidbody.h"
#include "tests/vehicle/drivetrain/drivetrain_fixture.h"
#include "vehicle/body/motrel_damage.h"
#include "vehicle/body/motrel_detachable_part.h"

namespace {

class BodyPartsTest : public dt::DrivetrainTest {
 protected:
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
  const eng::Vec3 rest = car.transform().InverseTransformPoint(hood->transform().position());
  car.Rigid()->SetVelocity(car.transform().forward() * (100 / 3.6f));
  for (int i = 0; i < 100; ++i) {
    Steps(1);
    const eng::Vec3 now = car.transform().InverseTransformPoint(hood->transform().position());
    ASSERT_LT(eng::Distance(now, rest), 0.02f) << "step " << i;
  }
  EXPECT_GT(car.absoluteSpeed(), 75);
}

}  // namespace
