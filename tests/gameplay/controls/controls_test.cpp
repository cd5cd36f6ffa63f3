// The follow camera and its swipe area, the punch key's weapon reset and the ragdoll switch.
#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/input/legacy.h"
#include "engine/physics/rigidbody.h"
#include "gameplay/controls/follow_target_camera.h"
#include "gameplay/controls/nubwick_fixed_touch_field.h"
#include "gameplay/controls/punch_button_handler.h"
#include "gameplay/controls/ragdoll_controller.h"
#include "tests/support/engine_test.h"

namespace {

using patrol::test::EngineTest;

// The tests on this fixture step by 0.02 s, because the camera scales a swipe by the frame time
// and another step would change the expected angles. The target is created before the camera so
// that it can be linked as the component is added.
class FollowCamera : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    target = &eng::GameObject::Create("Target");
    cam = &eng::GameObject::Create("Camera").AddComponentWith<FollowTargetCamera>(
        [&](FollowTargetCamera& c) { c.Target = &target->transform(); });
    Frame(0.02f);
  }
  eng::GameObject* target = nullptr;
  FollowTargetCamera* cam = nullptr;
};

TEST_F(FollowCamera, ASwipeUpTiltsByMinusFourDegreesAndThePitchStaysInItsRange) {
  EXPECT_FLOAT_EQ(cam->cameraPitch, -10);
  Frame(0.02f);
  cam->StartSwipe({0, 0});
  cam->UpdateSwipe({0, 100});  // 2 × 100 px × 0.02 s
  EXPECT_NEAR(cam->cameraPitch, -14, 1e-4f);
  // These swipes go far enough to overrun each limit, so exact equality with minPitch and then
  // maxPitch shows clamping. The yaw gained from the sideways 50 is kept through the vertical
  // swipes.
  for (int i = 0; i < 10; ++i) cam->UpdateSwipe({50, 500});
  EXPECT_FLOAT_EQ(cam->cameraPitch, cam->minPitch);
  for (int i = 0; i < 30; ++i) cam->UpdateSwipe({0, -500});
  EXPECT_FLOAT_EQ(cam->cameraPitch, cam->maxPitch);
  EXPECT_GT(cam->cameraYaw, 0);
}

TEST_F(FollowCamera, TheViewEasesBackOnlyOneSecondAfterTheLastSwipe) {
  cam->StartSwipe({0, 0});
  cam->UpdateSwipe({100, 100});
  cam->StopSwipe();
  const float yaw = cam->cameraYaw, pitch = cam->cameraPitch;
  // At 0.9 s the view has not moved. The next 3 s take it past the one-second hold and leave time
  // to ease back to yaw 0 and the resting pitch of -10.
  Seconds(0.9, 0.02f);
  EXPECT_FLOAT_EQ(cam->cameraYaw, yaw);
  EXPECT_FLOAT_EQ(cam->cameraPitch, pitch);
  Seconds(3, 0.02f);
  EXPECT_NEAR(cam->cameraYaw, 0, 0.1f);
  EXPECT_NEAR(cam->cameraPitch, -10, 0.1f);
}

TEST_F(FollowCamera, ATargetPointingStraightUpIsFollowedAlongTheWorldForward) {
  // Turned up by 90 degrees, the target's forward has no horizontal part to take a heading from;
  // the camera then settles at yaw 0 and not at the target's 70.
  target->transform().SetRotation(eng::FromEuler(-90, 70, 0));
  target->transform().SetPosition({0, 0, 10});
  Seconds(5, 0.02f);
  EXPECT_NEAR(glm::distance(cam->transform().position(), eng::Vec3(0, 0, 10)), 0, 0.01f);
  const eng::Vec3 e = eng::ToEuler(cam->transform().rotation());
  EXPECT_NEAR(std::fmod(e.y + 360, 360), 0, 0.5f);
}

using Controls = EngineTest;

TEST_F(Controls, PunchKeyTwoReleasesOneSecondApartPutTheWeaponAwayOnceTwoSecondsAfterTheFirst) {
  auto& punch = eng::GameObject::Create("Punch").AddComponent<PunchButtonHandler>();
  Frame(0.02f);
  eng::input::TouchKit::TapKey(eng::input::KeyCode::Alpha7);
  Frame(0.02f);
  EXPECT_TRUE(punch.Once);
  // The second tap comes at about 1 s. If it restarted the wait, Once would stay true until about
  // 3 s; instead it is still true at 1.9 s and false at 2.1 s.
  Seconds(1, 0.02f);
  eng::input::TouchKit::TapKey(eng::input::KeyCode::Alpha7);
  Seconds(0.9, 0.02f);
  EXPECT_TRUE(punch.Once);
  Seconds(0.2, 0.02f);
  EXPECT_FALSE(punch.Once);  // reset 2 s after the first release; the second was ignored
  Seconds(1.5, 0.02f);
  EXPECT_FALSE(punch.Once);
}

TEST_F(Controls, RagdollEveryDescendantBodyButTheOwnIsFoundAndSwitched) {
  eng::GameObject& root = eng::GameObject::Create("Root");
  // All three bodies start kinematic, so a false later on is the controller's doing, and the root
  // staying true shows that its own body is left out.
  root.AddComponentWith<eng::Rigidbody>([](eng::Rigidbody& r) { r.SetIsKinematic(true); });
  eng::GameObject& hips = eng::GameObject::Create("Hips");
  hips.transform().SetParent(&root.transform(), false);
  eng::GameObject& head = eng::GameObject::Create("Head");
  head.transform().SetParent(&hips.transform(), false);
  for (eng::GameObject* g : {&hips, &head})
    g->AddComponentWith<eng::Rigidbody>([](eng::Rigidbody& r) { r.SetIsKinematic(true); });
  // The bodies are searched while the component is added, with no frame in between, so they have
  // to exist by now.
  auto& ragdoll = root.AddComponent<RagdollController>();
  ASSERT_EQ(ragdoll.foundRigidbodies.size(), 2u);
  EXPECT_EQ(ragdoll.foundRigidbodies[0].get(), hips.GetComponent<eng::Rigidbody>());
  EXPECT_FALSE(head.GetComponent<eng::Rigidbody>()->isKinematic());  // on when enabled
  EXPECT_TRUE(root.GetComponent<eng::Rigidbody>()->isKinematic());
  ragdoll.SetRagdollEnabled(false);
  EXPECT_TRUE(head.GetComponent<eng::Rigidbody>()->isKinematic());
  ragdoll.RagdollFunction();
  EXPECT_FALSE(hips.GetComponent<eng::Rigidbody>()->isKinematic());
}

TEST_F(Controls, TouchFieldsEachVariantKeepsItsOwnSingleInstanceAndAStillFingerMovesNothing) {
  auto& a = eng::GameObject::Create("A").AddComponent<Nubwick::FixedTouchField>();
  auto& b = eng::GameObject::Create("B").AddComponent<FixedTouchField>();
  EXPECT_EQ(Nubwick::FixedTouchField::instance(), &a);
  EXPECT_EQ(FixedTouchField::instance(), &b);
  eng::GameObject::Create("C").AddComponent<Nubwick::FixedTouchField>();
  Frame(0.02f);
  EXPECT_EQ(Nubwick::FixedTouchField::instance(), &a);
  eng::ui::PointerEventData e;
  e.pointerId = -200;
  e.position = {100, 100};
  a.OnPointerDown(e);
  Frames(3, 0.02f);
  EXPECT_EQ(a.TouchDist, eng::Vec2(0));
  e.position = {130, 90};
  // The movement is worked out when the frame runs: from the press at (100, 100) to (130, 90)
  // gives (30, -10).
  a.OnDrag(e);
  Frame(0.02f);
  EXPECT_EQ(a.TouchDist, eng::Vec2(30, -10));
  a.OnPointerUp(e);
  EXPECT_FALSE(a.Pressed);
}

}  // namespace
