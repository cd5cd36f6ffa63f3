// The autoplay actions that hold inputs on the keyboard and the gamepad.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "content/autoplay/vehicle_autoplay.h"
#include "content/registry.h"
#include "engine/input/legacy.h"
#include "tests/support/engine_test.h"

namespace {

using eng::input::Input;
using eng::input::KeyCode;

// Feeds hold and release actions as JSON text to the autoplay handlers and checks which keys and
// gamepad axes they drive. SetUp registers the content and files the handlers by kind, and Run
// parses the text, calls the matching handler and passes back its result and error. The tests then
// step time with Frame or Seconds and read the input state, since a hold is judged by what later
// frames see.
class VehicleAutoplayTest : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    content::RegisterAll();
    for (auto& [kind, handler] : content::VehicleAutoplayActions()) handlers[kind] = handler;
  }
  // An unknown kind or malformed JSON throws here, so a slip in a test is not mistaken for an
  // action the handler refused.
  bool Run(const std::string& kind, const std::string& json, std::string* error = nullptr) {
    std::string err;
    bool ok = handlers.at(kind)(nlohmann::json::parse(json), err);
    if (error) *error = err;
    return ok;
  }
  std::map<std::string, content::AutoplayHandler> handlers;
};

TEST_F(VehicleAutoplayTest, HoldPressesUntilItsTimeIsUpOrItIsReleased) {
  ASSERT_TRUE(Run("hold", R"({"input": "throttle", "for": 0.5})"));
  ASSERT_TRUE(Run("hold", R"({"input": "steer", "value": -1})"));
  Frame(0.1f);
  EXPECT_TRUE(Input::GetKey(KeyCode::W));
  EXPECT_TRUE(Input::GetKey(KeyCode::A));
  // With the 0.1 s frame above this makes 0.7 s, past the throttle's 0.5 s. The steer hold gave no
  // "for", so it has no end of its own.
  Seconds(0.6, 0.1f);
  EXPECT_FALSE(Input::GetKey(KeyCode::W)) << "released after its 0.5 s";
  EXPECT_TRUE(Input::GetKey(KeyCode::A)) << "held until released";
  ASSERT_TRUE(Run("hold", R"({"input": "steer", "value": 1})"));
  Frame(0.1f);
  EXPECT_FALSE(Input::GetKey(KeyCode::A)) << "steering the other way lets go of the first key";
  EXPECT_TRUE(Input::GetKey(KeyCode::D));
  ASSERT_TRUE(Run("release", R"({"input": "steer"})"));
  Frame(0.1f);
  EXPECT_FALSE(Input::GetKey(KeyCode::D));
}

TEST_F(VehicleAutoplayTest, GamepadHoldsAreAnalogAndPlugAPadInOnce) {
  ASSERT_TRUE(Run("hold", R"({"input": "throttle", "value": 0.4, "device": "gamepad", "for": 0.2})"));
  ASSERT_TRUE(Run("hold", R"({"input": "steer", "value": -0.6, "device": "gamepad"})"));
  Frame(0.1f);
  eng::input::InputDevice* pad = eng::input::InputSystem::GetDevice(eng::input::DeviceKind::Gamepad);
  ASSERT_NE(pad, nullptr);
  EXPECT_FLOAT_EQ(pad->Read("rightTrigger").x, 0.4f);
  EXPECT_FLOAT_EQ(pad->Read("leftStick").x, -0.6f);
  Seconds(0.3, 0.1f);
  EXPECT_FLOAT_EQ(pad->Read("rightTrigger").x, 0);
  EXPECT_FLOAT_EQ(pad->Read("leftStick").x, -0.6f);
  // Two holds named the gamepad, so a count of 1 shows that the second used the pad the first
  // plugged in.
  int pads = 0;
  for (eng::input::InputDevice* d : eng::input::InputSystem::devices())
    pads += d->kind() == eng::input::DeviceKind::Gamepad ? 1 : 0;
  EXPECT_EQ(pads, 1);
}

TEST_F(VehicleAutoplayTest, ANewHoldReplacesThePendingRelease) {
  ASSERT_TRUE(Run("hold", R"({"input": "brake", "for": 0.3})"));
  Seconds(0.2, 0.1f);
  ASSERT_TRUE(Run("hold", R"({"input": "brake", "for": 1.0})"));
  // That is 0.7 s after the first hold, past its 0.3 s, but only 0.5 s into the second one's 1.0
  // s.
  Seconds(0.5, 0.1f);
  EXPECT_TRUE(Input::GetKey(KeyCode::S)) << "the first hold's end no longer applies";
  Seconds(0.7, 0.1f);
  EXPECT_FALSE(Input::GetKey(KeyCode::S));
}

TEST_F(VehicleAutoplayTest, MalformedActionsAreRefusedWithAReason) {
  for (const char* bad : {R"({"input": "horn"})", R"({"input": "throttle", "value": 2})",
                          R"({"input": "steer", "value": -1.5})", R"({"input": "brake", "value": "full"})",
                          R"({"input": "brake", "for": -1})", R"({"input": "brake", "device": "wheel"})", R"({})"}) {
    std::string error;
    EXPECT_FALSE(Run("hold", bad, &error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
  EXPECT_FALSE(Run("release", R"({"input": 3})"));
}

}  // namespace
