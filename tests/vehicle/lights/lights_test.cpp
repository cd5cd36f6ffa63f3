// The vehicle's lamps on the police car: which lamps the switches, the brake input and the
// gearbox light, the indicator blink, easing, glow, lens flare, and breaking and repair.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/component.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "tests/vehicle/drivetrain/drivetrain_fixture.h"
#include "vehicle/core/parts/motrel_gearbox.h"
#include "vehicle/core/parts/motrel_lights.h"

namespace {

// 1/32 s frames keep the clock exact and ease lamps in one frame (dt * 50 > 1).
constexpr float kExact = 1.0f / 32.0f;

class LightsTest : public dt::DrivetrainTest {
 protected:
  Motrel_CarController& Car() {
    car_ = &SpawnCar();
    lights_ = car_->Lights();
    EXPECT_NE(lights_, nullptr);
    return *car_;
  }

  Motrel_Light& Lamp(const std::string& name) {
    for (auto& ref : lights_->lights)
      if (ref && ref->gameObject().name() == name) return *ref;
    ADD_FAILURE() << "no lamp " << name;
    return *lights_->lights.front();
  }
  float Lit(const std::string& name) { return Lamp(name).LightSource()->intensity; }

  Motrel_CarController* car_ = nullptr;
  Motrel_Lights* lights_ = nullptr;
};

TEST_F(LightsTest, PoliceCarLampsRegisterByKindAndStartDark) {
  Car();
  Frames(3, kExact);
  EXPECT_EQ(lights_->lights.size(), 14u);
  EXPECT_EQ(lights_->Headlights().size(), 4u);
  EXPECT_EQ(lights_->Brakelights().size(), 4u);  // brake and tail lamps
  EXPECT_EQ(lights_->Reverselights().size(), 2u);
  EXPECT_EQ(lights_->Indicatorlights().size(), 4u);
  EXPECT_TRUE(lights_->tailLightFound);
  EXPECT_TRUE(lights_->highBeamLightFound);
  for (auto& ref : lights_->lights) EXPECT_EQ(ref->LightSource()->intensity, 0) << ref->gameObject().name();

  // Registering again adds nothing; a full rescan keeps switched-off lamps; destroyed lamps
  // drop out of the list on the next frame.
  lights_->RegisterLight(&Lamp("Reverselight_L"));
  EXPECT_EQ(lights_->lights.size(), 14u);
  Lamp("Reverselight_L").gameObject().SetActive(false);
  lights_->GetAllLights();
  EXPECT_EQ(lights_->lights.size(), 14u);
  eng::Destroy(&Lamp("Reverselight_R").gameObject());  // gone at the end of the frame
  Frames(2, kExact);
  EXPECT_EQ(lights_->lights.size(), 13u);
  EXPECT_EQ(lights_->Reverselights().size(), 1u);
}

// Handles answer from what they read last while no object has died: every way an entry can
// turn empty must still drop it from the list on the next frame.
TEST_F(LightsTest, EveryWayAnEntryEmptiesDropsItFromTheListNextFrame) {
  Car();
  Frames(2, kExact);
  ASSERT_EQ(lights_->lights.size(), 14u);
  auto live = [&] {
    size_t n = 0;
    for (auto& ref : lights_->lights) n += ref ? 1 : 0;
    return n;
  };
  // A lamp outside the list, destroyed: the list keeps all its own.
  eng::GameObject& loose = eng::GameObject::Create("Loose lamp");
  loose.AddComponent<eng::Light>();
  eng::Ref<Motrel_Light> dead = &loose.AddComponent<Motrel_Light>();
  eng::Destroy(&loose);
  Frames(2, kExact);
  ASSERT_FALSE(dead);
  EXPECT_EQ(lights_->lights.size(), 14u);
  EXPECT_EQ(live(), 14u);

  lights_->lights.emplace_back(nullptr);  // an empty handle added
  Frames(1, kExact);
  EXPECT_EQ(lights_->lights.size(), 14u);
  lights_->lights[3] = nullptr;  // emptied in place
  Frames(1, kExact);
  EXPECT_EQ(lights_->lights.size(), 13u);
  lights_->lights[5] = dead;  // replaced in place by a lamp destroyed before the last purge
  Frames(1, kExact);
  EXPECT_EQ(lights_->lights.size(), 12u);
  eng::Destroy(&lights_->lights[0]->gameObject());  // a listed lamp, gone at the frame's end
  Frames(1, kExact);
  EXPECT_EQ(lights_->lights.size(), 12u);
  Frames(1, kExact);
  EXPECT_EQ(lights_->lights.size(), 11u);
  EXPECT_EQ(live(), 11u);
  Frames(3, kExact);  // nothing changes: nothing goes
  EXPECT_EQ(lights_->lights.size(), 11u);
}

TEST_F(LightsTest, BrakeLampsLightFromATenthOfBrakeInput) {
  Motrel_CarController& car = Car();
  const struct {
    float brake;
    bool lit;
  } cases[] = {{0, false}, {0.09f, false}, {0.1f, true}, {1, true}, {0, false}};
  for (const auto& c : cases) {
    Pedals(car).brakeInput = c.brake;
    Frames(3, kExact);  // one frame for the input part to pass it on
    EXPECT_EQ(lights_->brakeLights, c.lit) << c.brake;
    EXPECT_FLOAT_EQ(Lit("Brakelight_L"), c.lit ? 1 : 0) << c.brake;
    EXPECT_FLOAT_EQ(Lit("Taillight_L"), 0) << "tail lamps follow the low beams only";
  }
}

TEST_F(LightsTest, WithoutTailLampsBrakeLampsGlowDimUnderLowBeams) {
  Motrel_CarController& car = Car();
  Frame(kExact);
  eng::Destroy(&Lamp("Taillight_L").gameObject());
  eng::Destroy(&Lamp("Taillight_R").gameObject());
  lights_->tailLightFound = false;
  Frame(kExact);

  const struct {
    bool lowBeam;
    float brake;
    float expect;
  } cases[] = {{false, 0, 0}, {true, 0, 0.3f}, {true, 0.1f, 1}, {false, 1, 1}, {true, 0, 0.3f}};
  for (const auto& c : cases) {
    lights_->lowBeamHeadlights = c.lowBeam;
    Pedals(car).brakeInput = c.brake;
    Frames(3, kExact);  // one frame for the input part to pass it on
    EXPECT_FLOAT_EQ(Lit("Brakelight_R"), c.expect) << c.lowBeam << " " << c.brake;
  }
}

TEST_F(LightsTest, ReverseLampsFollowTheReverseGear) {
  Motrel_CarController& car = Car();
  Motrel_Gearbox& gearbox = *car.Gearbox();
  Pedals(car).brakeInput = 1;
  Drive(0.5);
  EXPECT_FLOAT_EQ(Lit("Reverselight_L"), 0);
  gearbox.ShiftReverse();
  Drive(0.5);
  ASSERT_EQ(gearbox.currentGearState.gearState, Motrel_Gearbox::GearState::InReverseGear);
  EXPECT_TRUE(lights_->reverseLights);
  EXPECT_FLOAT_EQ(Lit("Reverselight_L"), 1);
  EXPECT_FLOAT_EQ(Lit("Reverselight_R"), 1);
  gearbox.ShiftUp();
  Drive(0.5);
  EXPECT_EQ(gearbox.currentGearState.gearState, Motrel_Gearbox::GearState::InForwardGear);
  EXPECT_FLOAT_EQ(Lit("Reverselight_L"), 0);
}

TEST_F(LightsTest, HeadlightSwitches) {
  Car();
  const struct {
    bool low, high, highNeedsLow;
    float lowBeam, highBeam, tail;
  } cases[] = {
      {false, false, false, 0, 0, 0},
      {true, false, false, 1, 0, 1},
      {false, true, false, 0, 1, 0},
      {false, true, true, 0, 0, 0},  // high beams wait for the low beams
      {true, true, true, 1, 1, 1},
      {false, false, true, 0, 0, 0},
  };
  for (const auto& c : cases) {
    lights_->lowBeamHeadlights = c.low;
    lights_->highBeamHeadlights = c.high;
    lights_->highBeamWithLowBeamOnly = c.highNeedsLow;
    Frames(2, kExact);
    const std::string at = std::to_string(c.low) + std::to_string(c.high) + std::to_string(c.highNeedsLow);
    EXPECT_FLOAT_EQ(Lit("Headlight_LowBeam_R"), c.lowBeam) << at;
    EXPECT_FLOAT_EQ(Lit("Headlight_HighBeam_L"), c.highBeam) << at;
    EXPECT_FLOAT_EQ(Lit("Taillight_R"), c.tail) << at;
    EXPECT_FLOAT_EQ(Lit("Brakelight_R"), 0) << "the car has tail lamps";
  }
}

TEST_F(LightsTest, IndicatorsBlinkOnceASecondLitFirstAndRestartLit) {
  Car();
  Frame(kExact);
  lights_->indicatorsLeft = true;
  // After frame n the timer reads n/32 s (wrapping at 1 s): lit below half a second.
  const struct {
    int frame;
    bool lit;
  } table[] = {{1, true}, {15, true}, {16, false}, {31, false}, {32, true}, {47, true}, {48, false}, {64, true}};
  int n = 0;
  for (const auto& e : table) {
    for (; n < e.frame; ++n) Frame(kExact);
    EXPECT_FLOAT_EQ(Lit("Indicator_FrontLeft"), e.lit ? 1 : 0) << e.frame;
    EXPECT_FLOAT_EQ(Lit("Indicator_RearLeft"), e.lit ? 1 : 0) << e.frame;
    EXPECT_FLOAT_EQ(Lit("Indicator_FrontRight"), 0) << e.frame;
  }

  // Off in the dark half: the timer goes back to 0, so switching on again starts lit.
  Frames(20, kExact);
  lights_->indicatorsLeft = false;
  Frame(kExact);
  EXPECT_EQ(lights_->indicatorTimer, 0);
  EXPECT_FLOAT_EQ(Lit("Indicator_FrontLeft"), 0);
  lights_->indicatorsAll = true;
  Frame(kExact);
  EXPECT_FLOAT_EQ(Lit("Indicator_FrontLeft"), 1);
  EXPECT_FLOAT_EQ(Lit("Indicator_RearRight"), 1);
  Frames(16, kExact);
  EXPECT_FLOAT_EQ(Lit("Indicator_RearRight"), 0);
}

TEST_F(LightsTest, IntensityEasesByFrameTimeTimesSmoothness) {
  Car();
  Frame(kExact);
  Motrel_Light& lamp = Lamp("Headlight_LowBeam_L");
  const struct {
    float dt, smoothness, afterOneFrame;
  } cases[] = {
      {1.0f / 50, 0.5f, 1},            // 50 fps or slower: there in one frame
      {1.0f / 60, 0.5f, 50.0f / 60},   // 83 % of the gap
      {1.0f / 120, 0.5f, 50.0f / 120},
      {1.0f / 50, 0.1f, 0.2f},
  };
  for (const auto& c : cases) {
    lights_->lowBeamHeadlights = false;
    lamp.smoothness = 0.5f;
    Frames(2, kExact);
    ASSERT_FLOAT_EQ(lamp.LightSource()->intensity, 0);
    lamp.smoothness = c.smoothness;
    lights_->lowBeamHeadlights = true;
    Frame(c.dt);
    EXPECT_NEAR(lamp.LightSource()->intensity, c.afterOneFrame, 1e-5) << c.dt << " " << c.smoothness;
    Frame(c.dt);  // the next frame covers the same share of what is left
    const float left = 1 - c.afterOneFrame;
    EXPECT_NEAR(lamp.LightSource()->intensity, 1 - left * left, 1e-5);
  }

  // Disabling the lamp puts its light out at once.
  lamp.SetEnabled(false);
  EXPECT_EQ(lamp.LightSource()->intensity, 0);
}

// A settled lamp does not store its values again, yet whatever was changed from outside since
// the last frame is put back on the next, a zero's sign included.
TEST_F(LightsTest, ASettledLampStillPutsBackWhatWasChangedFromOutside) {
  eng::GameObject& camObject = eng::GameObject::Create("MainCamera");
  camObject.SetTag("MainCamera");
  camObject.AddComponent<eng::Camera>();
  Car();
  Motrel_Light& lamp = Lamp("Headlight_LowBeam_L");
  eng::LensFlare& flare = lamp.gameObject().AddComponent<eng::LensFlare>();
  lamp.lensFlare = &flare;
  Frames(3, kExact);
  eng::Light& light = *lamp.LightSource();
  ASSERT_EQ(light.intensity, 0);
  ASSERT_EQ(flare.brightness, 0);

  light.intensity = -0.0f;
  light.renderMode = lamp.lightRendererMode == eng::LightRenderMode::ForceVertex ? eng::LightRenderMode::ForcePixel
                                                                                 : eng::LightRenderMode::ForceVertex;
  light.color = {0, 1, 0, 1};
  flare.brightness = 7;
  Frame(kExact);
  EXPECT_EQ(light.intensity, 0);
  EXPECT_FALSE(std::signbit(light.intensity)) << "-0 + (0 - -0) * k is +0";
  EXPECT_EQ(light.renderMode, lamp.lightRendererMode);
  EXPECT_EQ(flare.brightness, 0);
  EXPECT_EQ(flare.color, light.color);

  // Lit and settled likewise: an outside dimming is eased back from where it was left.
  lights_->lowBeamHeadlights = true;
  Frames(2, kExact);
  ASSERT_EQ(light.intensity, 1);
  light.intensity = 0.5f;
  Frame(1.0f / 100);  // half the gap
  EXPECT_FLOAT_EQ(light.intensity, 0.75f);
}

// A running lamp keeps its light and reads an unset flare or renderer handle from the half it
// reads anyway: a light replaced or added later, and handles set after it ran, all take effect
// on the next frame.
TEST_F(LightsTest, ALightOrHandlesGivenToARunningLampTakeEffectOnTheNextFrame) {
  eng::GameObject& camObject = eng::GameObject::Create("MainCamera");
  camObject.SetTag("MainCamera");
  camObject.AddComponent<eng::Camera>();
  Car();
  lights_->lowBeamHeadlights = true;
  Frames(3, kExact);
  Motrel_Light& lamp = Lamp("Headlight_LowBeam_L");
  ASSERT_EQ(lamp.LightSource()->intensity, 1);

  // Replaced: the new light is lit, not the old one's memory.
  eng::DestroyImmediate(lamp.LightSource());
  eng::Light& second = lamp.gameObject().AddComponent<eng::Light>();
  second.intensity = 0;
  Frame(kExact);
  EXPECT_EQ(second.intensity, 1);
  // Removed, then added again with no object dying in between: a missing light is not kept.
  eng::DestroyImmediate(&second);
  Frame(kExact);
  EXPECT_EQ(lamp.LightSource(), nullptr);
  eng::Light& third = lamp.gameObject().AddComponent<eng::Light>();
  third.intensity = 0;
  Frame(kExact);
  EXPECT_EQ(third.intensity, 1);

  // Handles set on the settled lamp.
  eng::Material& glass = eng::Material::Create("Glass");
  eng::MeshRenderer& body = lamp.gameObject().AddComponent<eng::MeshRenderer>();
  body.SetSharedMaterial(&glass);
  eng::MeshRenderer& bulb = eng::GameObject::Create("Bulb").AddComponent<eng::MeshRenderer>();
  bulb.SetSharedMaterial(&glass);
  eng::LensFlare& flare = lamp.gameObject().AddComponent<eng::LensFlare>();
  flare.brightness = 5;
  Frame(kExact);
  lamp.emissiveRenderer = &body;
  Motrel_Light::Motrel_EmissiveRenderer extra;
  extra.emissiveRenderer = &bulb;
  lamp.additionalEmissiveRenderers.push_back(extra);
  lamp.lensFlare = &flare;
  camObject.transform().SetPosition(lamp.transform().position() + lamp.transform().forward() * 10.0f);
  Frame(kExact);
  EXPECT_TRUE(body.materials()[0]->IsKeywordEnabled("_EMISSION"));
  EXPECT_TRUE(bulb.materials()[0]->IsKeywordEnabled("_EMISSION"));
  EXPECT_NEAR(flare.brightness, 1.5f * 0.4f / 3, 0.01);  // 10 m ahead (the car still settles)

  // And unset again: nothing drives the flare, though the camera came close.
  const float driven = flare.brightness;
  lamp.lensFlare = nullptr;
  camObject.transform().SetPosition(lamp.transform().position() + lamp.transform().forward() * 2.0f);
  Frame(kExact);
  EXPECT_EQ(flare.brightness, driven);
}

TEST_F(LightsTest, ABrokenLampGoesDarkUntilRepaired) {
  Car();
  lights_->lowBeamHeadlights = true;
  Frames(2, kExact);
  Motrel_Light& lamp = Lamp("Headlight_LowBeam_L");
  Motrel_Light& other = Lamp("Headlight_LowBeam_R");
  ASSERT_FLOAT_EQ(lamp.LightSource()->intensity, 1);

  other.OnCollision(3.24f);  // 100 - 64.8 stays above the break point
  EXPECT_FALSE(other.broken);
  EXPECT_NEAR(other.strength, 35.2f, 1e-4);
  lamp.OnCollision(3.25f);  // exactly reaches 35
  EXPECT_TRUE(lamp.broken);
  lamp.OnCollision(10);
  EXPECT_FLOAT_EQ(lamp.strength, 35) << "a broken lamp ignores further hits";
  Frames(2, kExact);
  EXPECT_FLOAT_EQ(lamp.LightSource()->intensity, 0);
  EXPECT_FLOAT_EQ(other.LightSource()->intensity, 1);

  lamp.OnRepair();
  EXPECT_FALSE(lamp.broken);
  EXPECT_FLOAT_EQ(lamp.strength, 100);
  Frames(2, kExact);
  EXPECT_FLOAT_EQ(lamp.LightSource()->intensity, 1);

  // A switched-off lamp takes no damage.
  lamp.SetEnabled(false);
  lamp.OnCollision(10);
  EXPECT_FALSE(lamp.broken);
  EXPECT_FLOAT_EQ(lamp.strength, 100);
}

TEST_F(LightsTest, LampMaterialsGlowWithTheLightAndFlareTowardTheCamera) {
  eng::GameObject& camObject = eng::GameObject::Create("MainCamera");
  camObject.SetTag("MainCamera");
  camObject.AddComponent<eng::Camera>();
  Car();
  Motrel_Light& lamp = Lamp("Headlight_LowBeam_L");

  eng::Material& shared = eng::Material::Create("Lamp Glass");
  eng::Material& cover = eng::Material::Create("Lamp Cover");
  eng::MeshRenderer& body = lamp.gameObject().AddComponent<eng::MeshRenderer>();
  body.SetSharedMaterials({&cover, &shared});
  lamp.emissiveRenderer = &body;
  lamp.emissiveMaterialIndex = 1;
  lamp.emissiveColor = {1, 0.5f, 0.25f, 1};
  Motrel_Light::Motrel_EmissiveRenderer extra;
  eng::MeshRenderer& second = eng::GameObject::Create("Bulb").AddComponent<eng::MeshRenderer>();
  second.SetSharedMaterial(&shared);
  extra.emissiveRenderer = &second;
  extra.emissiveColor = {0, 1, 0, 1};
  extra.shaderKeywordEmissionEnable = "";  // no keyword to switch on
  lamp.additionalEmissiveRenderers = {extra};
  Motrel_Light::Motrel_EmissiveRenderer invalid;
  invalid.emissiveRenderer = &second;
  invalid.emissiveMaterialIndex = 3;  // no such slot: skipped
  lamp.additionalEmissiveRenderers.push_back(invalid);
  eng::LensFlare& flare = lamp.gameObject().AddComponent<eng::LensFlare>();

  lights_->lowBeamHeadlights = true;
  Frame(1.0f / 60);  // 5/6 of the way: the glow follows the light's current intensity
  const float lit = 50.0f / 60;
  eng::Material* glass = body.materials()[1];
  ASSERT_NE(glass, &shared) << "the renderer's own instance glows, not the shared material";
  EXPECT_TRUE(glass->IsKeywordEnabled("_EMISSION"));
  const eng::Color c = glass->GetColor("_EmissionColor");
  EXPECT_NEAR(c.r, lit, 1e-5);
  EXPECT_NEAR(c.g, 0.5f * lit, 1e-5);
  EXPECT_NEAR(c.b, 0.25f * lit, 1e-5);
  EXPECT_FALSE(shared.IsKeywordEnabled("_EMISSION"));
  eng::Material* bulb = second.materials()[0];
  EXPECT_FALSE(bulb->IsKeywordEnabled("_EMISSION"));
  EXPECT_NEAR(bulb->GetColor("_EmissionColor").g, lit, 1e-5);
  EXPECT_EQ(lamp.LightSource()->renderMode, lamp.lightRendererMode);

  // Flare: brighter close up and on the axis, none from behind. The car first comes to rest
  // so that the lamp stays where the camera is placed from.
  Pedals(car_).brakeInput = 1;
  Drive(2);
  const eng::Vec3 at = lamp.transform().position();
  const eng::Vec3 fwd = lamp.transform().forward();
  const eng::Vec3 side = lamp.transform().right();
  lamp.SetLightColor({1, 1, 0.8f, 1});
  const struct {
    eng::Vec3 camera;
    float brightness;
  } cases[] = {
      {at + fwd * 10.0f, 1.5f * 0.4f / 3},                // on the axis, 10 m
      {at + fwd * 2.0f, 1.5f * 2.0f / 3},                 // on the axis, 2 m
      {at + side * 4.0f, 1.5f * (30.0f / 300) * 1 / 3},   // 90 degrees, 4 m
      {at + side * 8.0f, 1.5f * (30.0f / 300) * 0.5f / 3},  // 90 degrees, 8 m
      {at - fwd * 4.0f, 0},                               // behind: clamped at 0
  };
  for (const auto& e : cases) {
    camObject.transform().SetPosition(e.camera);
    Frame(kExact);
    EXPECT_NEAR(lamp.finalFlareBrightness, e.brightness, 1e-3);
    EXPECT_NEAR(flare.brightness, e.brightness * lamp.LightSource()->intensity, 1e-3);
    EXPECT_EQ(flare.color, lamp.GetLightColor());
  }
}

}  // namespace
