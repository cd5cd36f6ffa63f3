// The radar (registration, blips by a hand projection, range, removal) and the attitude
// indicator.
#include <gtest/gtest.h>

#include <cmath>

#include "aircraft_traffic/helicopter/gyroscope_view_controller.h"
#include "aircraft_traffic/helicopter/radar_system.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "tests/support/engine_test.h"

namespace {

using namespace Rotavel;
using eng::Vec3;

// At 400 m with a 20 degree field of view, the camera sees 2 x 400 x tan(10) = about 141 m from
// edge to edge.
constexpr float kDistance = 400;
constexpr float kFov = 20;
constexpr float kFace = 200;

class RadarTest : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    eng::GameObject& canvas = eng::ui::CreateCanvas("HUD");
    eng::GameObject& face = eng::ui::CreateRect("Face", canvas.transform(), {0, 0}, {kFace, kFace});
    eng::ui::Image& faceImage = face.AddComponent<eng::ui::Image>();
    // Root sits 50 units right of and above the middle of the face. Blip positions are local to
    // it, which is why HandBlip gives (-50, -50) for an object straight below the player.
    root = &eng::ui::CreateRect("Root", face.transform(), {kFace / 4, kFace / 4}, {0, 0}).transform();
    eng::GameObject& blip = eng::GameObject::CreateTemplate("Blip");
    blip.AddComponent<eng::ui::RectTransform>();
    blip.AddComponent<eng::ui::Image>();

    player = &eng::GameObject::Create("Player");
    eng::GameObject& holder = eng::GameObject::Create("RadarHolder");
    eng::GameObject& cam = eng::GameObject::Create("RadarCamera");
    // The camera needs a parent of its own: DeletePlayer and SetPlayer switch that parent off and
    // on, not the camera object.
    cam.transform().SetParent(&holder.transform(), false);
    cam.AddComponent<eng::Camera>().SetFieldOfView(kFov);
    rock = &eng::Sprite::Create("Rock", nullptr);
    enemy = &eng::Sprite::Create("Enemy", nullptr);
    radar = &cam.AddComponentWith<RadarSystem>([&](RadarSystem& r) {
      r.PlayerTarget = &player->transform();
      r.RadarDistance = kDistance;
      r.Background = &faceImage;
      r.RadarPoint = &blip;
      r.Root = root;
      // The order matters: Rock comes first, so its icon is the one used for kinds missing from
      // the table.
      r.RadarTypeInfo = {{RadarTargetType::Rock, rock}, {RadarTargetType::Enemy, enemy}};
    });
  }

  eng::GameObject& Target(const char* name, const Vec3& at) {
    eng::GameObject& go = eng::GameObject::Create(name);
    go.transform().SetPosition(at);
    return go;
  }
  // Gives null for an object the radar does not hold. IconOf does not check for that, so it may be
  // used on registered objects only.
  eng::GameObject* Blip(const eng::GameObject& o) {
    eng::ui::RectTransform* r = radar->BlipOf(&o);
    return r ? &r->gameObject() : nullptr;
  }
  std::string IconOf(const eng::GameObject& o) { return Blip(o)->GetComponent<eng::ui::Image>()->spriteName; }

  // Where the blip of an object goes, worked out by hand: the camera hangs kDistance above
  // the object over the player and looks down with the player's heading as its up.
  static eng::Vec2 HandBlip(const Vec3& playerAt, float yaw, const Vec3& objectAt) {
    // The height difference drops out because the offset is projected on two level axes. At yaw 0,
    // an object 60 m to the right gives 60 / 141 = 0.425, so sx = 200 x 0.925 = 185 and the local
    // x is (185 - 200) / 2 = -7.5.
    const float r = yaw * eng::Deg2Rad;
    const Vec3 fwd(std::sin(r), 0, std::cos(r)), right(std::cos(r), 0, -std::sin(r));
    const Vec3 d = objectAt - playerAt;
    const float k = 1.0f / (2 * kDistance * std::tan(kFov / 2 * eng::Deg2Rad));
    const float sx = 200 * (0.5f + glm::dot(d, right) * k);
    const float sy = 200 * (0.5f + glm::dot(d, fwd) * k);
    return {(sx - kFace) * 0.5f, (sy - kFace) * 0.5f};
  }

  eng::Transform* root = nullptr;
  eng::GameObject* player = nullptr;
  eng::Sprite* rock = nullptr;
  eng::Sprite* enemy = nullptr;
  RadarSystem* radar = nullptr;
};

TEST_F(RadarTest, RegistersEachObjectOnceWithTheIconOfItsKindOrTheFirst) {
  eng::GameObject& a = Target("A", {10, 0, 10});
  eng::GameObject& b = Target("B", {20, 0, 10});
  eng::GameObject& c = Target("C", {30, 0, 10});
  radar->AddTarget(&a, RadarTargetType::Enemy);
  radar->AddTarget(&a, RadarTargetType::Rock);  // ignored
  radar->AddTarget(&b, RadarTargetType::Building);
  radar->AddTarget(&c, RadarTargetType::Collactable_Gas);
  radar->AddTarget(nullptr, RadarTargetType::Rock);
  radar->AddTarget(static_cast<RadarItem*>(nullptr));
  // Six calls leave three entries: the second call for A and both null calls add nothing.
  ASSERT_EQ(radar->TargetList.size(), 3u);
  EXPECT_EQ(root->childCount(), 3);
  // Still the icon of the first call, so registering again does not change the kind either.
  EXPECT_EQ(IconOf(a), "Enemy");
  EXPECT_EQ(IconOf(b), "Rock") << "no entry for buildings: the first entry's icon";
  EXPECT_EQ(IconOf(c), "Rock");
  // The blip template is not scaled in SetUp, so the factor comes from the radar.
  EXPECT_FLOAT_EQ(Blip(a)->transform().localScale().x, 1.5f);

  // Emptied only after the first three are registered; it affects the lookup for D alone.
  radar->RadarTypeInfo.clear();
  eng::GameObject& d = Target("D", {0, 0, 0});
  radar->AddTarget(&d, RadarTargetType::Enemy);
  EXPECT_EQ(IconOf(d), "") << "an empty table gives no icon";
}

TEST_F(RadarTest, ItemsRegisterAtTheirFirstFrameOnlyWhileARadarExists) {
  eng::GameObject& a = Target("A", {10, 0, 10});
  // The kind is set after the component is added, which works because registration waits for the
  // first frame.
  a.AddComponent<RadarItem>().TargetType = RadarTargetType::Enemy;
  Frame(0.02f);
  EXPECT_NE(radar->BlipOf(&a), nullptr);
  eng::Destroy(&radar->gameObject());
  // Lets the destruction finish, so that B's item starts in a scene without a radar.
  Frame(0.02f);
  eng::GameObject& b = Target("B", {20, 0, 10});
  b.AddComponent<RadarItem>();
  Frame(0.02f);  // no radar: nothing to register with, and nothing fails
  EXPECT_EQ(RadarSystem::Instance(), nullptr);
}

TEST_F(RadarTest, BlipsSitWhereTheDownwardCameraSeesThemAndHideOutOfRange) {
  // An angle off the axes mixes x and z in both blip coordinates, so swapped axes or a wrong sign
  // would show up in the positions.
  const float yaw = 35;
  player->transform().SetPositionAndRotation({100, 30, -50}, eng::FromEuler(0, yaw, 0));
  struct Case {
    Vec3 at;
    bool shown;
  } cases[] = {
      {{100, 0, -50}, true},    // straight below
      {{160, 5, 20}, true},     // 92 m away, within 0.32 x 400
      {{40, 12, -120}, true},
      {{100, 0, 85}, false},    // 135 m: beyond about 128 m
      {{-100, 0, -50}, false},
  };
  std::vector<eng::GameObject*> objects;
  for (const Case& c : cases) {
    objects.push_back(&Target("T", c.at));
    radar->AddTarget(objects.back(), RadarTargetType::Rock);
  }
  // One frame is enough to place or hide the blips of all five objects.
  Frame(0.02f);
  for (size_t i = 0; i < objects.size(); ++i) {
    SCOPED_TRACE(i);
    eng::GameObject* blip = Blip(*objects[i]);
    EXPECT_EQ(blip->activeSelf(), cases[i].shown);
    // A hidden blip has no position worth checking, so only its active state is tested.
    if (!cases[i].shown) continue;
    const eng::Vec2 expected = HandBlip(player->transform().position(), yaw, cases[i].at);
    EXPECT_NEAR(blip->transform().localPosition().x, expected.x, 0.01f);
    EXPECT_NEAR(blip->transform().localPosition().y, expected.y, 0.01f);
  }
  eng::Camera* cam = radar->GetComponent<eng::Camera>();
  // The camera's viewport takes the 200 x 200 size of the face, the same 200 that HandBlip scales
  // by.
  EXPECT_NEAR(cam->pixelRect().width, 200, 0.5f);
  EXPECT_NEAR(cam->pixelRect().height, 200, 0.5f);
  EXPECT_NEAR(eng::Angle(cam->transform().forward(), eng::vec3::down), 0, 0.01f);

  // The player moves on: the far one comes in, the one below goes out.
  player->transform().SetPosition({100, 30, 120});
  // Measured level, the fourth object is now 35 m away and the first 170 m, on either side of the
  // 128 m limit. A hidden blip must therefore be able to come back.
  Frame(0.02f);
  EXPECT_TRUE(Blip(*objects[3])->activeSelf());
  EXPECT_FALSE(Blip(*objects[0])->activeSelf());
}

TEST_F(RadarTest, RemovedAndVanishedObjectsHideTheirBlips) {
  eng::GameObject& enemyObject = Target("Enemy", {10, 0, 10});
  eng::GameObject& pickup = Target("Pickup", {-10, 0, 10});
  radar->AddTarget(&enemyObject, RadarTargetType::Enemy);
  radar->AddTarget(&pickup, RadarTargetType::Collactable_Gas);
  Frame(0.02f);
  // The blips are fetched now because BlipOf returns null once an object is removed, and the test
  // still has to look at them afterwards.
  eng::GameObject* enemyBlip = Blip(enemyObject);
  eng::GameObject* pickupBlip = Blip(pickup);
  ASSERT_TRUE(enemyBlip->activeSelf() && pickupBlip->activeSelf());

  radar->RemoveTarget(&enemyObject);
  EXPECT_EQ(radar->BlipOf(&enemyObject), nullptr);
  EXPECT_FALSE(enemyBlip->activeSelf());
  EXPECT_EQ(enemyBlip->transform().parent(), root) << "kept, hidden";

  eng::Destroy(&pickup);  // taken
  // RemoveTarget is not called for the pickup; the radar has to notice by itself, within two
  // frames, that the object is gone.
  Frames(2, 0.02f);
  EXPECT_FALSE(pickupBlip->activeSelf());
}

TEST_F(RadarTest, ViewConeTurnsByTheCameraHeadingAgainstThePlayersAndSetPlayerSwitchesTheRadar) {
  eng::GameObject& cone = eng::ui::CreateRect("Cone", *root);
  radar->PlayerView = cone.GetComponent<eng::ui::RectTransform>();
  eng::GameObject& camera = eng::GameObject::Create("Cam");
  radar->PlayerCamera = &camera.transform();
  player->transform().SetRotation(eng::FromEuler(0, 30, 0));
  camera.transform().SetRotation(eng::FromEuler(0, 80, 0));
  Frame(0.02f);
  // Camera heading 80 minus player heading 30 leaves 50 degrees. The axis is negative z, so the
  // cone's own z angle is -50.
  const eng::Quat expected = eng::AngleAxis(50, Vec3(0, 0, -1));
  EXPECT_NEAR(eng::Angle(cone.transform().localRotation(), expected), 0, 0.01f);

  // Fetched before the player is deleted, since the holder is the object whose active state shows
  // whether the radar is on.
  eng::GameObject& holder = radar->transform().parent()->gameObject();
  radar->DeletePlayer(&player->transform());
  EXPECT_FALSE(holder.activeSelf());
  EXPECT_FALSE(radar->PlayerTarget);
  // The radar's own object is inactive here because its parent is; SetPlayer is called on it
  // directly and must still switch the parent back on.
  radar->SetPlayer(&player->transform());
  EXPECT_TRUE(holder.activeSelf());
  EXPECT_EQ(radar->PlayerTarget.get(), &player->transform());
}

// --- attitude indicator ---

class AttitudeTest : public patrol::test::EngineTest {};

TEST_F(AttitudeTest, LadderHorizonAndReadOutsFollowPitchAndRoll) {
  eng::GameObject& heli = eng::GameObject::Create("Heli");
  eng::GameObject& ladder = eng::GameObject::Create("Vertical");
  eng::GameObject& horizon = eng::GameObject::Create("Horisontal");
  // The ladder starts elsewhere, so finding it at x = 7 and z = 2 later shows that it takes those
  // two from the horizon and only its height from the pitch.
  horizon.transform().SetLocalPosition({7, 0, 2});
  eng::GameObject& texts = eng::GameObject::Create("Texts");
  auto& pitchText = texts.AddComponent<eng::ui::Text>();
  eng::GameObject& texts2 = eng::GameObject::Create("Texts2");
  auto& rollText = texts2.AddComponent<eng::ui::Text>();
  auto& gyro = eng::GameObject::Create("Gyro").AddComponentWith<GyroscopeViewController>([&](GyroscopeViewController& g) {
    g.VerticalAngle = &pitchText;
    g.HorisontalAngle = &rollText;
    g.Vertical = &ladder.transform();
    g.Horisontal = &horizon.transform();
  });
  Frame();
  EXPECT_EQ(pitchText.text, "") << "no target yet: nothing moves";
  gyro.SetPlayer(&heli.transform());

  // The ladder moves 1.5 units per degree of pitch: 30 gives 45 and -12.6 gives -18.9. The height
  // uses the exact angle while the text drops the fraction. rollDeg has the sign of the read-out,
  // opposite to the z angle. The headings of 70 and 200 must not affect any of it.
  struct Case {
    Vec3 euler;
    const char* pitch;
    const char* roll;
    float ladderY;
    float rollDeg;
  } cases[] = {
      {{0, 0, 0}, "0*", "0*", 0, 0},
      {{30, 0, 0}, "30*", "0*", 45, 0},       // nose 30 degrees down
      {{-12.6f, 70, 0}, "-12*", "0*", -18.9f, 0},  // nose up, cut toward zero
      {{0, 0, -20}, "0*", "20*", 0, 20},      // right side down
      {{0, 200, 29.7f}, "0*", "-29*", 0, -29.7f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pitch + std::string(" ") + c.roll);
    heli.transform().SetRotation(eng::FromEuler(c.euler));
    Frame();
    EXPECT_EQ(pitchText.text, c.pitch);
    EXPECT_EQ(rollText.text, c.roll);
    EXPECT_NEAR(ladder.transform().localPosition().y, c.ladderY, 0.01f);
    EXPECT_NEAR(ladder.transform().localPosition().x, 7, 1e-4f);
    EXPECT_NEAR(ladder.transform().localPosition().z, 2, 1e-4f);
    // rollDeg is negated back, so the horizon is expected to turn by the helicopter's own z angle,
    // such as -20 for a read-out of 20.
    EXPECT_NEAR(eng::Angle(horizon.transform().localRotation(), eng::AngleAxis(-c.rollDeg, eng::vec3::forward)), 0, 0.05f);
  }
  gyro.DeletePlayer();
  heli.transform().SetRotation(eng::FromEuler(30, 0, 0));
  // A marker text: with the target still attached, the next frame would overwrite it with "30*".
  pitchText.text = "kept";
  Frame();
  EXPECT_EQ(pitchText.text, "kept");
}

}  // namespace
