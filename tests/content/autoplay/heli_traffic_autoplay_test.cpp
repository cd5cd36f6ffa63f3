// The mouse, slider and toggle actions, and the helicopter and traffic demo scripts played
// end to end in their scenes.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "aircraft_traffic/helicopter/enemy_ai.h"
#include "aircraft_traffic/helicopter/gun_controller.h"
#include "aircraft_traffic/helicopter/helicopter_controller.h"
#include "aircraft_traffic/helicopter/radar_system.h"
#include "aircraft_traffic/traffic/lanix_car_controller.h"
#include "aircraft_traffic/traffic/lanix_demo.h"
#include "content/autoplay/controls_autoplay.h"
#include "engine/core/settings_store.h"
#include "vehicle/customisation/motrel_customization_loadout.h"
#include "content/autoplay/ui_autoplay.h"
#include "content/registry.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/legacy.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "tests/support/script_play.h"
#include "tests/support/engine_test.h"

namespace {

// Keeps handlers by action name, so a test can call one directly with JSON arguments or play a
// whole script in a scene.
class ControlsAutoplayTest : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    content::RegisterAll();
    // The three lists fill one map by assignment, so if two shared a name the later list would
    // win: vehicle over UI over controls.
    for (auto& [kind, handler] : content::ControlsAutoplayActions()) handlers[kind] = handler;
    for (auto& [kind, handler] : content::UiAutoplayActions()) handlers[kind] = handler;
    for (auto& [kind, handler] : content::VehicleAutoplayActions()) handlers[kind] = handler;
    // Lines counts in the captured log, which must hold nothing from before the test.
    eng::Log::ClearCapture();
  }
  // The result is whether the handler accepted the arguments; the reason for a refusal is copied
  // out only if asked for. An unknown kind throws from at().
  bool Run(const std::string& kind, const std::string& json, std::string* error = nullptr) {
    std::string err;
    const bool ok = handlers.at(kind)(nlohmann::json::parse(json), err);
    if (error) *error = err;
    return ok;
  }
  // Plays a script from content/autoplay in scene for the given seconds, calling check after
  // every frame.
  void Play(const char* file, const char* scene, double seconds, const std::function<void()>& check) {
    // PlayScript answers with a failure text, empty when the script went through. The ASSERT ends
    // Play only, so the caller's checks still run after a failure.
    const std::string failure = patrol::test::PlayScript(file, scene, seconds, check);
    ASSERT_TRUE(failure.empty()) << failure;
  }
  // Counts lines that contain the text; a line holding it twice still adds one.
  static int Lines(const std::string& part) {
    int n = 0;
    for (const eng::LogLine& l : eng::Log::Captured()) n += l.text.find(part) != std::string::npos;
    return n;
  }
  std::map<std::string, content::AutoplayHandler> handlers;
};

TEST_F(ControlsAutoplayTest, MouseHoldsAButtonForItsSecondsAndWidgetsTakeValues) {
  EXPECT_TRUE(Run("mouse", R"({"button": 1, "for": 0.5})"));
  Frame(0.1f);
  EXPECT_TRUE(eng::input::Input::GetMouseButton(1));
  // With the 0.1 s frame above this makes 0.7 s, past the 0.5 s the button was to be held.
  Seconds(0.6);
  EXPECT_FALSE(eng::input::Input::GetMouseButton(1));

  eng::GameObject& canvas = eng::ui::CreateCanvas("C");
  auto& slider = eng::ui::CreateRect("S", canvas.transform()).AddComponent<eng::ui::Slider>();
  // The range has to reach past 7 for the value set below to be kept as it is.
  slider.SetMaxValue(10);
  auto& toggle = eng::ui::CreateRect("T", canvas.transform()).AddComponent<eng::ui::Toggle>();
  EXPECT_TRUE(Run("slider", R"({"widget": "S", "value": 7})"));
  EXPECT_FLOAT_EQ(slider.value(), 7);
  EXPECT_TRUE(Run("toggle", R"({"widget": "T", "on": true})"));
  EXPECT_TRUE(toggle.isOn());

  // Only usability is switched off; the slider is still found by name, so its refusal is "cannot
  // be used" and not "no active widget".
  slider.interactable = false;
  // Each row pairs a call that must be refused with a fragment its message must contain, so a
  // refusal for the wrong reason fails too.
  struct {
    const char* kind;
    const char* json;
    const char* why;
  } refused[] = {
      {"mouse", R"({"button": 3, "for": 1})", "button"},
      {"mouse", R"({"button": 0})", "for"},
      {"slider", R"({"widget": "Nope", "value": 1})", "no active widget"},
      {"slider", R"({"widget": "T", "value": 1})", "not a slider"},
      {"slider", R"({"widget": "S", "value": 1})", "cannot be used"},
      {"slider", R"({"widget": "S"})", "value"},
      {"toggle", R"({"widget": "S", "on": true})", "not a toggle"},
      {"toggle", R"({"widget": "T", "on": 1})", "on"},
  };
  for (auto& r : refused) {
    std::string err;
    EXPECT_FALSE(Run(r.kind, r.json, &err)) << r.json;
    EXPECT_NE(err.find(r.why), std::string::npos) << err;
  }
  // Still the value set at the start: none of the refused calls changed the slider.
  EXPECT_FLOAT_EQ(slider.value(), 7);
}

TEST_F(ControlsAutoplayTest, HelicopterScriptClimbsTakesThePickupsIsFiredAtAndBringsAnEnemyDown) {
  float top = 0;
  Play("helicopter_enemies.json", "HelicopterTest", 40, [&] {
    // Runs after each frame and keeps the greatest height, since the helicopter may be lower again
    // by the end. Instance() is tested because there may be no helicopter at that moment.
    if (auto* heli = Rotavel::HelicopterController::Instance()) top = std::max(top, heli->transform().position().y);
  });
  EXPECT_GT(top, 15);
  EXPECT_EQ(Lines("[Pickup]"), 3);
  EXPECT_GE(Lines("Enemy_1 fires at the helicopter"), 2);
  EXPECT_GE(Lines("Enemy_2 fires at the helicopter"), 5) << "every 5 s while in range";
  EXPECT_EQ(Lines("[Enemy] Enemy_1 destroyed"), 1);
  EXPECT_EQ(eng::GameObject::Find("Enemy_1"), nullptr);
  // At least 38 height lines in 40 s, so about one a second through to the end; a run cut short
  // would fall below this.
  EXPECT_GE(Lines("[HelicopterTest] height"), 38);
  EXPECT_GE(Lines("roll 2"), 1) << "the turn rolls the horizon past 20 degrees";
  ASSERT_NE(Rotavel::HelicopterController::Instance(), nullptr) << "still flying";
  EXPECT_GT(Rotavel::HelicopterController::Instance()->Health, 0);
  for (const char* gone : {"Pickup_Fuel", "Pickup_Machinegun", "Pickup_Missile"})
    EXPECT_EQ(eng::GameObject::Find(gone), nullptr) << gone;
  // Only the live ones are left on the radar.
  Rotavel::RadarSystem* radar = Rotavel::RadarSystem::Instance();
  ASSERT_NE(radar, nullptr);
  int listed = 0;
  // Destroyed objects can leave entries behind whose reference tests false, so the size of the
  // list would be too high. Only entries with a live object are counted.
  for (auto& [object, map] : radar->TargetList) listed += object ? 1 : 0;
  EXPECT_EQ(listed, 3) << "the rock, the building and the second enemy";
}

TEST_F(ControlsAutoplayTest, TrafficDemoScriptFillsThePoolAndSwitchesTheWatchedCar) {
  // Addresses serve only to tell cars apart and are not dereferenced. A set drops repeats, so its
  // size is the number of different cars watched.
  std::set<const void*> watched;
  Play("traffic_demo.json", "TrafficDemo", 30, [&] {
    // The demo or its car may be absent on some frames, and those are passed over.
    if (auto* demo = eng::FindObjectOfType<Lanix_Demo>(); demo && demo->carController) watched.insert(demo->carController.get());
  });
  Lanix_Demo* demo = eng::FindObjectOfType<Lanix_Demo>();
  ASSERT_NE(demo, nullptr);
  EXPECT_EQ(demo->trafficCounter->text, "Vehicles: 12");
  EXPECT_GE(watched.size(), 2u) << "Change switches the car";
  EXPECT_EQ(Lines("stress test: at most 200 cars"), 1);
}

TEST_F(ControlsAutoplayTest, CustomizationScriptStoresTheLoadoutAndARestartLoadsIt) {
  // Starts from an empty store, so the loadout read below can only come from the script's own
  // choices.
  eng::SettingsStore::DeleteAll();
  Play("customization.json", "CustomizationTest", 8, [] {});
  // Reads the stored JSON directly instead of asking the scene, which shows that the choices were
  // really written out.
  const Motrel_CustomizationLoadout l =
      Motrel_CustomizationLoadout::FromJson(eng::SettingsStore::GetString("PoliceCar", ""));
  EXPECT_EQ(l.engineLevel, 3);
  EXPECT_EQ(l.wheel, 1);
  EXPECT_EQ(l.spoiler, 0);
  EXPECT_TRUE(Motrel_SameColor(l.paint, {1, 0, 0, 1}));
  EXPECT_FLOAT_EQ(l.customizationData->cambersFront, -3);
  // The next start reads it back.
  eng::Log::ClearCapture();
  // Loading the scene anew plays the part of a restart. The log was cleared just before, so the
  // single "loaded loadout" line must come from this load.
  eng::SceneManager::LoadSceneNow("CustomizationTest");
  for (int i = 0; i < 40; ++i) Frame(1.0f / 30.0f);
  EXPECT_EQ(Lines("[Customization] loaded loadout"), 1);
  EXPECT_GE(Lines("engine level 3 (336 N\xc2\xb7m)"), 1);
  // Removes the stored loadout so that tests run later do not start with it.
  eng::SettingsStore::DeleteAll();
}

}  // namespace
