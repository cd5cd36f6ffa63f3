// Blurred-wheel overlays of the police car: where each one sits and how it turns.
#include <gtest/gtest.h>

#include "engine/physics/wheel_collider.h"
#include "engine/render/renderer.h"
#include "tests/vehicle/drivetrain/drivetrain_fixture.h"
#include "vehicle/body/motrel_wheel_blur.h"
#include "vehicle/core/parts/motrel_other_addons.h"
#include "vehicle/core/parts/motrel_wheel_collider.h"

namespace {

using eng::Vec3;

class WheelBlurTest : public dt::DrivetrainTest {};

// The overlay ends where placing, turning, pushing out and tilting it one transform call at a
// time puts it, for spinning, steered, cambered wheels on both sides of a car that has turned.
TEST_F(WheelBlurTest, OverlaysSitWhereTheTransformCallsPutThem) {
  Motrel_CarController& car = SpawnCar();
  Pedals(car).throttleInput = 0.8f;
  Pedals(car).steerInput = 0.5f;
  Steps(40);
  Motrel_WheelBlur* blur = car.OtherAddonsManager()->WheelBlur();
  ASSERT_NE(blur, nullptr);
  ASSERT_EQ(blur->wheelBlurRenderers->size(), 4u);
  int side[2] = {0, 0};
  for (Motrel_WheelBlur::Wheel& w : *blur->wheelBlurRenderers) {
    w.wheelCollider->camber = w.wheelCollider->wheelModel->localPosition().x <= 0 ? -2.5f : 3.5f;
    w.wheelRPM += 77;
  }

  struct Expected {
    Vec3 position;
    eng::Quat rotation;
  };
  std::vector<Expected> expected;
  for (Motrel_WheelBlur::Wheel& w : *blur->wheelBlurRenderers) {
    eng::Transform& holder = w.blurredWheel->transform();
    eng::Transform& ref = eng::GameObject::Create("Reference").transform();
    ref.SetParent(holder.parent(), false);
    ref.SetLocalPosition(holder.localPosition());
    ref.SetLocalRotation(holder.localRotation());
    Motrel_WheelCollider& wheel = *w.wheelCollider;
    ref.SetPosition(wheel.wheelModel->position());
    ref.SetRotation(car.transform().rotation() *
                    eng::FromEuler(w.wheelRPM * blur->rotationSpeed, wheel.WheelCollider()->steerAngle, 0));
    const bool left = ref.localPosition().x <= 0;
    ++side[left ? 0 : 1];
    ref.SetLocalPosition(ref.localPosition() + (left ? -blur->offset : blur->offset));
    ref.RotateAround(ref.position(), car.transform().forward(), left ? -wheel.camber : wheel.camber);
    expected.push_back({ref.localPosition(), ref.localRotation()});
  }
  EXPECT_EQ(side[0], 2);
  EXPECT_EQ(side[1], 2);

  const uint64_t scales = eng::Transform::scaleVersion();
  blur->Toggle();
  EXPECT_EQ(eng::Transform::scaleVersion(), scales) << "an unchanged scale is not written again";
  for (size_t i = 0; i < expected.size(); ++i) {
    const eng::Transform& holder = (*blur->wheelBlurRenderers)[i].blurredWheel->transform();
    EXPECT_EQ(holder.localPosition(), expected[i].position) << i;
    EXPECT_EQ(holder.localRotation(), expected[i].rotation) << i;
    EXPECT_EQ(holder.localScale(), Vec3(blur->scale)) << i;
  }

  blur->scale = 0.09f;
  Steps(1);
  for (const Motrel_WheelBlur::Wheel& w : *blur->wheelBlurRenderers)
    EXPECT_EQ(w.blurredWheel->transform().localScale(), Vec3(0.09f)) << "a new scale is taken at once";
}

// A holder's scale is not read again while nothing could have changed it: each way it can
// change (set on the holder, a new parent, a record pointed at another renderer) is put right
// by the next frame.
TEST_F(WheelBlurTest, AHolderScaleChangedAnyWayIsPutBack) {
  Motrel_CarController& car = SpawnCar();
  Pedals(car).throttleInput = 0.5f;
  Steps(5);
  Motrel_WheelBlur* blur = car.OtherAddonsManager()->WheelBlur();
  ASSERT_NE(blur, nullptr);
  ASSERT_FALSE(blur->wheelBlurRenderers->empty());
  Motrel_WheelBlur::Wheel& w = blur->wheelBlurRenderers->front();
  const Vec3 want(blur->scale);

  w.blurredWheel->transform().SetLocalScale(Vec3(2));
  Steps(1);
  EXPECT_EQ(w.blurredWheel->transform().localScale(), want) << "set on the holder";

  eng::GameObject& big = eng::GameObject::Create("Big");
  big.transform().SetLocalScale(Vec3(4));
  Steps(1);
  eng::Transform& holder = w.blurredWheel->transform();
  eng::Transform* parent = holder.parent();
  holder.SetParent(&big.transform(), true);
  holder.SetParent(parent, false);
  ASSERT_NE(holder.localScale(), want);
  Steps(1);
  EXPECT_EQ(holder.localScale(), want) << "carried through new parents";

  eng::GameObject& other = eng::GameObject::Create("Other disc");
  other.transform().SetParent(parent, false);
  other.transform().SetLocalScale(Vec3(3));
  eng::Renderer& renderer = other.AddComponent<eng::MeshRenderer>();
  Steps(1);
  w.blurredWheel = &renderer;  // re-pointed in place: no count moves
  Steps(1);
  EXPECT_EQ(other.transform().localScale(), want) << "another renderer's holder";
}

}  // namespace
