// What the traffic car senses ahead and how it reacts: queues, blockers, stop lines, the
// "Ignore Raycast" layer; and its lights, sounds and level of detail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "aircraft_traffic/traffic/lanix.h"
#include "aircraft_traffic/traffic/lanix_car_controller.h"
#include "aircraft_traffic/traffic/lanix_lane.h"
#include "aircraft_traffic/traffic/lanix_waypoint.h"
#include "content/traffic/traffic_content.h"
#include "engine/audio/audio.h"
#include "engine/core/layers.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "tests/support/engine_test.h"

namespace {

using eng::Vec3;

// Puts something in front of a car and watches its rays, its inputs and its outward signs. Tests
// of driving use complete cars from the template on a ground they lay themselves; tests of one
// reaction use a bare car whose speed stays as set. What the rays find shows up in the hit
// distance, the vehicle found and the flag for a justified stop, and these decide between queuing,
// waiting and backing out. SetUp names the traffic layers first, since boxes are placed on layers
// and the rays treat them accordingly.
class TrafficCarSensingTest : public patrol::test::EngineTest {
 protected:
  static constexpr float kStep = 0.02f;

  void SetUp() override {
    EngineTest::SetUp();
    content::DefineTrafficLayers();
  }
  // The ends are exact and the points evenly spread: 0 to 300 m at 20 m gives 15 legs and 16
  // points.
  static std::vector<Vec3> Line(const Vec3& from, const Vec3& to, float spacing) {
    const int n = std::max(1, static_cast<int>(std::round(eng::Distance(from, to) / spacing)));
    std::vector<Vec3> out;
    for (int i = 0; i <= n; ++i) out.push_back(from + (to - from) * (static_cast<float>(i) / n));
    return out;
  }
  // The template is configured before it is copied, so the car starts with these settings. It
  // faces along +z, the way the lanes here run.
  Lanix_CarController& SpawnCar(const Vec3& position, void (*configure)(Lanix_CarController&) = nullptr) {
    eng::GameObject& tpl = content::BuildTrafficCarTemplate();
    if (configure) configure(*tpl.GetComponent<Lanix_CarController>());
    return *eng::Instantiate(tpl, position, eng::QuatIdentity()).GetComponent<Lanix_CarController>();
  }
  // The layer decides what the rays make of the box. As a trigger it can be sensed but blocks no
  // car physically.
  static eng::GameObject& Box(const Vec3& centre, const Vec3& size, int layer, bool trigger) {
    eng::GameObject& g = eng::GameObject::Create("box");
    g.SetLayer(layer);
    g.transform().SetPosition(centre);
    g.AddComponentWith<eng::BoxCollider>([&](eng::BoxCollider& b) {
      b.size = size;
      b.isTrigger = trigger;
    });
    return g;
  }
  // A car without a body: its physics steps keep the speed the test gives it.
  static Lanix_CarController& BodilessCar(const Vec3& position) {
    eng::GameObject& go = eng::GameObject::Create("car");
    // Placed before the component is added, since adding it enables the car at once, and with no
    // spawn offset, so the rays start at the height the test expects.
    go.transform().SetPosition(position);
    return go.AddComponentWith<Lanix_CarController>([](Lanix_CarController& c) { c.spawnPositionOffset = Vec3(0); });
  }
};

TEST_F(TrafficCarSensingTest, StuckBehindACarThatStandsForNoReasonItBacksOutAndSteersPast) {
  content::BuildTrafficTestGround(400);
  Lanix::CreateNewLaneWithWaypoints(Line({0, 0, 0}, {0, 0, 300}, 20), 1.5f, 50);
  // With its engine off the blocker stands without waiting for anything, so the car behind has no
  // reason to queue.
  Lanix_CarController& blocker = SpawnCar({0, 0, 60}, [](Lanix_CarController& c) { c.engineRunning = false; });
  Lanix_CarController& car = SpawnCar({0, 0, 0});
  float stoodFor = 0, reversedFor = 0, minX = 0;
  bool sideRays = false, reversedAfterWaiting = false;
  for (int i = 0; i < 40 * 50 && car.transform().position().z < 120; ++i) {
    Frame(kStep);
    // The longest wait is kept, since the car's own timer need not still hold it while the car is
    // backing out.
    stoodFor = std::max(stoodFor, car.stoppedTime);
    if (car.direction == -1) {
      EXPECT_TRUE(car.ignoreInputs);
      // Backing out on right lock swings the tail to the right and the nose to the left, which is
      // the side the car then passes on.
      EXPECT_FLOAT_EQ(car.steerInput, 1);  // full right lock
      EXPECT_FLOAT_EQ(car.throttleInput, 1);
      reversedFor += kStep;
      reversedAfterWaiting |= stoodFor >= car.timeNeededToTakeover;
    }
    sideRays |= car.useSideRaycasts;
    minX = std::min(minX, car.transform().position().x);
  }
  EXPECT_TRUE(reversedAfterWaiting);
  // Counted in frames of 0.02 s, so about 50 of them. A second attempt would double the sum and
  // fail here.
  EXPECT_NEAR(reversedFor, 1, 0.1f);
  EXPECT_TRUE(sideRays);
  EXPECT_LT(minX, -1.5f);  // went round it on the left
  EXPECT_GT(car.transform().position().z, 120);
  EXPECT_LT(std::fabs(car.transform().position().x), 0.5f);  // back on its lane
  EXPECT_LT(eng::Distance(blocker.transform().position(), {0, 0, 60}), 1.5f);
}

TEST_F(TrafficCarSensingTest, BehindAMovingCarItBrakesByDistanceAndNeverTakesOver) {
  content::BuildTrafficTestGround(600);
  Lanix::CreateNewLaneWithWaypoints(Line({0, 0, 0}, {0, 0, 500}, 20), 1.5f, 60);
  // The low torque makes for a slow leader, so the car behind catches up and has to queue.
  Lanix_CarController& leader = SpawnCar({0, 0, 40}, [](Lanix_CarController& c) { c.engineTorque = 35; });
  Lanix_CarController& car = SpawnCar({0, 0, 0});
  float minGap = 1e9f, maxStood = 0;
  bool braked = false, sawLeader = false;
  for (int i = 0; i < 40 * 50; ++i) {
    Frame(kStep);
    minGap = std::min(minGap, leader.transform().position().z - car.transform().position().z);
    // Counted only once the leader has been seen, so standing at the start of the run is left out.
    if (sawLeader) maxStood = std::max(maxStood, car.stoppedTime);
    if (car.raycastedVehicle.get() == &leader && car.raycastHitDistance > 0) {
      sawLeader = true;
      // A moving leader is a reason to stand, but one below 2 km/h may not count as moving, so
      // that case is let through.
      EXPECT_TRUE(car.stoppedForReason || leader.currentSpeed < 2);
      braked |= car.brakeInput > 0.05f;
    }
    EXPECT_EQ(car.direction, 1);
    EXPECT_FALSE(car.useSideRaycasts);
  }
  ASSERT_TRUE(sawLeader);
  EXPECT_TRUE(braked);
  EXPECT_FLOAT_EQ(maxStood, 0);
  // The gap is measured between centres, so one car length of 4.4 m is taken up by the two half
  // cars.
  EXPECT_GT(minGap, 4.4f + 1);  // one car length plus a metre, bumper to bumper
  EXPECT_GT(leader.currentSpeed, 5);
  EXPECT_NEAR(car.currentSpeed, leader.currentSpeed, 8);  // queued behind it
}

TEST_F(TrafficCarSensingTest, AStopLineHoldsTheCarForAsLongAsItIsThere) {
  content::BuildTrafficTestGround(400);
  Lanix::CreateNewLaneWithWaypoints(Line({0, 0, 0}, {0, 0, 300}, 20), 1.5f, 50);
  // A trigger on the traffic light layer: the car could roll through it, so only what the rays
  // report can hold it back.
  eng::GameObject& line = Box({0, 1, 60}, {6, 2, 0.5f}, content::kLayerTrafficLight, true);
  Lanix_CarController& car = SpawnCar({0, 0, 0});
  Seconds(25, kStep);
  EXPECT_TRUE(car.stoppedForReason);
  EXPECT_LT(car.currentSpeed, 1);
  // Half the car's length of 4.4 m is added to its centre, so this checks the front bumper.
  EXPECT_LT(car.transform().position().z + 2.2f, 60);
  // A justified stop does not count as being stuck. If this timer ran, the car would in the end
  // back out and try to pass the light.
  EXPECT_FLOAT_EQ(car.stoppedTime, 0);
  EXPECT_EQ(car.direction, 1);
  line.GetComponent<eng::BoxCollider>()->SetEnabled(false);  // green
  Seconds(8, kStep);
  EXPECT_GT(car.transform().position().z, 80);
  EXPECT_FALSE(car.stoppedForReason);
}

TEST_F(TrafficCarSensingTest, AnIgnoreRaycastObjectAheadIsNothingAndHidesWhatIsBehindIt) {
  Lanix_CarController& car = BodilessCar({0, 0, 0});
  car.currentSpeed = 50;
  Seconds(2, kStep);  // the ray length grows with the speed
  ASSERT_NEAR(car.raycastDistance, 30, 0.5f);
  EXPECT_FLOAT_EQ(car.raycastHitDistance, 0);

  // The near face is at z = 11.5 and the measured distance is 9, so the ray starts 2.5 m ahead of
  // the car's centre. A plain box shortens the distance but is neither a vehicle nor a reason to
  // stand.
  Box({0, 0, 12}, {4, 2, 1}, eng::Layers::kDefault, false);  // its near face 9 m from the bumper
  Frames(3, kStep);
  EXPECT_NEAR(car.raycastHitDistance, 9, 0.05f);
  EXPECT_FALSE(car.stoppedForReason);
  EXPECT_FALSE(car.raycastedVehicle);

  // Its near face at z = 5.9 is closer than the first box, so the ray meets it first. That hit
  // counts as nothing, and the box behind must not be reported in its place. Each of the next
  // frames is checked, so a distance that flickers back would show.
  Box({0, 0, 6}, {4, 2, 0.2f}, eng::Layers::NameToLayer("Ignore Raycast"), true);
  for (int i = 0; i < 6; ++i) {
    Frame(kStep);
    EXPECT_FLOAT_EQ(car.raycastHitDistance, 0) << i;
  }
}

TEST_F(TrafficCarSensingTest, ACarAheadCountsAsAReasonToStandOnlyWhileItMovesOrWaits) {
  Lanix_CarController& car = BodilessCar({0, 0, 0});
  car.currentSpeed = 50;  // rays long enough to reach it
  Lanix_CarController& ahead = BodilessCar({0, 0, 9});
  ahead.useRaycasts = false;
  eng::GameObject& body = eng::GameObject::Create("body");
  // The collider sits on a child, as the car itself has none, so the car ahead must be found by
  // going up from the object that was hit.
  body.transform().SetParent(&ahead.transform(), false);
  body.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& b) { b.size = {1.8f, 2, 4}; });
  struct Case {
    float speed, wait;
    bool reason;
  };
  // Standing at 0 or creeping at 1.5 km/h is no reason, while 5 km/h is. At 1 km/h the waiting
  // time of 2 s makes the difference; three frames use up only 0.06 s of it.
  for (const Case& c : std::vector<Case>{{0, 0, false}, {5, 0, true}, {1, 2, true}, {1.5f, 0, false}}) {
    ahead.currentSpeed = c.speed;
    ahead.waitingAtWaypoint = c.wait;
    Frames(3, kStep);
    EXPECT_EQ(car.raycastedVehicle.get(), &ahead);
    EXPECT_EQ(car.stoppedForReason, c.reason) << c.speed << " " << c.wait;
  }
}

TEST_F(TrafficCarSensingTest, LightsShowNightBrakingTurnsAndHazards) {
  Lanix::CreateNewLaneWithWaypoints(Line({0, 0, 0}, {0, 0, 200}, 20), 1.5f, 50);
  eng::GameObject& go = eng::GameObject::Create("car");
  using LT = Lanix_CarController::LightType;
  // Filled in the order of the loop below: 0 is the brake lamp, 1 and 2 are the left and right
  // indicators, 3 is the headlight.
  std::vector<eng::Light*> lamps;
  Lanix_CarController& car = go.AddComponentWith<Lanix_CarController>([&](Lanix_CarController& c) {
    c.spawnPositionOffset = Vec3(0);
    for (LT t : {LT::Brake, LT::Indicator_L, LT::Indicator_R, LT::Headlight}) {
      eng::GameObject& l = eng::GameObject::Create("lamp");
      l.transform().SetParent(&go.transform(), false);
      lamps.push_back(&l.AddComponent<eng::Light>());
      Lanix_CarController::LightEntry e;
      e.light = lamps.back();
      e.lightType = t;
      e.intensity = 2;
      e.smoothness = 1000;  // no fade
      c.lights.push_back(e);
    }
  });
  Seconds(0.5, kStep);  // standing on its lane: not braking, pulling away
  EXPECT_FLOAT_EQ(lamps[0]->intensity, 0);
  EXPECT_FLOAT_EQ(lamps[3]->intensity, 0);
  car.isNight = true;
  Seconds(0.2, kStep);
  // A tenth of the lamp's full intensity of 2; braking raises it to the whole 2.
  EXPECT_FLOAT_EQ(lamps[0]->intensity, 0.2f);  // tail-light glow
  EXPECT_FLOAT_EQ(lamps[3]->intensity, 2);
  car.stopNow = true;  // full brake
  // The stop is lifted when the waiting time has run out, so 10 s keep the brake on throughout the
  // check.
  car.waitingAtWaypoint = 10;
  Seconds(0.2, kStep);
  EXPECT_FLOAT_EQ(lamps[0]->intensity, 2);

  // A crash turns on the hazards. The 100 frames last 2 s and hold two full blinks, so each state
  // gets about 50 frames and there are about 4 changes, one more or less depending on where in the
  // blink the count begins.
  car.crashed = true;
  int onBoth = 0, offBoth = 0, changes = 0;
  bool last = lamps[1]->intensity > 0;
  for (int i = 0; i < 100; ++i) {
    Frame(kStep);
    const bool l = lamps[1]->intensity > 0, r = lamps[2]->intensity > 0;
    EXPECT_EQ(l, r);
    (l ? onBoth : offBoth)++;
    changes += l != last ? 1 : 0;
    last = l;
  }
  // Half a second on, half a second off.
  EXPECT_NEAR(onBoth, 50, 3);
  EXPECT_NEAR(offBoth, 50, 3);
  EXPECT_NEAR(changes, 4, 1);
}

// The lamp's lit material and its flare are found once and kept, yet a material put in the
// renderer's slot later, or a flare added to the lamp later, is the one that lights up.
TEST_F(TrafficCarSensingTest, LampsLightTheMaterialAndFlareTheyHaveNow) {
  eng::GameObject& go = eng::GameObject::Create("car");
  eng::Light* lamp = nullptr;
  eng::MeshRenderer* body = nullptr;
  Lanix_CarController& car = go.AddComponentWith<Lanix_CarController>([&](Lanix_CarController& c) {
    c.spawnPositionOffset = Vec3(0);
    eng::GameObject& l = eng::GameObject::Create("lamp");
    l.transform().SetParent(&go.transform(), false);
    lamp = &l.AddComponent<eng::Light>();
    lamp->color = eng::Color(1, 0.5f, 0, 1);
    body = &l.AddComponent<eng::MeshRenderer>();
    // Two slots, so that the index of 1 in the entry matters: only the glass may light up, not the
    // paint.
    body->SetSharedMaterials({&eng::Material::Create("Paint"), &eng::Material::Create("Glass")});
    Lanix_CarController::LightEntry e;
    e.light = lamp;
    e.lightType = Lanix_CarController::LightType::Headlight;
    e.intensity = 2;
    e.smoothness = 1000;  // no fade
    e.meshRenderer = body;
    e.shaderKeyword = "_EmissionColor";
    e.materialIndex = 1;
    c.lights.push_back(e);
  });
  car.isNight = true;
  Seconds(0.1, kStep);
  // Fetched after the frames, because by then the slot holds the renderer's own copy, as the name
  // shows, and no longer the material that was put in.
  eng::Material* glass = body->sharedMaterials()[1].get();
  ASSERT_NE(glass, nullptr);
  EXPECT_EQ(glass->name(), "Glass (Instance)");
  EXPECT_FLOAT_EQ(glass->GetColor("_EmissionColor").g, 1.0f);  // colour times intensity
  EXPECT_TRUE(glass->IsKeywordEnabled("_EMISSION"));

  // Slot 0 keeps its material and only slot 1 changes, so a car still writing to the material it
  // found first would leave the new one dark.
  body->SetSharedMaterials({body->sharedMaterials()[0].get(), &eng::Material::Create("NewGlass")});
  Seconds(0.1, kStep);
  eng::Material* fresh = body->sharedMaterials()[1].get();
  EXPECT_EQ(fresh->name(), "NewGlass (Instance)");
  EXPECT_FLOAT_EQ(fresh->GetColor("_EmissionColor").r, 2.0f);

  eng::LensFlare& flare = lamp->gameObject().AddComponent<eng::LensFlare>();
  // A value the car does not write itself, so anything from 0 up shows that the flare was reached.
  flare.brightness = -1;
  Seconds(0.1, kStep);
  EXPECT_GE(flare.brightness, 0) << "a flare added later is found";
  EXPECT_EQ(flare.color, lamp->color);
}

TEST_F(TrafficCarSensingTest, TheHornSoundsEveryTenSecondsBehindASlowCarWithNoReasonToBeSlow) {
  eng::AudioClip& hornClip = eng::AudioClip::Create("horn", 0.5f);
  eng::AudioClip& on = eng::AudioClip::Create("on", 2);
  eng::GameObject& go = eng::GameObject::Create("car");
  Lanix_CarController& car = go.AddComponentWith<Lanix_CarController>([&](Lanix_CarController& c) {
    c.horn = &hornClip;
    c.engineSoundOn = &on;
    c.useRaycasts = false;  // the car ahead is set by the test
  });
  ASSERT_TRUE(car.hornSource);
  EXPECT_EQ(car.hornSource->gameObject().name(), "horn");
  EXPECT_EQ(car.hornSource->transform().parent()->gameObject().name(), "All Audio Sources");
  EXPECT_FALSE(car.hornSource->isPlaying());
  EXPECT_TRUE(car.engineSoundOnSource->isPlaying());

  Lanix_CarController& slow = BodilessCar({0, 0, 10});
  slow.useRaycasts = false;
  slow.currentSpeed = 5;
  // Set by hand and kept, since the rays that would overwrite it are off.
  car.raycastedVehicle = &slow;
  int starts = 0;
  bool was = false;
  double firstAt = -1;
  // In 25 s the horn is due at 10 s and 20 s. The clip lasts 0.5 s and has ended long before the
  // second time, so each start shows as a change from silent to playing.
  for (int i = 0; i < 25 * 50; ++i) {
    Frame(kStep);
    const bool now = car.hornSource->isPlaying();
    if (now && !was) {
      ++starts;
      if (firstAt < 0) firstAt = i * kStep;
    }
    was = now;
  }
  EXPECT_EQ(starts, 2);
  EXPECT_NEAR(firstAt, 10, 0.1);

  // A car that stands for a reason (a red light ahead of it) is no reason to hoot.
  slow.stoppedForReason = true;
  // Longer than the 10 s between two hoots, so a count that still ran would not have stayed at 0.
  Seconds(12, kStep);
  EXPECT_FLOAT_EQ(car.waitForHorn, 0);

  // With the engine off the engine sound is silent.
  car.engineRunning = false;
  Frame(kStep);
  EXPECT_FLOAT_EQ(car.engineSoundOnSource->volume(), 0);
  EXPECT_FLOAT_EQ(car.engineSoundOnSource->pitch(), 0);
}

// A lamp that has settled and a sound that plays are left as they are, yet what others do
// to them is still answered: a lamp set from outside fades back, a sound stopped from outside
// starts again, and a sound whose source is switched off stays stopped.
TEST_F(TrafficCarSensingTest, SettledLampsAndPlayingSoundsStillAnswerChangesFromOutside) {
  eng::AudioClip& on = eng::AudioClip::Create("on", 2);
  eng::GameObject& go = eng::GameObject::Create("car");
  eng::Light* lamp = nullptr;
  Lanix_CarController& car = go.AddComponentWith<Lanix_CarController>([&](Lanix_CarController& c) {
    c.spawnPositionOffset = Vec3(0);
    c.engineSoundOn = &on;
    eng::GameObject& l = eng::GameObject::Create("lamp");
    l.transform().SetParent(&go.transform(), false);
    lamp = &l.AddComponent<eng::Light>();
    Lanix_CarController::LightEntry e;
    e.light = lamp;
    e.lightType = Lanix_CarController::LightType::Headlight;
    e.intensity = 2;
    e.smoothness = 1000;  // no fade
    c.lights.push_back(e);
  });
  Seconds(0.2, kStep);
  EXPECT_FLOAT_EQ(lamp->intensity, 0);  // day: off, and settled
  // Changed behind the car's back after the lamp had settled. A car that only compared its own
  // last target would see no change and leave the lamp lit.
  lamp->intensity = 1.5f;
  Frame(kStep);
  EXPECT_FLOAT_EQ(lamp->intensity, 0);
  car.isNight = true;
  Seconds(0.2, kStep);
  EXPECT_FLOAT_EQ(lamp->intensity, 2);
  lamp->intensity = 0.5f;
  Frame(kStep);
  EXPECT_FLOAT_EQ(lamp->intensity, 2);
  car.lighting = false;  // out at once; the level of detail, off, turns lighting on again after
  car.optimization = false;
  Frame(kStep);
  EXPECT_FLOAT_EQ(lamp->intensity, 0);
  // The first frame puts the lamp out and turns lighting back on, so the second one lights it
  // again.
  Frame(kStep);
  EXPECT_FLOAT_EQ(lamp->intensity, 2);

  eng::AudioSource& sound = *car.engineSoundOnSource;
  ASSERT_TRUE(sound.isPlaying());
  sound.Stop();
  Frame(kStep);
  EXPECT_TRUE(sound.isPlaying());
  // The source is disabled before it is stopped, so the car finds a silent source that it may not
  // start. Enabling it again is enough for the sound to return on the next frame.
  sound.SetEnabled(false);
  sound.Stop();
  Seconds(0.1, kStep);
  EXPECT_FALSE(sound.isPlaying());
  sound.SetEnabled(true);
  Frame(kStep);
  EXPECT_TRUE(sound.isPlaying());
}

TEST_F(TrafficCarSensingTest, FarFromTheCameraTheCostlyPartsSwitchOff) {
  eng::GameObject& camGo = eng::GameObject::Create("cam");
  // The tag is what makes this the main camera, from which the car's distance is measured.
  camGo.SetTag("MainCamera");
  camGo.AddComponent<eng::Camera>();
  camGo.transform().SetPosition({0, 0, 150});
  Lanix_CarController& car = BodilessCar({0, 0, 0});
  Frame(kStep);
  // Passes only if all three parts are off. At 150 m they switch off and at 90 m they come back,
  // so the limit lies between the two.
  EXPECT_FALSE(car.wheelAligning || car.lighting || car.sounding);
  camGo.transform().SetPosition({0, 0, 90});
  Frame(kStep);
  EXPECT_TRUE(car.wheelAligning && car.lighting && car.sounding);
  camGo.transform().SetPosition({0, 0, 150});
  // With the level of detail off, the distance that switched the parts off before no longer
  // matters.
  car.optimization = false;
  Frame(kStep);
  EXPECT_TRUE(car.wheelAligning && car.lighting && car.sounding);
}

}  // namespace
