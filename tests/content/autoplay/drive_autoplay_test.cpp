// The "driveto" action: the driven vehicle steered at a named object through the gamepad.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "content/autoplay/drive_autoplay.h"
#include "content/autoplay/ui_autoplay.h"
#include "content/gameplay/missions_content.h"
#include "content/registry.h"
#include "engine/core/component.h"
#include "engine/core/scene.h"
#include "engine/core/settings_store.h"
#include "engine/core/time.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/vehicles/player_vehicle.h"
#include "tests/support/engine_test.h"
#include "vehicle/core/motrel_car_controller.h"

namespace {

class DriveAutoplayTest : public patrol::test::EngineTest {
 protected:
  // Takes and drops any failure still pending, so that a test reads only those its own actions
  // report.
  void SetUp() override {
    EngineTest::SetUp();
    eng::SettingsStore::Open("");
    content::RegisterAll();
    std::string drop;
    content::TakeAutoplayFailure(drop);
  }
  // Calls the first action in the list, so "driveto" has to stay at the front. Malformed JSON
  // throws here instead of filling error.
  static bool DriveTo(const std::string& json, std::string& error) {
    return content::DriveAutoplayActions().front().second(nlohmann::json::parse(json), error);
  }
};

TEST_F(DriveAutoplayTest, DrivesToANamedObjectAndStopsWithinTheDistance) {
  eng::SceneManager::LoadSceneNow(content::kMissionsTestScene);
  Frames(3);
  GameManager* gm = GameManager::instance();
  ASSERT_TRUE(gm && gm->CurrentPlayerVehicle);
  gm->MissionTriggersParent->SetActive(false);  // no mission offer on the way
  std::string error;
  // Of the names listed, the one present is driven at.
  ASSERT_TRUE(DriveTo(R"({"target": ["Nowhere", "LayBy"], "within": 4, "stop": true, "timeout": 40})", error)) << error;
  // Plays the full 40 s of the action's timeout, so a car that does not arrive has time to be
  // reported as failed.
  Seconds(40, 1.0f / 30);
  std::string failure;
  EXPECT_FALSE(content::TakeAutoplayFailure(failure)) << failure;
  const eng::Vec3 car = gm->CurrentPlayerVehicle->transform().position();
  const eng::Vec3 goal = eng::GameObject::Find("LayBy")->transform().position();
  // Distance is measured on the ground plane, with 2 units of slack over the requested 4 for the
  // car to come to rest.
  EXPECT_LT(std::hypot(car.x - goal.x, car.z - goal.z), 6.0f);
  EXPECT_LT(std::fabs(gm->CurrentPlayerVehicle->GetComponent<Motrel_CarController>()->speed), 2.0f);
}

TEST_F(DriveAutoplayTest, RefusesWithoutADrivenVehicleOrTarget) {
  std::string error;
  EXPECT_FALSE(DriveTo(R"({"target": "Nowhere"})", error));
  // Vehicle and target are both missing here, and the message names the vehicle, so that check
  // comes first.
  EXPECT_NE(error.find("drives no vehicle"), std::string::npos) << error;

  eng::SceneManager::LoadSceneNow(content::kMissionsTestScene);
  Frames(3);
  EXPECT_FALSE(DriveTo(R"({"target": "Nowhere"})", error));
  EXPECT_NE(error.find("no active object 'Nowhere'"), std::string::npos) << error;
  // When no name in a list matches, the message names each one tried, in the order given.
  EXPECT_FALSE(DriveTo(R"({"target": ["Nowhere", "Elsewhere"]})", error));
  EXPECT_NE(error.find("no active object 'Nowhere', 'Elsewhere'"), std::string::npos) << error;
  // One entry that is not a string spoils the list, even though LayBy is present. An empty list, a
  // negative distance and a missing target are refused as well.
  EXPECT_FALSE(DriveTo(R"({"target": ["LayBy", 3]})", error));
  EXPECT_FALSE(DriveTo(R"({"target": []})", error));
  EXPECT_FALSE(DriveTo(R"({"target": "LayBy", "within": -1})", error));
  EXPECT_FALSE(DriveTo(R"({"within": 3})", error));
}

}  // namespace
