// The lap script driving the police car in "VehicleTest" through the autoplay actions, played
// as the runner plays it (run time, fixed frames).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "content/autoplay/vehicle_autoplay.h"
#include "content/registry.h"
#include "content/vehicle/vehicle_input_actions.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "tests/support/engine_test.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_scene_manager.h"
#include "vehicle/input/motrel_input.h"

namespace {

// Plays the timed actions of the lap script against the real scene and checks how the car
// responded. SetUp gathers the handlers by kind; the test handles "load" itself, skips "log" and
// passes the other kinds to the handlers. Each turn of the loop first runs the actions that are
// due, then steps one frame, then records peaks of speed and turn, which are checked after the
// loop.
class VehicleLapTest : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    content::RegisterAll();
    for (auto& [kind, handler] : content::VehicleAutoplayActions()) handlers[kind] = handler;
  }
  std::map<std::string, content::AutoplayHandler> handlers;
};

TEST_F(VehicleLapTest, LapScriptDrivesThePoliceCar) {
  std::ifstream in(std::string(PATROL_CONTENT_DIR) + "/autoplay/vehicle_lap.json");
  ASSERT_TRUE(in) << "the lap script is missing";
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json script = nlohmann::json::parse(text.str());
  ASSERT_TRUE(script["actions"].is_array());

  Motrel_CarController* car = nullptr;
  // The minimum starts at 0, so only reversing, where speed is negative, can lower it.
  float maxSpeed = 0, minSpeed = 0, startYaw = 0, maxTurn = 0;
  bool reversed = false, forwardAgain = false;
  size_t next = 0;
  const auto& actions = script["actions"];
  const float dt = 1.0f / 30.0f;
  while (eng::Time::realtimeSinceStartup() < 23.0) {
    const double now = eng::Time::realtimeSinceStartup();
    // Stops at the first action not yet due, so the script must list its actions in order of time.
    // The small tolerance keeps an action from slipping a frame when the summed frame times fall
    // just short of its moment.
    while (next < actions.size() && actions[next]["at"].get<double>() <= now + 1e-9) {
      const auto& a = actions[next++];
      const std::string kind = a["do"];
      if (kind == "load") {
        eng::SceneManager::LoadSceneNow(a["scene"].get<std::string>());
        car = Motrel_SceneManager::Instance()->activePlayerVehicle.get();
        if (!car) car = eng::FindObjectOfType<Motrel_CarController>();
        ASSERT_NE(car, nullptr);
        if (!car->Inputs()) content::AddVehicleInput(car->gameObject());
        startYaw = car->transform().eulerAngles().y;
      } else if (kind != "log") {
        std::string err;
        // Checked before the lookup below, because indexing the map with an unknown kind would
        // insert an empty handler.
        ASSERT_TRUE(handlers.count(kind)) << kind;
        ASSERT_TRUE(handlers[kind](a, err)) << kind << ": " << err;
      }
    }
    Frame(dt);
    if (!car) continue;
    maxSpeed = std::max(maxSpeed, car->speed);
    minSpeed = std::min(minSpeed, car->speed);
    maxTurn = std::max(maxTurn, std::fabs(eng::DeltaAngle(startYaw, car->transform().eulerAngles().y)));
    // The two flags latch in order: driving forward counts only once the car has reversed, so the
    // first acceleration cannot satisfy it. The threshold of 3 each way ignores creeping near
    // standstill.
    if (car->reversingNow && car->speed < -3) reversed = true;
    if (reversed && !car->reversingNow && car->speed > 3) forwardAgain = true;
  }
  ASSERT_NE(car, nullptr);
  EXPECT_GT(maxSpeed, 30) << "accelerates";
  EXPECT_GT(maxTurn, 30) << "turns";
  EXPECT_TRUE(reversed) << "the held brake stops the car and then reverses it";
  EXPECT_LT(minSpeed, -5);
  EXPECT_TRUE(forwardAgain) << "throttle after reversing drives forward again";
  EXPECT_LT(car->absoluteSpeed(), 40) << "the handbrake slows it at the end";
}

}  // namespace
