/*
 * Exercises a ball-fetching dog, a prop that cars knock away, a ringing phone booth, a panel
 * trigger and a sign that faces the camera, each built alone beside a bare controller. The tests
 * call trigger and collision handlers directly and step time by hand to get past delays and fades.
 * What ties the props together is the controller: the tests change its mission flag and current
 * vehicle to switch who may set a prop off. Several props find their parts or remember their place
 * when they are created, so the order in which the helpers build them matters.
 */
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/anim/controller.h"
#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "engine/tween/tween_animation.h"
#include "engine/ui/ui_event.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/vehicles/player_vehicle.h"
#include "gameplay/world/destroyable_vehicle_prop.h"
#include "gameplay/world/dog_controller.h"
#include "gameplay/world/rotate_itself.h"
#include "gameplay/world/telephone_booth_sound.h"
#include "gameplay/world/trigger_show_panel.h"
#include "tests/support/engine_test.h"

namespace {

class WorldTest : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    eng::Time::SetTimeScale(1);
    gm = &eng::GameObject::Create("GameManager").AddComponent<GameManager>();
    Frame();
  }
  // The collider is a trigger, meant to overlap and not to push. Tests hand it to the handlers
  // themselves, so where it stands does not matter.
  eng::Collider& Visitor(const char* tag) {
    eng::GameObject& go = eng::GameObject::Create("Visitor");
    go.SetTag(tag);
    return go.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& b) { b.isTrigger = true; });
  }
  // Skips the whole entering sequence: the props under test just need the controller to have a
  // current vehicle.
  void Drive() {
    vehicle = &eng::GameObject::Create("Car").AddComponent<PlayerVehicle>();
    gm->CurrentPlayerVehicle = vehicle;
  }
  GameManager* gm = nullptr;
  PlayerVehicle* vehicle = nullptr;
};

// --- dog ---
class DogTest : public WorldTest {
 protected:
  // Without the flag the player object still exists but the dog is not told about it, which is the
  // case the last dog test needs.
  dogController& Dog(bool withPlayer = true) {
    eng::GameObject& p = eng::GameObject::Create("Player");
    playerBody = &p.AddComponentWith<eng::Rigidbody>([](eng::Rigidbody& b) {
      b.SetIsKinematic(true);
      b.SetUseGravity(false);
    });
    button = &eng::GameObject::Create("BallBtn");
    ballTemplate = &eng::GameObject::CreateTemplate("Ball");
    ballTemplate->AddComponentWith<eng::Rigidbody>([](eng::Rigidbody& b) {
      b.SetUseGravity(false);
      b.SetDrag(3);  // rolls to a stop, as on the ground
    });
    eng::GameObject& d = eng::GameObject::Create("Dog");
    return d.AddComponentWith<dogController>([&](dogController& c) {
      c.BallBtn = button;
      if (withPlayer) c.player = &p.transform();
      c.ballPrefab = ballTemplate;
      auto& ctl = eng::RuntimeAnimatorController::Create("Dog");
      // The follow code writes these two parameters, so the controller must declare them under
      // exactly these names.
      ctl.AddBool("IsRunning").AddBool("IsWalking");
      ctl.AddState("Idle", 1.0f, true);
      c.dogAnimator = &d.AddComponentWith<eng::Animator>([&](eng::Animator& a) { a.SetRuntimeAnimatorController(&ctl); });
    });
  }
  eng::Rigidbody* playerBody = nullptr;
  eng::GameObject* button = nullptr;
  eng::GameObject* ballTemplate = nullptr;
};

TEST_F(DogTest, WalkRunIdleFollowTheRecordedPlayerSpeed) {
  dogController& dog = Dog();
  struct Case {
    float speed;
    bool running, walking;
  };
  // The gaits meet at 1.0: 0.5 walks, 2.0 runs, and exactly 1.0 counts as neither. Below the
  // walking range, 0.05 counts as standing still.
  for (Case c : {Case{0.05f, false, false}, Case{0.5f, false, true}, Case{1.0f, false, false}, Case{2.0f, true, false}}) {
    // Starts from the opposite of the expected flags, so a pass cannot come from values that were
    // simply never written.
    dog.dogAnimator->SetBool("IsRunning", !c.running);
    dog.dogAnimator->SetBool("IsWalking", !c.walking);
    dog.FollowPlayer();
    // the kinematic body reports the velocity it was given
    playerBody->SetVelocity({c.speed, 0, 0});
    dog.FollowPlayer();
    EXPECT_EQ(dog.dogAnimator->GetBool("IsRunning"), c.running) << c.speed;
    EXPECT_EQ(dog.dogAnimator->GetBool("IsWalking"), c.walking) << c.speed;
  }
}

TEST_F(DogTest, ThrowHidesTheButtonUntilTheDogIsBackAndTheBallIsFetched) {
  dogController& dog = Dog();
  Seconds(1.0);
  dog.ballThrowing();
  EXPECT_FALSE(button->activeSelf());
  // The ball appears some time after the button press, and by now it is out and the dog is after
  // it.
  Seconds(1.7);
  ASSERT_TRUE(dog.nextBall) << dog.isFetchingBall << dog.isFollowingPlayer;
  ASSERT_TRUE(dog.ball) << dog.isFetchingBall << dog.isFollowingPlayer << (dog.ballPrefab ? 1 : 0);
  EXPECT_TRUE(dog.isFetchingBall);
  dog.ballThrowing();  // a second press while the ball is out does nothing
  bool fetched = false;
  // Allows up to 600 frames of 0.02 s, or 12 s, and stops on the first frame after the pickup. The
  // checks that follow depend on catching that moment, when the ball is gone but the dog has not
  // yet come back.
  for (int i = 0; i < 600 && !fetched; ++i) {
    Frame(0.02f);
    if (!dog.ball && !dog.isFetchingBall) fetched = true;
  }
  ASSERT_TRUE(fetched);
  EXPECT_FALSE(dog.isFollowingPlayer);
  EXPECT_FALSE(button->activeSelf());
  // Time for the way back. Not until the dog follows again does the button return, which keeps a
  // second throw from overlapping the first.
  Seconds(10.0, 0.02f);
  EXPECT_TRUE(dog.isFollowingPlayer);
  EXPECT_TRUE(button->activeSelf());
  EXPECT_FALSE(dog.nextBall);
}

TEST_F(DogTest, FetchEndsOnlyWithinHalfAMetreOfThePointAboveTheBall) {
  dogController& dog = Dog();
  Frame();
  eng::GameObject& ball = eng::Instantiate(*ballTemplate, {0, 0, 0}, eng::QuatIdentity());
  // A kinematic ball and a fetch speed of 0 keep both bodies where the test puts them, so the
  // distance is exact.
  ball.GetComponent<eng::Rigidbody>()->SetIsKinematic(true);
  dog.ball = &ball;
  dog.isFollowingPlayer = false;
  dog.isFetchingBall = true;
  dog.fetchSpeed = 0;
  // The target lies 1 m above the ball. From 1.5 the distance is exactly 0.5, which is not yet
  // close enough; from 1.49 it is 0.49, and the fetch ends and lets go of the ball.
  dog.transform().SetPosition({0, 1.5f, 0});  // 0.5 m above the point: not yet
  dog.FetchBall();
  EXPECT_TRUE(dog.isFetchingBall);
  dog.transform().SetPosition({0, 1.49f, 0});
  dog.FetchBall();
  EXPECT_FALSE(dog.isFetchingBall);
  EXPECT_FALSE(dog.ball);
}

TEST_F(DogTest, WithoutAPlayerTheDogStaysPut) {
  dogController& dog = Dog(false);
  dog.transform().SetPosition({7, 0, 7});
  Seconds(1.0);
  EXPECT_EQ(dog.transform().position(), eng::Vec3(7, 0, 7));
}

// --- knock-away prop ---
class PropTest : public WorldTest {
 protected:
  DestroyableVehicleProp& Prop() {
    eng::GameObject& go = eng::GameObject::Create("Cone");
    // The position is set before the prop component is added, because the prop later returns to
    // the place where it started. Its body, collider and renderer come first too, as the prop is
    // expected to find them itself.
    go.transform().SetPosition({3, 0, 3});
    go.AddComponent<eng::Rigidbody>();
    go.AddComponent<eng::BoxCollider>();
    go.AddComponent<eng::MeshRenderer>();
    return go.AddComponent<DestroyableVehicleProp>();
  }
  eng::Collision Hit(eng::Collider& by, float speed) {
    eng::Collision c;
    c.collider = &by;
    c.gameObject = &by.gameObject();
    // The speed lies along one axis, so the length of the relative velocity is the number passed
    // in.
    c.relativeVelocity = {speed, 0, 0};
    return c;
  }
};

TEST_F(PropTest, KnockedOnlyAtTwelveMetresPerSecondDuringAMission) {
  DestroyableVehicleProp& prop = Prop();
  EXPECT_TRUE(prop.rb->isKinematic());
  eng::Collider& car = Visitor("Player");
  prop.OnCollisionEnter(Hit(car, 20));  // outside a mission: stands
  EXPECT_FALSE(prop.hit);
  gm->isMissionStarted = true;
  prop.OnCollisionEnter(Hit(car, 11.9f));
  EXPECT_FALSE(prop.hit);
  // The limit is inclusive: 11.9 leaves the prop standing and 12 knocks it over, which also frees
  // its body to move.
  prop.OnCollisionEnter(Hit(car, 12));
  EXPECT_TRUE(prop.hit);
  EXPECT_FALSE(prop.rb->isKinematic());
  // Moved away by hand so that the return to (3, 0, 3) can be seen. The prop is hidden about 2 s
  // after the hit and back, fixed in place again, by 5.1 s.
  prop.transform().SetPosition({9, 0, 9});
  Seconds(2.1);
  EXPECT_FALSE(prop.rend->enabled());
  EXPECT_FALSE(prop.col->enabled());
  Seconds(3.0);
  EXPECT_FALSE(prop.hit);
  EXPECT_TRUE(prop.rend->enabled());
  EXPECT_TRUE(prop.rb->isKinematic());
  EXPECT_EQ(prop.transform().position(), eng::Vec3(3, 0, 3));
}

TEST_F(PropTest, AnyColliderKnocksItWhileThePlayerDrives) {
  DestroyableVehicleProp& prop = Prop();
  gm->isMissionStarted = true;
  eng::Collider& traffic = Visitor("Untagged");
  // At 15 the speed is above the limit, so it is the missing tag that refuses this hit. The same
  // hit counts once the player has a vehicle.
  prop.OnCollisionEnter(Hit(traffic, 15));
  EXPECT_FALSE(prop.hit);
  Drive();
  prop.OnCollisionEnter(Hit(traffic, 15));
  EXPECT_TRUE(prop.hit);
}

// --- booth ---
class BoothTest : public WorldTest {
 protected:
  TelephoneBoothSound& Booth() {
    eng::GameObject& go = eng::GameObject::Create("Booth");
    auto& ring = eng::AudioClip::Create("ring", 2.0f);
    audio = &go.AddComponentWith<eng::AudioSource>([&](eng::AudioSource& a) {
      a.SetClip(&ring);
      // A looping clip does not end by itself, so silence after a stop is the work of the booth
      // and not the end of the 2 s clip. The volume starts at 0 because the booth fades it in.
      a.loop = true;
      a.playOnAwake = false;
      a.SetVolume(0);
    });
    anim = &go.AddComponent<eng::TweenAnimation>();
    return go.AddComponentWith<TelephoneBoothSound>([&](TelephoneBoothSound& b) {
      b.callAudio = audio;
      b.boothAnimation = anim;
    });
  }
  eng::AudioSource* audio = nullptr;
  eng::TweenAnimation* anim = nullptr;
};

TEST_F(BoothTest, WhoMakesItRing) {
  TelephoneBoothSound& booth = Booth();
  eng::Collider& stranger = Visitor("Untagged");
  booth.OnTriggerEnter(stranger);  // no mission: anything rings it
  Frames(5);
  EXPECT_TRUE(audio->isPlaying());
  EXPECT_TRUE(anim->IsPlaying());
  // Stopping fades out, so each part of the test waits before it goes on; otherwise the old ring
  // could be taken for a new one.
  booth.StopBoothCall();
  Seconds(2.0);
  EXPECT_FALSE(audio->isPlaying());
  EXPECT_FALSE(anim->IsPlaying());

  // During a mission on foot a stranger is ignored and the player is heard. With a current
  // vehicle, further down, the stranger rings it again.
  gm->isMissionStarted = true;
  booth.OnTriggerEnter(stranger);
  Frames(5);
  EXPECT_FALSE(audio->isPlaying());
  booth.OnTriggerEnter(Visitor("Player"));
  Frames(5);
  EXPECT_TRUE(audio->isPlaying());
  booth.StopBoothCall();
  Seconds(2.0);
  Drive();
  booth.OnTriggerEnter(stranger);
  Frames(5);
  EXPECT_TRUE(audio->isPlaying());
}

TEST_F(BoothTest, LeavingEarlyFadesOutFromTheVolumeReached) {
  TelephoneBoothSound& booth = Booth();
  eng::Collider& player = Visitor("Player");
  booth.OnTriggerEnter(player);
  Seconds(0.3, 0.02f);
  const float reached = audio->volume();
  // After 0.3 s the fade has come only part of the way, at around 0.3.
  EXPECT_GT(reached, 0.2f);
  EXPECT_LT(reached, 0.4f);
  booth.OnTriggerExit(player);
  Frame(0.02f);
  EXPECT_LT(audio->volume(), reached);
  // One short frame may take off less than 0.05. Had the fade-out begun at full volume, the level
  // would have jumped up here instead of dipping.
  EXPECT_GT(audio->volume(), reached - 0.05f);
  Seconds(0.5, 0.02f);
  EXPECT_EQ(audio->volume(), 0);
  EXPECT_FALSE(audio->isPlaying());
}

// --- panel trigger ---
TEST_F(WorldTest, PanelTriggerFiresOnValidTagsOnceAndNotInMissions) {
  eng::GameObject& panel = eng::GameObject::Create("Panel");
  eng::GameObject& zone = eng::GameObject::Create("PanelZone");
  auto& t = zone.AddComponentWith<TriggerShowPanel>([&](TriggerShowPanel& p) {
    p.allowedTags = {"Player"};
    p.panelToShow = &panel;
    p.triggerOnce = true;
  });
  // The trigger shows and hides nothing by itself in this setup: its own methods are bound to its
  // events by name, as a scene would do it.
  t.onTriggerEnterEvent.AddPersistentCall(eng::ui::PersistentCall(&t, "ShowPanel"));
  t.onTriggerExitEvent.AddPersistentCall(eng::ui::PersistentCall(&t, "HidePanel"));
  // The panel was created active and nothing above hides it, so the trigger must have done so when
  // it was added.
  EXPECT_FALSE(panel.activeSelf());
  Frame();
  eng::Collider& player = Visitor("Player");
  t.OnTriggerEnter(Visitor("Untagged"));
  EXPECT_FALSE(panel.activeSelf());
  gm->isMissionStarted = true;
  // A refused entry must not use up the single showing, which is why the same visitor succeeds
  // once the mission flag is cleared.
  t.OnTriggerEnter(player);
  EXPECT_FALSE(panel.activeSelf());
  gm->isMissionStarted = false;
  t.OnTriggerEnter(player);
  EXPECT_TRUE(panel.activeSelf());
  EXPECT_TRUE(gm->anyPanelActive);
  // An open panel slows the game to half speed and marks itself on the controller; closing it has
  // to bring the time scale back to 1.
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.5f);
  t.OnTriggerExit(player);
  EXPECT_FALSE(panel.activeSelf());
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.0f);
  t.OnTriggerEnter(player);  // once per scene life
  EXPECT_FALSE(panel.activeSelf());

  // An empty tag list admits nobody, not even the player.
  auto& empty = eng::GameObject::Create("NoTags").AddComponent<TriggerShowPanel>();
  EXPECT_FALSE(empty.HasValidTag(player));
}

// --- facing sign ---
TEST_F(WorldTest, FacingSignHoldsWhilePlayerInsideAndTurnsWithinTwoSecondsAfter) {
  eng::GameObject& cam = eng::GameObject::Create("PlayerCamera");
  // The camera stands 5 m up, yet the sign has to stay level, so the height must drop out of the
  // direction it turns to.
  cam.transform().SetPosition({10, 5, 0});
  gm->PlayerCamera = &cam;
  auto& sign = eng::GameObject::Create("Sign").AddComponent<RotateItself>();
  Frames(2);
  EXPECT_NEAR(sign.transform().forward().x, 1, 1e-4);
  EXPECT_NEAR(sign.transform().forward().y, 0, 1e-4);
  eng::Collider& player = Visitor("Player");
  sign.OnTriggerEnter(player);
  cam.transform().SetPosition({0, 5, 10});
  // Twice as long as the sign needs for a turn when nobody is near, so a sign that still faces x
  // is being held by the visitor.
  Seconds(4.0);
  EXPECT_NEAR(sign.transform().forward().x, 1, 1e-4);
  sign.OnTriggerExit(player);
  // After the exit the sign may take up to two seconds to notice the moved camera, and the extra
  // 0.05 s covers the last frame.
  Seconds(2.05);
  EXPECT_NEAR(sign.transform().forward().z, 1, 1e-4);
}

}  // namespace
