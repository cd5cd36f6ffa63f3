// Interface animation, HUD markers, show-and-hide timers, the orbit camera and the touch field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "engine/core/settings_store.h"
#include "engine/core/time.h"
#include "engine/render/material.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "frontend/ui/hud_markers.h"
#include "frontend/ui/interface_animation.h"
#include "frontend/ui/orbit_movement.h"
#include "frontend/ui/show_hide_timers.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/controls/fixed_touch_field.h"
#include "gameplay/vehicles/dummy_vehicle.h"
#include "tests/support/engine_test.h"

namespace {

using eng::Vec2;
using eng::Vec3;

// Counts calls bound in scene data.
class Counter : public eng::Component {
  ENG_COMPONENT(Counter)
  void Hit() { ++hits; }
  // Shared by the events bound to it, so a test that binds several to one Counter reads their sum
  // here.
  int hits = 0;
};
// The persistent calls in the timer test name the method by the string "Hit", so the two names
// must stay the same.
ENG_OP(Counter, Hit);

// Base of the Hud and Orbit fixtures too: it gives each test an emptied settings store and a
// canvas to hang its rects on.
class Helpers : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    eng::SettingsStore::Open("");
    // Clears what an earlier test may have stored, so the tests do not depend on their order.
    eng::SettingsStore::DeleteAll();
    canvas = &eng::ui::CreateCanvas("Canvas");
  }
  // Returns the slide on a still inactive object. The caller activates it, and can first set links
  // such as playWhenThisEnds, so enabling finds the fields complete.
  ButtonSlideAnimation& Slide(const char* name, Vec2 at, ButtonSlideAnimation::SlideFrom from,
                              bool actWhenEnabled = true, bool actNow = true) {
    auto& go = eng::ui::CreateRect(name, canvas->transform(), at, {100, 50});
    go.SetActive(false);
    auto& s = go.AddComponentWith<ButtonSlideAnimation>([&](ButtonSlideAnimation& b) {
      b.slideFrom = from;
      b.actWhenEnabled = actWhenEnabled;
      b.actNow = actNow;
    });
    return s;
  }
  // Goes through the component's own getRect; the tests here read it only after the object has
  // been activated.
  static Vec2 At(ButtonSlideAnimation& s) { return s.getRect->anchoredPosition(); }
  eng::GameObject* canvas = nullptr;
};

// The expected numbers follow from a speed of 3000 units a second. From x = 1000 to 0 takes 1000 /
// 3000 = 1/3 s, which is 20 frames of 1/60 s. Only the axis of the slide moves: y stays 20 for the
// first and x stays 50 for the second.
TEST_F(Helpers, SlideInArrivesInAThirdOfASecondOfRealTimeEvenWhenPausedAndChainsTheNext) {
  auto& first = Slide("First", {0, 20}, ButtonSlideAnimation::SlideFrom::Right);
  auto& second = Slide("Second", {50, 0}, ButtonSlideAnimation::SlideFrom::Buttom);
  second.playWhenThisEnds = &first;
  first.gameObject().SetActive(true);
  second.gameObject().SetActive(true);
  EXPECT_EQ(At(first), Vec2(1000, 20));
  EXPECT_EQ(At(second), Vec2(50, -750));
  // With scaled time stopped, the slide can move only if it counts unscaled frame time.
  eng::Time::SetTimeScale(0);

  Frames(19, 1.0f / 60);  // 0.317 s
  EXPECT_FALSE(first.endedAnimation);
  // 19 frames cover 950 units, so x is about 50, one frame short of the end.
  EXPECT_NEAR(At(first).x, 1000 - 3000 * 19.0f / 60, 1e-2);
  EXPECT_EQ(At(second), Vec2(50, -750));  // waits for the first
  Frames(1, 1.0f / 60);  // 1/3 s
  EXPECT_TRUE(first.endedAnimation);
  EXPECT_EQ(At(first), Vec2(0, 20));
  Frames(1, 1.0f / 60);
  EXPECT_GT(At(second).y, -750);
  // The second has 750 units to go, which is 0.25 s or 15 frames: the one above and these 14.
  Frames(14, 1.0f / 60);
  EXPECT_TRUE(second.endedAnimation);
  EXPECT_TRUE(first.enabled());  // enabled-driven elements stay on
}

TEST_F(Helpers, SlideInOnRequestWaitsOffScreenAndSwitchesItselfOffOnArrival) {
  // Both flags are off, so enabling only parks the element at the top edge, y = 750, until
  // Animate() is called.
  auto& s = Slide("OnRequest", {10, 300}, ButtonSlideAnimation::SlideFrom::Top, false, false);
  s.gameObject().SetActive(true);
  Frames(60);
  EXPECT_EQ(At(s), Vec2(10, 750));
  s.Animate();
  // From 750 down to 300 is 450 units, or 0.15 s at the same speed, well inside these 30 frames.
  Frames(30);
  EXPECT_EQ(At(s), Vec2(10, 300));
  EXPECT_TRUE(s.endedAnimation);
  EXPECT_FALSE(s.enabled());
}

// The cutoff runs from 1 to 0 while the car appears and back up while it goes. The placeholder and
// the extra meshes are swapped so that one of them shows at a time.
TEST_F(Helpers, DissolveShowsThePlaceholderThenTheCarAndHidesItselfWhenAsked) {
  auto& root = eng::GameObject::Create("Car");
  // Kept inactive until the materials and models are set, because the animation starts when the
  // root is enabled.
  root.SetActive(false);
  auto& placeholder = eng::GameObject::Create("Placeholder");
  auto& body = eng::GameObject::Create("Body");
  auto& mat = eng::Material::Create("Dissolve");
  auto& anim = root.AddComponentWith<CarColorAnimation>([&](CarColorAnimation& c) {
    c.materials = {&mat};
    c.ExtraMeshes = {&body};
    c.AnimModel = &placeholder;
  });
  root.SetActive(true);
  EXPECT_TRUE(placeholder.activeSelf());
  EXPECT_FALSE(body.activeSelf());
  EXPECT_FLOAT_EQ(mat.GetFloat(CarColorAnimation::kCutoffProperty), 1);
  Seconds(0.5, 0.02f);
  EXPECT_LT(mat.GetFloat(CarColorAnimation::kCutoffProperty), 1);
  EXPECT_FALSE(body.activeSelf());
  Seconds(0.32, 0.02f);  // the swap at 0.8 s
  EXPECT_TRUE(body.activeSelf());
  EXPECT_FALSE(placeholder.activeSelf());
  Seconds(0.3, 0.02f);
  EXPECT_FLOAT_EQ(mat.GetFloat(CarColorAnimation::kCutoffProperty), 0);

  // Asking to hide swaps the placeholder back in at once, unlike the showing, where the swap comes
  // late in the dissolve.
  anim.DisableAfterAnimation();
  EXPECT_TRUE(placeholder.activeSelf());
  EXPECT_FALSE(body.activeSelf());
  Seconds(0.5, 0.02f);
  EXPECT_NEAR(mat.GetFloat(CarColorAnimation::kCutoffProperty), 0.5f, 0.05f);  // linear
  // About 0.5 after 0.5 s means the cutoff is full at 1 s; 1.1 s have passed by now, so the root
  // is off.
  Seconds(0.6, 0.02f);
  EXPECT_FALSE(root.activeSelf());
}

// One frame adds 0.02 s * 0.5 = 0.01 to the offset, so a climb from 0 to 1 takes 100 frames, or 2
// s.
TEST_F(Helpers, ScrollingTextureClimbsEveryTwoSecondsAtHalfSpeed) {
  auto& mat = eng::Material::Create("Strip");
  auto& s = eng::GameObject::Create("Strip").AddComponentWith<ShaderOffsetController>([&](ShaderOffsetController& c) {
    c.speed = 0.5f;
    c.mpb = &mat;
  });
  std::vector<int> restarts;
  float last = 0;
  for (int i = 1; i <= 400; ++i) {  // 8 s at 50 frames a second
    Frame(0.02f);
    // The offset only falls when a climb starts over, so a drop marks a restart.
    if (s.offsetValue < last) restarts.push_back(i);
    last = s.offsetValue;
    ASSERT_GE(s.offsetValue, 0);
    ASSERT_LE(s.offsetValue, 1);
    ASSERT_FLOAT_EQ(mat.GetTextureOffset(ShaderOffsetController::kMainTexture).y, s.offsetValue);
  }
  // An ASSERT, as the lines below index up to restarts[2]. At about 101 frames a round, 400 frames
  // hold three restarts.
  ASSERT_GE(restarts.size(), 3u);
  EXPECT_NEAR(restarts[1] - restarts[0], 101, 1);  // 100 frames of climb and one frame at 1
  EXPECT_NEAR(restarts[2] - restarts[1], 101, 1);
}

TEST_F(Helpers, ShowAndHideTimersAndNoEarlyCallAfterADisable) {
  auto& target = eng::GameObject::Create("Target").AddComponent<Counter>();
  auto& go = eng::GameObject::Create("Timed");
  go.SetActive(false);
  auto& t = go.AddComponentWith<OnEnable_Disable>([&](OnEnable_Disable& o) {
    o.Time = 1;
    // Both events hit the same counter, so hits adds up the timed calls and the hidings.
    o.OnEnableEvent.AddPersistentCall({&target, "Hit"});
    o.OnDisableEvent.AddPersistentCall({&target, "Hit"});
  });
  (void)t;
  auto& off = go.AddComponent<AutoOff>();
  (void)off;

  go.SetActive(true);
  Seconds(0.6, 0.02f);
  go.SetActive(false);  // the disable event, and the pending call is dropped
  EXPECT_EQ(target.hits, 1);
  go.SetActive(true);
  Seconds(0.6, 0.02f);
  // 1.2 s have passed since the first enabling, so a call left pending from it would have made
  // this 2.
  EXPECT_EQ(target.hits, 1);  // nothing from the first enabling at 1 s
  Seconds(0.5, 0.02f);
  EXPECT_EQ(target.hits, 2);  // 1 s after the second enabling
  // 1.7 s after the first enabling, an AutoOff wait that survived the disable would already have
  // hidden the object at 1.5 s.
  EXPECT_TRUE(go.activeSelf());
  Seconds(0.5, 0.02f);  // AutoOff: 1.5 s after the second enabling, not the first
  EXPECT_FALSE(go.activeSelf());
  EXPECT_EQ(target.hits, 3);  // hiding raised the disable event

  auto& data = eng::GameObject::Create("Data");
  data.SetActive(false);
  auto& hider = eng::GameObject::Create("Hider");
  hider.SetActive(false);
  // Enabling the hider switches data on, while enableFalse hides the hider itself 2 s later; the
  // checks at 1.9 s and 2.1 s stand on either side of that.
  hider.AddComponentWith<Enabler>([&](Enabler& e) { e.Data = &data; });
  hider.AddComponentWith<enableFalse>([](enableFalse& e) { e.timeToDisable = 2; });
  hider.SetActive(true);
  EXPECT_TRUE(data.activeSelf());
  Seconds(1.9, 0.02f);
  EXPECT_TRUE(hider.activeSelf());
  Seconds(0.2, 0.02f);
  EXPECT_FALSE(hider.activeSelf());
}

// --- gameplay HUD ---

class Hud : public Helpers {
 protected:
  GameManager& Controller() {
    auto& gm = eng::GameObject::Create("GameManager").AddComponent<GameManager>();
    for (const char* n : {"PlayerCamera", "CarCamera"}) eng::GameObject::Create(n);
    gm.PlayerCamera = eng::GameObject::Find("PlayerCamera");
    gm.MotrelCamera = eng::GameObject::Find("CarCamera");
    // Tests start on foot: PlayerCamera is the active view until a test swaps the two.
    gm.MotrelCamera->SetActive(false);
    return gm;
  }
};

TEST_F(Hud, VehicleIconFollowsTheVehicleTypeAndComplainsWithoutThreeSprites) {
  GameManager& gm = Controller();
  auto& iconGo = eng::ui::CreateRect("VehicleIcon", canvas->transform());
  auto& image = iconGo.AddComponent<eng::ui::Image>();
  std::vector<eng::Ref<eng::Asset>> sprites;
  // Materials serve as sprites because the test only compares which asset the image points to.
  for (const char* n : {"CarIcon", "BikeIcon", "HeliIcon"}) sprites.push_back(&eng::Material::Create(n));
  iconGo.SetActive(false);
  auto& icon = iconGo.AddComponentWith<SwitchVehicleIcon>([&](SwitchVehicleIcon& s) {
    s.image = &image;
    s.sprites = sprites;
  });
  iconGo.SetActive(true);
  Frames(3);
  EXPECT_EQ(image.sprite.get(), nullptr);  // nothing in reach yet

  auto& bike = eng::GameObject::Create("Bike").AddComponent<DummyVehicle>();
  bike.vehicleType = DummyVehicle::kBike;
  gm.triggeredVehicle = &bike;
  Frames(2);
  EXPECT_EQ(image.sprite.get(), sprites[1].get());

  bike.vehicleType = 7;  // unknown kind: left as it is
  icon.Switch();
  EXPECT_EQ(image.sprite.get(), sprites[1].get());

  std::vector<std::string> errors;
  // The sink writes to the local errors vector, so it has to be taken off before the test ends.
  eng::Log::SetSink([&](const eng::LogLine& l) {
    if (l.level == eng::LogLevel::Error) errors.push_back(l.text);
  });
  // Two sprites are too few for any kind, so Switch() logs one error and leaves the bike's icon in
  // place.
  icon.sprites.resize(2);
  bike.vehicleType = 0;
  icon.Switch();
  eng::Log::SetSink(nullptr);
  EXPECT_EQ(image.sprite.get(), sprites[1].get());
  EXPECT_EQ(errors, std::vector<std::string>{"SwitchVehicleIcon: Image or Sprites not set properly!"});
}

TEST_F(Hud, MarkerGrowsWithDistanceAndFollowsTheLiveView) {
  GameManager& gm = Controller();
  auto& marker = eng::GameObject::Create("Marker").AddComponent<MarkerScaler>();
  struct Case {
    float distance;
    float scale;
  };
  // The scale is 1 + distance / 20, held at 2: 10 units give 1.5, 20 give 2, and 40 would give 3
  // but stays at 2.
  for (const Case& c : {Case{0, 1}, Case{10, 1.5f}, Case{20, 2}, Case{40, 2}}) {
    marker.transform().SetPosition({0, 0, c.distance});
    Frame();
    EXPECT_FLOAT_EQ(marker.transform().localScale().x, c.scale) << c.distance;
    EXPECT_FLOAT_EQ(marker.transform().localScale().z, c.scale) << c.distance;
  }
  // The player boards the car: the on-foot camera goes off, the car's, 10 units away, is live.
  gm.PlayerCamera->SetActive(false);
  gm.MotrelCamera->SetActive(true);
  // The marker is still at z = 40 from the last case, so this camera is 10 units off and the scale
  // 1.5; measured from the on-foot camera it would be 2.
  gm.MotrelCamera->transform().SetPosition({0, 0, 30});
  Frame();
  EXPECT_EQ(marker.player.get(), &gm.MotrelCamera->transform());
  EXPECT_FLOAT_EQ(marker.transform().localScale().x, 1.5f);
}

// --- showroom camera and touch field ---

class Orbit : public Helpers {
 protected:
  void SetUp() override {
    Helpers::SetUp();
    eng::ui::EventSystem::FindOrCreate();
    auto& fieldGo = eng::ui::CreateRect("TouchField", canvas->transform(), {0, 0}, {1080, 1920});
    fieldGo.AddComponent<eng::ui::Image>();
    field = &fieldGo.AddComponent<FixedTouchField>();
    target = &eng::GameObject::Create("Car").transform();
  }
  // The rotation is set before the component is added, since the orbit takes its starting pitch
  // and yaw from it. The yaw is 30 in every test.
  OrbitMovement& Camera(float pitch) {
    auto& cam = eng::GameObject::Create("Camera");
    cam.transform().SetRotation(eng::FromEuler(pitch, 30, 0));
    return cam.AddComponentWith<OrbitMovement>([&](OrbitMovement& o) { o.target = target; });
  }
  FixedTouchField* field = nullptr;
  eng::Transform* target = nullptr;
};

TEST_F(Orbit, TouchFieldReportsTheDragOfEachFrameWhilePressedAndALaterCopyGoes) {
  ASSERT_TRUE(eng::ui::Drag("TouchField", {100, -50}, 10));
  std::vector<Vec2> seen;
  // Ten steps of drag plus spare frames, so the last reading falls after the release and must be
  // zero.
  for (int i = 0; i < 14; ++i) {
    Frame();
    seen.push_back(field->TouchDist);
  }
  Vec2 sum(0);
  for (const Vec2& d : seen) sum += d;
  EXPECT_NEAR(sum.x, 100, 1e-3);
  EXPECT_NEAR(sum.y, -50, 1e-3);
  EXPECT_EQ(seen.back(), Vec2(0));
  EXPECT_FALSE(field->Pressed);

  auto& copy = eng::ui::CreateRect("SecondField", canvas->transform()).AddComponent<FixedTouchField>();
  // A Ref turns false once its object is destroyed, which lets the test see that the later copy is
  // gone while instance() stays with the first.
  eng::Ref<FixedTouchField> second = &copy;
  Frame();
  EXPECT_FALSE(second);
  EXPECT_EQ(FixedTouchField::instance(), field);
}

TEST_F(Orbit, IdleCameraTurnsByItselfAfterThreeSecondsAndADragRestartsTheWait) {
  OrbitMovement& o = Camera(30);
  Frame();
  EXPECT_NEAR(o.rotationXAxis, 30, 1e-3);
  EXPECT_NEAR(o.rotationYAxis, 30, 1e-3);
  Seconds(2.9);
  EXPECT_NEAR(o.rotationYAxis, 30, 1e-3);  // no turn yet
  EXPECT_NEAR(o.rotationXAxis, 30, 1e-3);
  Seconds(1.0);
  EXPECT_GT(o.GetX(), 0);
  EXPECT_GT(o.rotationYAxis, 30);
  EXPECT_LT(o.rotationXAxis, 30);  // easing to 10
  Seconds(8.0);
  EXPECT_NEAR(o.rotationXAxis, 10, 0.1);
  // The camera sits distance behind the target along its view.
  EXPECT_NEAR(glm::length(o.transform().position() - target->position()), 5, 1e-3);

  // A drag stops the idle turn at once and restarts the wait.
  ASSERT_TRUE(eng::ui::Drag("TouchField", {0, 40}, 4));
  Frames(5);
  // The drag is purely vertical, so the spin left here comes from the idle turn and not from the
  // finger.
  float spin = o.GetX();
  for (int i = 0; i < 150; ++i) {  // 2.5 s: the spin only eases to rest, nothing is added
    Frame();
    ASSERT_LT(o.GetX(), spin + 1e-6f) << i;
    spin = o.GetX();
  }
  EXPECT_NEAR(spin, 0, 0.05);
  // With the 2.5 s above this passes the 3 s wait, so the spin must grow again.
  Seconds(1.0);  // 3 s after the drag the idle turn starts again
  EXPECT_GT(o.GetX(), spin + 0.1f);
}

TEST_F(Orbit, APitchAboveTheHorizonIsReadAsNegative) {
  OrbitMovement& o = Camera(-10);
  Frame();
  EXPECT_NEAR(o.rotationXAxis, -10, 1e-3);  // not 350 clamped to 80
  // The pitch range is -20 to 80, so -40 ends at -20; read as 320 it would end at 80 instead.
  auto& low = Camera(-40);
  Frame();
  EXPECT_NEAR(low.rotationXAxis, -20, 1e-3);  // clamped to the lower limit
}

}  // namespace
